#pragma once
// A small exhaustive mate search: enough to prove the short mates of the
// tactics problems the program ships, and that they have no second solution.

#include "core/chess/ChessMove.h"

#include <vector>

namespace talvorn {

class CPosition;

// True when the side to move mates within `moves` of its own moves against
// every defence.
bool MatesWithin(CPosition& position, int moves);
// Every legal move of the side to move after which it mates within `moves`
// of its own moves (the move itself counted), in generation order.
std::vector<ChessMove> MovesMatingWithin(CPosition& position, int moves);
// True when the side to move is checkmated.
bool IsCheckmated(CPosition& position);

} // namespace talvorn
