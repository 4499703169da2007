#pragma once
// The spin button beside a numeric edit: two halves side by side, the left
// one stepping down and the right one up, drawn by the program so that it
// takes exactly the room the dialog leaves for it (the toolkit's own spin
// button is wider than that and complains when it gets less). A half is
// greyed while the value is at that end of the range. A click sends
// wxEVT_SPIN_DOWN or wxEVT_SPIN_UP (position: the value it would step to);
// unless vetoed the value moves there. Held down, it repeats.

#include <wx/control.h>
#include <wx/spinbutt.h>
#include <wx/timer.h>

#include <functional>

namespace talvorn {

class CSpinArrows : public wxControl {
public:
    CSpinArrows(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    void SetRange(int low, int high);
    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }
    void SetValue(int value);
    // The value within the range: the source's when one is set (a buddy
    // edit whose text is the value), else the spin's own.
    int GetValue() const;
    void SetValueSource(std::function<int()> source) { m_valueSource = std::move(source); }

    // Which half a point of the client area lies in: -1 down, +1 up.
    int HalfAt(const wxPoint& point) const;
    // Steps as a click on the half does; false when that half is disabled.
    bool Press(int direction);
    bool CanStep(int direction) const;

    bool AcceptsFocus() const override { return false; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRepeat(wxTimerEvent& event);
    void StopRepeat();

    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    int m_pressed = 0;
    std::function<int()> m_valueSource;
    wxTimer m_repeat;
};

} // namespace talvorn
