#pragma once
// A drag with the real pointer (XTest) from one square of a board window to
// another, for the tests that prove pointer events reach the board. It waits
// for each step to arrive rather than for a fixed time, so a busy machine only
// makes it slower. A press or release the virtual display does not deliver
// leaves the board idle or still dragging: the drag is then made again.

#include "platform/ui/testing/GuiTest.h"
#include "views/ui/BoardWnd.h"

#include <wx/uiaction.h>

#include <chrono>
#include <functional>

namespace talvorn::testing {

inline bool RealPointerDrag(CBoardWnd& board, int from, int to, const std::function<bool()>& entered)
{
    using namespace std::chrono_literals;
    const auto centre = [&](int square) {
        const CPoint corner = board.Input().SquareTopLeft(square);
        return board.ClientToScreen(
            wxPoint(corner.x + board.GetSquareSize() / 2, corner.y + board.GetSquareSize() / 2));
    };
    const auto settle = [] { PumpUntil([] { return false; }, 50ms); };
    wxUIActionSimulator simulator;
    for (int attempt = 0; attempt < 3; ++attempt) {
        simulator.MouseMove(centre(from));
        settle();
        simulator.MouseDown();
        PumpUntil([&] { return board.Input().m_dragging || entered(); }, 10s);
        const wxPoint a = centre(from);
        const wxPoint b = centre(to);
        for (int step = 1; step <= 4; ++step) {
            simulator.MouseMove(a + (b - a) * step / 4);
            settle();
        }
        simulator.MouseUp();
        if (PumpUntil(entered, 10s)) return true;
        // A release that did not arrive: a move with the button up ends the drag.
        simulator.MouseMove(b + wxPoint(1, 1));
        if (PumpUntil([&] { return entered() || board.Input().IsIdle(); }, 10s) && entered()) return true;
    }
    return false;
}

} // namespace talvorn::testing
