#pragma once
// Right in an open submenu (a menu inside another menu, not a menu of the
// bar) that has nothing selected selects its first item,
// as a menu bar's submenus answer the key. The toolkit pops a submenu up a
// moment after its item is selected and then hands it the keys; with nothing
// selected there, it passed Right on to the menu bar, which went back to the
// bar's first menu instead of into the submenu (the one "Menu" of a narrow
// screen, whose submenus are the menus).

class wxMenu;

namespace talvorn {

// Makes the menu answer Right so; a menu that already does is left as it is.
void LetRightEnterOpenSubmenu(wxMenu& menu);

} // namespace talvorn
