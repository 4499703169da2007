/*
 * Shows a game's position in a window and turns mouse presses, drags and releases into moves
 * through m_input. UpdateBoard recomputes the marks, Render draws the whole board into the back
 * buffer, and Invalidate asks for a paint, which copies from that buffer. During a drag the back
 * buffer is patched in place: the second buffer keeps what lies under the dragged piece, so it can
 * be put back before the piece is drawn elsewhere. Pictures are borrowed from the bitmap manager
 * and exchanged whenever the window's size changes.
 */
#include "views/ui/BoardWnd.h"

#include "platform/ui/CmdRoutingWx.h"
#include "views/GameNotifier.h"
#include "views/board/SquareFit.h"
#include "views/board/ui/BoardRender.h"
#include "core/util/SettingKeys.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

namespace talvorn {

// The subscription to the former game ends before m_game changes, so its notifications can no
// longer reset the input or redraw the board. With a null notifier the board is left without a
// game, and mouse presses do nothing.
void CBoardWnd::FollowGame(CGameNotifier* notifier)
{
    EndSubscriptions(HeldFor::Game);
    m_game = notifier != nullptr ? &notifier->GetGame() : nullptr;
    if (m_game == nullptr) return;
    Hold(notifier->Subscribe(*this), HeldFor::Game);
    m_input.Reset();
    UpdateBoard();
}

namespace {

// Render hands m_arrows to the renderer through a cast to bytes. A larger move type would make it
// read every arrow after the first from the wrong place.
static_assert(sizeof(ChessMove) == 3, "the renderer reads arrows as three bytes each");

const wchar_t* const kSideToShowKey = L"Zeziv:SideToShow";
const wchar_t* const kAlwaysQueenKey = L"Zeziv:AlwaysQueen";

} // namespace

CBoardWnd::CBoardWnd(wxWindow* parent, CBmpManager* manager, wxWindowID id, const wxPoint& position, const wxSize& size)
    : CPaneWindow(parent, id, position, size, wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS), m_manager(manager)
{
    Bind(wxEVT_SIZE, &CBoardWnd::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CBoardWnd::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CBoardWnd::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CBoardWnd::OnMouseMove, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CBoardWnd::OnCaptureLost, this);
    BindCommands();
    // The move's sink may ask about it in a modal box (the Coach, a tactics
    // answer): the board shows the game's position under it at once.
    m_input.m_beforeMoveSent = [this] {
        // UpdateBoard merely queues a paint, and Update carries it out at once, before the sink
        // gets the chance to open its box.
        UpdateBoard();
        Update();
    };
    const wxSize client = GetClientSize();
    CreateBuffers(client.x, client.y);
    UpdateBoard();
}

// Subscriptions end first so that no notification reaches a board that is being taken down, and a
// captured mouse has to be released before its window goes. FreeBuffers gives pictures back to the
// manager, which must therefore outlive the board.
CBoardWnd::~CBoardWnd()
{
    EndSubscriptions();
    if (HasCapture()) ReleaseMouse();
    FreeBuffers();
}

// Binds each toggle with the update handler that shows its check mark. Threatened squares and the
// side change the picture, so they redraw; single click and always queen affect later input, so
// they do not.
void CBoardWnd::BindCommands()
{
    OnCommand(ID_THREATENED_SQUARES, [this](unsigned) {
        m_input.m_options.m_threatenedSquares = !m_input.m_options.m_threatenedSquares;
        UpdateBoard();
    });
    OnUpdate(ID_THREATENED_SQUARES,
             [this](CCmdUI& ui) { SetCmdUICheck(ui, m_input.m_options.m_threatenedSquares ? 1 : 0); });
    OnCommand(ID_CHANGE_SIDE, [this](unsigned) {
        // Flips between 0 and 1. This needs the value to be one of the two, which LoadSettings
        // ensures with its mask.
        m_input.m_orientation ^= 1;
        UpdateBoard();
    });
    OnUpdate(ID_CHANGE_SIDE, [this](CCmdUI& ui) { SetCmdUICheck(ui, m_input.m_orientation == 1 ? 1 : 0); });
    OnCommand(ID_SINGLE_CLICK,
              [this](unsigned) { m_input.m_options.m_singleClick = !m_input.m_options.m_singleClick; });
    OnUpdate(ID_SINGLE_CLICK, [this](CCmdUI& ui) { SetCmdUICheck(ui, m_input.m_options.m_singleClick ? 1 : 0); });
    OnCommand(ID_ALWAYS_QUEEN,
              [this](unsigned) { m_input.m_options.m_alwaysQueen = !m_input.m_options.m_alwaysQueen; });
    OnUpdate(ID_ALWAYS_QUEEN, [this](CCmdUI& ui) { SetCmdUICheck(ui, m_input.m_options.m_alwaysQueen ? 1 : 0); });
}

// The second argument of GetInt is the value for a missing key, so the last move arrow, legal move
// highlight and single click start switched on. Nothing is redrawn here; the new options show at
// the next UpdateBoard.
void CBoardWnd::LoadSettings(const CSettingsStore& settings)
{
    CBoardOptions& options = m_input.m_options;
    // The mask keeps the orientation at 0 or 1 whatever was stored: a 3 becomes 1.
    m_input.m_orientation = settings.GetInt(kSideToShowKey, 0) & 1;
    options.m_threatenedSquares = settings.GetInt(kThreatFieldsKey, 0) != 0;
    options.m_lastMoveArrow = settings.GetInt(kShowArrowKey, 1) != 0;
    options.m_legalMoveHighlight = settings.GetInt(kShowLegalMovesKey, 1) != 0;
    options.m_singleClick = settings.GetInt(kSingleClickKey, 1) != 0;
    options.m_alwaysQueen = settings.GetInt(kAlwaysQueenKey, 0) != 0;
}

// Writes the same six keys that LoadSettings reads, with each switch stored as 0 or 1.
void CBoardWnd::SaveSettings(CSettingsStore& settings) const
{
    const CBoardOptions& options = m_input.m_options;
    settings.SetInt(kSideToShowKey, m_input.m_orientation);
    settings.SetInt(kThreatFieldsKey, options.m_threatenedSquares ? 1 : 0);
    settings.SetInt(kShowArrowKey, options.m_lastMoveArrow ? 1 : 0);
    settings.SetInt(kShowLegalMovesKey, options.m_legalMoveHighlight ? 1 : 0);
    settings.SetInt(kSingleClickKey, options.m_singleClick ? 1 : 0);
    settings.SetInt(kAlwaysQueenKey, options.m_alwaysQueen ? 1 : 0);
}

// Index 0 is White and 1 is Black. The marks take the values in at the next UpdateBoard.
void CBoardWnd::SetMayMove(bool white, bool black)
{
    m_input.m_mayMove[0] = white;
    m_input.m_mayMove[1] = black;
}

// A half-entered move refers to the position before the change, so the input is reset before the
// board is drawn again.
void CBoardWnd::OnPositionChanged(CGame&)
{
    m_input.Reset();
    UpdateBoard();
}

void CBoardWnd::OnAnnotationChanged(CGame&, CMoveNode&)
{
    m_input.Reset();
    UpdateBoard();
}

// Builds the marks anew from the game, so arrows given to SetArrows last until the next call.
// Without a game the marks are emptied.
void CBoardWnd::UpdateBoard()
{
    if (m_game != nullptr) {
        m_marks = ComputeBoardMarks(*m_game, m_input.m_options, m_input.m_mayMove);
        uint32_t picked[64];
        // The colours of a picked square lie over the computed marks. A zero means no colour for
        // that square, and the mark beneath it stays.
        if (m_input.TapPickColours(m_game->GetCurrentPosition(), picked))
            for (size_t square = 0; square < 64; ++square)
                if (picked[square] != 0) m_marks.m_squareColours[square] = picked[square];
    } else {
        m_marks = CBoardMarks();
    }
    Render();
    Invalidate(GetClientRect());
}

// Replaces the arrows and keeps the square colours. The count is zeroed first because AppendArrows
// adds to what is there.
void CBoardWnd::SetArrows(const ChessMove* moves, const COLORREF* colours, int n)
{
    m_marks.m_arrowCount = 0;
    m_marks.AppendArrows(moves, colours, n);
    Render();
    Invalidate(GetClientRect());
}

// Draws the complete board, so a piece being dragged has to be lifted again afterwards, as
// OnLeftDown does. Without a game or a back buffer it does nothing.
void CBoardWnd::Render()
{
    if (m_game == nullptr || !m_backDc.IsOk()) return;
    ++m_renderCount;
    const int size = m_input.m_squareSize;
    m_backDc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    m_backDc.Clear();
    const CBoardArrows arrows{reinterpret_cast<const uint8_t*>(m_marks.m_arrows.data()), m_marks.m_arrowColours.data(),
                              m_marks.m_arrowCount};
    DrawBoard(m_backDc, m_game->GetCurrentPosition().m_board, m_input.m_orientation == 1, size,
              m_marks.m_squareColours.data(), arrows, Pieces(), m_boardPicture);
}

void CBoardWnd::Invalidate(const wxRect& rect)
{
    m_lastInvalidated = rect;
    // The false leaves the background unerased, which avoids flicker; the paint covers the area
    // itself.
    RefreshRect(rect, false);
}

// Returns a copy of its own, so later drawing on the board does not change it. Without a back
// buffer the result is a null bitmap.
wxBitmap CBoardWnd::SnapshotBackBuffer()
{
    if (!m_backDc.IsOk()) return wxNullBitmap;
    const int extent = 8 * m_input.m_squareSize;
    wxBitmap copy(extent, extent, 24);
    wxMemoryDC dc(copy);
    dc.Blit(0, 0, extent, extent, &m_backDc, 0, 0);
    // The bitmap is taken out of the DC before it is returned, since a bitmap can be selected into
    // one DC at a time.
    dc.SelectObject(wxNullBitmap);
    return copy;
}

// The handles are cleared after their release, so a second call gives nothing back twice; OnSize
// reaches this method through both FreeBuffers and CreateBuffers. The scaled sheet belongs to the
// board and is simply dropped.
void CBoardWnd::ReleasePictures()
{
    if (m_manager != nullptr) {
        if (m_piecePicture != nullptr) m_manager->ReleaseTexture(m_piecePicture);
        if (m_boardPicture != nullptr) m_manager->ReleaseTexture(m_boardPicture);
    }
    m_piecePicture = nullptr;
    m_boardPicture = nullptr;
    m_scaledPieces.reset();
}

std::vector<int> CBoardWnd::SizesOf(const std::vector<CTextureSize>* sizes)
{
    std::vector<int> list;
    if (sizes != nullptr)
        for (const CTextureSize& entry : *sizes)
            list.push_back(entry.m_size);
    return list;
}

// The bitmaps leave their DCs before they are dropped, and both DCs then report that they are not
// Ok, which is what the drawing and mouse methods test.
void CBoardWnd::FreeBuffers()
{
    if (m_backDc.IsOk()) m_backDc.SelectObject(wxNullBitmap);
    if (m_dragDc.IsOk()) m_dragDc.SelectObject(wxNullBitmap);
    m_back = wxNullBitmap;
    m_drag = wxNullBitmap;
    ReleasePictures();
}

// Settles the square size, borrows pictures for it and makes the two buffers. A client area of 500
// by 430 gives 430 / 8 = 53 at first, which FitSquareSize may change according to the picture
// sizes on offer.
void CBoardWnd::CreateBuffers(int cx, int cy)
{
    int size = std::min(cx, cy) / 8;
    ReleasePictures();
    if (m_manager != nullptr && size >= 1) {
        const int board = m_manager->m_board;
        const int pieces = m_manager->m_pieceSet;
        std::vector<CTextureSize>* boardSizes = board >= 0 && board < static_cast<int>(m_manager->m_boards.size())
            ? &m_manager->m_boards[static_cast<size_t>(board)].m_sizes
            : nullptr;
        std::vector<CTextureSize>* pieceSizes = pieces >= 0 && pieces < static_cast<int>(m_manager->m_pieces.size())
            ? &m_manager->m_pieces[static_cast<size_t>(pieces)].m_sizes
            : nullptr;
        // The board takes its room (or the picture size just below it);
        // pictures of another size are drawn stretched, the pieces scaled.
        const std::vector<int> boardList = SizesOf(boardSizes);
        const std::vector<int> pieceList = SizesOf(pieceSizes);
        size = FitSquareSize(size, boardList, pieceList);
        // -1 chooses the plain board. Any other index outside the list leaves boardSizes null, and
        // the board is then drawn without a picture.
        if (board == -1) {
            if (auto picture = PictureSizeFor(SizesOf(&m_manager->m_plainBoards), size))
                m_boardPicture = m_manager->AcquirePlainBoard(*picture);
        } else if (boardSizes != nullptr) {
            if (auto picture = PictureSizeFor(boardList, size))
                m_boardPicture = m_manager->AcquireTexture(*boardSizes, *picture);
        }
        if (pieceSizes != nullptr) {
            if (auto picture = PictureSizeFor(pieceList, size)) {
                m_piecePicture = m_manager->AcquireTexture(*pieceSizes, *picture);
                // For a picture of another size a scaled sheet is made, and the manager's picture
                // goes back at once. The scaling has to come first because it reads that picture.
                // Afterwards at most one of m_piecePicture and m_scaledPieces is set.
                if (m_piecePicture != nullptr && *picture != size) {
                    m_scaledPieces = CBmpManager::ScaledPieceSheet(*m_piecePicture, size);
                    m_manager->ReleaseTexture(m_piecePicture);
                    m_piecePicture = nullptr;
                }
            }
        }
    }
    // A window under eight pixels has no squares: no buffers and no input.
    m_input.m_squareSize = std::max(size, 0);
    // Square coordinates change with the size, so a selection or drag begun at the old size cannot
    // go on.
    m_input.Reset();
    if (size < 1) return;
    if (m_backDc.IsOk()) m_backDc.SelectObject(wxNullBitmap);
    if (m_dragDc.IsOk()) m_dragDc.SelectObject(wxNullBitmap);
    // With squares of 53 the back buffer is 424 by 424, and the drag buffer holds a single square.
    m_back = wxBitmap(8 * size, 8 * size, 24);
    m_backDc.SelectObject(m_back);
    m_drag = wxBitmap(size, size, 24);
    m_dragDc.SelectObject(m_drag);
}

// Serves a paint by copying from the back buffer, without drawing pieces again. Without a back
// buffer the extent is 0 and the whole window is filled with the window colour.
void CBoardWnd::Render(wxDC& dc, const wxSize& size)
{
    const int extent = m_backDc.IsOk() ? 8 * m_input.m_squareSize : 0;
    wxRect copy(0, 0, extent, extent);
    // A paint is clipped to the invalid part: during a drag two squares.
    if (wxRect clip; dc.GetClippingBox(clip)) copy.Intersect(clip);
    if (!copy.IsEmpty()) dc.Blit(copy.x, copy.y, copy.width, copy.height, &m_backDc, copy.x, copy.y);
    // Beyond the board (before the window took its square size) the window colour shows.
    if (size.x > extent || size.y > extent) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
        // One strip lies to the right of the board and one below it. A window of 430 by 430 around
        // a board of 424 gets two strips 6 pixels thick; the maximum with 0 keeps a window smaller
        // than the board from giving a negative size.
        dc.DrawRectangle(extent, 0, std::max(size.x - extent, 0), size.y);
        dc.DrawRectangle(0, extent, size.x, std::max(size.y - extent, 0));
    }
}

