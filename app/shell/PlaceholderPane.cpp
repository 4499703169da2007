/*
 * Fills the pane with the window colour, then draws the border and the centred name over it.
 */
#include "app/shell/PlaceholderPane.h"

#include "platform/Geometry.h"
#include "platform/ui/DcDraw.h"

#include <wx/settings.h>

namespace talvorn {

CPlaceholderPane::CPlaceholderPane(wxWindow* parent, wxWindowID id, const std::wstring& name)
    : CPaneWindow(parent, id, wxDefaultPosition, wxSize(20, 20), wxFULL_REPAINT_ON_RESIZE, wxString(name)), m_name(name)
{ }

void CPlaceholderPane::Render(wxDC& dc, const wxSize& size)
{
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    // Without this the rectangle would be filled with the DC's current brush and cover the cleared
    // ground.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    dc.SetFont(GetFont());
    CRect rect{0, 0, size.x, size.y};
    // DT_NOPREFIX shows an ampersand in the name as it is, instead of underlining the letter after
    // it.
    DrawTextFlags(dc, m_name, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

} // namespace talvorn
