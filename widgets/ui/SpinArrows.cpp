/*
 * Draws two arrow buttons and turns mouse presses on them into single steps of a bounded integer.
 * Press checks CanStep, sends the spin event and stores the new value unless a handler vetoes it.
 * While the button is held, a one-shot timer calls Press again; release, lost capture or a refused
 * step ends in StopRepeat. Painting and pressing both ask CanStep, so a half drawn grey also
 * refuses to step.
 */
#include "widgets/ui/SpinArrows.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

namespace talvorn {

namespace {

constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 80;

} // namespace

CSpinArrows::CSpinArrows(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxControl(parent, id, position, size, static_cast<long>(wxSP_HORIZONTAL) | wxBORDER_NONE), m_repeat(this)
{
    // The edit beside it takes the keys (Up and Down step): neither Tab nor
    // a click gives the arrows the focus, in the toolkit's eyes too.
    SetCanFocus(false);
    // wxAutoBufferedPaintDC in OnPaint requires this style; OnPaint then has to fill the
    // background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CSpinArrows::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CSpinArrows::OnLeftDown, this);
    // The second press of a quick pair arrives as a double click, not as a button down; without
    // this binding it would not step.
    Bind(wxEVT_LEFT_DCLICK, &CSpinArrows::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CSpinArrows::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { StopRepeat(); });
    Bind(wxEVT_TIMER, &CSpinArrows::OnRepeat, this);
}

void CSpinArrows::SetRange(int low, int high)
{
    m_min = std::min(low, high);
    m_max = std::max(low, high);
    // A value outside the new range moves to the nearest end without sending a spin event.
    m_value = std::clamp(m_value, m_min, m_max);
    Refresh();
}

void CSpinArrows::SetValue(int value)
{
    value = std::clamp(value, m_min, m_max);
    if (value == m_value) return;
    m_value = value;
    Refresh();
}

// The source's number is clamped on each read, so a callback may return one outside the range.
int CSpinArrows::GetValue() const { return m_valueSource ? std::clamp(m_valueSource(), m_min, m_max) : m_value; }

int CSpinArrows::HalfAt(const wxPoint& point) const { return point.x < GetClientSize().x / 2 ? -1 : 1; }

bool CSpinArrows::CanStep(int direction) const
{
    const int value = GetValue();
    return IsEnabled() && (direction < 0 ? value > m_min : value < m_max);
}

bool CSpinArrows::Press(int direction)
{
    if (!CanStep(direction)) return false;
    const int next = GetValue() + (direction < 0 ? -1 : 1);
    wxSpinEvent event(direction < 0 ? wxEVT_SPIN_DOWN : wxEVT_SPIN_UP, GetId());
    event.SetEventObject(this);
    event.SetPosition(next);
    // A veto still counts as a step: the handler may have changed the value itself, and returning
    // true keeps a held button repeating.
    if (ProcessWindowEvent(event) && !event.IsAllowed()) return true;
    SetValue(next);
    return true;
}

wxSize CSpinArrows::DoGetBestSize() const
{
    const int height = GetCharHeight() + 6;
    return wxSize(height * 5 / 4, height);
}

void CSpinArrows::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(GetParent() != nullptr ? GetParent()->GetBackgroundColour()
                                                    : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    // HalfAt splits at the same integer half: with a width of 25, x 0 to 11 is the left button and
    // 12 to 24 the right.
    const int half = size.x / 2;
    for (const int direction : {-1, 1}) {
        const wxRect rect = direction < 0 ? wxRect(0, 0, half, size.y) : wxRect(half, 0, size.x - half, size.y);
        const bool enabled = CanStep(direction);
        int flags = enabled ? 0 : static_cast<int>(wxCONTROL_DISABLED);
        if (m_pressed == direction && enabled) flags |= wxCONTROL_PRESSED;
        wxRendererNative::Get().DrawPushButton(this, dc, rect, flags);
        // A triangle pointing left (down) or right (up).
        const int arm = std::max(2, std::min(rect.width, rect.height) / 4);
        const wxPoint centre(rect.x + rect.width / 2, rect.y + rect.height / 2);
        // Multiplying by direction mirrors the triangle. With an arm of 5 the tip lies 3 pixels
        // from the centre and the base 2 pixels on the other side.
        const wxPoint points[] = {{centre.x + direction * arm / 2 + direction, centre.y},
                                  {centre.x - direction * arm / 2, centre.y - arm},
                                  {centre.x - direction * arm / 2, centre.y + arm}};
        const wxColour ink = wxSystemSettings::GetColour(enabled ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT);
        dc.SetPen(wxPen(ink));
        dc.SetBrush(wxBrush(ink));
        dc.DrawPolygon(3, points);
    }
}

void CSpinArrows::OnLeftDown(wxMouseEvent& event)
{
    const int direction = HalfAt(event.GetPosition());
    if (!Press(direction)) return;
    m_pressed = direction;
    // Capture brings the button release here even when the pointer has left the control, so the
    // repeat can end.
    if (!HasCapture()) CaptureMouse();
    m_repeat.StartOnce(kFirstRepeatMs);
    Refresh();
}

void CSpinArrows::OnLeftUp(wxMouseEvent&) { StopRepeat(); }

void CSpinArrows::OnRepeat(wxTimerEvent&)
{
    if (m_pressed == 0 || !Press(m_pressed)) {
        StopRepeat();
        return;
    }
    // Restarted only after the step has been handled, so a slow handler delays the next step.
    m_repeat.StartOnce(kRepeatMs);
}

void CSpinArrows::StopRepeat()
{
    m_repeat.Stop();
    if (HasCapture()) ReleaseMouse();
    if (m_pressed != 0) {
        m_pressed = 0;
        Refresh();
    }
}

} // namespace talvorn
