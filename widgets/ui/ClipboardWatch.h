#pragma once
// The program's clipboard: a snapshot of what the system clipboard offers,
// filled without waiting. The toolkit tells when the clipboard gets a new
// owner; then the program's private formats and the plain text are asked for
// with requests whose answers arrive as events, and fill the snapshot. Copies
// go to the clipboard through wx (CWxClipboard) and into the snapshot at once.
// Without a display the snapshot knows only the program's own copies.

#include "widgets/ClipboardSnapshot.h"

namespace talvorn {

// The program-wide clipboard; the first call starts following the clipboard
// and asks for its current content.
CClipboardSnapshot& ProgramClipboard();

} // namespace talvorn
