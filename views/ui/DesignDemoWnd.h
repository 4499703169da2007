#pragma once
// The preview of the board settings page: a position drawn with the board
// texture and the piece set chosen on the page.

#include "core/chess/Position.h"
#include "views/board/ui/BmpManager.h"

#include "widgets/ui/DrawnWindow.h"

namespace talvorn {

class CDesignDemoWnd : public CDrawnWindow {
public:
    CDesignDemoWnd(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);

    // The square size asked of the picture manager for a client area: the
    // smaller of an eighth of the width and half the height.
    static int WantedSquareSize(int width, int height) { return std::min(width / 8, height / 2); }
    // Draws the preview into a DC of the client size.
    void Render(wxDC& dc, const wxSize& client) override;

    CBmpManager* m_manager = nullptr;
    CPosition m_position;
    int m_board = -1; // -1: the plain two-colour board
    int m_pieceSet = 0;

private:
};

} // namespace talvorn
