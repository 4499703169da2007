#pragma once
// A drag of the mouse from one square to another on a board window, sent as
// the window's own mouse events (no pointer, no window manager needed).

#include "views/ui/BoardWnd.h"

#include <wx/event.h>

#include <utility>

namespace talvorn::testing {

inline void DragOnBoard(CBoardWnd& board, int from, int to)
{
    const auto centre = [&](int square) {
        const CPoint corner = board.Input().SquareTopLeft(square);
        return wxPoint(corner.x + board.GetSquareSize() / 2, corner.y + board.GetSquareSize() / 2);
    };
    for (const auto& [type, square] :
         {std::pair{wxEVT_LEFT_DOWN, from}, std::pair{wxEVT_MOTION, to}, std::pair{wxEVT_LEFT_UP, to}}) {
        wxMouseEvent event(type);
        event.SetPosition(centre(square));
        event.m_leftDown = type != wxEVT_LEFT_UP;
        board.GetEventHandler()->ProcessEvent(event);
    }
}

} // namespace talvorn::testing
