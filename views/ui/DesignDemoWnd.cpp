#include "views/ui/DesignDemoWnd.h"

#include "views/board/ui/BoardRender.h"

#include <wx/dc.h>
#include <wx/settings.h>

namespace talvorn {

CDesignDemoWnd::CDesignDemoWnd(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : CDrawnWindow(parent, id, position, size, wxFULL_REPAINT_ON_RESIZE)
{
}

void CDesignDemoWnd::Render(wxDC& dc, const wxSize& client)
{
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    if (m_manager == nullptr) return;
    int size = WantedSquareSize(client.x, client.y);
    PictureHandle pieces = nullptr;
    if (m_pieceSet >= 0 && m_pieceSet < static_cast<int>(m_manager->m_pieces.size()))
        pieces = m_manager->AcquireTexture(m_manager->m_pieces[static_cast<size_t>(m_pieceSet)].m_sizes, size);
    PictureHandle board = nullptr;
    if (m_board == -1)
        board = m_manager->AcquirePlainBoard(size);
    else if (m_board >= 0 && m_board < static_cast<int>(m_manager->m_boards.size()))
        board = m_manager->AcquireTexture(m_manager->m_boards[static_cast<size_t>(m_board)].m_sizes, size);
    if (pieces != nullptr && board != nullptr)
        DrawBoard(dc, m_position.m_board, false, size, nullptr, CBoardArrows{}, pieces, board);
    if (board != nullptr) m_manager->ReleaseTexture(board);
    if (pieces != nullptr) m_manager->ReleaseTexture(pieces);
}

} // namespace talvorn
