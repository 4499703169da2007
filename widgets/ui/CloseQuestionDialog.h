#pragma once
// The question before the window closes (files that could not be written),
// with two answers, that fits the smallest screen: the text is
// wrapped to the dialog's width, at most the screen's, and scrolls when it is
// taller than the room; the buttons stand side by side, or one above the
// other when the screen is too narrow for both. The first answer is the safe
// one: Enter, Escape and the close box give it.

#include "widgets/ui/SmallDialog.h"

#include <optional>
#include <string>

class wxButton;

namespace talvorn {

class CCloseQuestionDialog : public CSmallDialog {
public:
    CCloseQuestionDialog(wxWindow* parent, const std::wstring& title, const std::wstring& text,
                         const std::wstring& safeAnswer, const std::wstring& otherAnswer);

    // Runs the dialog: true after the other answer, none after the safe one.
    std::optional<bool> Ask();

    wxButton* GetSafeButton() const { return m_safe; }
    wxButton* GetOtherButton() const { return m_other; }
    // The text's window, which scrolls when the text is taller than the room.
    wxWindow* GetTextArea() const { return m_textArea; }

private:
    wxButton* m_safe = nullptr;
    wxButton* m_other = nullptr;
    wxWindow* m_textArea = nullptr;
};

} // namespace talvorn
