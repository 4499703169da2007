// Making and taking back moves on the engine board; every field, the attack
// maps, the en-prise state and the hash words are updated incrementally.
#pragma once

#include "engines/quendra/EngineBoard.h"

namespace quendra {

void MakeMove(EngineMove move);
void UnmakeMove();
void MakeNullMove();
void UnmakeNullMove();

// XOR the piece-square key pair of (kind, colour, square) into the hash.
void XorPieceKeys(int kind, int colour, int square);

// 1 when the colour's king is attacked by the other colour.
inline int KingInCheck(int colour)
{
    return g_board.attackMap[Enemy(colour)].entry[g_board.pieceList[colour][0]].attackSignature != 0;
}

} // namespace quendra
