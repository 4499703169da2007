#pragma once
// The coach's boxes made to fit a room beside the board they speak of: the
// coach's picture goes, the text spans the width (lowered to what it holds,
// or for a text that scrolls down to a line), a middle row follows (the
// "Coach is watching" box, the result bar, which gives way first where the
// room is low) and the two buttons side by side where they fit, else one
// above the other.

#include <wx/window.h>

#include <functional>

namespace talvorn {

struct CCoachRows {
    wxWindow* m_picture = nullptr;
    wxWindow* m_text = nullptr;
    // The text's size broken to a width: as high as its lines, as wide as
    // the widest (wider than the width where a word is longer than a line).
    std::function<wxSize(int width)> m_textSize;
    // How low a text that scrolls may be made; -1 for one that cannot be
    // lower than it needs.
    int m_leastTextHeight = -1;
    wxWindow* m_middle = nullptr;
    // The middle row's size broken to a width (a box's label on two lines),
    // which must not pass the width; unset, its best size, and the row
    // stretches to the width.
    std::function<wxSize(int width)> m_middleSize;
    bool m_middleGivesWay = false;
    wxWindow* m_buttons[2] = {nullptr, nullptr};
};

// Arranges the dialog's rows for a client area of `room` (at most `widest`
// wide) and sizes its client area to them; whether they fit the room with
// every row whole: the text's words, the middle row's label and the buttons'
// captions uncut.
bool ArrangeCoachRows(wxWindow& dialog, const CCoachRows& rows, const wxSize& room, int widest);

} // namespace talvorn
