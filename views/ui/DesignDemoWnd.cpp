/*
 * Paints a sample position with the chosen board and piece set, taking the pictures from the
 * bitmap manager. Each paint acquires its pictures anew and hands them back at the end, so no
 * handle is kept between paints.
 */
#include "views/ui/DesignDemoWnd.h"

#include "views/board/ui/BoardRender.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <memory>

namespace talvorn {

CDesignDemoWnd::CDesignDemoWnd(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : CDrawnWindow(parent, id, position, size, wxFULL_REPAINT_ON_RESIZE)
{ }

void CDesignDemoWnd::Render(wxDC& dc, const wxSize& client)
{
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    if (m_manager == nullptr) return;
    int size = WantedSquareSize(client.x, client.y);
    // An index outside the manager's sets leaves this null: with three sets, 0 to 2 are valid,
    // while -1 or 3 shows the background alone.
    PictureHandle pieces = nullptr;
    if (m_pieceSet >= 0 && m_pieceSet < static_cast<int>(m_manager->m_pieces.size()))
        pieces = m_manager->AcquireTexture(m_manager->m_pieces[static_cast<size_t>(m_pieceSet)].m_sizes, size);
    PictureHandle board = nullptr;
    if (m_board == -1)
        board = m_manager->AcquirePlainBoard(size);
    else if (m_board >= 0 && m_board < static_cast<int>(m_manager->m_boards.size()))
        board = m_manager->AcquireTexture(m_manager->m_boards[static_cast<size_t>(m_board)].m_sizes, size);
    // Squares smaller than every picture: the smallest ones drawn smaller.
    std::unique_ptr<CBoardPicture> scaled;
    if (pieces == nullptr && m_pieceSet >= 0 && m_pieceSet < static_cast<int>(m_manager->m_pieces.size()))
        if (PictureHandle smallest =
                m_manager->AcquireSmallest(m_manager->m_pieces[static_cast<size_t>(m_pieceSet)].m_sizes)) {
            // The scaled sheet is a separate object owned by the unique_ptr, so the smallest set
            // can be released at once.
            scaled = CBmpManager::ScaledPieceSheet(*smallest, size);
            m_manager->ReleaseTexture(smallest);
        }
    if (board == nullptr) board = m_manager->AcquireSmallestBoard(m_board);
    const CBoardPicture* shownPieces = pieces != nullptr ? pieces : scaled.get();
    if (shownPieces != nullptr && board != nullptr && size > 0)
        DrawBoard(dc, m_position.m_board, false, size, nullptr, CBoardArrows{}, shownPieces, board);
    // Released only after drawing, since shownPieces may point to the same picture, and also when
    // nothing was drawn. The scaled sheet doesn't belong to the manager and goes with its
    // unique_ptr.
    if (board != nullptr) m_manager->ReleaseTexture(board);
    if (pieces != nullptr) m_manager->ReleaseTexture(pieces);
}

} // namespace talvorn
