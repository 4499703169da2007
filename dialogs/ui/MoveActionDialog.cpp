/*
 * Asks what to do with a newly entered move and turns the button pressed into an action and a
 * variation index. The constructor builds the controls and reads the action stored last time to
 * choose the initial focus. OnButton records the choice and ends the dialog, Choice() reads it,
 * and the destructor stores it. CMoveActionQuestion::Ask runs these steps in order for a game.
 */
#include "dialogs/ui/MoveActionDialog.h"

#include "core/chess/Game.h"
#include "dialogs/MoveActionForm.h"
#include "platform/FontRecord.h"
#include "widgets/ui/AutoBoldButton.h"
#include "widgets/ui/DerivedFont.h"
#include "widgets/ui/HelpTopicEvent.h"
#include "widgets/ui/LayoutHelpers.h"

namespace talvorn {

namespace {

// The maker captures nothing, so each of the four action buttons can be bound to its own copy. The
// parent window owns the button it creates.
ControlMaker BoldButtonMaker()
{
    return [](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) -> wxWindow* {
        return new CAutoBoldButton(&parent, item.m_id, wxString(item.m_text), rect.GetPosition(), rect.GetSize());
    };
}

} // namespace

CMoveActionDialog::CMoveActionDialog(wxWindow* parent, CSettingsStore& settings, const CResourceChain& chain)
    : CSmallDialog(parent, wxString(), wxCAPTION | wxCLOSE_BOX), m_settings(settings)
{
    CControlBindings bindings;
    bindings.Bind(kMoveActionList, [this](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
        m_list = new CMoveLinesListBox(&owner, item.m_id, rect.GetPosition(), rect.GetSize());
        return m_list;
    });
    for (int id : {kOverwriteButton, kInsertButton, kNewMainLineButton, kNewLineButton})
        bindings.Bind(static_cast<uint16_t>(id), BoldButtonMaker());
    CreateControls(chain, kMoveActionDialogTemplate, bindings);
    m_always = dynamic_cast<wxCheckBox*>(FindWindow(kAlwaysCheckBox));
    SnapChildWindowsToGrid(*this);
    wxFont larger;
    if (m_list != nullptr && CreateDerivedFont(larger, this, FontMakeLarger)) m_list->SetFont(larger);
    if (m_settings.FindEntry(kLastMoveActionKey) != nullptr) m_nLastAction = m_settings.GetInt(kLastMoveActionKey, -1);
    m_initialFocus = FocusForLastMoveAction(m_nLastAction);
    Bind(wxEVT_BUTTON, &CMoveActionDialog::OnButton, this);
    Bind(wxEVT_HELP, [this](wxHelpEvent&) { RequestHelpTopic(*this, L"MOVE_ACTION_DIALOG"); });
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        event.Skip();
        // After the base's placement, which focuses the dialog.
        CallAfter([this] {
            if (wxWindow* focus = FindWindow(m_initialFocus)) focus->SetFocus();
        });
    });
}

// The settings store must outlive the dialog, since it is written here.
CMoveActionDialog::~CMoveActionDialog()
{
    // A cancelled dialog stores -1.
    m_settings.SetInt(kLastMoveActionKey, m_nAction);
}

void CMoveActionDialog::OnButton(wxCommandEvent& event)
{
    // With no row selected, or no list at all, the button acts on row 0.
    const int row = m_list != nullptr && m_list->GetSelection() != wxNOT_FOUND ? m_list->GetSelection() : 0;
    // An id that is not taken as an action is skipped, which leaves it to the other handlers and
    // does not end the dialog here.
    if (!ApplyMoveActionButton(event.GetId(), row, m_nAction, m_nVariation)) {
        event.Skip();
        return;
    }
    m_bAlways = m_always != nullptr && m_always->GetValue();
    EndDialog(wxID_OK);
}

std::optional<MoveActionChoice> CMoveActionDialog::Choice() const
{
    // m_nAction stays at -1 until a button is accepted, so a negative value means no choice.
    if (m_nAction < 0) return std::nullopt;
    return MoveActionChoice{static_cast<MoveEntryAction>(m_nAction), m_nVariation, m_bAlways};
}

std::optional<MoveActionChoice> CMoveActionQuestion::Ask(const CGame& game)
{
    CMoveActionDialog dialog(m_parent, m_settings, m_chain);
    // The lines have to be in the list before ShowModal, because OnButton takes its row from the
    // list's selection.
    if (CMoveLinesListBox* list = dialog.GetList()) {
        list->ShowLines(CurrentMoveLines(game));
    }
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return dialog.Choice();
}

} // namespace talvorn