void CBoardWnd::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const wxSize client = GetClientSize();
    // Must come before CreateBuffers: for a window under eight pixels that method returns without
    // touching the DCs, and the old bitmap would keep m_backDc Ok.
    FreeBuffers();
    CreateBuffers(client.x, client.y);
    Render();
    Invalidate(GetClientRect());
    const int extent = 8 * m_input.m_squareSize;
    if (extent > 0 && GetSize() != wxSize(extent, extent)) {
        // Resizing inside the size event would nest it; the square size follows once it is done.
        CallAfter([this, extent] {
            // Another size event may have come in between and changed the square size. The request
            // is then out of date and is dropped.
            if (8 * m_input.m_squareSize == extent) SetSize(wxSize(extent, extent));
        });
    }
}

// Covers the picked square with the bare board picture, then draws the piece over it as the first
// step of the drag. The drag buffer thus saves the square without its piece; otherwise a second
// piece would stay behind when the drag moves on.
void CBoardWnd::LiftPickedPiece(int square)
{
    const int size = m_input.m_squareSize;
    const CPoint corner = m_input.SquareTopLeft(square);
    if (m_boardPicture != nullptr && m_boardPicture->Width() > 0) {
        const bool turned = m_input.m_orientation == 1 && m_boardPicture->Turned().IsOk();
        wxMemoryDC source;
        source.SelectObjectAsSource(turned ? m_boardPicture->Turned() : m_boardPicture->Bitmap());
        // The picture may be larger than the board (squares smaller than every board size).
        const int sourceSize = m_boardPicture->Width() / 8;
        // The division comes first because it gives the column: with squares of 53, a corner at
        // 159 is column 3, which starts at 3 * 25 = 75 in a picture with squares of 25.
        const int sx = corner.x / size * sourceSize;
        const int sy = corner.y / size * sourceSize;
        m_backDc.StretchBlit(corner.x, corner.y, size, size, &source, sx, sy, sourceSize, sourceSize);
    }
    DrawDraggedPiece(corner.x, corner.y);
}

