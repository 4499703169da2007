#pragma once
// The text field of the move comments: a rich multi-line edit in which
// figurine characters (U+E000 upward) show in the figurine font amid ordinary
// text, with the edit commands of the comment page's menu.

#include "platform/CmdTarget.h"
#include "platform/CommandTable.h"

#include <wx/font.h>
#include <wx/textctrl.h>

#include <string>

namespace talvorn {

class CFigurineRichEdit : public wxTextCtrl, public CCmdTarget {
public:
    CFigurineRichEdit(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);

    // The font of figurine runs; without one, the figurine face at the
    // control's font size.
    void SetFigurineFont(const wxFont& font) { m_figurineFont = font; }
    // Sets the text; figurine runs get the figurine font.
    void SetCommentText(const std::wstring& text);
    std::wstring GetCommentText() const { return GetValue().ToStdWstring(); }
    bool HasFigurines() const { return m_hasFigurines; }

    // Typing one character, as a key press would (the tests call it).
    void TypeChar(wchar_t c);
    bool HasSelectionOrOpenEnd() const;

private:
    void OnChar(wxKeyEvent& event);
    void BindCommands();

    wxFont m_figurineFont;
    bool m_hasFigurines = false;
};

// Whether a command came from a window that no longer exists (the comment
// page ignores such commands): a non-zero command id from a sender that is
// not a live window.
bool IsInvalidCommandWindow(unsigned id, const wxWindow* sender);

} // namespace talvorn
