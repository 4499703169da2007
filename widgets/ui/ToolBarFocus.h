#pragma once
// The keys on a toolkit toolbar's buttons. The toolkit's bar lets the focus
// in only when asked and then walks its buttons by the arrows alone; these
// make each button a stop of Tab and Shift+Tab in turn (greyed ones passed
// over), and the arrow of the buttons the bar has no room for the last,
// pressed by Space or Return, drawn with the theme's focus mark, and leave a
// click's focus where it was.

#include <wx/toolbar.h>

namespace talvorn {

// Makes the bar's buttons take the focus from the keys; called again after
// tools are added (Realize), it takes in the new ones.
void LetToolBarButtonsTakeFocus(wxToolBar& bar);

// Gives the focus to the bar's first button that takes it, unless one of its
// buttons has it; false when none does.
bool FocusFirstToolButton(wxToolBar& bar);

// The id of the tool whose button has the focus; wxID_NONE when none has.
int FocusedToolId(const wxToolBar& bar);

} // namespace talvorn
