/*
 * Builds a small modal prompt and hands back the text typed into it, or nothing. The constructor
 * makes the controls from a dialog template, or by hand when that yields no edit, and binds the
 * two buttons. OK copies the edit's text into m_password, from where Ask passes it on.
 */
#include "widgets/ui/PasswordDialog.h"

#include "widgets/ui/DerivedFont.h"
#include "widgets/ui/HeaderDialog.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/ModalAnswer.h"
#include "widgets/ui/AutoBoldButton.h"
#include "platform/ui/DialogTemplateWx.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace talvorn {

CPasswordDialog::CPasswordDialog(wxWindow* parent, const CResourceChain& chain)
    : CSmallDialog(parent, wxString(L"Enter Password"))
{
    SetHelpTopic(L"PASSWORD_DIALOG");
    MakeControls(chain);
    // The template's buttons carry the numbers 1 and 2.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // Copied before the dialog ends, because Ask's callback reads m_password and not the
            // edit.
            m_password = m_edit->GetValue().ToStdWstring();
            EndDialog(wxID_OK);
        },
        IDOK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndDialog(wxID_CANCEL); }, ID_CLOSE);
}

void CPasswordDialog::MakeControls(const CResourceChain& chain)
{
    if (const auto dialogTemplate = LoadDialogTemplate(chain, kTemplateId)) {
        SetTitle(wxString(dialogTemplate->m_caption));
        CreateDialogControls(*this, *dialogTemplate, BoldOkCancelBindings(), DialogClientLimit(*this, wxSize(0, 0)));
    }
    // Null both when no control has this id and when the one found is no text control.
    m_edit = dynamic_cast<wxTextCtrl*>(FindWindow(kEditId));
    if (m_edit == nullptr) {
        // Without the template: the same controls made here.
        new wxStaticText(this, wxID_ANY, "Password:", wxPoint(8, 10));
        m_edit = new wxTextCtrl(this, kEditId, wxString(), wxPoint(90, 8), wxSize(140, -1), wxTE_PASSWORD);
        // Both buttons take the ids the constructor binds, so its handlers serve them too.
        auto* ok = new wxButton(this, IDOK, "OK", wxPoint(8, 44), wxSize(110, -1));
        ok->SetDefault();
        new wxButton(this, ID_CLOSE, "Cancel", wxPoint(120, 44), wxSize(110, -1));
        SetClientSize(240, 84);
    }
    if (CreateDerivedFont(m_largeFont, this, FontMakeLarger)) m_edit->SetFont(m_largeFont);
    // Snapping comes before the label is placed, since the label is aligned to the edit's final
    // rectangle.
    SnapChildWindowsToGrid(*this);
    // The label (its text drawn at its top) takes its text's height and
    // reads on the line of the edit's larger text.
    if (wxWindow* label = FindWindow(kLabelId)) {
        const wxRect edit = m_edit->GetRect();
        const int height = label->GetBestSize().y;
        // With the edit at y 20 and 30 high, a label 18 high goes to 20 + (30 - 18) / 2 = 26.
        label->SetSize(label->GetPosition().x, edit.y + (edit.height - height) / 2, label->GetSize().x, height);
    }
    m_edit->SetFocus();
}

std::optional<std::wstring> CPasswordDialog::Ask()
{
    // A repeated Ask starts without the text kept from the previous one.
    m_password.clear();
    return AskModal(*this, [this] { return m_password; });
}

std::optional<std::wstring> AskPassword(wxWindow* parent, const std::wstring&) { return CPasswordDialog(parent).Ask(); }

} // namespace talvorn
