#pragma once
// Attack queries and move making on the SearchBlock.

#include "engines/skarrow/BoardTables.h"
#include "engines/skarrow/SearchBlock.h"

namespace skarrow {

inline Bitboard Occupancy(const SearchBlock& block) { return block.pieces[0][0] | block.pieces[1][0]; }

// All men of both sides that attack the square.
Bitboard SquareAttackers(const SearchBlock& block, int square);
// Whether `side` attacks the square.
bool IsSquareAttacked(const SearchBlock& block, int square, int side);
// Whether the man on `square` is pinned on `side`'s king by an enemy slider.
bool IsPinnedOnKing(const SearchBlock& block, int side, int square);
// Whether the defending king on kingSq is inside the square of the pawn
// running to queenSq (pawnSideToMove: 1 when the pawn's side moves next).
bool InSquareOfPawn(int pawnSq, int kingSq, int queenSq, int pawnSideToMove);

// Plays a move at ply (1 at the root) for side; TakeBackMove undoes it. Calls
// must nest strictly with the same ply, move and side.
void PlayMove(SearchBlock& block, int ply, SearchMove move, int side);
void TakeBackMove(SearchBlock& block, int ply, SearchMove move, int side);

inline bool KingAttacked(const SearchBlock& block, int side)
{
    return IsSquareAttacked(block, block.kingSquare[side], side ^ 1);
}

} // namespace skarrow
