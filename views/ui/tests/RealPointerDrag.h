#pragma once
// A drag with the real pointer (XTest) from one square of a board window to
// another, for the tests that prove pointer events reach the board. The
// simulator's last request reaches the display only with the next one, so
// every press and release is followed by a move to where the pointer is. The
// drag waits for each step to arrive rather than for a fixed time, so a busy
// machine only makes it slower; a press or release the virtual display lost
// leaves the board idle or still dragging, and the drag is made again.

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
    const wxPoint a = centre(from);
    const wxPoint b = centre(to);
    wxUIActionSimulator simulator;
    for (int attempt = 0; attempt < 3; ++attempt) {
        simulator.MouseMove(a);
        simulator.MouseDown();
        simulator.MouseMove(a);
        PumpUntil([&] { return !board.Input().IsIdle() || entered(); }, 10s);
        for (int step = 1; step <= 4; ++step) {
            simulator.MouseMove(a + (b - a) * step / 4);
            PumpUntil([] { return false; }, 20ms);
        }
        simulator.MouseUp();
        simulator.MouseMove(b);
        if (PumpUntil(entered, 10s)) return true;
        // A release that did not arrive: a move with the button up ends the drag.
        simulator.MouseMove(b + wxPoint(1, 1));
        simulator.MouseMove(b);
        if (PumpUntil([&] { return entered() || board.Input().IsIdle(); }, 10s) && entered()) return true;
    }
    return false;
}

} // namespace talvorn::testing
