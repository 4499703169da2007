/*
 * Shows the lines in a list and answers the chosen row together with the state of the check box.
 * Ask fills the list, runs the dialog and reads Choice after OK. The list's own chosen event and
 * the OK button both go through Confirm, which copies the controls into the members that Choice
 * returns.
 */
#include "dialogs/ui/SelectLineDialog.h"

#include "core/chess/Game.h"
#include "dialogs/MoveActionForm.h"
#include "platform/FontRecord.h"
#include "widgets/ui/AutoBoldButton.h"
#include "widgets/ui/DerivedFont.h"
#include "widgets/ui/HelpTopicEvent.h"
#include "widgets/ui/HeaderDialog.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/ModalAnswer.h"

namespace talvorn {

CSelectLineDialog::CSelectLineDialog(wxWindow* parent, const CResourceChain& chain)
    : CSmallDialog(parent, wxString(), wxCAPTION | wxCLOSE_BOX)
{
    CControlBindings bindings;
    bindings.Bind(kSelectLineList, [this](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
        m_list = new CMoveLinesListBox(&owner, item.m_id, rect.GetPosition(), rect.GetSize());
        return m_list;
    });
    bindings.Bind(IDOK, [](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) -> wxWindow* {
        return new CAutoBoldButton(&owner, item.m_id, wxString(item.m_text), rect.GetPosition(), rect.GetSize());
    });
    CreateControls(chain, kSelectLineDialogTemplate, bindings);
    // Null when the control is missing or is no check box; Confirm then takes it as unchecked.
    m_always = dynamic_cast<wxCheckBox*>(FindWindow(kAlwaysCheckBox));
    SnapChildWindowsToGrid(*this);
    wxFont larger;
    if (m_list != nullptr && CreateDerivedFont(larger, this, FontMakeLarger)) m_list->SetFont(larger);
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) {
        if (m_list != nullptr && event.GetEventObject() == m_list) m_nSelection = m_list->GetSelection();
        event.Skip();
    });
    Bind(EVT_MOVE_LINE_CHOSEN, [this](wxCommandEvent&) { Confirm(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Confirm(); }, IDOK);
    Bind(wxEVT_HELP, [this](wxHelpEvent&) { RequestHelpTopic(*this, L"SELECT_LINE_DIALOG"); });
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        event.Skip();
        // Deferred until the initialisation event is done, so that focus set during it does not
        // override the list's.
        CallAfter([this] {
            if (m_list != nullptr) m_list->SetFocus();
        });
    });
}

void CSelectLineDialog::Confirm()
{
    // With no row selected the earlier value stays. It starts at 0, so OK without any selection
    // answers row 0, the line itself.
    if (m_list != nullptr && m_list->GetSelection() != wxNOT_FOUND) m_nSelection = m_list->GetSelection();
    m_bAlwaysMainLine = m_always != nullptr && m_always->GetValue();
    EndDialog(wxID_OK);
}

std::optional<SelectLineChoice> CSelectLineQuestion::Ask(const CGame& game)
{
    CSelectLineDialog dialog(m_parent, m_chain);
    if (CMoveLinesListBox* list = dialog.GetList()) {
        list->ShowLines(CurrentMoveLines(game));
    }
    return AskModal(dialog, [&dialog] { return dialog.Choice(); });
}

} // namespace talvorn
