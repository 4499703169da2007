#pragma once
// The mark of the window the keys go to among some children of a top-level
// window (the main frame's panes): a frame of two pixels in the theme's
// selection colour, made readable on the window colour, along the window's
// edges. Four thin windows laid over the edges draw it, so it shows over
// whatever the marked window draws or holds (its own drawing, a slider, a
// toolbar) and moves nothing of the layout. It follows the toolkit's own
// focus: a window is marked while the focus is in it or in any widget inside
// it, however the focus came there (Tab, a click, the program). Tab past the
// last control comes round to the first, as Shift+Tab past the first to the
// last.

#include <wx/colour.h>
#include <wx/window.h>

#include <array>
#include <vector>

namespace talvorn {

// The name of the edges' windows.
inline constexpr const char* kFocusMarkEdgeName = "focus mark";

class CFocusFrameMark {
public:
    // `top`: the top-level window whose focus is followed; the edges are its
    // children. `windows`: the children that show the mark (null entries are
    // skipped).
    CFocusFrameMark(wxWindow& top, std::vector<wxWindow*> windows);
    ~CFocusFrameMark();
    CFocusFrameMark(const CFocusFrameMark&) = delete;
    CFocusFrameMark& operator=(const CFocusFrameMark&) = delete;

    // The marked window, null when the focus is in none of them.
    wxWindow* Marked() const { return m_marked; }
    // Looks again where the focus is and places the mark over that window's
    // edges (after a layout moved, showed or hid the windows).
    void Follow();
    // The mark's colour and its width in pixels.
    static wxColour Colour();
    static int Width();
    // The four edges (top, bottom, left, right), shown while a window is marked.
    const std::array<wxWindow*, 4>& Edges() const { return m_edges; }

private:
    wxWindow* WindowHoldingFocus() const;
    void Place();

    wxWindow& m_top;
    std::vector<wxWindow*> m_windows;
    std::array<wxWindow*, 4> m_edges{};
    wxWindow* m_marked = nullptr;
    unsigned long m_focusHandler = 0;
    unsigned long m_wrapHandler = 0;
};

} // namespace talvorn
