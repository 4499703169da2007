#pragma once
// The part of a full-screen dialog or property page that holds the controls
// of its template: a panel (Content()) inside a window that scrolls it when
// the room the owner leaves is smaller than the controls need, so that on a
// low screen (a handheld turned to landscape) every control stays reachable
// instead of being cut off or squeezed over its neighbours. The controls are
// placed on the panel, which is never scrolled itself: their positions do not
// change as the user scrolls. The panel is as large as the room, or as the
// lowest and rightmost control and a margin where they reach further. A
// control that takes the focus (Tab) is scrolled into view.

#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <functional>

namespace talvorn {

class CScrolledArea : public wxScrolledWindow {
public:
    explicit CScrolledArea(wxWindow* parent);

    wxWindow& Content() const { return *m_content; }

    // Places the area at `rect` in its parent and lays out its controls with
    // `layOut`, first in the room the area has; where the shown controls then
    // reach beyond it, the panel takes their extent and the area scrolls it
    // (the controls laid out once more for that size). The scroll position is
    // kept as far as the new extent allows.
    void Arrange(const wxRect& rect, const std::function<void()>& layOut);
    // How far the panel's shown controls reach.
    wxSize NeededSize() const;
    // Scrolls as little as brings the panel's control (or the control of the
    // panel that holds this window) whole into view, where it fits.
    void ScrollIntoView(const wxWindow& window);

private:
    void GiveShownControlsTheirPlaces();

    wxPanel* m_content;
};

} // namespace talvorn
