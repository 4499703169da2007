#pragma once
// The key assignment editor's two controls: the key edit, which captures
// the key combination pressed in it (Return and Esc included, so they do not
// close the dialog; Tab and Shift+Tab move on to the other controls, as in
// any dialog, so the keys can leave it), and the list of the command's
// shortcuts.

#include "dialogs/HotKeyEditorModel.h"

#include <wx/listbox.h>
#include <wx/textctrl.h>

namespace talvorn {

class CHotKeyEdit : public wxTextCtrl {
public:
    CHotKeyEdit(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, CHotKeyEditorModel& model);

    // Shows the captured shortcut's text.
    void ShowCaptured();
    // A key pressed in the edit (or reaching the dialog): captured unless a
    // repeat, a modifier alone or Tab moving the focus.
    void KeyDown(const wxKeyEvent& event);

private:
    CHotKeyEditorModel& m_model;
    unsigned m_heldKey = 0; // pressed and not released: its next presses are repeats
};

class CHotKeyListBox : public wxListBox {
public:
    CHotKeyListBox(wxWindow* parent, int id, const wxPoint& position, const wxSize& size);

    // One item per shortcut text, with the selection.
    void Refill(const std::vector<std::wstring>& texts, int selection);
};

} // namespace talvorn
