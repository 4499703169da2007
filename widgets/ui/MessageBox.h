#pragma once
// The program's message boxes. On a screen as narrow as a handheld's the
// toolkit's own box does not break its text below a width of its own and
// comes out wider than the screen; there the box is a dialog of the program
// (CMessageBoxDialog) whose text is broken to the screen's width (a path
// after its slashes) and scrolls where it is taller than the screen, with
// its buttons in one row. On a wider screen the box is the toolkit's. Both
// are message dialogs: a test's script reads their text alike.

#include <wx/msgdlg.h>

#include <memory>

class wxStaticText;

namespace talvorn {

// Below this width of the screen's work area (at 96 dpi) the program's box is used.
inline constexpr int kNarrowScreenWidth = 640;

class CMessageBoxDialog : public wxMessageDialogBase {
public:
    // The style as wxMessageBox takes it (buttons, default, icon).
    CMessageBoxDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style);

    // Makes the controls (once; labels set before count) and runs the box:
    // wxID_OK, wxID_YES, wxID_NO or wxID_CANCEL.
    int ShowModal() override;

    // The text as shown, broken into lines; null before the box is made.
    const wxStaticText* GetText() const { return m_text; }
    // The window the text scrolls in.
    const wxWindow* GetTextArea() const { return m_textArea; }

private:
    void MakeControls();

    wxStaticText* m_text = nullptr;
    wxWindow* m_textArea = nullptr;
};

// The box for the screen: the program's on a narrow one, else the toolkit's.
std::unique_ptr<wxMessageDialogBase> MakeMessageDialog(wxWindow* parent, const wxString& message,
                                                       const wxString& caption, long style);

// As wxMessageBox: wxOK, wxYES, wxNO or wxCANCEL.
int ShowMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent);

} // namespace talvorn
