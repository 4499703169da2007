#include "dialogs/ui/PlayDialogsWx.h"

#include "core/util/StringTable.h"
#include "dialogs/PlayDialogTexts.h"

#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>

namespace talvorn {

std::optional<CCoachRemarkAnswer> CWxPlayDialogs::AskCoachRemark(const CMoveNode& node)
{
    const auto text = [this](unsigned id) { return wxString(PlayDialogText(m_chain, id)); };
    wxRichMessageDialog dialog(m_parent, wxString(CoachRemarkText(m_chain, node)), text(kStringCoach),
                               wxOK | wxCANCEL | wxICON_WARNING);
    dialog.SetOKCancelLabels(text(kStringOk), text(kStringIgnore));
    dialog.ShowCheckBox(text(kStringCoachWatching), true);
    CCoachRemarkAnswer answer;
    // Cancel is the dialog's "Ignore" button: an answer like OK.
    answer.takeBack = dialog.ShowModal() == wxID_OK;
    answer.coachWatching = dialog.IsCheckBoxChecked();
    return answer;
}

std::optional<CTacticsAnswer> CWxPlayDialogs::AskTactics(const CTacticsDialogRequest& request)
{
    wxMessageDialog dialog(m_parent, wxString(request.text), wxString(ProgramTitle()), wxOK | wxICON_INFORMATION);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return CTacticsAnswer{std::nullopt, request.hintLevel};
}

bool CWxPlayDialogs::AskTrainingResult(const std::wstring& text, const std::vector<CScorePart>& score)
{
    wxMessageDialog dialog(m_parent, wxString(TrainingResultText(text, score)), wxString(ProgramTitle()),
                           wxYES_NO | wxICON_QUESTION);
    return dialog.ShowModal() == wxID_YES;
}

} // namespace talvorn
