/*
 * Edits a caller's 64-byte board through taps and keys. Both end in PutOnSquare, which changes the
 * byte, redraws that square in the back buffer, asks for a repaint and reports the change.
 * LayoutBoard chooses the square size and the pictures and makes the buffer, while Render copies
 * the buffer to the window and adds the focus frame on top, so the frame never gets into the
 * buffer. A caller that changes the public board pointer or its bytes has to call UpdatePosition
 * to make them visible.
 */
#include "views/ui/PosEditor.h"

#include "views/PosEditorModel.h"
#include "views/board/ui/BoardRender.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

namespace talvorn {

namespace {

// Under the board picture, and all there is without one.
const wxColour kUnderBoard(192, 192, 192);

// Gives null for an index outside the list, such as -1, so callers can test the selection and
// fetch it in one step.
std::vector<CTextureSize>* SelectedSizes(std::vector<CTextureSet>& sets, int index)
{
    return index >= 0 && index < static_cast<int>(sets.size()) ? &sets[static_cast<size_t>(index)].m_sizes : nullptr;
}

} // namespace

CPosEditor::CPosEditor(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : CDrawnWindow(parent, id, position, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE)
{
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        LayoutBoard();
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        event.Skip();
        Tap(event.GetX(), event.GetY());
    });
    Bind(wxEVT_KEY_DOWN, &CPosEditor::OnKeyDown, this);
    // The marked square shows only while the keys act on it.
    for (const wxEventTypeTag<wxFocusEvent>& type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS})
        Bind(type, [this](wxFocusEvent& event) {
            event.Skip();
            Refresh(false);
        });
}

CPosEditor::~CPosEditor()
{
    // The buffer is taken out of the DC first, so that neither is destroyed while the other still
    // uses it.
    if (m_bufferDc.IsOk()) m_bufferDc.SelectObject(wxNullBitmap);
    ReleasePictures();
}

// Pictures go back to the manager they came from, which may no longer be m_manager, since that
// field is public and can be exchanged at any time.
void CPosEditor::ReleasePictures()
{
    if (m_pictureManager != nullptr) {
        if (m_boardPicture != nullptr) m_pictureManager->ReleaseTexture(m_boardPicture);
        if (m_piecePicture != nullptr) m_pictureManager->ReleaseTexture(m_piecePicture);
    }
    m_boardPicture = nullptr;
    m_piecePicture = nullptr;
    m_scaledPieces.reset();
}

// Works in three steps: leave if nothing changed, take pictures that may alter the square size,
// then remake the buffer only if the final size differs from the old one.
void CPosEditor::LayoutBoard()
{
    const wxSize client = GetClientSize();
    int size = std::min(client.x, client.y) / 8;
    // A change of manager counts even at the same size, because the held pictures belong to the
    // old one.
    if (size == m_size && m_buffer.IsOk() && m_pictureManager == m_manager) return;
    ReleasePictures();
    m_pictureManager = m_manager;
    if (m_manager != nullptr && size > 0) {
        int boardSize = size;
        // Board -1 is the plain board, which has no entry in m_boards and is fetched by its own
        // call.
        if (m_manager->m_board == -1) {
            m_boardPicture = m_manager->AcquirePlainBoard(boardSize);
        } else if (auto* sizes = SelectedSizes(m_manager->m_boards, m_manager->m_board)) {
            m_boardPicture = m_manager->AcquireTexture(*sizes, boardSize);
        }
        if (auto* sizes = SelectedSizes(m_manager->m_pieces, m_manager->m_pieceSet)) {
            int pieceSize = size;
            const int largest = CBmpManager::LargestSize(sizes);
            if (largest > 0 && size > largest) {
                // Squares larger than every size: the largest pieces drawn larger.
                pieceSize = largest;
                if (PictureHandle pieces = m_manager->AcquireTexture(*sizes, pieceSize)) {
                    // The scaled sheet is kept by the editor, so the manager's sheet is needed
                    // only for this call.
                    m_scaledPieces = CBmpManager::ScaledPieceSheet(*pieces, size);
                    m_manager->ReleaseTexture(pieces);
                }
            } else if ((m_piecePicture = m_manager->AcquireTexture(*sizes, pieceSize)) != nullptr) {
                // Squares of the pieces' size: the owner fits the window to them.
                size = pieceSize;
            } else if (PictureHandle smallest = m_manager->AcquireSmallest(*sizes)) {
                // Squares smaller than every size: the smallest pieces drawn smaller.
                m_scaledPieces = CBmpManager::ScaledPieceSheet(*smallest, size);
                m_manager->ReleaseTexture(smallest);
            }
        }
        // A board picture larger than the squares is drawn shrunk to them.
        if (m_boardPicture == nullptr) m_boardPicture = m_manager->AcquireSmallestBoard(m_manager->m_board);
    }
    // The pieces may have brought the size back to the old one: a 330 pixel side gives 41, a sheet
    // of 40 makes it 40 again, and a buffer of 320 pixels can be kept and just redrawn.
    if (size == m_size && m_buffer.IsOk()) {
        DrawAll();
        return;
    }
    m_size = size;
    // A bitmap must not be replaced while it is selected into a DC, so it is released before the
    // new one is made.
    if (m_bufferDc.IsOk()) m_bufferDc.SelectObject(wxNullBitmap);
    m_buffer = wxNullBitmap;
    // A window under 8 pixels has no squares; the buffer stays invalid, and the drawing methods
    // test for that.
    if (size < 1) return;
    m_buffer.Create(8 * size, 8 * size);
    m_bufferDc.SelectObject(m_buffer);
    DrawAll();
}

