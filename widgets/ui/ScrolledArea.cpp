#include "widgets/ui/ScrolledArea.h"

#include "platform/ScreenMetrics.h"
#include "platform/ui/WxPlatform.h"

#include <algorithm>

namespace talvorn {

CScrolledArea::CScrolledArea(wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL | wxBORDER_NONE),
      m_content(new wxPanel(this, wxID_ANY))
{
    // Bars that stay in sight tell that there is more than the screen shows.
    KeepScrollBarsStill(*this);
    SetScrollRate(0, 0);
    Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
        event.Skip();
        if (const wxWindow* focused = event.GetWindow(); focused != nullptr && focused != m_content)
            ScrollIntoView(*focused);
    });
}

void CScrolledArea::ScrollIntoView(const wxWindow& window)
{
    // The panel's own child that holds the window (a combo's text field is
    // a window of the combo's).
    const wxWindow* control = &window;
    while (control->GetParent() != nullptr && control->GetParent() != m_content) {
        if (control->IsTopLevel()) return;
        control = control->GetParent();
    }
    if (control->GetParent() != m_content) return;
    int stepX = 0, stepY = 0;
    GetScrollPixelsPerUnit(&stepX, &stepY);
    const wxRect rect = control->GetRect();
    const wxPoint start = GetViewStart();
    const wxSize visible = GetClientSize();
    // One axis: the unit to scroll to, or the current one where the control
    // is in view, is larger than the view or the axis does not scroll.
    const auto unitFor = [](int from, int length, int step, int shownFrom, int shown, int current) {
        if (step <= 0 || length > shown) return current;
        if (from < shownFrom) return from / step;
        if (from + length > shownFrom + shown) return (from + length - shown + step - 1) / step;
        return current;
    };
    const int x = unitFor(rect.x, rect.width, stepX, start.x * stepX, visible.x, start.x);
    const int y = unitFor(rect.y, rect.height, stepY, start.y * stepY, visible.y, start.y);
    if (x != start.x || y != start.y) Scroll(x, y);
}

wxSize CScrolledArea::NeededSize() const
{
    wxSize extent(0, 0);
    for (const wxWindow* child : m_content->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel()) continue;
        const wxRect rect = child->GetRect();
        extent.IncTo(wxSize(rect.GetRight() + 1, rect.GetBottom() + 1));
    }
    return extent;
}

void CScrolledArea::Arrange(const wxRect& rect, const std::function<void()>& layOut)
{
    // The controls are laid out with the panel at the area's origin, as
    // they were made.
    const wxPoint start = GetViewStart();
    Scroll(0, 0);
    if (GetRect() != rect) SetSize(rect);
    SetScrollRate(0, 0);
    SetVirtualSize(GetClientSize());
    const wxSize room = GetClientSize();
    m_content->SetSize(0, 0, room.x, room.y);
    layOut();
    const wxSize needed = NeededSize();
    // An area not yet given its size (or a sliver of one) gets no scroll bars.
    const bool scrolls = (needed.x > room.x || needed.y > room.y) && room.x >= ScaleX(32) && room.y >= ScaleY(32);
    if (!scrolls) {
        GiveShownControlsTheirPlaces();
        return;
    }
    // What reaches beyond the room gets a margin after it and a scroll bar.
    bool across = needed.x > room.x;
    const bool down = needed.y > room.y;
    SetScrollRate(across ? ScaleX(8) : 0, down ? ScaleY(8) : 0);
    const auto extentWith = [&](const wxSize& reach, const wxSize& visible) {
        return wxSize(across ? reach.x + ScaleX(4) : visible.x, down ? reach.y + ScaleY(4) : visible.y);
    };
    SetVirtualSize(extentWith(needed, room));
    // The vertical scroll bar can take a strip of the width: the controls
    // are laid out again in what is left, and those that still reach into
    // the strip (a row as wide as the template) end at the scroll bar.
    wxSize content = extentWith(needed, GetClientSize());
    m_content->SetSize(0, 0, content.x, content.y);
    layOut();
    if (!across) {
        const int strip = room.x - content.x;
        for (wxWindow* child : m_content->GetChildren()) {
            const wxRect placed = child->GetRect();
            if (!child->IsShown() || child->IsTopLevel() || placed.GetRight() < content.x) continue;
            if (placed.GetRight() + 1 - content.x <= std::max(strip, 0) && placed.x < content.x)
                child->SetSize(placed.x, placed.y, content.x - placed.x, placed.height);
            else
                across = true;
        }
        if (across) SetScrollRate(ScaleX(8), ScaleY(8));
    }
    content.IncTo(extentWith(NeededSize(), GetClientSize()));
    m_content->SetSize(0, 0, content.x, content.y);
    SetVirtualSize(content);
    Scroll(start);
    GiveShownControlsTheirPlaces();
}

void CScrolledArea::GiveShownControlsTheirPlaces()
{
    // Controls the owner showed since the area first showed (the fields of a
    // level type chosen) get their places from the toolkit only now.
    if (IsShownOnScreen()) PlaceShownChildrenNow(*m_content);
}

} // namespace talvorn
