/*
 * Connects a text entry's clipboard, selection and undo operations to command handlers and to a
 * context menu on the window around it. A fresh snapshot of the entry's state decides whether a
 * command is allowed, both in the update handlers and again when a menu event arrives. Window and
 * entry are held by reference and are not owned.
 */
#include "widgets/ui/EditCommands.h"

#include "widgets/ui/ClipboardWatch.h"
#include "widgets/ui/ContextMenu.h"
#include "platform/CommandTable.h"
#include "platform/ui/CommandIds.h"

namespace talvorn {

CEditCommands::CEditCommands(wxWindow& window, wxTextEntry& entry, const CResourceChain& chain)
    : m_window(window), m_entry(entry), m_chain(chain)
{
    m_clipboardHasText = [this] { return ClipboardMayHoldText(&m_window); };
    for (unsigned command : {ID_EDIT_CLEAR, ID_EDIT_SELECT_ALL, ID_EDIT_PASTE, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_UNDO})
        OnUpdate(command, [this](CCmdUI& ui) { ui.Enable(IsEditCommandEnabled(ui.m_nID, GetState())); });
    OnCommand(ID_EDIT_COPY, [this](unsigned) { m_entry.Copy(); });
    OnCommand(ID_EDIT_CUT, [this](unsigned) { m_entry.Cut(); });
    OnCommand(ID_EDIT_CLEAR, [this](unsigned) { m_entry.RemoveSelection(); });
    OnCommand(ID_EDIT_PASTE, [this](unsigned) { m_entry.Paste(); });
    OnCommand(ID_EDIT_SELECT_ALL, [this](unsigned) { m_entry.SelectAll(); });
    OnCommand(ID_EDIT_UNDO, [this](unsigned) { m_entry.Undo(); });
    m_window.Bind(wxEVT_CONTEXT_MENU, &CEditCommands::OnContextMenu, this);
    m_window.Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        // Commands are carried out only when their update allows them.
        const unsigned command = CommandFromWxId(event.GetId());
        // Other commands, and edit commands the state rules out, are skipped so that further
        // handlers can still take them.
        if (!IsEditCommandEnabled(command, GetState()) || !ExecuteCommand(command)) event.Skip();
    });
}

CEditControlState CEditCommands::GetState() const
{
    CEditControlState state;
    state.m_readOnly = !m_entry.IsEditable();
    m_entry.GetSelection(&state.m_selectionStart, &state.m_selectionEnd);
    state.m_textLength = static_cast<size_t>(m_entry.GetLastPosition());
    state.m_canUndo = m_entry.CanUndo();
    // An emptied function reads as no text; calling it would throw.
    state.m_clipboardHasText = m_clipboardHasText && m_clipboardHasText();
    return state;
}

void CEditCommands::OnContextMenu(wxContextMenuEvent& event)
{
    wxPoint at = event.GetPosition();
    // A menu opened from the keyboard carries no position, so it opens at the window's lower left
    // corner.
    if (at == wxDefaultPosition) at = m_window.ClientToScreen(wxPoint(0, m_window.GetSize().y));
    ShowContextMenu(m_window, *this, kEditContextMenuId, at.x, at.y, m_chain);
}

} // namespace talvorn
