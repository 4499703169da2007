#pragma once
// Context menus from menu resources.

#include "platform/CmdTarget.h"
#include "platform/Resource.h"

#include <wx/window.h>

namespace talvorn {

// Loads menu resource id, takes its first popup, updates its items against
// the target and shows it at the screen point; the commands go to the owner.
void ShowContextMenu(wxWindow& owner, CCmdTarget& target, uint32_t menuId, int x, int y,
                     const CResourceChain& chain = CResourceChain::Program());

} // namespace talvorn