void CPosEditor::DrawAll()
{
    if (!m_bufferDc.IsOk()) return;
    m_bufferDc.SetBackground(wxBrush(kUnderBoard));
    m_bufferDc.Clear();
    DrawBoard(m_bufferDc, m_board, false, m_size, nullptr, CBoardArrows{}, Pieces(), m_boardPicture);
}

// The clip keeps the full board drawing below from touching the other 63 squares, whose pieces are
// left out of the temporary board.
void CPosEditor::DrawSquare(int square)
{
    if (!m_bufferDc.IsOk()) return;
    const wxRect cell((square / 8) * m_size, (7 - square % 8) * m_size, m_size, m_size);
    wxDCClipper clip(m_bufferDc, cell);
    m_bufferDc.SetBrush(wxBrush(kUnderBoard));
    m_bufferDc.SetPen(*wxTRANSPARENT_PEN);
    m_bufferDc.DrawRectangle(cell);
    // Pieces never reach beyond their squares: the board picture and this
    // square's piece give the same pixels as the whole drawing.
    uint8_t only[64] = {};
    if (m_board != nullptr) only[square] = m_board[square];
    DrawBoard(m_bufferDc, only, false, m_size, nullptr, CBoardArrows{}, Pieces(), m_boardPicture);
}

void CPosEditor::UpdatePosition()
{
    LayoutBoard();
    // LayoutBoard returns early when size and manager are the same, so the changed bytes still
    // need this drawing.
    DrawAll();
    Refresh(false);
    if (m_onChange) m_onChange(m_board);
}

wxRect CPosEditor::SquareRect(int square) const
{
    return wxRect((square / 8) * m_size, (7 - square % 8) * m_size, m_size, m_size);
}

void CPosEditor::Tap(int x, int y)
{
    // The squares may not fill the window, so points to the right of or below the eighth square
    // are ignored.
    if (m_size < 1 || m_board == nullptr || x < 0 || y < 0 || x >= 8 * m_size || y >= 8 * m_size) return;
    // With squares of 40, a tap at (170, 190) gives file 4 and row 4 from the top, hence rank 7 -
    // 4 = 3 and square 35, which is e4.
    const int square = (x / m_size) * 8 + (7 - y / m_size);
    if (square != m_marked) {
        // Repainting the old square wipes its frame; the new one is repainted by PutOnSquare.
        RefreshRect(SquareRect(m_marked), false);
        m_marked = square;
    }
    PutOnSquare(square, CPosEditorModel::PieceAfterTap(m_board[square], m_selectedPiece));
}

// Expects a board and a square from 0 to 63; both callers test the board before they come here.
void CPosEditor::PutOnSquare(int square, uint8_t piece)
{
    m_board[square] = piece;
    DrawSquare(square);
    RefreshRect(SquareRect(square), false);
    if (m_onChange) m_onChange(m_board);
}

void CPosEditor::OnKeyDown(wxKeyEvent& event)
{
    // Combinations with Ctrl, Alt or Shift are passed on, so the parent's shortcuts keep working.
    if (event.GetModifiers() != wxMOD_NONE || m_board == nullptr) {
        event.Skip();
        return;
    }
    // The arrows stop at the edge instead of wrapping: on file 7 the right arrow leaves the file
    // at 7.
    int file = m_marked / 8, rank = m_marked % 8;
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: file = std::max(file - 1, 0); break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: file = std::min(file + 1, 7); break;
    case WXK_UP:
    case WXK_NUMPAD_UP: rank = std::min(rank + 1, 7); break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN: rank = std::max(rank - 1, 0); break;
    case WXK_SPACE: PutOnSquare(m_marked, CPosEditorModel::PieceAfterTap(m_board[m_marked], m_selectedPiece)); return;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
    case WXK_BACK: PutOnSquare(m_marked, 0); return;
    default: event.Skip(); return;
    }
    // The frame is drawn only in Render, so moving it takes a repaint of the square left and the
    // square entered, with no change to the buffer.
    RefreshRect(SquareRect(m_marked), false);
    m_marked = file * 8 + rank;
    RefreshRect(SquareRect(m_marked), false);
}

void CPosEditor::Render(wxDC& dc, const wxSize&)
{
    // The strip that the eight squares leave free takes the parent's colour, so the board seems to
    // stand directly on it.
    dc.SetBackground(wxBrush(GetParent() != nullptr ? GetParent()->GetBackgroundColour() : kUnderBoard));
    dc.Clear();
    if (m_buffer.IsOk()) dc.DrawBitmap(m_buffer, 0, 0, false);
    if (m_size < 1 || !HasFocus()) return;
    // The marked square: a frame in the selection colour with a light line
    // inside, seen on light and dark squares alike.
    const wxRect square = SquareRect(m_marked);
    // Squares of 48 give a frame of 4, small ones at least 2. A pen is centred on its outline, so
    // moving in by half the width keeps the frame inside the square, and repainting that square
    // alone removes it.
    const int width = std::max(2, m_size / 12);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT), width));
    dc.DrawRectangle(wxRect(square).Deflate(width / 2));
    dc.SetPen(wxPen(*wxWHITE, 1));
    dc.DrawRectangle(wxRect(square).Deflate(width));
}

} // namespace talvorn
