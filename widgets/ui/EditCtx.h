#pragma once
// The program's edit control and combo boxes with the edit context menu:
// CEditCtx (an edit), CComboBoxExt (the combo base) and CCmbCtx (a combo
// whose text field has the edit menu).

#include "widgets/ui/EditCommands.h"

#include <wx/combobox.h>
#include <wx/textctrl.h>

namespace talvorn {

class CEditCtx : public wxTextCtrl {
public:
    CEditCtx(wxWindow* parent, wxWindowID id, const wxString& text = wxString(),
             const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
             const CResourceChain& chain = CResourceChain::Program());

    CEditCommands& Commands() { return m_commands; }

private:
    CEditCommands m_commands;
};

class CComboBoxExt : public wxComboBox {
public:
    CComboBoxExt(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0);
};

class CCmbCtx : public CComboBoxExt {
public:
    CCmbCtx(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
            const wxSize& size = wxDefaultSize, long style = 0,
            const CResourceChain& chain = CResourceChain::Program());

    CEditCommands& Commands() { return m_commands; }

private:
    CEditCommands m_commands;
};

} // namespace talvorn
