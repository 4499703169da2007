/*
 * Walks a line and, by recursion, its variations, completing each node from the positions before
 * and after its move.
 */
#include "core/binary/MoveDataReplay.h"

#include "core/chess/MoveLine.h"
#include "core/chess/Position.h"

namespace talvorn {

void ReplayMoveData(const CPosition& start, CMoveLine& line)
{
    CPosition position(start);
    for (int i = 0; i < line.GetSize(); ++i) {
        CMoveNode& node = line.GetAt(i);
        // Comes before MakeMove, because a variation replaces this move and starts from the same
        // position.
        for (int v = 0; v < node.GetVariationCount(); ++v)
            ReplayMoveData(position, *node.GetVariation(v));
        node.CompleteMoveInfo(position);
        CMoveUndo undo;
        position.MakeMove(node.GetMove(), undo);
        node.SetResultFlags(position, true);
    }
}

} // namespace talvorn
