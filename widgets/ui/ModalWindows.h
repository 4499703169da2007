#pragma once
// Whether a modal window of the program is on screen: a dialog run modally,
// the program's own or one of the toolkit's message boxes (which run a loop
// of the toolkit's, unseen by wx). Work that would take the ground from under
// such a dialog (closing the main window) waits until none is left.

namespace talvorn {

bool IsModalWindowOpen();

} // namespace talvorn
