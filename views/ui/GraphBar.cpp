/*
 * Paints weighted segments side by side. SetSegment stores them by index in m_segments, and Render
 * asks LayoutGraphBar for their pixel places and labels, fills each segment and writes the label
 * over it if it fits. An empty layout gives a plain button face. While m_redraw is off, SetSegment
 * only stores, and the caller has to refresh.
 */
#include "views/ui/GraphBar.h"
#include "widgets/ui/ReadableColour.h"

#include "widgets/ui/DerivedFont.h"
#include "platform/ui/ColorRef.h"
#include "platform/ui/GraphicsSupport.h"

#include <wx/dc.h>
#include <wx/settings.h>

namespace talvorn {

namespace {

// The casts drop the fraction: a channel of 101 at 0.8 gives 80. The factor must stay between 0
// and 1, or a channel could exceed a byte.
wxColour Scaled(uint32_t colour, double factor)
{
    return wxColour(static_cast<unsigned char>(GetRValue(colour) * factor),
                    static_cast<unsigned char>(GetGValue(colour) * factor),
                    static_cast<unsigned char>(GetBValue(colour) * factor));
}

} // namespace

CGraphBar::CGraphBar(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : CDrawnWindow(parent, id, position, size, style | wxFULL_REPAINT_ON_RESIZE)
{
    if (CreateDerivedFont(m_font, nullptr, FontMakeSmaller)) SetFont(m_font);
}

void CGraphBar::SetSegment(int index, int value, uint32_t fill, uint32_t label)
{
    // This has to come before the cast to size_t, which would turn a negative index into a huge
    // one. Index 3 on an empty list makes four segments.
    if (index < 0) return;
    if (static_cast<size_t>(index) >= m_segments.size()) m_segments.resize(static_cast<size_t>(index) + 1);
    m_segments[static_cast<size_t>(index)] = {value, fill, label};
    if (m_redraw) Refresh(true);
}

void CGraphBar::Render(wxDC& dc, const wxSize& client)
{
    if (m_font.IsOk()) dc.SetFont(m_font);
    const int height = client.y;
    const auto places = LayoutGraphBar(m_segments, client.x, m_showValues != 0);
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (places.empty()) {
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.DrawRectangle(0, 0, client.x, client.y);
    }
    for (size_t k = 0; k < places.size(); ++k) {
        // Places and segments are matched by index, so the layout must keep the order of
        // m_segments and return no more places than there are segments.
        const CGraphSegmentPlace& place = places[k];
        const CGraphSegment& segment = m_segments[k];
        if (place.m_width > 0) {
            const wxRect rect(place.m_x, 0, place.m_width, height);
            if (IsDrawingLibraryAvailable()) {
                // The shading runs from the full colour at the top to 80 percent of it at the
                // bottom; without the drawing library the fill is flat.
                dc.GradientFillLinear(rect, Scaled(segment.m_fill, 1.0), Scaled(segment.m_fill, 0.8), wxDOWN);
            } else {
                dc.SetBrush(wxBrush(ToWxColour(segment.m_fill)));
                dc.DrawRectangle(rect);
            }
        }
        const wxSize extent = dc.GetTextExtent(place.m_label);
        if (place.m_label.empty() || extent.x > place.m_width) continue;
        // The label reads on both ends of its segment's shading.
        dc.SetTextForeground(ReadableOn(ReadableOn(ToWxColour(segment.m_label), Scaled(segment.m_fill, 1.0)),
                                        Scaled(segment.m_fill, 0.8)));
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        // Centres the label: a segment at 40, 60 wide, with a label 20 wide gives 140 / 2 - 10 =
        // 60.
        dc.DrawText(place.m_label, (2 * place.m_x + place.m_width) / 2 - extent.x / 2, (height - extent.y) / 2);
    }
    if (!HasFlag(wxBORDER_SIMPLE) && !HasFlag(wxBORDER_SUNKEN) && !HasFlag(wxBORDER_RAISED)) {
        // One frame line at the left edge, one border width wide.
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWFRAME)));
        dc.DrawLine(0, 0, 0, height);
    }
}

} // namespace talvorn
