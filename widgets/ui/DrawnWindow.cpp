/*
 * Paints a window by handing a double-buffered DC and the current client size to the virtual
 * Render, so a derived class overrides only the drawing.
 */
#include "widgets/ui/DrawnWindow.h"

#include "platform/ui/WxPlatform.h"

#include <wx/dcbuffer.h>

namespace talvorn {

CDrawnWindow::CDrawnWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                           const wxString& name)
    : wxWindow(parent, id, position, size, style, name)
{
    // wxAutoBufferedPaintDC requires this background style, under which the toolkit leaves the
    // background to the paint handler.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CDrawnWindow::OnPaint, this);
    if ((style & (wxVSCROLL | wxHSCROLL)) != 0) KeepScrollBarsStill(*this);
}

void CDrawnWindow::Render(wxDC& dc, const wxSize& size)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(0, 0, size.x, size.y);
}

void CDrawnWindow::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Render(dc, GetClientSize());
}

} // namespace talvorn
