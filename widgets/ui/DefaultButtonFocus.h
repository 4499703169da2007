#pragma once
// A question's default button holds the keys and shows the focus mark as soon
// as the question is on the screen, every time. The toolkit draws a window's
// focus mark only once a key has reached that window: a question opened by a
// key showed it only when the key's release came after the question was up,
// a race with the window manager's activation, and one opened by the mouse
// never did. Here the window shows its focus mark from the moment it is mapped,
// before its first paint, with the focus on its default button (unless the
// desktop's settings say focus marks are never shown).

class wxWindow;

namespace talvorn {

// For a dialog of the program's: from its next showing on.
void MarkDefaultButtonWhenShown(wxWindow& dialog);

// For the toolkit's message boxes shown while the scope lives (wx makes and
// shows them inside ShowModal).
class CToolkitBoxFocus {
public:
    CToolkitBoxFocus();
    ~CToolkitBoxFocus();
    CToolkitBoxFocus(const CToolkitBoxFocus&) = delete;
    CToolkitBoxFocus& operator=(const CToolkitBoxFocus&) = delete;

private:
    unsigned m_signal = 0;
    unsigned long m_hook = 0;
};

} // namespace talvorn
