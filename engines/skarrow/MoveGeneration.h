#pragma once
// The four move generators and the plausibility test of moves offered by the
// transposition table or the killer slots. Each generator writes SearchMove
// words from `list` on (at most kMaxGeneratedMoves) and returns the end.

#include "engines/skarrow/Board.h"

namespace skarrow {

// Captures, with queen promotions (pushes and captures) and en passant.
SearchMove* GenCaptureMoves(const SearchBlock& block, int ply, int side, SearchMove* list);
// Castling, non-captures and under-promotions.
SearchMove* GenQuietMoves(const SearchBlock& block, int ply, int side, SearchMove* list);
// The legal moves of a side in check.
SearchMove* GenEvasionMoves(SearchBlock& block, int ply, int side, SearchMove* list);
// Non-captures that give check (direct and the listed discovered kinds).
SearchMove* GenCheckingMoves(const SearchBlock& block, int ply, int side, SearchMove* list);

bool IsPlausibleMove(const SearchBlock& block, int ply, int side, SearchMove move);

} // namespace skarrow
