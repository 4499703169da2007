#pragma once
// Command routing bound to wx: menu and tool commands of an id range go to a
// command target, and wx's update-interface events become CCmdUI updates
// (disabling commands that nobody handles). Menu items and tool buttons can
// also be updated one by one.

#include "platform/CmdTarget.h"

#include <wx/event.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/window.h>

namespace talvorn {

// The update of one wx update-interface event.
class CWxEventCmdUI : public CCmdUI {
public:
    explicit CWxEventCmdUI(wxUpdateUIEvent& event);
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetText(const std::wstring& text) override;

private:
    wxUpdateUIEvent& m_event;
};

class CMenuItemCmdUI : public CCmdUI {
public:
    explicit CMenuItemCmdUI(wxMenuItem& item);
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetText(const std::wstring& text) override;

private:
    wxMenuItem& m_item;
};

class CToolCmdUI : public CCmdUI {
public:
    CToolCmdUI(wxToolBar& toolbar, int id);
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;

private:
    wxToolBar& m_toolbar;
    int m_wxId;
};

// Shows a command's check state: a menu item's check mark, or a pressed
// toolbar button.
inline void SetCmdUICheck(CCmdUI& ui, int check) { ui.SetCheck(check); }

// Binds wxEVT_MENU, wxEVT_TOOL and wxEVT_UPDATE_UI of wx ids first..last on
// the handler to the target (commands above the wx id limit arrive through
// their mapped ids, see CommandIds.h). The target must outlive the binding.
void BindCommandRange(wxEvtHandler& handler, CCmdTarget& target, int first, int last, bool disableIfNoHandler = true);

// Keeps a control whose id is no command out of the command updates: without
// this its update-interface event travels up to the frame, which finds no
// handler for the id and disables the control (greyed, deaf to the mouse).
void KeepOutOfCommandUI(wxWindow& control);

// Updates every item of the menu and its submenus against the target.
void UpdateMenuCommandUI(CCmdTarget& target, wxMenu& menu, bool disableIfNoHandler = true);
// Updates every tool of the toolbar.
void UpdateToolBarCommandUI(CCmdTarget& target, wxToolBar& toolbar, bool disableIfNoHandler = true);

} // namespace talvorn
