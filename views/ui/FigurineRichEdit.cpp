/*
 * Keeps figurine characters in their own font while a comment is edited. SetCommentText replaces
 * the whole text and styles its figurine runs. OnChar leaves ordinary typing to the control, but a
 * character for which TypingNeedsReset returns true goes to TypeChar, which rebuilds the text
 * through SetCommentText. The constructor binds the keys and the edit commands.
 * IsInvalidCommandWindow is a separate helper that searches the live windows for a sender.
 */
#include "views/ui/FigurineRichEdit.h"

#include "widgets/ui/ClipboardWatch.h"
#include "widgets/ui/FigurineText.h"
#include "views/FigurineTyping.h"

#include <wx/toplevel.h>

#include <algorithm>
#include <functional>

namespace talvorn {

CFigurineRichEdit::CFigurineRichEdit(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxTextCtrl(parent, id, wxEmptyString, position, size, wxTE_MULTILINE | wxTE_RICH2)
{
    Bind(wxEVT_CHAR, &CFigurineRichEdit::OnChar, this);
    BindCommands();
}

void CFigurineRichEdit::SetCommentText(const std::wstring& text)
{
    const auto runs = SplitFigurineRuns(text);
    m_hasFigurines = std::any_of(runs.begin(), runs.end(), [](const CTextRun& run) { return run.m_figurine; });
    // Unlike SetValue, ChangeValue sends no text event, so setting the text from code does not
    // look like an edit by the user.
    ChangeValue(text);
    if (!m_hasFigurines) return;
    const wxFont font = m_figurineFont.IsOk() ? m_figurineFont : FigurineFontLike(GetFont());
    wxTextAttr figurine;
    figurine.SetFont(font);
    // The end passed to SetStyle is exclusive: a run at 3 of length 2 styles positions 3 and 4.
    for (const CTextRun& run : runs)
        if (run.m_figurine)
            SetStyle(static_cast<long>(run.m_start), static_cast<long>(run.m_start + run.m_length), figurine);
}

bool CFigurineRichEdit::HasSelectionOrOpenEnd() const
{
    long start = 0;
    long end = 0;
    GetSelection(&start, &end);
    // A negative end stands for the end of the text and counts as a selection. Start and end both
    // at 4 are a bare caret and do not.
    return start < end || end < 0;
}

void CFigurineRichEdit::TypeChar(wchar_t c)
{
    long start = 0;
    long end = 0;
    GetSelection(&start, &end);
    const std::wstring text = GetValue().ToStdWstring();
    if (!TypingNeedsReset(text, static_cast<int>(start), static_cast<int>(end), c, m_hasFigurines)) {
        WriteText(wxString(1, c));
        return;
    }
    SetCommentText(ReplaceSelection(text, static_cast<int>(start), static_cast<int>(end), c));
    // Replacing the whole text loses the caret, so it is put behind the new character: typing over
    // 5 to 8 leaves it at 6.
    SetSelection(start + 1, start + 1);
    Refresh(false);
}

void CFigurineRichEdit::OnChar(wxKeyEvent& event)
{
    const wxChar c = event.GetUnicodeKey();
    // Keys without a character and control codes such as Return and Backspace are left to the
    // control.
    if (c == WXK_NONE || c < 0x20) {
        event.Skip();
        return;
    }
    long start = 0;
    long end = 0;
    GetSelection(&start, &end);
    const std::wstring text = GetValue().ToStdWstring();
    if (!TypingNeedsReset(text, static_cast<int>(start), static_cast<int>(end), static_cast<wchar_t>(c),
                          m_hasFigurines)) {
        event.Skip();
        return;
    }
    // The event is not skipped on this path, or the control would insert the character a second
    // time.
    TypeChar(static_cast<wchar_t>(c));
}

void CFigurineRichEdit::BindCommands()
{
    const auto selection = [this](CCmdUI& ui) { ui.Enable(HasSelectionOrOpenEnd()); };
    OnCommand(ID_EDIT_CUT, [this](unsigned) { Cut(); });
    OnUpdate(ID_EDIT_CUT, selection);
    // Copy has no handler here: the command goes on to the page.
    OnUpdate(ID_EDIT_COPY, selection);
    OnCommand(ID_EDIT_PASTE, [this](unsigned) { Paste(); });
    OnUpdate(ID_EDIT_PASTE, [this](CCmdUI& ui) { ui.Enable(ClipboardMayHoldText(this)); });
    OnCommand(ID_EDIT_SELECT_ALL, [this](unsigned) {
        // For wxTextCtrl the pair -1, -1 selects the whole text.
        SetSelection(-1, -1);
        Refresh(false);
    });
    OnUpdate(ID_EDIT_SELECT_ALL, [this](CCmdUI& ui) { ui.Enable(!IsEmpty()); });
    OnCommand(ID_EDIT_CLEAR, [this](unsigned) {
        long start = 0;
        long end = 0;
        GetSelection(&start, &end);
        // Remove needs a real position, so an open end is replaced by the last position.
        Remove(start, end < 0 ? GetLastPosition() : end);
        Refresh(false);
    });
    OnUpdate(ID_EDIT_CLEAR, selection);
    OnCommand(ID_EDIT_UNDO, [this](unsigned) { Undo(); });
    OnUpdate(ID_EDIT_UNDO, [this](CCmdUI& ui) { ui.Enable(CanUndo()); });
}

bool IsInvalidCommandWindow(unsigned id, const wxWindow* sender)
{
    // Without an id or a sender there is nothing to look up, so the command is not reported as
    // invalid.
    if (id == 0 || sender == nullptr) return false;
    // Compared by address only: a dead sender must not be touched.
    const std::function<bool(const wxWindow*)> contains = [&](const wxWindow* window) {
        if (window == sender) return true;
        for (const wxWindow* child : window->GetChildren())
            if (contains(child)) return true;
        return false;
    };
    for (const wxWindow* top : wxTopLevelWindows)
        if (contains(top)) return false;
    return true;
}

} // namespace talvorn
