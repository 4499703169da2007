#pragma once
// A window that holds controls and takes no focus itself (a pane of buttons
// and lists): the toolkit's Tab walk goes into a window's controls only when
// the window takes no focus, so the window hands the focus on to them.

#include <wx/window.h>

namespace talvorn {

// Gives the focus to the first control inside the window that takes it, in
// the order Tab walks them; a control inside that already has the focus
// keeps it. False when no control inside takes the focus.
bool FocusFirstControlInside(wxWindow& window);

} // namespace talvorn
