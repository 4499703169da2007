/*
 * Collects the square colours and arrows to show with the current position. The order of the steps
 * sets the priority: an annotated square replaces a threat colour, and the last move's arrow takes
 * its place before annotated arrows can fill the list.
 */
#include "views/board/BoardMarks.h"

#include "core/chess/Annotation.h"
#include "core/chess/ColourCodes.h"
#include "core/chess/Game.h"
#include "core/chess/MoveNode.h"

#include <algorithm>

namespace talvorn {

int CBoardMarks::AppendArrows(const ChessMove* moves, const uint32_t* colours, int n)
{
    // With 30 arrows held and n = 5, two are taken; a negative n takes none. The clamp needs
    // m_arrowCount to stay at or below kMaxBoardArrows.
    const int taken = std::clamp(n, 0, kMaxBoardArrows - m_arrowCount);
    for (int i = 0; i < taken; ++i) {
        m_arrows[static_cast<size_t>(m_arrowCount + i)] = moves[i];
        m_arrowColours[static_cast<size_t>(m_arrowCount + i)] = colours[i];
    }
    m_arrowCount += taken;
    return taken;
}

CBoardMarks ComputeBoardMarks(const CGame& game, const CBoardOptions& options, const bool mayMove[2])
{
    CBoardMarks marks;
    const CPosition& position = game.GetCurrentPosition();
    if (options.m_threatenedSquares) {
        int outcomes[64];
        ComputeHangingPieces(position.m_board, outcomes);
        for (int square = 0; square < 64; ++square)
            marks.m_squareColours[static_cast<size_t>(square)] = OutcomeColour(outcomes[square]);
    }
    const CMoveNode& node = game.GetCurrentMove();
    if (const ChessMove last = node.GetMove(); options.m_lastMoveArrow && !last.IsNull()) {
        // The side not to move made the last move. With mayMove {true, false}, a move by Black
        // (mover 1) gets the arrow and one by White does not.
        const int mover = (position.GetSideToMove() & 1) ^ 1;
        const bool both = mayMove[0] && mayMove[1];
        if (!mayMove[mover] || both) marks.AppendArrows(&last, &kLastMoveArrowColour, 1);
    }
    if (const auto* arrows = node.m_annotations.GetArrows()) {
        for (const ArrowItem& arrow : *arrows) {
            const uint32_t colour = ColourValueOf(arrow.colour);
            if (marks.AppendArrows(&arrow.move, &colour, 1) == 0) break;
        }
    }
    if (const auto* squares = node.m_annotations.GetColouredSquares()) {
        for (const ColouredSquare& item : *squares)
            if (item.square >= 0 && item.square < 64)
                marks.m_squareColours[static_cast<size_t>(item.square)] = ColourValueOf(item.colour);
    }
    return marks;
}

} // namespace talvorn
