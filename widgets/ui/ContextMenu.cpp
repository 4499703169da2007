#include "widgets/ui/ContextMenu.h"

#include "platform/ResourceReaders.h"
#include "platform/ui/CmdRoutingWx.h"
#include "platform/ui/ResourcesWx.h"

namespace talvorn {

void ShowContextMenu(wxWindow& owner, CCmdTarget& target, uint32_t menuId, int x, int y, const CResourceChain& chain)
{
    const auto items = ParseMenuResource(chain.Find(RT_MENU, menuId));
    if (!items || items->empty() || !(*items)[0].IsPopup()) return;
    const auto menu = MakeWxMenu((*items)[0].m_items);
    UpdateMenuCommandUI(target, *menu);
    owner.PopupMenu(menu.get(), owner.ScreenToClient(wxPoint(x, y)));
}

} // namespace talvorn
