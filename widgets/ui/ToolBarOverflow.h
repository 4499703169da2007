#pragma once
// The entries of a toolkit toolbar's overflow menu: the arrow a bar too
// narrow for its buttons shows lists the buttons it has no room for. The
// toolkit names an entry after the button's label, which a picture button
// shows nowhere, and makes every two-state button a check box; these entries
// carry the name the bar gives the tool, are check items only for the
// tools whose command update sets a checked state (showing that state), are
// greyed with the tool, and choosing one presses the tool.

#include <wx/toolbar.h>

#include <functional>

namespace talvorn {

// The name of a tool's entry; empty leaves the tool out of the menu.
using ToolNamer = std::function<wxString(const wxToolBarToolBase&)>;

// Names the overflow entries of the bar's tools by `name`; called again
// after tools are added (Realize), it takes in the new ones. The bar keeps
// the namer of the first call.
void NameOverflowEntries(wxToolBar& bar, ToolNamer name);

} // namespace talvorn
