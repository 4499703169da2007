#include "app/shell/MenuKeyboard.h"

#include "platform/ui/WxPlatform.h"
#include "widgets/ui/MenuRestingPointer.h"
#include "widgets/ui/SubmenuRightKey.h"

#include <wx/frame.h>
#include <wx/menu.h>

#include <memory>
#include <optional>

namespace talvorn {

namespace {

// The bar of a narrow screen: the one "Menu" holding the menus.
bool IsOneMenuBar(const wxMenuBar& bar) { return bar.GetMenuCount() == 1 && bar.GetMenuLabelText(0) == wxS("Menu"); }

bool IsMenuKey(const wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    return (key == WXK_MENU || key == WXK_WINDOWS_MENU) && event.GetModifiers() == wxMOD_NONE;
}

} // namespace

void FollowMenuBarKeys(wxFrame& frame)
{
    // The table put aside; the handlers hold it as long as the frame's
    // bindings live.
    auto kept = std::make_shared<std::optional<wxAcceleratorTable>>();
    frame.Bind(wxEVT_MENU_OPEN, [&frame, kept](wxMenuEvent& event) {
        event.Skip();
        if (wxMenu* menu = event.GetMenu()) {
            IgnoreRestingPointer(*menu);
            // A menu of the bar itself keeps Right for the next menu of the bar.
            if (menu->GetParent() != nullptr) LetRightEnterOpenSubmenu(*menu);
        }
        const wxAcceleratorTable* table = frame.GetAcceleratorTable();
        if (kept->has_value() || table == nullptr || !table->IsOk()) return;
        *kept = *table;
        frame.SetAcceleratorTable(wxNullAcceleratorTable);
    });
    frame.Bind(wxEVT_MENU_CLOSE, [&frame, kept](wxMenuEvent& event) {
        event.Skip();
        // A submenu closing leaves its menu open.
        const wxMenuBar* bar = frame.GetMenuBar();
        if (!kept->has_value() || (bar != nullptr && IsMenuBarMenuOpen(*bar))) return;
        // A table the frame set meanwhile (new shortcuts) stays.
        const wxAcceleratorTable* table = frame.GetAcceleratorTable();
        if (table == nullptr || !table->IsOk()) frame.SetAcceleratorTable(**kept);
        kept->reset();
    });
}

bool TakeMenuBarKey(wxFrame& frame, wxKeyEvent& event)
{
    wxMenuBar* bar = frame.GetMenuBar();
    if (bar == nullptr) return false;
    if (IsMenuBarMenuOpen(*bar)) {
        event.Skip();
        return true;
    }
    // On the desktop the menu key stays the focused window's (its context menu).
    return IsMenuKey(event) && IsOneMenuBar(*bar) && OpenMenuBarMenu(*bar, 0);
}

} // namespace talvorn
