// Building a main line from plain moves.

#include "core/chess/MoveLine.h"
#include "core/chess/Position.h"

namespace talvorn {

CMoveLine::CMoveLine(const ChessMove* moves, int count, const CPosition& start)
{
    CPosition position(start);
    for (int i = 0; i < count; ++i) {
        CMoveNode node(moves[i]);
        // The order matters: this call needs the position before the move, SetResultFlags the one
        // after it. Only the last move passes true for full.
        node.CompleteMoveInfo(position);
        CMoveUndo undo;
        position.MakeMove(node.GetMove(), undo);
        node.SetResultFlags(position, i == count - 1);
        AppendNode(std::move(node));
    }
}

} // namespace talvorn
