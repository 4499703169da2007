#pragma once
// The edit context menu (menu 232) of edit controls and of the text part of
// combo boxes: Delete, Select All, Paste, Copy, Cut and Undo, each enabled
// from the text entry's state. A context-menu event on the window shows the
// menu; its commands come back to the window.

#include "widgets/EditCommandState.h"
#include "platform/CmdTarget.h"
#include "platform/Resource.h"

#include <wx/textctrl.h>
#include <wx/window.h>

#include <functional>

namespace talvorn {

class CEditCommands : public CCmdTarget {
public:
    // Binds the context menu and the menu's commands on the window.
    CEditCommands(wxWindow& window, wxTextEntry& entry, const CResourceChain& chain = CResourceChain::Program());

    CEditControlState GetState() const;
    // Whether the clipboard holds text; tests replace it.
    std::function<bool()> m_clipboardHasText;

private:
    void OnContextMenu(wxContextMenuEvent& event);

    wxWindow& m_window;
    wxTextEntry& m_entry;
    const CResourceChain& m_chain;
};

} // namespace talvorn
