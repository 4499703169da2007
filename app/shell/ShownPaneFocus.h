#pragma once
// The keyboard at the start: the toolkit gives it to the frame's first child,
// which may be a pane the layout hides; a hidden pane that was never on the
// screen holding the focus has the toolkit refuse every key.

namespace talvorn {

class IFrameServices;

// Gives the keyboard to the board, or where the layout hides the board to the
// first pane it shows.
void FocusFirstShownPane(const IFrameServices& frame);

} // namespace talvorn
