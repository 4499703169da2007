// Move path enumeration with the engine's own generators and make/unmake,
// for checking the generators against known counts and for timing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engines/quendra/EngineBoard.h"

namespace quendra {

// 1 when a move from GenerateAllMoves or GenerateEvasions of the side to move
// is legal, decided from the attack maps (en passant by making it).
int IsLegalGeneratedMove(EngineMove move, bool inCheck);

// Number of legal move paths of the given depth from the current position.
uint64_t Perft(int depth);

// The count below each legal root move, in generation order; the counts add
// up to Perft(depth).
std::vector<std::pair<EngineMove, uint64_t>> PerftDivide(int depth);

} // namespace quendra
