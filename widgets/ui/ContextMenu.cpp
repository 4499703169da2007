/*
 * Makes a wx menu from resource items or given ones, lets the command target set the state of its
 * entries, then pops it up or passes it to the observer. The overload that takes a menu id only
 * loads the items and calls the other, so both take the same path.
 */
#include "widgets/ui/ContextMenu.h"

#include "platform/ui/CmdRoutingWx.h"
#include "platform/ui/ResourcesWx.h"

#include <wx/menu.h>

namespace talvorn {

void ShowContextMenu(wxWindow& owner, CCmdTarget& target, uint32_t menuId, int x, int y, const CResourceChain& chain)
{
    ShowContextMenu(owner, target, LoadContextMenuItems(menuId, chain), x, y);
}

// A resource that does not parse, or whose first entry is no popup, gives an empty list, for which
// ShowContextMenu shows nothing.
std::vector<CMenuItemData> LoadContextMenuItems(uint32_t menuId, const CResourceChain& chain)
{
    auto items = ParseMenuResource(chain.Find(RT_MENU, menuId));
    if (!items || items->empty() || !(*items)[0].IsPopup()) return {};
    return std::move((*items)[0].m_items);
}

namespace {

// Made on first use, so it can be set even while other statics are being initialized.
ContextMenuObserver& Observer()
{
    static ContextMenuObserver observer;
    return observer;
}

} // namespace

bool IsContextMenuKey(const wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // The modifiers must match exactly: Ctrl+Shift+F10 does not count.
    return ((key == WXK_MENU || key == WXK_WINDOWS_MENU) && event.GetModifiers() == wxMOD_NONE) ||
        (key == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT);
}

// Setting an empty function brings menus back to the screen.
void SetContextMenuObserver(ContextMenuObserver observer) { Observer() = std::move(observer); }

namespace {

// The items as the updated menu shows them, greyed and checked by its state
// (the menu holds one item for each, in their order).
std::vector<CMenuItemData> ItemsAsShown(std::vector<CMenuItemData> items, const wxMenu& menu)
{
    const wxMenuItemList& shown = menu.GetMenuItems();
    // With differing counts the pairing by position would be wrong, so the items go back
    // unchanged.
    if (shown.size() != items.size()) return items;
    auto at = shown.begin();
    for (CMenuItemData& item : items) {
        const wxMenuItem& made = **at++;
        if (item.IsPopup() && made.IsSubMenu()) {
            item.m_items = ItemsAsShown(std::move(item.m_items), *made.GetSubMenu());
        } else if (!item.IsSeparator()) {
            // Both flags are cleared before being set from the wx item, so an entry greyed in the
            // resource but enabled by the target loses MF_GRAYED.
            item.m_flags = (item.m_flags & ~(MF_GRAYED | MF_CHECKED)) | (made.IsEnabled() ? 0 : MF_GRAYED) |
                (made.IsCheckable() && made.IsChecked() ? MF_CHECKED : 0);
        }
    }
    return items;
}

} // namespace

void ShowContextMenu(wxWindow& owner, CCmdTarget& target, const std::vector<CMenuItemData>& items, int x, int y)
{
    if (items.empty()) return;
    const auto menu = MakeWxMenu(items);
    UpdateMenuCommandUI(target, *menu);
    if (Observer()) {
        Observer()(owner, ItemsAsShown(items, *menu));
        return;
    }
    // PopupMenu takes client coordinates and returns after the menu has closed, so the local menu
    // lives long enough.
    owner.PopupMenu(menu.get(), owner.ScreenToClient(wxPoint(x, y)));
}

} // namespace talvorn
