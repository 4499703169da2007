/*
 * Holds the text and the two buttons of a coach dialog and lets the tactics commands change them.
 * OnCommandButton turns a press into an action: either the dialog ends with the command, or the
 * command is meant for OnCommand, which in the tactics form sets a new text and new buttons.
 * ShowQuestion copies the question, and the hint and solution handlers work on that copy, so it
 * comes first.
 */
#include "dialogs/TutorDialogForm.h"

#include <algorithm>
#include <vector>

namespace talvorn {

namespace {

const std::wstring& PreferredText(const CTrainingText& text) { return text.GetPreferredText().text; }

} // namespace

CGenericTutorForm::CGenericTutorForm()
{
    m_buttons[0] = {kTutorOkCommand, kStringTutorOk, true, true};
    m_buttons[1] = {ID_CLOSE, kStringCancel, true, true};
}

void CGenericTutorForm::SetButton(int index, const CTutorButtonRecord& record)
{
    // at() throws std::out_of_range for an index other than 0 and 1.
    m_buttons.at(static_cast<size_t>(index)) = record;
}

const CTutorButtonRecord& CGenericTutorForm::GetButton(int index) const
{
    return m_buttons.at(static_cast<size_t>(index));
}

void CGenericTutorForm::SetTextAndButtons(const std::wstring& text)
{
    SetText(text);
    m_buttons[0] = {kTutorYesCommand, kStringYes, true, true};
    m_buttons[1] = {kTutorNoCommand, kStringNo, true, true};
}

CTutorButtonAction CGenericTutorForm::OnCommandButton(int index) const
{
    const CTutorButtonRecord& record = GetButton(index);
    return {record.m_bEndsDialog, record.m_nCommand};
}

// The end of the chain: the tactics form passes on commands it does not know, and false reports
// them as not handled.
bool CGenericTutorForm::OnCommand(int) { return false; }

void CTacticsTrainingForm::ShowQuestion(const std::wstring& text, const CTrainingQuestion& question)
{
    m_question = question;
    if (!text.empty())
        SetText(text);
    else
        SetText(question.m_kind == TrainingChoiceQuestion ? m_texts.wrongChoice : m_texts.wrongMove);
    m_buttons[0] = {kTutorOkCommand, kStringTutorOk, true, true};
    // Does not end the dialog, so that a press reaches OnCommand and shows the hint.
    m_buttons[1] = {kHintCommand, kStringHint, !PreferredText(m_question.m_firstHint).empty(), false};
}

void CTacticsTrainingForm::RaiseHintLevel(int level)
{
    // The level only rises here: returning from the second hint to the first keeps 2.
    if (m_question.m_hintsUsed < level) m_question.m_hintsUsed = level;
    // Capped by the question's own hints: level 2 becomes 1 when GetHintCount gives 1.
    m_question.m_hintsUsed = std::min(m_question.m_hintsUsed, m_question.GetHintCount());
}

void CTacticsTrainingForm::OnShowFirstHint()
{
    SetText(PreferredText(m_question.m_firstHint));
    m_buttons[1] = {kSecondHintCommand, kStringSecondHint, !PreferredText(m_question.m_secondHint).empty(), false};
    RaiseHintLevel(1);
}

void CTacticsTrainingForm::OnShowSecondHint()
{
    SetText(PreferredText(m_question.m_secondHint));
    // Button 1 now leads back to the first hint, so the user can switch between the two.
    m_buttons[1] = {kHintCommand, kStringHint, !PreferredText(m_question.m_firstHint).empty(), false};
    RaiseHintLevel(2);
}

void CTacticsTrainingForm::OnShowSolution()
{
    // For other kinds the text and buttons stay, though OnCommand still returns true.
    if (m_question.m_kind != TrainingChoiceQuestion) return;
    // A question whose answers did not survive storing has no best answer:
    // the solution is then an empty text rather than a missing one.
    std::vector<const CTrainingAnswer*> best;
    m_question.GetBestAnswers(best);
    SetText(best.empty() ? std::wstring() : PreferredText(best.front()->text));
    m_buttons[0] = {kTutorOkCommand, kStringTutorOk, true, true};
}

bool CTacticsTrainingForm::OnCommand(int command)
{
    switch (command) {
    case kHintCommand: OnShowFirstHint(); return true;
    case kSecondHintCommand: OnShowSecondHint(); return true;
    case kSolutionCommand: OnShowSolution(); return true;
    default: return CGenericTutorForm::OnCommand(command);
    }
}

} // namespace talvorn
