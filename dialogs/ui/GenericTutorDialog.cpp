/*
 * Runs the coach's small dialog from a form object that holds the text and the two button records,
 * which the windows only mirror. The protected constructor builds the controls and shows the form;
 * the public constructor and CTacticsTrainingDialog then change the form and must show it again. A
 * press goes to OnCommandButton, which ends the dialog with the action's command or posts that
 * command as a menu event, so that OnCommand can let the form act on it and redraw. Ask turns the
 * modal result into an optional answer.
 */
#include "dialogs/ui/GenericTutorDialog.h"

#include "core/binary/TrainingQuestion.h"
#include "core/chess/AnnotationList.h"
#include "core/util/Language.h"
#include "dialogs/PlayDialogTexts.h"
#include "dialogs/ui/CoachRows.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/ResourcesWx.h"
#include "views/GameNotifier.h"
#include "views/ui/GraphBar.h"
#include "views/ui/NotationWindow.h"
#include "widgets/ui/AutoBoldButton.h"
#include "widgets/ui/LayoutHelpers.h"

#include <wx/settings.h>
#include <wx/statbmp.h>

#include <algorithm>

namespace talvorn {

namespace {

// The coach's picture in the picture static, when the chain has it.
ControlMaker CoachPictureMaker(const CResourceChain& chain)
{
    // The chain is captured by reference, so the maker must run while the chain lives. Without a
    // loadable picture the static is still made, with an empty bitmap, because a wxBitmap must not
    // be built from an invalid image.
    return [&chain](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) -> wxWindow* {
        const wxImage image = LoadBitmapResource(chain, kCoachPicture);
        return new wxStaticBitmap(&parent, item.m_id, image.IsOk() ? wxBitmap(image) : wxBitmap(), rect.GetPosition(),
                                  rect.GetSize());
    };
}

} // namespace

CGenericTutorDialog::CGenericTutorDialog(wxWindow* parent, const std::wstring& text,
                                         const std::vector<CScorePart>& score, const CResourceChain& chain)
    : CGenericTutorDialog(parent, chain, std::make_unique<CGenericTutorForm>())
{
    // The delegated constructor has already shown the form as it stood, so the new text and
    // buttons need another ShowForm.
    m_form->SetTextAndButtons(text);
    ShowForm();
    ShowScore(score);
}

// The chain is kept as a reference, not copied, and ShowButton reads captions from it later, so it
// must outlive the dialog.
CGenericTutorDialog::CGenericTutorDialog(wxWindow* parent, const CResourceChain& chain,
                                         std::unique_ptr<CGenericTutorForm> form)
    : CSmallDialog(parent, wxString(), wxCAPTION | wxCLOSE_BOX), m_chain(chain), m_form(std::move(form))
{
    SetHelpTopic(L"TACTICS_TRAINING_ALERT");
    CControlBindings bindings;
    bindings.Bind(kTutorPictureStatic, CoachPictureMaker(chain));
    // The makers note their windows in members that stay null when a maker is not run, hence the
    // null tests before later uses.
    bindings.Bind(kTutorTextView, [this](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
        m_textView = new CNotationWindow(&owner, item.m_id, rect.GetPosition(), rect.GetSize());
        return m_textView;
    });
    bindings.Bind(kTutorResultBar, [this](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
        m_resultBar = new CResultBar(&owner, item.m_id, rect.GetPosition(), rect.GetSize());
        return m_resultBar;
    });
    // The index is captured by value, so each maker fills its own slot: control 1185 goes to slot
    // 0 and 1186 to slot 1.
    for (int index = 0; index < 2; ++index)
        bindings.Bind(static_cast<uint16_t>(kTutorFirstButton + index),
                      [this, index](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
                          m_buttonWindows[index] = new CAutoBoldButton(&owner, item.m_id, wxString(item.m_text),
                                                                       rect.GetPosition(), rect.GetSize());
                          return m_buttonWindows[index];
                      });
    CreateControls(chain, kGenericTutorTemplate, bindings);
    // Taken before any fitting changes the window, so FitInto can always pass on the width the
    // dialog was built with.
    m_designWidth = GetClientSize().x;
    SetTitle(wxString(PlayDialogText(chain, kStringCoach)));
    if (m_textView != nullptr) {
        m_textNotifier = std::make_unique<CGameNotifier>(m_textGame);
        m_textView->FollowGame(m_textNotifier.get());
        m_textView->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
        m_textView->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    }
    SnapChildWindowsToGrid(*this);
    if (m_buttonWindows[0] != nullptr) SetDefaultItem(m_buttonWindows[0]);
    ShowForm();
    // The control numbers are consecutive, so subtracting the first gives the record's index.
    // Other buttons are skipped on to the default handling.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        if (event.GetId() == kTutorFirstButton || event.GetId() == kTutorSecondButton)
            OnCommandButton(event.GetId() - kTutorFirstButton);
        else
            event.Skip();
    });
    Bind(wxEVT_MENU, &CGenericTutorDialog::OnCommand, this);
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        event.Skip();
        // The focus is set from the event queue, once the handling of the init event is over, not
        // in the midst of it.
        CallAfter([this] {
            if (m_buttonWindows[0] != nullptr) m_buttonWindows[0]->SetFocus();
        });
    });
}

CGenericTutorDialog::~CGenericTutorDialog()
{
    // Members are destroyed before the window base class destroys its children. Still following,
    // the view would outlive the notifier and the game it points to.
    if (m_textView != nullptr) m_textView->FollowGame(nullptr);
}

