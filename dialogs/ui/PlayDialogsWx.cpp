#include "dialogs/ui/PlayDialogsWx.h"

#include "core/binary/TrainingQuestion.h"
#include "dialogs/ui/GenericTutorDialog.h"
#include "dialogs/ui/TutorDialog.h"
#include "views/ui/GraphBar.h"

namespace talvorn {

namespace {

void ShowScore(CGenericTutorDialog& dialog, const std::vector<CScorePart>& score)
{
    CResultBar* bar = dialog.GetResultBar();
    if (bar == nullptr) return;
    bar->SetRedraw(false);
    for (size_t index = 0; index < score.size(); ++index)
        bar->SetSegment(static_cast<int>(index), score[index].value, score[index].colour, score[index].textColour);
    bar->SetRedraw(true);
    bar->Refresh();
}

} // namespace

std::optional<CCoachRemarkAnswer> CWxPlayDialogs::AskCoachRemark(const CMoveNode& node, int ply)
{
    CTutorDialog dialog(m_parent, node, ply, m_chain);
    CCoachRemarkAnswer answer;
    // Cancel is the dialog's "Ignore" button: an answer like OK.
    answer.takeBack = dialog.ShowModal() == wxID_OK;
    answer.coachWatching = dialog.IsCoachWatching();
    return answer;
}

std::optional<CTacticsAnswer> CWxPlayDialogs::AskTactics(const CTacticsDialogRequest& request)
{
    CTacticsTrainingDialog dialog(m_parent, m_chain);
    const CTrainingQuestion question = request.question != nullptr ? *request.question : CTrainingQuestion();
    dialog.ShowQuestion(request.text, question);
    dialog.SetHintLevel(request.hintLevel);
    if (request.openHint == 0) dialog.OnShowFirstHint();
    if (request.openHint == 1) dialog.OnShowSecondHint();
    if (request.command == kSolutionCommand) {
        // Ends the dialog so the board shows the solution; a choice question's
        // solution is its best answer's comment, shown in the dialog.
        const bool choice = question.m_kind == TrainingChoiceQuestion;
        dialog.SetCommandButton(0, {kSolutionCommand, kStringSolution, true, !choice});
    }
    ShowScore(dialog, request.score);
    const int result = dialog.ShowModal();
    const int hintLevel = dialog.GetQuestion().m_hintsUsed;
    if (result == kTutorOkCommand) return CTacticsAnswer{std::nullopt, hintLevel};
    if (result == kSolutionCommand) return CTacticsAnswer{kSolutionCommand, hintLevel};
    return std::nullopt;
}

bool CWxPlayDialogs::AskTrainingResult(const std::wstring& text, const std::vector<CScorePart>& score)
{
    CGenericTutorDialog dialog(m_parent, m_chain);
    dialog.SetTextAndButtons(text);
    ShowScore(dialog, score);
    return dialog.ShowModal() == kTutorYesCommand;
}

} // namespace talvorn
