#pragma once
// Move-path counting over the engine's own generators and move making.

#include "engines/skarrow/SearchBlock.h"

namespace skarrow {

// Counts the paths of `depth` moves from the position whose state is
// plyState[ply], with `side` to move: captures plus quiet moves, each kept when
// the own king is not attacked after PlayMove.
uint64_t Perft(SearchBlock& block, int ply, int side, int depth);

// Legal moves (captures then quiet moves that leave the own king safe).
SearchMove* GenLegalMoves(SearchBlock& block, int ply, int side, SearchMove* list);

} // namespace skarrow