// Saves what lies at the new place before drawing the piece over it; the other order would save
// the piece itself. Parts beyond the left or top edge are skipped: at x = -10 the first 10 columns
// are left out of both the copy and the drawing. A piece wholly beyond these edges is neither
// saved nor drawn.
void CBoardWnd::DrawDraggedPiece(int x, int y)
{
    const int size = m_input.m_squareSize;
    const int skipX = std::max(0, -x);
    const int skipY = std::max(0, -y);
    if (skipX >= size || skipY >= size) return;
    m_dragDc.Blit(skipX, skipY, size - skipX, size - skipY, &m_backDc, x + skipX, y + skipY);
    DrawPiece(m_backDc, m_input.m_draggedPiece, size, x, y, Pieces(), wxRect(skipX, skipY, size - skipX, size - skipY));
}

// Undoes DrawDraggedPiece and must be given the same x and y, since the skipped part, and with it
// the place in the drag buffer, is worked out from them again.
void CBoardWnd::RestoreUnderDraggedPiece(int x, int y)
{
    const int size = m_input.m_squareSize;
    const int skipX = std::max(0, -x);
    const int skipY = std::max(0, -y);
    if (skipX >= size || skipY >= size) return;
    m_backDc.Blit(x + skipX, y + skipY, size - skipX, size - skipY, &m_dragDc, skipX, skipY);
}

