#include "widgets/ui/IconStatic.h"

#include "platform/ScreenMetrics.h"
#include "platform/ui/ResourcesWx.h"

#include <wx/dc.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>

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
    // The toolkit answers its 96-dpi size at every resolution.
    const int cx = wxSystemSettings::GetMetric(wxSYS_ICON_X);
    const int cy = wxSystemSettings::GetMetric(wxSYS_ICON_Y);
    return {ScaleX(cx > 0 ? cx : 32), ScaleY(cy > 0 ? cy : 32)};
}

void CIconStatic::KeepIconSize()
{
    const wxSize icon = IconSize();
    SetMinSize(icon);
    SetMaxSize(icon);
    if (GetSize() != icon) SetSize(icon);
}

void CIconStatic::SetIcon(const wxBitmap& icon)
{
    m_icon = icon;
    Refresh(false);
}

bool CIconStatic::SetIconResource(uint32_t id, const CResourceChain& chain)
{
    const wxSize size = IconSize();
    wxImage image = LoadIconOrGroupResource(chain, id, size.x);
    // The pictures are drawn for 96 dpi: a higher resolution enlarges them,
    // up to the icon size.
    if (image.IsOk()) {
        const wxSize scaled(std::min(ScaleX(image.GetWidth()), size.x), std::min(ScaleY(image.GetHeight()), size.y));
        if (scaled != image.GetSize()) image.Rescale(scaled.x, scaled.y, wxIMAGE_QUALITY_HIGH);
    }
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
