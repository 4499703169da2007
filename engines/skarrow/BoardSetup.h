#pragma once
// Setting up the position part of a SearchBlock.

#include "engines/skarrow/SearchBlock.h"

namespace skarrow {

// Host conventions of a board handed in: square file * 8 + rank; piece codes
// king 1, queen 2, knight 3, bishop 4, rook 5, pawn 6, Black adds 8; castling
// bits 1 White queen side, 2 White king side, 4 Black queen side, 8 Black
// king side; side 0 White.
struct HostBoard {
    uint8_t squares[64];
    int sideToMove;    // 0 White, 1 Black
    int castling;      // host bits
    int enPassantFile; // file plus one, 0 none
};

// Recomputes sets, keys, material, king squares and counts from the board
// array and the ply-0 state; empties both repetition lists.
void ComputeBoardState(SearchBlock& block);
// The standard start position, White to move.
void LoadStartPosition(SearchBlock& block);
// Sets up a host position and returns the engine side to move. Refuses (and
// keeps the previous position) a board without exactly one king per side,
// with a pawn on the first or last rank, or with the side not to move in
// check: returns -1 then.
int ImportBoard(SearchBlock& block, const HostBoard& host);

// Engine kind and side of a host piece code; kind 0 for an empty or unknown code.
int HostCodeToEngine(int hostCode);

} // namespace skarrow
