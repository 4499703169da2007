/*
 * Lets the user pick one game from a database's tree and, for openings, previews its moves.
 * BindControls makes the tree and the preview, and OnInitDialog fills and places them. The tree's
 * events go to m_form, which holds the chosen game; its CanConfirm decides whether OK is enabled
 * and whether an activation ends the dialog. Ask returns the game.
 */
#include "dialogs/ui/SelectTrainingDialog.h"

#include "widgets/ui/MessageBox.h"
#include "dialogs/ui/DataDialogControls.h"
#include "dialogs/ui/GamesTree.h"
#include "platform/ScreenMetrics.h"
#include "widgets/ui/DialogHeader.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/ModalAnswer.h"

#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <optional>

namespace talvorn {

CSelectTrainingDialog::CSelectTrainingDialog(wxWindow* parent, CGameDatabase* database, bool opening,
                                             const CResourceChain& chain)
    : CHeaderDialog(parent, opening ? kOpeningTrainingTemplate : kEndgameTrainingTemplate,
                    opening ? L"OP_TRAINING_DIALOG" : L"EG_TRAINING_DIALOG", chain),
      m_pDatabase(database), m_form(database, opening)
{
    RegisterNotationStrings();
    m_formatter.LoadPieceLetters();
    m_formatter.LoadSymbols();
    m_showError = [this](const std::wstring& message) {
        ShowMessageBox(wxString(message), GetTitle(), wxOK | wxICON_EXCLAMATION, this);
    };
    Bind(EVT_GAMES_TREE_SELECTED, [this](wxCommandEvent& event) { OnSelected(event.GetInt()); });
    Bind(EVT_GAMES_TREE_ACTIVATED, [this](wxCommandEvent& event) { OnActivated(event.GetInt()); });
}

void CSelectTrainingDialog::BindControls(CControlBindings& bindings)
{
    CHeaderDialog::BindControls(bindings);
    bindings.Bind(kTrainingGamesTree, [this](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
        // The tree starts without a database; OnInitDialog sets it just before Fill.
        m_tree = new CGamesTree(&owner, item.m_id, nullptr, rect.GetPosition(), rect.GetSize());
        m_tree->SetErrorReporter([this](const std::wstring& message) {
            if (m_showError) m_showError(message);
        });
        return m_tree;
    });
    bindings.Bind(kTrainingPreviewStatic, [this](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
        // Without wxST_NO_AUTORESIZE each SetLabel would resize the control to its text, and
        // LayOut relies on its height staying put.
        m_preview =
            new wxStaticText(&owner, item.m_id, wxString(), rect.GetPosition(), rect.GetSize(), wxST_NO_AUTORESIZE);
        return m_preview;
    });
}

bool CSelectTrainingDialog::OnInitDialog()
{
    CHeaderDialog::OnInitDialog();
    CreateToolBar(kSelectTrainingToolBar, 0);
    if (m_tree != nullptr) SetLargeFont(*m_tree);
    if (m_preview != nullptr) {
        SetLargeFont(*m_preview);
        m_preview->Show(m_form.IsOpening());
    }
    SnapChildWindowsToGrid(ControlArea());
    if (m_tree != nullptr) {
        m_tree->SetDatabase(m_pDatabase);
        m_tree->Fill();
        m_tree->SetFocus();
    }
    LayOut();
    UpdateToolBarCmdUI();
    return true;
}

// Loading succeeds regardless; saving succeeds only once the form has a game to confirm.
bool CSelectTrainingDialog::DoDataExchange(bool save) { return !save || m_form.CanConfirm(); }

std::optional<int> CSelectTrainingDialog::Ask()
{
    const std::optional<int> game = AskModal(*this, [this] { return GetSelected(); });
    // A negative number stands for no game and becomes none, while game 0 is a valid answer.
    return game && *game >= 0 ? game : std::nullopt;
}

void CSelectTrainingDialog::UpdateToolBarCmdUI()
{
    CHeaderDialog::UpdateToolBarCmdUI();
    if (wxButton* ok = GetOkButton()) ok->Enable(m_form.CanConfirm());
}

void CSelectTrainingDialog::OnSelected(int game)
{
    std::wstring error;
    {
        // The wait cursor appears only when an opening game is selected. The block ends before any
        // error is shown, so the message box comes up with the normal cursor.
        std::optional<wxBusyCursor> wait;
        if (m_form.IsOpening() && game >= 0) wait.emplace();
        error = m_form.OnSelect(game, m_formatter);
        if (m_preview != nullptr) m_preview->SetLabel(wxString(m_form.GetPreview()));
    }
    UpdateToolBarCmdUI();
    if (!error.empty() && m_showError) m_showError(error);
}

void CSelectTrainingDialog::OnActivated(int game)
{
    m_form.OnActivate(game);
    if (!m_form.CanConfirm()) return;
    // EndModal is valid only inside a modal loop; a dialog shown modeless records the result and
    // hides instead.
    if (IsModal()) {
        EndModal(wxID_OK);
    } else {
        SetReturnCode(wxID_OK);
        Hide();
    }
}

void CSelectTrainingDialog::LayOut()
{
    if (!IsLaidOutOnScreen(*this)) return;
    if (CDialogHeader* header = GetHeader()) StretchToParentRight(*header, 0);
    if (m_tree == nullptr) return;
    // A few games at least in the tree; lower than that the dialog scrolls.
    const int leastTree = ScaleY(96);
    if (m_preview == nullptr || !m_form.IsOpening()) {
        StretchToParentRightBottom(*m_tree, 0, 0);
        // Comes after the stretch, which could otherwise leave the tree lower than the minimum.
        KeepAtLeastHigh(*m_tree, leastTree);
        return;
    }
    const wxSize client = ControlArea().GetClientSize();
    const int height = m_preview->GetSize().y;
    // The preview sits at the bottom unless that squeezes the tree. With leastTree 96, the tree at
    // y 30 and a preview 60 high, a client height of 300 gives max(240, 126) = 240; a height of
    // 150 gives max(90, 126) = 126, and the preview runs past the edge.
    const int top = std::max(client.y - height, m_tree->GetPosition().y + leastTree);
    m_preview->SetSize(m_preview->GetPosition().x, top, client.x - m_preview->GetPosition().x - ScaleX(4), height);
    StretchToParentRight(*m_tree, 0);
    // Needs the preview already in place, since its top sets the tree's bottom.
    StretchBottomToWindowTop(*m_tree, *m_preview);
}

} // namespace talvorn
