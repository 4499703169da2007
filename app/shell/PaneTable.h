#pragma once
// The main frame's panes as one table: for each pane of the screen layouts
// its window id, its place in the order the frame's followers take up the
// game and the engine, and how its window is made. A new pane is one row and
// its class; the frame creates, lays out, routes commands to, stores the
// settings of and hands its game and engine to whatever the table makes.

#include "app/ScreenLayout.h"
#include "app/shell/FrameServices.h"

#include <wx/window.h>

#include <functional>
#include <vector>

namespace talvorn {

struct CPaneRow {
    Pane m_pane;
    wxWindowID m_id;
    // Lower first: the frame hands its game's and its engine's notifier to
    // the panes (IDocumentFollower) in this order and takes them back in the
    // same order. The frame's own followers have their places among them.
    int m_attachOrder;
    // Makes the window as a child of the frame (services.Window()), which
    // hides it until a layout places it, and wires what it asks of the
    // frame. Panes that draw, hold settings, take commands or follow the
    // game derive from CPaneWindow.
    std::function<wxWindow*(IFrameServices& services, wxWindowID id)> m_make;
};

// The frame's own followers of the game in the attach order: the game
// controller right after the board; the ECO tracker, the game-end announcer
// and the sounds after the header line.
inline constexpr int kControllerAttachOrder = 15;
inline constexpr int kFrameListenersAttachOrder = 65;

// The program's panes: the board, the clock, the header line, the engine
// pane, the book pane, the notation, the media pane, the information panel,
// the status bar and the header button.
std::vector<CPaneRow> ProgramPaneRows();

} // namespace talvorn
