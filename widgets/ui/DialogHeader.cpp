/*
 * Paints a title strip and turns a click on its help icon into a help event for the parent. The
 * constructor fetches the colours, the bold font and the icon, and Render uses them at each paint.
 * A change of the system colours reads the colours again and repaints. Drawing and click test both
 * take the icon's place from GetHelpIconRect, so they agree.
 */
#include "widgets/ui/DialogHeader.h"

#include "widgets/DialogHeaderLayout.h"
#include "widgets/ui/DerivedFont.h"
#include "widgets/ui/ReadableColour.h"
#include "platform/ScreenMetrics.h"

#include <wx/artprov.h>
#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>

namespace talvorn {

namespace {

// wx returns -1 for a metric the platform does not know, and 16 scaled to the screen's dpi then
// stands in.
wxSize SmallIconSize(const wxWindow* window)
{
    const int cx = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X, window);
    const int cy = wxSystemSettings::GetMetric(wxSYS_SMALLICON_Y, window);
    return {cx > 0 ? cx : ScaleX(16), cy > 0 ? cy : ScaleY(16)};
}

} // namespace

CDialogHeader::CDialogHeader(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                             const wxSize& size, bool showHelp)
    : CDrawnWindow(parent, id, position, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE), m_showHelp(showHelp)
{
    // The toolkit's walk too (the override above is not yet in force here).
    SetCanFocus(false);
    SetLabel(title);
    TakeSystemColours();
    // If no bold font can be made, the strip keeps the font it has, which is why Render uses
    // GetFont and not m_titleFont.
    if (CreateDerivedFont(m_titleFont, this, FontMakeBold)) SetFont(m_titleFont);
    if (m_showHelp) {
        const wxSize icon = SmallIconSize(this);
        m_helpIcon = wxArtProvider::GetBitmap(wxART_HELP, wxART_OTHER, icon);
    }
    Bind(wxEVT_LEFT_DOWN, &CDialogHeader::OnLeftDown, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CDialogHeader::OnSysColourChanged, this);
}

void CDialogHeader::TakeSystemColours()
{
    m_textColour = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    m_background = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
}

CRect CDialogHeader::GetHelpIconRect() const
{
    // Taken from the current client size at each call, so the icon follows a resize.
    const wxSize client = GetClientSize();
    const wxSize icon = SmallIconSize(this);
    return HelpIconRect(CRect{0, 0, client.x, client.y}, icon.x, icon.y);
}

wxRect CDialogHeader::GetTitleRect() const
{
    CRect text = kDialogHeaderTextRect;
    ScaleRectToDpi(text);
    return wxRect(text.left, text.top, text.Width(), text.Height());
}

void CDialogHeader::Render(wxDC& dc, const wxSize& size)
{
    dc.SetBackground(wxBrush(m_background));
    dc.Clear();
    const wxRect text = GetTitleRect();
    // The theme's highlight colour need not read on its window colour.
    dc.SetTextForeground(ReadableOn(m_textColour, m_background));
    dc.SetFont(GetFont());
    {
        // The block ends the clipping before the rule and the icon are drawn, as both may lie
        // outside the title's rectangle.
        wxDCClipper clip(dc, text);
        dc.DrawText(GetLabel(), text.x, text.y);
    }
    // At least one line, also where the metric is unknown or zero.
    const int border = std::max(1, wxSystemSettings::GetMetric(wxSYS_BORDER_Y, this));
    // The rule in the window's text colour: black on a light theme, and
    // seen on a dark one.
    dc.SetPen(wxPen(ReadableOn(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT), m_background)));
    // Drawn upwards from the last row: a height of 40 and a border of 2 give lines at y 39 and 38.
    for (int i = 0; i < border; ++i)
        dc.DrawLine(0, size.y - i - 1, size.x, size.y - i - 1);
    if (m_showHelp && m_helpIcon.IsOk()) {
        const CRect icon = GetHelpIconRect();
        dc.DrawBitmap(m_helpIcon, icon.left, icon.top, true);
    }
}

void CDialogHeader::OnLeftDown(wxMouseEvent& event)
{
    const CRect icon = GetHelpIconRect();
    const wxPoint at = event.GetPosition();
    // The right and bottom edges lie outside: an icon from 100 to 116 takes clicks at x 100 to
    // 115.
    if (m_showHelp && GetParent() != nullptr && at.x >= icon.left && at.x < icon.right && at.y >= icon.top &&
        at.y < icon.bottom) {
        wxHelpEvent help(wxEVT_HELP, GetParent()->GetId());
        help.SetEventObject(GetParent());
        // Posting queues a copy, so the parent handles the help event after this click handler has
        // returned.
        wxPostEvent(GetParent(), help);
    }
    event.Skip();
}

void CDialogHeader::OnSysColourChanged(wxSysColourChangedEvent& event)
{
    TakeSystemColours();
    Refresh();
    event.Skip();
}

} // namespace talvorn
