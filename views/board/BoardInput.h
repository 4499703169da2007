#pragma once
// The board's input machine without a window: presses, pointer moves and
// releases in client pixels, with the position they act on, become moves
// handed to the legal-move sink (or the illegal-move sink). A move can be
// entered by dragging a piece, by tapping the piece and then its target, by
// tapping the target and then the piece, by pressing on the target and
// releasing on the piece, and with single-click input by one tap on a piece
// or a target square that leaves exactly one move.

#include "core/chess/ChessMove.h"
#include "core/chess/Position.h"
#include "platform/Geometry.h"
#include "engineplay/BoardPlayState.h"
#include "views/board/PromotionPrompt.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace talvorn {

struct CBoardOptions {
    bool m_threatenedSquares = false; // "Zeziv:ThreatFields"
    bool m_lastMoveArrow = true;      // "Zeziv:ShowArrow"
    bool m_legalMoveHighlight = true; // "Zeziv:ShowLegalMoves"
    bool m_singleClick = true;        // "Zeziv:SingleClickInput"
    bool m_alwaysQueen = false;       // "Zeziv:AlwaysQueen"
};

class CBoardInput {
public:
    enum class Press { Ignored, TargetPending, PiecePicked };
    enum class Release { Ignored, Accepted, Redraw };

    // A press on the board; a piece of the side to move is picked (dragging
    // starts), any other square becomes the pending target.
    Press OnPress(int x, int y, const CPosition& position);
    // Follows the pointer while dragging; false when not dragging.
    bool OnMove(int x, int y);
    // Accepted: a sink took the move (the game will redraw the board).
    Release OnRelease(int x, int y, const CPosition& position);
    // Back to idle: nothing selected, nothing pending, not dragging.
    void Reset();

    // The square under a client point, -1 off the board or without squares.
    int SquareAt(int x, int y) const;
    CPoint SquareTopLeft(int square) const;

    // Hands (from, to) to a sink after the promotion question and the
    // castling rewrite; true when the legal-move sink accepted it.
    bool TryMove(int from, int to, const CPosition& position);
    // The one move a tap on the square leaves, when there is exactly one
    // (or one up to the promotion piece).
    bool TrySingleClick(int square, const CPosition& position);
    // Whether (from, to) is the king and a rook of the side to move with the
    // castling right on that side (either one dragged onto the other).
    static bool IsKingOntoRook(const CPosition& position, int from, int to);
    // The square colours while a piece on `square` is picked: its legal
    // targets in green, or with threatened squares by the exchange outcome.
    void PickColours(const CPosition& position, int square, uint32_t colours[64]) const;
    // The colours a piece picked by a tap keeps until the move or the cancel:
    // its legal targets as during a press, and its own square in yellow.
    // False (nothing written) when no piece is picked that way.
    bool TapPickColours(const CPosition& position, uint32_t colours[64]) const;
    // The piece code to promote to: a queen with "Always Queen", else the
    // prompt's answer; nullopt when cancelled or without a prompt.
    std::optional<int> AskPromotion(int colour) const;

    bool MayMove(const CPosition& position) const { return m_mayMove[position.GetSideToMove() & 1]; }
    bool IsIdle() const { return m_selected < 0 && m_pending < 0 && !m_dragging; }

    int m_squareSize = 0;
    int m_orientation = 0; // 1: Black at the bottom
    bool m_mayMove[2] = {true, false};
    CBoardOptions m_options;
    CBoardMoveSink* m_legalSink = nullptr;
    CBoardMoveSink* m_illegalSink = nullptr;
    IPromotionPrompt* m_promotionPrompt = nullptr;
    // Called idle, before the legal-move sink hears a move: the sink may open
    // a modal box about it, over a board that should show the game's
    // position, not the picked piece and its targets.
    std::function<void()> m_beforeMoveSent;

    int m_selected = -1;
    int m_pending = -1;
    bool m_dragging = false;
    int m_draggedPiece = 0;
    CPoint m_lastPointer;
    CPoint m_grab; // the pointer's offset inside the picked square

private:
    bool SendLegal(const ChessMove& move);
};

// Square colours of the exchange outcomes 1, 2 and 3 (red, yellow, green).
uint32_t OutcomeColour(int outcome);

} // namespace talvorn
