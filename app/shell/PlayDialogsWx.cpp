/*
 * Puts questions to the user as modal message boxes and turns the button pressed into kDialogOk or
 * kDialogCancel. Labels are looked up by number in the resource chain on each call, while the
 * tactics and result texts come from the caller. The coach's remark is put together first, from a
 * pattern and the formatted move.
 */
#include "app/shell/PlayDialogsWx.h"

#include "core/chess/MoveNode.h"
#include "core/chess/MoveTextFormatter.h"
#include "core/util/StringTable.h"
#include "platform/ResourceReaders.h"

#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>

namespace talvorn {

namespace {

enum PlayDialogString : unsigned {
    kStringCoachRemark = 132,
    kStringCoach = 249,
    kStringOk = 254,
    kStringIgnore = 1330,
    kStringCoachWatching = 1331,
};

// Replaces the first "%s" only; a pattern without one comes back unchanged. The argument goes in
// as plain text, so a percent sign inside it is not read as a format.
std::wstring FormatWithArgument(const std::wstring& pattern, const std::wstring& argument)
{
    std::wstring text = pattern;
    if (const size_t at = text.find(L"%s"); at != std::wstring::npos) text.replace(at, 2, argument);
    return text;
}

} // namespace

// A number the chain does not have gives an empty text, not an error.
std::wstring CWxPlayDialogs::Text(unsigned id) const
{
    return FindResourceString(m_chain, id).value_or(std::wstring());
}

std::wstring CWxPlayDialogs::CoachRemarkText(const CMoveNode& node) const
{
    RegisterNotationStrings();
    CMoveTextFormatter formatter;
    formatter.LoadPieceLetters();
    formatter.LoadSymbols();
    std::wstring move;
    formatter.FormatMove(node, move);
    return FormatWithArgument(Text(kStringCoachRemark), move);
}

int CWxPlayDialogs::ShowCoachRemark(const CMoveNode& node, bool& coachWatching)
{
    wxRichMessageDialog dialog(m_parent, wxString(CoachRemarkText(node)), wxString(Text(kStringCoach)),
                               wxOK | wxCANCEL | wxICON_WARNING);
    dialog.SetOKCancelLabels(wxString(Text(kStringOk)), wxString(Text(kStringIgnore)));
    dialog.ShowCheckBox(wxString(Text(kStringCoachWatching)), coachWatching);
    const int answer = dialog.ShowModal();
    // The box counts whichever button closed the dialog.
    coachWatching = dialog.IsCheckBoxChecked();
    // Escape and the window's close button count as Cancel, so they mean the same as the Ignore
    // button.
    return answer == wxID_OK ? kDialogOk : kDialogCancel;
}

int CWxPlayDialogs::ShowTacticsTraining(const CTacticsDialogRequest& request, int& hintLevel)
{
    // The level asked for goes straight back, since this box has no control to change it.
    hintLevel = request.hintLevel;
    wxMessageDialog dialog(m_parent, wxString(request.text), wxString(ProgramTitle()), wxOK | wxICON_INFORMATION);
    return dialog.ShowModal() == wxID_OK ? kDialogOk : kDialogCancel;
}

// "Done" with parts of value 3 and 5 gives "Done", "3" and "5" on three lines; an empty score
// leaves the text alone.
std::wstring CWxPlayDialogs::ResultText(const std::wstring& text, const std::vector<CScorePart>& score)
{
    std::wstring result = text;
    for (const CScorePart& part : score)
        result += L"\n" + std::to_wstring(part.value);
    return result;
}

int CWxPlayDialogs::ShowTrainingResult(const std::wstring& text, const std::vector<CScorePart>& score)
{
    wxMessageDialog dialog(m_parent, wxString(ResultText(text, score)), wxString(ProgramTitle()),
                           wxYES_NO | wxICON_QUESTION);
    return dialog.ShowModal() == wxID_YES ? kDialogOk : kDialogCancel;
}

} // namespace talvorn
