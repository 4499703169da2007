#include "platform/ui/CmdRoutingWx.h"

#include <wx/control.h>
#include <wx/menu.h>

#include "platform/ui/CommandIds.h"

namespace talvorn {

CWxEventCmdUI::CWxEventCmdUI(wxUpdateUIEvent& event) : m_event(event) { m_nID = CommandFromWxId(event.GetId()); }

void CWxEventCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    m_event.Enable(on);
}

void CWxEventCmdUI::SetCheck(int check)
{
    // A menu's plain item takes no check mark (the toolkit asserts): a command
    // checked on the toolbar may stand in a menu as a plain item.
    const auto* menu = dynamic_cast<const wxMenu*>(m_event.GetEventObject());
    const wxMenuItem* item = menu != nullptr ? menu->FindItem(m_event.GetId()) : nullptr;
    if (menu != nullptr && (item == nullptr || !item->IsCheckable())) return;
    m_event.Check(check != 0);
}

namespace {

// A new label without a shortcut keeps the one the item shows ("\tCtrl+M").
wxString KeepShortcut(const wxString& label, const wxMenuItem* item)
{
    if (item == nullptr || label.Find(L'\t') != wxNOT_FOUND) return label;
    const wxString old = item->GetItemLabel();
    const int tab = old.Find(L'\t');
    return tab == wxNOT_FOUND ? label : label + old.Mid(static_cast<size_t>(tab));
}

} // namespace

// A missing text (a string the resources lack) keeps the item's label: wx
// takes an empty label for a stock item's, which other items have not.
void CWxEventCmdUI::SetText(const std::wstring& text)
{
    if (text.empty()) return;
    const auto* menu = dynamic_cast<const wxMenu*>(m_event.GetEventObject());
    m_event.SetText(KeepShortcut(wxString(text), menu != nullptr ? menu->FindItem(m_event.GetId()) : nullptr));
}

CMenuItemCmdUI::CMenuItemCmdUI(wxMenuItem& item) : m_item(item) { m_nID = CommandFromWxId(item.GetId()); }

void CMenuItemCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    m_item.Enable(on);
}

void CMenuItemCmdUI::SetCheck(int check)
{
    if (m_item.IsCheckable()) m_item.Check(check != 0);
}

void CMenuItemCmdUI::SetText(const std::wstring& text)
{
    if (text.empty()) return;
    const wxString label = KeepShortcut(wxString(text), &m_item);
    if (label != m_item.GetItemLabel()) m_item.SetItemLabel(label);
}

CToolCmdUI::CToolCmdUI(wxToolBar& toolbar, int id) : m_toolbar(toolbar), m_wxId(id) { m_nID = CommandFromWxId(id); }

void CToolCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    m_toolbar.EnableTool(m_wxId, on);
}

void CToolCmdUI::SetCheck(int check)
{
    const wxToolBarToolBase* tool = m_toolbar.FindById(m_wxId);
    if (tool != nullptr && tool->CanBeToggled()) m_toolbar.ToggleTool(m_wxId, check != 0);
}

void BindCommandRange(wxEvtHandler& handler, CCmdTarget& target, int first, int last, bool disableIfNoHandler)
{
    const auto command = [&target](wxCommandEvent& event) {
        if (!target.ExecuteCommand(CommandFromWxId(event.GetId()))) event.Skip();
    };
    handler.Bind(wxEVT_MENU, command, first, last);
    handler.Bind(wxEVT_TOOL, command, first, last);
    handler.Bind(
        wxEVT_UPDATE_UI,
        [&target, disableIfNoHandler](wxUpdateUIEvent& event) {
            // A pane asks about its own window id, which is no command: only
            // menus, tools and controls are updated.
            const auto* window = dynamic_cast<const wxWindow*>(event.GetEventObject());
            if (window != nullptr && window->GetId() == event.GetId() && !window->IsKindOf(wxCLASSINFO(wxControl))) {
                event.Skip();
                return;
            }
            CWxEventCmdUI ui(event);
            ui.DoUpdate(target, disableIfNoHandler);
        },
        first, last);
}

void KeepOutOfCommandUI(wxWindow& control)
{
    control.Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent&) {}, control.GetId());
}

void UpdateMenuCommandUI(CCmdTarget& target, wxMenu& menu, bool disableIfNoHandler)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu()) {
            UpdateMenuCommandUI(target, *item->GetSubMenu(), disableIfNoHandler);
        } else if (!item->IsSeparator()) {
            CMenuItemCmdUI ui(*item);
            ui.DoUpdate(target, disableIfNoHandler);
        }
    }
}

void UpdateToolBarCommandUI(CCmdTarget& target, wxToolBar& toolbar, bool disableIfNoHandler)
{
    for (size_t i = 0; i < toolbar.GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = toolbar.GetToolByPos(static_cast<int>(i));
        if (tool == nullptr || tool->IsSeparator() || tool->IsControl()) continue;
        CToolCmdUI ui(toolbar, tool->GetId());
        ui.m_nIndex = static_cast<unsigned>(i);
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

} // namespace talvorn
