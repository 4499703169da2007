/*
 * Shows one cell of a piece sheet whose cells match the button's shorter side. Each resize goes
 * through AcquirePieces, which gives back the old sheet, takes a fitting one and calls SetPiece
 * again to aim the image at the right cell. The sheet is either borrowed from the manager or a
 * scaled one the button owns, and Pieces() hides the difference.
 */
#include "views/ui/PieceButton.h"

#include "core/chess/ChessMove.h"
#include "views/board/ui/BoardRender.h"

#include <algorithm>

namespace talvorn {

CPieceButton::CPieceButton(wxWindow* parent, wxWindowID id, CBmpManager* manager, const wxPoint& position,
                           const wxSize& size)
    : CImageButton(parent, id, position, size), m_manager(manager)
{
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        AcquirePieces();
    });
    AcquirePieces();
}

CPieceButton::~CPieceButton() { ReleasePieces(); }

// Only a borrowed sheet goes back to the manager. m_source points into the sheet's bitmap, so it
// is cleared along with it.
void CPieceButton::ReleasePieces()
{
    if (m_manager != nullptr && m_pieces != nullptr) m_manager->ReleaseTexture(m_pieces);
    m_pieces = nullptr;
    m_scaledPieces.reset();
    m_source = nullptr;
}

void CPieceButton::AcquirePieces()
{
    const wxSize client = GetClientSize();
    const int wanted = std::min(client.x, client.y);
    if (Pieces() != nullptr && wanted == m_cellSize) return;
    ReleasePieces();
    // The set may come back at a smaller size: the button then takes the
    // cell's size (SetPiece).
    m_cellSize = wanted;
    const int set = m_manager != nullptr ? m_manager->m_pieceSet : -1;
    if (wanted > 0 && set >= 0 && set < static_cast<int>(m_manager->m_pieces.size())) {
        std::vector<CTextureSize>& sizes = m_manager->m_pieces[static_cast<size_t>(set)].m_sizes;
        m_pieces = m_manager->AcquireTexture(sizes, m_cellSize);
        // A button smaller than every size of the set (a pixel lost to
        // rounding is enough) shows the smallest pieces drawn smaller.
        if (m_pieces == nullptr)
            if (PictureHandle smallest = m_manager->AcquireSmallest(sizes)) {
                // The scaled sheet is the button's own, so the borrowed one can be returned at
                // once.
                m_scaledPieces = CBmpManager::ScaledPieceSheet(*smallest, wanted);
                m_manager->ReleaseTexture(smallest);
            }
    }
    // Without pictures the cell size falls to 0, as GetCellSize promises.
    if (Pieces() == nullptr) m_cellSize = 0;
    SetPiece(m_piece);
}

void CPieceButton::SetPiece(int piece)
{
    m_piece = piece;
    const CBoardPicture* pieces = Pieces();
    if (pieces == nullptr || !pieces->IsOk()) {
        m_source = nullptr;
        Refresh();
        return;
    }
    m_source = &pieces->Bitmap();
    const int size = m_cellSize;
    // Kinds run from left to right and colours from top to bottom: a black queen, 10, at size 40
    // has kind 2, so its cell starts at left 40, top 40.
    const int left = size * ((piece & 7) - 1);
    const int top = (piece & kBlack) ? size : 0;
    SetImageRect(CRect{left, top, left + size, top + size});
    Refresh();
}

void CPieceButton::DrawImage(wxDC& dc)
{
    // Piece 0 has no cell in the sheet and leaves the button's picture empty.
    if (m_piece != 0) DrawPiece(dc, m_piece, m_cellSize, 0, 0, Pieces(), wxRect(0, 0, m_cellSize, m_cellSize));
}

} // namespace talvorn
