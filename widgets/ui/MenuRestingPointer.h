#pragma once
// A menu that pops up under a pointer resting there does not take the
// pointer as a choice: until the pointer moves (or a button is pressed), the
// menu ignores its entering the menu's items, so a menu walked by keys goes
// on where the keys left it, as a menu bar opened by F10 does. The toolkit
// would select the item under the pointer and hand that submenu the keys:
// the next Down walked the submenu instead of the menu. Once the pointer
// moves, the item it is on is selected as the toolkit does.

class wxMenu;

namespace talvorn {

// Makes the menu ignore a resting pointer each time it pops up; a menu that
// already does is left as it is. Called while the menu pops up, it counts
// from then.
void IgnoreRestingPointer(wxMenu& menu);

} // namespace talvorn
