#pragma once
// Counting the leaves of the legal move tree: the check of the move
// generator against known counts, and its speed measure.

#include "core/chess/Position.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace talvorn {

uint64_t Perft(CPosition& position, int depth);
// The count below each legal root move, in generation order.
std::vector<std::pair<ChessMove, uint64_t>> PerftDivide(CPosition& position, int depth);
// Coordinate form of a move: e2e4, e7e8q.
std::wstring MoveToCoordinates(const ChessMove& move);

} // namespace talvorn
