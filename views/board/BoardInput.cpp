/*
 * Turns presses, pointer moves and releases into chess moves by means of two remembered squares,
 * m_selected for the piece and m_pending for the target. OnPress fills one of them; OnRelease
 * decides from both and from the release square whether to try a move, keep waiting or cancel.
 * Moves go through TryMove or TrySingleClick, and both hand a legal one to SendLegal, which
 * returns the input to idle before the sink hears of it. The colour functions only read this
 * state.
 */
#include "views/board/BoardInput.h"

#include "views/board/BoardGeometry.h"

#include <algorithm>
#include <array>

namespace talvorn {

namespace {

constexpr int kE1 = SquareOf(4, 0), kA1 = SquareOf(0, 0), kH1 = SquareOf(7, 0), kC1 = SquareOf(2, 0),
              kG1 = SquareOf(6, 0);
constexpr int kE8 = SquareOf(4, 7), kA8 = SquareOf(0, 7), kH8 = SquareOf(7, 7), kC8 = SquareOf(2, 7),
              kG8 = SquareOf(6, 7);

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kGreen = 0x00FF00;

bool IsPair(int from, int to, int a, int b) { return (from == a && to == b) || (from == b && to == a); }

// The king's castling move for a king or rook dragged onto the other.
ChessMove RewriteCastling(const CPosition& position, int from, int to)
{
    const int piece = position.GetPiece(from);
    const int rights = position.GetCastling();
    // A rook's code is its king's plus 4 in either colour, so one test covers the king dragged
    // onto the rook and the rook onto the king: e1 to h1 and h1 to e1 both become e1 to g1.
    const auto matches = [&](int king, int kingFrom, int rookSquare) {
        return (piece == king && from == kingFrom && to == rookSquare) ||
            (piece == king + 4 && from == rookSquare && to == kingFrom);
    };
    if ((rights & kWhiteKingSide) != 0 && matches(kKing, kE1, kH1)) return {kE1, kG1};
    if ((rights & kWhiteQueenSide) != 0 && matches(kKing, kE1, kA1)) return {kE1, kC1};
    if ((rights & kBlackKingSide) != 0 && matches(kKing | kBlack, kE8, kH8)) return {kE8, kG8};
    if ((rights & kBlackQueenSide) != 0 && matches(kKing | kBlack, kE8, kA8)) return {kE8, kC8};
    return {from, to};
}

} // namespace

uint32_t OutcomeColour(int outcome)
{
    switch (outcome) {
    case 1: return kRed;
    case 2: return kYellow;
    case 3: return kGreen;
    default: return 0;
    }
}

int CBoardInput::SquareAt(int x, int y) const
{
    const int size = m_squareSize;
    // A size below 1 must be refused before the divisions below. At size 40 the point (170, 290)
    // gives column 4 and row 7: e1 with White at the bottom, d8 when turned.
    if (size < 1 || x < 0 || y < 0 || x >= 8 * size || y >= 8 * size) return -1;
    const int column = x / size;
    const int row = y / size;
    return m_orientation == 0 ? SquareOf(column, 7 - row) : SquareOf(7 - column, row);
}

CPoint CBoardInput::SquareTopLeft(int square) const { return SquareCorner(square, m_orientation != 0, m_squareSize); }

void CBoardInput::Reset()
{
    m_selected = -1;
    m_pending = -1;
    m_dragging = false;
}

CBoardInput::Press CBoardInput::OnPress(int x, int y, const CPosition& position)
{
    if (!MayMove(position)) return Press::Ignored;
    const int square = SquareAt(x, y);
    if (square < 0) return Press::Ignored;
    const int piece = position.GetPiece(square);
    if (piece == kEmpty || ColourOf(piece) != (position.GetSideToMove() & 1)) {
        // m_selected is left alone here, so a piece tapped earlier meets this square as its target
        // on release.
        m_dragging = false;
        m_pending = square;
        return Press::TargetPending;
    }
    // m_pending survives a pick, so a target tapped first is still there when the piece is
    // released.
    m_selected = square;
    const CPoint corner = SquareTopLeft(square);
    m_grab = {x - corner.x, y - corner.y};
    m_lastPointer = {x, y};
    m_dragging = true;
    m_draggedPiece = piece;
    return Press::PiecePicked;
}

bool CBoardInput::OnMove(int x, int y)
{
    if (!m_dragging) return false;
    m_lastPointer = {x, y};
    return true;
}

CBoardInput::Release CBoardInput::OnRelease(int x, int y, const CPosition& position)
{
    if (!MayMove(position)) return Release::Ignored;
    const bool wasDragging = m_dragging;
    m_dragging = false;
    const int square = SquareAt(x, y);
    if (square < 0) {
        m_selected = m_pending = -1;
        return Release::Redraw;
    }
    bool accepted = false;
    const int piece = position.GetPiece(square);
    if (piece != kEmpty && ColourOf(piece) == (position.GetSideToMove() & 1)) {
        // The press was not on a movable piece but the release is: this piece becomes the
        // selection, and the pending branch below plays it to the pressed target.
        if (!wasDragging) m_selected = square;
        if (square == m_selected) {
            // A tap on a piece with no target waiting. Unless single-click input plays a move, the
            // piece stays selected for a tap on its target.
            if (m_pending < 0) {
                if (wasDragging && m_options.m_singleClick) accepted = TrySingleClick(square, position);
            } else {
                accepted = TryMove(m_selected, m_pending, position);
                m_selected = m_pending = -1;
            }
        } else if (IsKingOntoRook(position, m_selected, square)) {
            accepted = TryMove(m_selected, square, position);
            m_selected = m_pending = -1;
        } else {
            m_selected = m_pending = -1;
        }
    } else if (m_selected < 0) {
        // The target counts only if the release is on the pressed square. If no single-click move
        // results, it stays pending for a tap on a piece.
        if (square != m_pending) {
            m_pending = -1;
        } else if (m_options.m_singleClick) {
            accepted = TrySingleClick(square, position);
            if (accepted) return Release::Accepted;
        } else {
            m_pending = square;
        }
    } else {
        accepted = TryMove(m_selected, square, position);
        m_selected = m_pending = -1;
    }
    return accepted ? Release::Accepted : Release::Redraw;
}

bool CBoardInput::SendLegal(const ChessMove& move)
{
    if (m_legalSink == nullptr) return false;
    // TryMove takes its squares by value, so clearing m_selected and m_pending here does not alter
    // the move being sent.
    Reset();
    if (m_beforeMoveSent) m_beforeMoveSent();
    return m_legalSink->OnBoardMove(move);
}

std::optional<int> CBoardInput::AskPromotion(int colour) const
{
    if (m_options.m_alwaysQueen) return colour * 8 + kQueen;
    if (m_promotionPrompt == nullptr) return std::nullopt;
    return m_promotionPrompt->AskPromotionPiece(colour);
}

bool CBoardInput::TryMove(int from, int to, const CPosition& position)
{
    if (from < 0 || from > 63 || to < 0 || to > 63) return false;
    CPosition scratch(position);
    const int piece = position.GetPiece(from);
    if ((piece == kPawn && RankOf(to) == 7) || (piece == (kPawn | kBlack) && RankOf(to) == 0)) {
        const int colour = ColourOf(piece);
        // Tried as a queen before the question is asked, so no prompt appears for an illegal move;
        // the choice of piece does not affect legality.
        if (!scratch.IsLegalMove(ChessMove(from, to, colour * 8 + kQueen))) return false;
        const std::optional<int> chosen = AskPromotion(colour);
        return chosen && SendLegal(ChessMove(from, to, *chosen));
    }
    // The rewrite precedes the legality test because a king moving onto its own rook would not
    // pass as a move. The illegal sink also gets the rewritten form.
    const ChessMove move = RewriteCastling(position, from, to);
    if (scratch.IsLegalMove(move)) return SendLegal(move);
    if (m_illegalSink != nullptr) m_illegalSink->OnBoardMove(move);
    return false;
}

bool CBoardInput::TrySingleClick(int square, const CPosition& position)
{
    CPosition scratch(position);
    std::array<ChessMove, kMaxMoves> buffer;
    ChessMove* end = nullptr;
    const int piece = position.GetPiece(square);
    const bool pieceCase = piece != kEmpty && ColourOf(piece) == (position.GetSideToMove() & 1);
    if (pieceCase) {
        end = position.GeneratePieceMoves(piece, square, false, buffer.data(), buffer.data() + kMaxMoves);
    } else {
        end = position.GenerateMoves(position.GetSideToMove(), false, buffer.data());
        end = std::remove_if(buffer.data(), end, [square](const ChessMove& m) { return m.to != square; });
    }
    end = scratch.FilterLegalMoves(buffer.data(), end);
    const auto count = end - buffer.data();
    if (count == 0 || m_legalSink == nullptr) return false;
    if (count == 1) return SendLegal(buffer[0]);
    const ChessMove first = buffer[0];
    // Several moves are left, and only a choice of promotion piece may be asked about. A pawn on
    // a7 that can just advance has four moves, all to a8; with a capture on b8 it has eight to two
    // squares, and the tap decides nothing.
    if (first.promotion == 0) return false;
    const bool samePlace = std::all_of(
        buffer.data(), end, [&](const ChessMove& m) { return pieceCase ? m.to == first.to : m.from == first.from; });
    if (!samePlace) return false;
    // In the target case the tapped square is empty or holds an enemy piece, so the colour is read
    // from the square the pawn leaves.
    const std::optional<int> chosen = AskPromotion(ColourOf(position.GetPiece(first.from)));
    if (!chosen) return false;
    const auto* match =
        std::find_if(buffer.data(), end, [&chosen](const ChessMove& m) { return m.promotion == *chosen; });
    return match != end && SendLegal(*match);
}

// Looks at the rights and the two squares only, not at the pieces or what stands between; the
// legality test in TryMove settles whether castling is possible.
bool CBoardInput::IsKingOntoRook(const CPosition& position, int from, int to)
{
    const int rights = position.GetCastling();
    if ((position.GetSideToMove() & 1) == 0)
        return ((rights & kWhiteKingSide) != 0 && IsPair(from, to, kE1, kH1)) ||
            ((rights & kWhiteQueenSide) != 0 && IsPair(from, to, kE1, kA1));
    return ((rights & kBlackKingSide) != 0 && IsPair(from, to, kE8, kH8)) ||
        ((rights & kBlackQueenSide) != 0 && IsPair(from, to, kE8, kA8));
}

bool CBoardInput::TapPickColours(const CPosition& position, uint32_t colours[64]) const
{
    if (m_dragging || m_selected < 0 || m_selected > 63 || !MayMove(position)) return false;
    const int piece = position.GetPiece(m_selected);
    // If the position has changed since the tap, the selected square may no longer hold a piece of
    // the side to move.
    if (piece == kEmpty || ColourOf(piece) != (position.GetSideToMove() & 1)) return false;
    PickColours(position, m_selected, colours);
    colours[m_selected] = kYellow;
    return true;
}

void CBoardInput::PickColours(const CPosition& position, int square, uint32_t colours[64]) const
{
    std::fill(colours, colours + 64, 0u);
    if (!m_options.m_legalMoveHighlight) return;
    CPosition scratch(position);
    std::array<ChessMove, kMaxMoves> buffer;
    ChessMove* end =
        position.GeneratePieceMoves(position.GetPiece(square), square, false, buffer.data(), buffer.data() + kMaxMoves);
    end = scratch.FilterLegalMoves(buffer.data(), end);
    // A promoting pawn has four moves to one square; they write the same colour, as it depends on
    // from and to alone.
    for (const ChessMove* move = buffer.data(); move != end; ++move)
        colours[move->to] = m_options.m_threatenedSquares
            ? OutcomeColour(StaticExchangeOutcome(position.m_board, move->from, move->to))
            : kGreen;
}

} // namespace talvorn
