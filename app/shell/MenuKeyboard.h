#pragma once
// The frame's menu bar answers the keyboard as the toolkit's menu bars do:
// F10 (the toolkit's own key) drops the first menu down, the arrows walk the
// menus (Right enters a submenu, however long it has been open), Return runs
// the item and Escape closes them. While one of the bar's
// menus is open every key is the menu's: none reaches the frame's shortcuts,
// its navigation keys, its accelerators or the board. On a narrow screen,
// whose bar holds the one "Menu", the menu key opens it too.

class wxFrame;
class wxKeyEvent;

namespace talvorn {

// Follows the frame's menus: while one is open the frame's accelerators are
// put aside (the toolkit offers the window a key before the open menu).
void FollowMenuBarKeys(wxFrame& frame);

// For the frame's key hook, before its own keys: true when the key is the
// menu bar's (passed on to the open menu, or the menu key that opened it).
bool TakeMenuBarKey(wxFrame& frame, wxKeyEvent& event);

} // namespace talvorn
