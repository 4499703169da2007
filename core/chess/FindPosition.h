#pragma once
// Finding a position in a game's move tree.

#include <utility>

namespace talvorn {

class CMoveLine;
class CPosition;

// Where the target position stands in the line or one of its variations:
// the line and the number of its moves played to reach it; (nullptr, 0)
// when it is not found. A main line also matches at its start (index 0).
// Variations of a node are searched before the node's own move.
std::pair<const CMoveLine*, int> FindPositionInLine(const CPosition& target, const CPosition& start,
                                                    const CMoveLine& line, bool isMainLine);

} // namespace talvorn
