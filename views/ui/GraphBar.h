#pragma once
// A horizontal bar of coloured segments, each as wide as its share of the
// sum, labelled with its percentage (or its value) when the label fits.
// Without a border style the bar draws one frame line at its left edge.

#include "views/GraphBarLayout.h"

#include <wx/font.h>
#include "widgets/ui/DrawnWindow.h"

#include <vector>

namespace talvorn {

class CGraphBar : public CDrawnWindow {
public:
    CGraphBar(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);

    // Grows the segment list as needed (new segments are zero); negative
    // indexes are ignored. Repaints unless redraw is off.
    void SetSegment(int index, int value, uint32_t fill, uint32_t label);
    // Turns the repaint on SetSegment off and on (the caller repaints after
    // setting several segments).
    void SetRedraw(bool redraw) { m_redraw = redraw; }
    const std::vector<CGraphSegment>& Segments() const { return m_segments; }
    void ClearSegments() { m_segments.clear(); }

    // Renders the bar into a DC of the client size.
    void Render(wxDC& dc, const wxSize& client) override;

    // 0: labels are percentages; otherwise the values.
    int m_showValues = 0;

private:
    std::vector<CGraphSegment> m_segments;
    bool m_redraw = true;
    wxFont m_font;
};

// The same bar for game results.
class CResultBar : public CGraphBar {
public:
    using CGraphBar::CGraphBar;
};

} // namespace talvorn
