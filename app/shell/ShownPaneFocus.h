#pragma once
// The keyboard at the start: the toolkit gives it to the frame's first child,
// which may be a pane the layout hides; a hidden pane that was never on the
// screen holding the focus has the toolkit refuse every key. And the mark of
// the pane the keys go to, which Tab moves from pane to pane.

#include "widgets/ui/FocusFrameMark.h"

#include <memory>

namespace talvorn {

class IFrameServices;

// Gives the keyboard to the board, or where the layout hides the board to the
// first pane it shows.
void FocusFirstShownPane(const IFrameServices& frame);

// The focus mark over the frame's panes (all but the status bar, whose
// fields take no keys), made once the panes exist; the frame has it follow
// each layout.
std::unique_ptr<CFocusFrameMark> MarkFocusedPane(IFrameServices& frame);

} // namespace talvorn
