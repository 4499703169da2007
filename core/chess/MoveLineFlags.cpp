// Recomputing the pieces and flags of a whole tree by replaying it.

#include "core/chess/MoveLine.h"
#include "core/chess/Position.h"

namespace talvorn {

namespace {

// Stored trees come from outside: a move that cannot be played from this
// position (squares off the board, no piece of the side to move on the from
// square, a pawn reaching the last rank without a piece to become) must not
// reach the board arrays.
bool CanReplay(const CPosition& position, const CMoveNode& node)
{
    if (node.IsNullMove()) return true;
    if (node.m_from < 0 || node.m_from > 63 || node.m_to < 0 || node.m_to > 63 || node.m_from == node.m_to)
        return false;
    const int piece = position.GetPiece(node.m_from);
    if (piece == kEmpty || ColourOf(piece) != position.GetSideToMove()) return false;
    // A pawn reaching the last rank needs a piece to become.
    const int toRank = RankOf(node.m_to);
    if (KindOf(piece) == kPawn && (toRank == 0 || toRank == 7)) {
        const int kind = KindOf(node.m_promotion);
        return kind >= kQueen && kind <= kRook;
    }
    return true;
}

} // namespace

void CMoveLine::RecomputeFlags(const CPosition& start)
{
    CPosition position(start);
    for (int i = 0; i < GetSize(); ++i) {
        CMoveNode& node = m_nodes[static_cast<size_t>(i)];
        for (auto& variation : node.m_variations)
            variation->RecomputeFlags(position);
        // The rest of a line behind a move that cannot be played keeps its flags.
        if (!CanReplay(position, node)) return;
        CMoveUndo undo;
        position.PlayMove(node, undo, i == GetSize() - 1);
    }
}

} // namespace talvorn
