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

// Moves the focus on from the window to the next of its siblings that takes
// it, or back to the previous one, in the order Tab walks them and round
// past the last: a sibling of several stops (a toolbar) is entered at its
// first stop going on and at its last going back, as the toolkit's Tab and
// Shift+Tab enter it.
void MoveFocusAsTab(wxWindow& from, bool backward);

} // namespace talvorn
