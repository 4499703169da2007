#pragma once
// The main frame's panes as one table: for each pane of the screen layouts
// its window id and how its window is made. A new pane is one row and its
// class; the frame creates, lays out, routes commands to and stores the
// settings of whatever the table makes.

#include "app/ScreenLayout.h"

#include <wx/window.h>

#include <functional>
#include <vector>

namespace talvorn {

class CChessFrame;

struct CPaneRow {
    Pane m_pane;
    wxWindowID m_id;
    // Makes the window as a child of the frame, which hides it until a
    // layout places it. Panes that draw, hold settings or take commands
    // derive from CPaneWindow.
    std::function<wxWindow*(CChessFrame& frame, wxWindowID id)> m_make;
};

// The program's panes: the board, the clock, the header line, the engine
// pane, the notation, the information panel, placeholders for the panes not
// built yet, the status bar and the header button.
std::vector<CPaneRow> ProgramPaneRows();

// A pane that shows only its name until its window is built.
CPaneRow PlaceholderRow(Pane pane, wxWindowID id);

} // namespace talvorn
