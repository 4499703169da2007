#pragma once
// Context menus from menu resources.

#include "platform/CmdTarget.h"
#include "platform/Resource.h"
#include "platform/ResourceReaders.h"

#include <wx/event.h>
#include <wx/window.h>

#include <functional>
#include <vector>

namespace talvorn {

// Loads menu resource id, takes its first popup, updates its items against
// the target and shows it at the screen point; the commands go to the owner.
void ShowContextMenu(wxWindow& owner, CCmdTarget& target, uint32_t menuId, int x, int y,
                     const CResourceChain& chain = CResourceChain::Program());

// The items of the menu resource's first popup; empty without one.
std::vector<CMenuItemData> LoadContextMenuItems(uint32_t menuId,
                                                const CResourceChain& chain = CResourceChain::Program());
// Shows the popup made of the items, as above.
void ShowContextMenu(wxWindow& owner, CCmdTarget& target, const std::vector<CMenuItemData>& items, int x, int y);

// Shift+F10 or the menu key: the keys that open a context menu.
bool IsContextMenuKey(const wxKeyEvent& event);

// While set, a menu to be shown goes to the observer instead of the screen
// (tests see which menu a click opens, without a popup's own event loop): its
// items as they would show, MF_GRAYED and MF_CHECKED set by the target.
using ContextMenuObserver = std::function<void(wxWindow& owner, const std::vector<CMenuItemData>& items)>;
void SetContextMenuObserver(ContextMenuObserver observer);

} // namespace talvorn