bool CGenericTutorDialog::FitInto(const wxSize& room)
{
    if (m_textView == nullptr) return CSmallDialog::FitInto(room);
    CCoachRows rows;
    rows.m_picture = FindWindow(kTutorPictureStatic);
    rows.m_text = m_textView;
    // Measuring resizes the real view, since the height of the text depends on its width. The
    // height is read only after SetSize: a document 120 high gives 124 where ScaleY changes
    // nothing.
    rows.m_textSize = [this](int width) {
        // The text laid out at that width tells how high it reaches.
        m_textView->SetSize(width, std::max(m_textView->GetSize().y, ScaleY(400)));
        return wxSize(width, m_textView->Model().GetDocumentHeight() + ScaleY(4));
    };
    rows.m_leastTextHeight = m_textView->GetCharHeight() + ScaleY(4);
    rows.m_middle = m_resultBar;
    rows.m_middleGivesWay = true;
    rows.m_buttons[0] = m_buttonWindows[0];
    rows.m_buttons[1] = m_buttonWindows[1];
    // The room is meant for the whole window, so the frame and caption are taken off. A window of
    // 320x240 with a client area of 310x210 turns a room of 500x400 into 490x370.
    return ArrangeCoachRows(*this, rows, room - (GetSize() - GetClientSize()), m_designWidth);
}

std::optional<int> CGenericTutorDialog::Ask()
{
    const int result = ShowModal();
    // Closing and escaping arrive as wxID_CANCEL, so a record that ends the dialog must not use
    // that number as its command.
    if (result == wxID_CANCEL) return std::nullopt;
    return result;
}

void CGenericTutorDialog::ShowText(const std::wstring& text)
{
    if (m_textView == nullptr) return;
    CAnnotationList& annotations = m_textGame.GetRootNode().m_annotations;
    // The list is replaced whole, so showing the form again leaves one text and nothing of the
    // last.
    annotations = CAnnotationList();
    annotations.SetText(AnnotationTextAfter, text, GetUILanguage());
    m_textGame.NotifyChanged();
    m_textGame.NotifyPositionChanged();
}

void CGenericTutorDialog::ShowForm()
{
    ShowText(m_form->GetText());
    ShowButton(0);
    ShowButton(1);
}

void CGenericTutorDialog::ShowScore(const std::vector<CScorePart>& score)
{
    if (m_resultBar == nullptr) return;
    // Drawing is held back until the segments are set, then done once. An empty score sets no
    // segment.
    m_resultBar->SetRedraw(false);
    for (size_t index = 0; index < score.size(); ++index)
        m_resultBar->SetSegment(static_cast<int>(index), score[index].value, score[index].colour,
                                score[index].textColour);
    m_resultBar->SetRedraw(true);
    m_resultBar->Refresh();
}

void CGenericTutorDialog::ShowButton(int index)
{
    CAutoBoldButton* button = GetButton(index);
    if (button == nullptr) return;
    const CTutorButtonRecord& record = m_form->GetButton(index);
    // The caption is looked up at each call because a command may have put another text id into
    // the record.
    button->SetLabel(wxString(PlayDialogText(m_chain, static_cast<unsigned>(record.m_nTextId))));
    button->Enable(record.m_bEnabled);
}

void CGenericTutorDialog::OnCommandButton(int index)
{
    const CTutorButtonAction action = m_form->OnCommandButton(index);
    if (action.ends) {
        EndDialog(action.command);
        return;
    }
    // Posted rather than handled at once, so the form changes and the button is relabelled only
    // after the press has been dealt with.
    wxCommandEvent command(wxEVT_MENU, action.command);
    command.SetEventObject(GetButton(index));
    wxPostEvent(this, command);
}

void CGenericTutorDialog::OnCommand(wxCommandEvent& event)
{
    // A command the form does not take is skipped on to other handlers; one it takes may have
    // changed text and buttons, so all are shown again.
    if (!m_form->OnCommand(event.GetId())) {
        event.Skip();
        return;
    }
    ShowForm();
}

CTacticsTrainingDialog::CTacticsTrainingDialog(wxWindow* parent, const CTacticsDialogRequest& request, int hintLevel,
                                               const CResourceChain& chain)
    : CGenericTutorDialog(parent, chain,
                          std::make_unique<CTacticsTrainingForm>(CTacticsTexts{
                              PlayDialogText(chain, kStringWrongMove), PlayDialogText(chain, kStringWrongChoice)}))
{
    // Without a question in the request an empty one stands in, so GetQuestion has something to
    // return.
    const CTrainingQuestion question = request.question != nullptr ? *request.question : CTrainingQuestion();
    Tactics().ShowQuestion(request.text, question);
    Tactics().SetHintLevel(hintLevel);
    // Only 0 and 1 open a hint; other values leave both closed. The question and its hint level
    // are set first.
    if (request.openHint == 0) Tactics().OnShowFirstHint();
    if (request.openHint == 1) Tactics().OnShowSecondHint();
    if (request.command == kSolutionCommand) {
        // Ends the dialog so the board shows the solution; a choice question's
        // solution is its best answer's comment, shown in the dialog.
        const bool choice = question.m_kind == TrainingChoiceQuestion;
        // Set after the hints, so this record replaces whatever stood in slot 0 before.
        Tactics().SetButton(0, {kSolutionCommand, kStringSolution, true, !choice});
    }
    ShowForm();
    ShowScore(request.score);
}

std::optional<CTacticsAnswer> CTacticsTrainingDialog::Ask()
{
    const int result = ShowModal();
    // The optional has two levels: OK gives an answer without a command, "Solution" an answer with
    // kSolutionCommand, and closing no answer at all. This Ask hides the base's, which is not
    // virtual.
    if (result == kTutorOkCommand) return CTacticsAnswer{std::nullopt};
    if (result == kSolutionCommand) return CTacticsAnswer{kSolutionCommand};
    return std::nullopt;
}

} // namespace talvorn
