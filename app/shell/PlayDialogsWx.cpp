#include "app/shell/PlayDialogsWx.h"

#include "core/chess/MoveNode.h"
#include "core/chess/MoveTextFormatter.h"
#include "core/util/StringTable.h"

#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>

namespace talvorn {

namespace {

const wchar_t* kCoachCaption = L"Coach";

std::wstring FormatWithArgument(const std::wstring& pattern, const std::wstring& argument)
{
    std::wstring text = pattern;
    if (const size_t at = text.find(L"%s"); at != std::wstring::npos) text.replace(at, 2, argument);
    return text;
}

} // namespace

std::wstring CWxPlayDialogs::CoachRemarkText(const CMoveNode& node)
{
    RegisterNotationStrings();
    CMoveTextFormatter formatter;
    formatter.LoadPieceLetters();
    formatter.LoadSymbols();
    std::wstring move;
    formatter.FormatMove(node, move);
    return FormatWithArgument(L"Your last move %s is bad!", move);
}

int CWxPlayDialogs::ShowCoachRemark(const CMoveNode& node, bool& coachWatching)
{
    wxRichMessageDialog dialog(m_parent, wxString(CoachRemarkText(node)), kCoachCaption,
                               wxOK | wxCANCEL | wxICON_WARNING);
    dialog.SetOKCancelLabels(L"OK", L"Ignore");
    dialog.ShowCheckBox(L"Coach is watching", coachWatching);
    const int answer = dialog.ShowModal();
    // The box counts whichever button closed the dialog.
    coachWatching = dialog.IsCheckBoxChecked();
    return answer == wxID_OK ? kDialogOk : kDialogCancel;
}

int CWxPlayDialogs::ShowTacticsTraining(const CTacticsDialogRequest& request, int& hintLevel)
{
    hintLevel = request.hintLevel;
    wxMessageDialog dialog(m_parent, wxString(request.text), wxString(LoadResourceString(0xE000)),
                           wxOK | wxICON_INFORMATION);
    return dialog.ShowModal() == wxID_OK ? kDialogOk : kDialogCancel;
}

std::wstring CWxPlayDialogs::ResultText(const std::wstring& text, const std::vector<CScorePart>& score)
{
    std::wstring result = text;
    for (const CScorePart& part : score)
        result += L"\n" + std::to_wstring(part.value);
    return result;
}

int CWxPlayDialogs::ShowTrainingResult(const std::wstring& text, const std::vector<CScorePart>& score)
{
    wxMessageDialog dialog(m_parent, wxString(ResultText(text, score)), wxString(LoadResourceString(0xE000)),
                           wxYES_NO | wxICON_QUESTION);
    return dialog.ShowModal() == wxID_YES ? kDialogOk : kDialogCancel;
}

} // namespace talvorn
