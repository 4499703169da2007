#include "app/shell/MenuKeyboard.h"

#include "platform/ui/WxPlatform.h"

#include <wx/frame.h>
#include <wx/menu.h>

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
