#pragma once
// The static evaluation: a tapered sum of middlegame and endgame terms kept
// from White's view, blended by the material on the board and returned for
// the side to move.

#include "engines/skarrow/SearchBlock.h"

namespace skarrow {

// Value of the position for `side` to move (1 White, 0 Black).
int Evaluate(SearchBlock& block, int ply, int side, int alpha, int beta);

void EvaluateDevelopment(SearchBlock& block, int ply, int side);
void EvaluateKing(SearchBlock& block, int ply, int side);
void EvaluateMate(SearchBlock& block, int strongSide);
bool CanWin(const SearchBlock& block, int side);
// Scales a White-view score: opposite bishops, winning chances (bit 0 White,
// bit 1 Black can win), the fifty-move counter.
int FinalScale(const SearchBlock& block, int ply, int canWin, int score);
int KingShelter(const SearchBlock& block, int file, int side);

// Pawn structure through the pawn hash (or computed at once without one).
void EvaluatePawnStructure(SearchBlock& block);
void EvaluatePawns(SearchBlock& block, int side, PawnHashEntry& entry);
void EvaluatePassedPawns(SearchBlock& block, int side);
void EvaluatePawnRace(SearchBlock& block, int side);

void EvaluateKnights(SearchBlock& block, int side);
void EvaluateBishops(SearchBlock& block, int side);
void EvaluateRooks(SearchBlock& block, int side);
void EvaluateQueens(SearchBlock& block, int side);

// Forgets the last pawn entry and every cached mobility value.
void InvalidateEvalCaches(SearchBlock& block);

inline int SideSign(int side) { return side == 1 ? 1 : -1; }

} // namespace skarrow