// Goes on only when the press picked a piece. The picked square's colours replace all 64 square
// marks, then the board is drawn, and the piece is lifted last because Render would draw over it.
void CBoardWnd::OnLeftDown(wxMouseEvent& event)
{
    if (m_game == nullptr || !m_backDc.IsOk()) return;
    const CPosition& position = m_game->GetCurrentPosition();
    if (m_input.OnPress(event.GetX(), event.GetY(), position) != CBoardInput::Press::PiecePicked) return;
    uint32_t colours[64];
    m_input.PickColours(position, m_input.m_selected, colours);
    std::copy(colours, colours + 64, m_marks.m_squareColours.begin());
    Render();
    LiftPickedPiece(m_input.m_selected);
    Invalidate(GetClientRect());
    // With the mouse captured, moves and the release still arrive when the pointer leaves the
    // window.
    if (!HasCapture()) CaptureMouse();
}

void CBoardWnd::OnMouseMove(wxMouseEvent& event)
{
    event.Skip();
    if (!m_input.m_dragging || !m_backDc.IsOk()) return;
    if (!event.LeftIsDown()) {
        // The button went up without a release reaching the window (some
        // synthetic pointers lose it): the drag ends here.
        OnLeftUp(event);
        return;
    }
    const int size = m_input.m_squareSize;
    // The piece was last drawn at the last pointer position minus the grab offset. This is worked
    // out before OnMove is given the new pointer, because the restore needs the old place.
    const CPoint old{m_input.m_lastPointer.x - m_input.m_grab.x, m_input.m_lastPointer.y - m_input.m_grab.y};
    RestoreUnderDraggedPiece(old.x, old.y);
    m_input.OnMove(event.GetX(), event.GetY());
    const CPoint now{event.GetX() - m_input.m_grab.x, event.GetY() - m_input.m_grab.y};
    DrawDraggedPiece(now.x, now.y);
    // The rectangle covers the old and the new place. A move from x 100 to 110 with squares of 53
    // repaints 63 by 53 pixels instead of the whole board.
    Invalidate(wxRect(old.x, old.y, size, size).Union(wxRect(now.x, now.y, size, size)));
}

void CBoardWnd::OnLeftUp(wxMouseEvent& event)
{
    // The capture ends before OnRelease, whose move may open a modal box that needs the mouse. The
    // test is needed because a release can arrive without a picked piece.
    if (HasCapture()) ReleaseMouse();
    if (m_game == nullptr) return;
    // A press before the buffers existed leaves nothing to finish.
    if (!m_backDc.IsOk()) {
        m_input.Reset();
        return;
    }
    // The sink may change the game (and through its listener this board) before it returns.
    const CPosition position = m_game->GetCurrentPosition();
    if (m_input.OnRelease(event.GetX(), event.GetY(), position) == CBoardInput::Release::Redraw) UpdateBoard();
}

// The capture is already gone when this event arrives, so ReleaseMouse is not called. UpdateBoard
// draws the dragged piece back on its square.
void CBoardWnd::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the pointer (a dialog): the half-entered move is dropped.
    m_input.Reset();
    UpdateBoard();
}

} // namespace talvorn
