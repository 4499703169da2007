#include "platform/ui/CmdRoutingWx.h"

namespace talvorn {

CWxEventCmdUI::CWxEventCmdUI(wxUpdateUIEvent& event) : m_event(event)
{
    m_nID = static_cast<unsigned>(event.GetId());
}

void CWxEventCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    m_event.Enable(on);
}

void CWxEventCmdUI::SetCheck(int check)
{
    m_event.Check(check != 0);
}

void CWxEventCmdUI::SetText(const std::wstring& text)
{
    m_event.SetText(wxString(text));
}

CMenuItemCmdUI::CMenuItemCmdUI(wxMenuItem& item) : m_item(item)
{
    m_nID = static_cast<unsigned>(item.GetId());
}

void CMenuItemCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    m_item.Enable(on);
}

void CMenuItemCmdUI::SetCheck(int check)
{
    if (m_item.IsCheckable())
        m_item.Check(check != 0);
}

void CMenuItemCmdUI::SetText(const std::wstring& text)
{
    m_item.SetItemLabel(wxString(text));
}

CToolCmdUI::CToolCmdUI(wxToolBar& toolbar, int id) : m_toolbar(toolbar)
{
    m_nID = static_cast<unsigned>(id);
}

void CToolCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    m_toolbar.EnableTool(static_cast<int>(m_nID), on);
}

void CToolCmdUI::SetCheck(int check)
{
    m_toolbar.ToggleTool(static_cast<int>(m_nID), check != 0);
}

void BindCommandRange(wxEvtHandler& handler, CCmdTarget& target, int first, int last, bool disableIfNoHandler)
{
    const auto command = [&target](wxCommandEvent& event) {
        if (!target.ExecuteCommand(static_cast<unsigned>(event.GetId())))
            event.Skip();
    };
    handler.Bind(wxEVT_MENU, command, first, last);
    handler.Bind(wxEVT_TOOL, command, first, last);
    handler.Bind(wxEVT_UPDATE_UI, [&target, disableIfNoHandler](wxUpdateUIEvent& event) {
        CWxEventCmdUI ui(event);
        ui.DoUpdate(target, disableIfNoHandler);
    }, first, last);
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
        if (tool == nullptr || tool->IsSeparator() || tool->IsControl())
            continue;
        CToolCmdUI ui(toolbar, tool->GetId());
        ui.m_nIndex = static_cast<unsigned>(i);
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

} // namespace talvorn
