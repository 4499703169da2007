/*
 * Answers each play prompt by building the matching dialog on the stack, giving it the area to
 * keep visible and returning what its Ask() yields.
 */
#include "dialogs/ui/PlayDialogsWx.h"

#include "dialogs/ui/GenericTutorDialog.h"
#include "dialogs/ui/TutorDialog.h"

namespace talvorn {

std::optional<CCoachRemarkAnswer> CWxPlayDialogs::AskCoachRemark(const CMoveNode& node, int ply)
{
    CTutorDialog dialog(m_parent, node, ply, m_chain);
    dialog.SetKeepVisible(m_keepVisible);
    return dialog.Ask();
}

std::optional<CTacticsAnswer> CWxPlayDialogs::AskTactics(const CTacticsDialogRequest& request, int& hintLevel)
{
    CTacticsTrainingDialog dialog(m_parent, request, hintLevel, m_chain);
    dialog.SetKeepVisible(m_keepVisible);
    std::optional<CTacticsAnswer> answer = dialog.Ask();
    // The level is written back even when there is no answer, so hints used before the dialog was
    // closed still count for the caller.
    hintLevel = dialog.GetQuestion().m_hintsUsed;
    return answer;
}

bool CWxPlayDialogs::AskTrainingResult(const std::wstring& text, const std::vector<CScorePart>& score)
{
    CGenericTutorDialog dialog(m_parent, text, score, m_chain);
    dialog.SetKeepVisible(m_keepVisible);
    return dialog.Ask() == kTutorYesCommand;
}

} // namespace talvorn
