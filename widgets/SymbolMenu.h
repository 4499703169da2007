#pragma once
// The annotation symbol submenus of a menu: a popup that holds a slot's
// "(No)" command gets, after it, one item per symbol code of that slot that
// has a description. The codes' commands are numbered from ID_SYMBOL_FIRST.

#include "platform/CommandTable.h"
#include "platform/ResourceReaders.h"

#include <vector>

namespace talvorn {

constexpr unsigned SymbolCommand(int code) { return ID_SYMBOL_FIRST + static_cast<unsigned>(code); }
constexpr unsigned SymbolNoneCommand(int slot) { return ID_SYMBOL_NONE_PREFIX + static_cast<unsigned>(slot); }

// Fills every symbol submenu of the tree (searching popups).
void AddSymbolMenuItems(std::vector<CMenuItemData>& items);

} // namespace talvorn
