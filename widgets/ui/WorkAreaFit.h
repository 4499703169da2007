#pragma once
// Windows kept on the screen's work area: as a dialog opens, and for every
// shown window when the screen changes size under the running program (a
// laptop undocked), which the window manager is not relied on to do.

#include <wx/toplevel.h>

namespace talvorn {

// Shrinks a window larger than the screen's work area to it, so its buttons
// stay reachable.
void KeepInsideWorkArea(wxTopLevelWindow& window);
// Moves a window placed partly off the work area (centred over a window near
// the screen's edge) onto it, as far as its size allows.
void MoveInsideWorkArea(wxTopLevelWindow& window);
// After the screen changed: every shown window moved and shrunk onto the new
// work area (the main window first, so the dialogs centred over it follow),
// then told by a display-changed event, as each lays itself out for it. A
// maximised window is the window manager's to fit; a full-screen one covers
// the new screen.
void FitShownWindowsToWorkArea();

} // namespace talvorn
