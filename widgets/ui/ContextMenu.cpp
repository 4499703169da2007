#include "widgets/ui/ContextMenu.h"

#include "platform/ui/CmdRoutingWx.h"
#include "platform/ui/ResourcesWx.h"

namespace talvorn {

void ShowContextMenu(wxWindow& owner, CCmdTarget& target, uint32_t menuId, int x, int y, const CResourceChain& chain)
{
    ShowContextMenu(owner, target, LoadContextMenuItems(menuId, chain), x, y);
}

std::vector<CMenuItemData> LoadContextMenuItems(uint32_t menuId, const CResourceChain& chain)
{
    auto items = ParseMenuResource(chain.Find(RT_MENU, menuId));
    if (!items || items->empty() || !(*items)[0].IsPopup()) return {};
    return std::move((*items)[0].m_items);
}

namespace {

ContextMenuObserver& Observer()
{
    static ContextMenuObserver observer;
    return observer;
}

} // namespace

bool IsContextMenuKey(const wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    return ((key == WXK_MENU || key == WXK_WINDOWS_MENU) && event.GetModifiers() == wxMOD_NONE) ||
        (key == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT);
}

void SetContextMenuObserver(ContextMenuObserver observer) { Observer() = std::move(observer); }

void ShowContextMenu(wxWindow& owner, CCmdTarget& target, const std::vector<CMenuItemData>& items, int x, int y)
{
    if (items.empty()) return;
    if (Observer()) {
        Observer()(owner, items);
        return;
    }
    const auto menu = MakeWxMenu(items);
    UpdateMenuCommandUI(target, *menu);
    owner.PopupMenu(menu.get(), owner.ScreenToClient(wxPoint(x, y)));
}

} // namespace talvorn
