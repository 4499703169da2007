/*
 * Walks a move tree depth first on one scratch copy of the start position, playing moves and
 * taking them back, until the target arises. The first match ends the search at every level, and
 * each level restores the shared position before it returns.
 */
#include "core/chess/FindPosition.h"

#include "core/chess/MoveLine.h"
#include "core/chess/Position.h"

#include <vector>

namespace talvorn {

namespace {

// Searches from `position` (the position at the line's start) and leaves it
// as it was.
std::pair<const CMoveLine*, int> Search(const CPosition& target, CPosition& position, const CMoveLine& line,
                                        bool isMainLine)
{
    if (isMainLine && position == target) return {&line, 0};
    std::vector<std::pair<ChessMove, CMoveUndo>> played;
    std::pair<const CMoveLine*, int> found{nullptr, 0};
    for (int i = 0; i < line.GetSize() && !found.first; ++i) {
        const CMoveNode& node = line[i];
        for (int v = 0; v < node.GetVariationCount() && !found.first; ++v)
            found = Search(target, position, *node.GetVariation(v), false);
        if (found.first) break;
        const ChessMove move = node.GetMove();
        // Variations of this node were tried first because they start before its move. Once the
        // move rules the target out, the rest of the line is skipped.
        if (position.MoveRulesOutTarget(move, target)) break;
        CMoveUndo undo;
        position.MakeMove(move, undo);
        played.emplace_back(move, undo);
        // A match after the third move has i = 2 and gives count 3.
        if (position == target) found = {&line, i + 1};
    }
    // Undoing runs newest first, also after a match, because the calling level goes on using the
    // same position.
    for (auto it = played.rbegin(); it != played.rend(); ++it)
        position.UnmakeMove(it->first, it->second);
    return found;
}

} // namespace

std::pair<const CMoveLine*, int> FindPositionInLine(const CPosition& target, const CPosition& start,
                                                    const CMoveLine& line, bool isMainLine)
{
    CPosition position(start);
    return Search(target, position, line, isMainLine);
}

} // namespace talvorn
