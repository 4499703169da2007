/*
 * Shows one bitmap in a window that holds a fixed size. The constructor ignores the size it is
 * given, and the size handler calls KeepIconSize again after a change from outside. Both setters
 * end in SetIcon, which stores the bitmap and asks for the repaint.
 */
#include "widgets/ui/IconStatic.h"

#include "platform/ui/ResourcesWx.h"

#include <wx/dc.h>
#include <wx/settings.h>

namespace talvorn {

CIconStatic::CIconStatic(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize&)
    : CDrawnWindow(parent, id, position, IconSize(), wxBORDER_NONE)
{
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        KeepIconSize();
    });
    KeepIconSize();
}

wxSize CIconStatic::IconSize()
{
    const int cx = wxSystemSettings::GetMetric(wxSYS_ICON_X);
    const int cy = wxSystemSettings::GetMetric(wxSYS_ICON_Y);
    // GetMetric returns -1 where the platform has no such metric, so 32 is used then.
    return {cx > 0 ? cx : 32, cy > 0 ? cy : 32};
}

void CIconStatic::KeepIconSize()
{
    const wxSize icon = IconSize();
    SetMinSize(icon);
    SetMaxSize(icon);
    // The comparison ends the recursion: SetSize can send another size event, which comes back
    // here and finds the size right.
    if (GetSize() != icon) SetSize(icon);
}

void CIconStatic::SetIcon(const wxBitmap& icon)
{
    m_icon = icon;
    Refresh(false);
}

bool CIconStatic::SetIconResource(uint32_t id, const CResourceChain& chain)
{
    const wxImage image = LoadIconOrGroupResource(chain, id, IconSize().x);
    SetIcon(image.IsOk() ? wxBitmap(image) : wxBitmap());
    return m_icon.IsOk();
}

void CIconStatic::Render(wxDC& dc, const wxSize&)
{
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    if (m_icon.IsOk()) dc.DrawBitmap(m_icon, 0, 0, true);
}

} // namespace talvorn
