#include "dialogs/ui/PlayDialogsWx.h"

#include "dialogs/ui/GenericTutorDialog.h"
#include "dialogs/ui/TutorDialog.h"

namespace talvorn {

std::optional<CCoachRemarkAnswer> CWxPlayDialogs::AskCoachRemark(const CMoveNode& node, int ply)
{
    return CTutorDialog(m_parent, node, ply, m_chain).Ask();
}

std::optional<CTacticsAnswer> CWxPlayDialogs::AskTactics(const CTacticsDialogRequest& request, int& hintLevel)
{
    CTacticsTrainingDialog dialog(m_parent, request, hintLevel, m_chain);
    std::optional<CTacticsAnswer> answer = dialog.Ask();
    hintLevel = dialog.GetQuestion().m_hintsUsed;
    return answer;
}

bool CWxPlayDialogs::AskTrainingResult(const std::wstring& text, const std::vector<CScorePart>& score)
{
    return CGenericTutorDialog(m_parent, text, score, m_chain).Ask() == kTutorYesCommand;
}

} // namespace talvorn
