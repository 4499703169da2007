#pragma once
// A few words on what a command did ("Saved: game 4 of games.pgn"), shown for
// a few seconds: in the status bar where the layout shows it, else in a
// label over the window's lower left corner, as the status bar would be,
// on as many lines as the window's width needs.

#include <wx/stattext.h>
#include <wx/timer.h>

#include <string>

namespace talvorn {

class CSimpleStatusBar;

inline constexpr const char* kStatusWordName = "statusWord";

class CStatusWord {
public:
    static constexpr int kShownMs = 4000;

    explicit CStatusWord(wxWindow& frame);
    // `bar`: the frame's status bar when the layout shows it, else null.
    void Show(const std::wstring& text, CSimpleStatusBar* bar);

private:
    wxWindow& m_frame;
    wxStaticText* m_label = nullptr;
    wxTimer m_timer;
};

} // namespace talvorn
