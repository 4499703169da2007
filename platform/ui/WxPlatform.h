#pragma once
// Ties the platform's stand-ins to the running wx application: the screen
// facts come from wx's display, and the main message queue is pumped on the
// event loop whenever something is posted to it.

#include "platform/MessageTarget.h"

#include <functional>

class wxMenuBar;
class wxTextCtrl;
class wxWindow;

namespace talvorn {

// Installs the screen query over wxDisplay (the primary display).
void InstallWxScreenQuery();
// Calls `changed` on the user-interface thread after each change of the
// screen's size or of its monitors (RandR: a laptop undocked), once the
// toolkit's display facts are read anew; one call for the toolkit's several
// signals of one change. wx sends no display-changed event on this toolkit.
// Call once the toolkit runs; a later call replaces the earlier `changed`.
void WatchScreenChanges(std::function<void()> changed);
// Call before the toolkit starts: when TALVORN_SCREEN pins a resolution, the
// toolkit's fonts (menus, dialogs, controls) are scaled from the display's 96
// dpi to it, as the board's pictures are; a GDK_DPI_SCALE the user set wins.
void ScaleToolkitFontsToPinnedScreen();
// Call once the toolkit runs: its entries, buttons, combo boxes and tabs take
// no more height than their text needs, as the dialog templates (designed for
// the handheld's compact controls) give them. On a pinned screen
// (TALVORN_SCREEN) the menus take the dialogs' font as well.
void CompactToolkitWidgets();
// Keeps the text of a multi-line text control `pixels` off its left and
// right edges (the toolkit draws it against its frame).
void SetMultiLineTextMargins(wxTextCtrl& text, int pixels);
// A window with scroll bars that draws itself whole keeps the toolkit's
// classic scroll bars: the overlay ones fade in and out on every pointer
// motion, and each frame of the fade repaints the whole window.
void KeepScrollBarsStill(wxWindow& window);
// The toolkit's overlay scroll bars, drawn over the window's right edge
// instead of taking a column of their own: for a narrow window whose repaint
// is cheap.
void LetScrollBarsFade(wxWindow& window);
// Gives each shown child of `parent` that the toolkit has not placed yet the
// place wx gave it. A control shown after its window first showed, inside a
// scrolled window's panel, gets no place from the toolkit until the window's
// size changes, and stays unseen (the level type's fields).
void PlaceShownChildrenNow(wxWindow& parent);
// Opens the menu bar's menu at `index` as its mnemonic key does: the menu
// drops down with its first item selected and takes the keyboard. False when
// the bar has no such menu or the toolkit refused.
bool OpenMenuBarMenu(wxMenuBar& bar, size_t index);
// Whether one of the bar's menus is dropped down (a submenu is open only
// while its menu is).
bool IsMenuBarMenuOpen(const wxMenuBar& bar);
// Makes every post to the queue schedule a pump on the event loop (through
// CallAfter, safe from any thread). Call on the user-interface thread after
// the wx application exists; DetachMessageQueueFromEventLoop undoes it.
void AttachMessageQueueToEventLoop(CMessageQueue& queue = CMessageQueue::Main());
void DetachMessageQueueFromEventLoop(CMessageQueue& queue = CMessageQueue::Main());

} // namespace talvorn
