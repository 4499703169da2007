/*
 * Paints a set of medals, one bit per medal, as side-by-side bands across a rectangle, each filled
 * with its medal's colour as a gradient or, without a graphics context, flat. The bitmap function
 * runs the same drawing through a memory DC, so the screen and the bitmap match.
 */
#include "views/ui/MedalStrip.h"

#include "core/util/NextSetBit.h"
#include "platform/ui/ColorRef.h"
#include "platform/ui/GraphicsSupport.h"
#include "views/Medals.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <memory>

#include <bit>

namespace talvorn {

void DrawMedalStrip(wxDC& dc, uint32_t medals, const wxRect& rect, bool frame)
{
    const int count = CountMedals(medals);
    if (count == 0) return;
    const int64_t left = rect.x;
    const int64_t width = rect.width;
    uint32_t cursor = 0;
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int i = 0; i < count; ++i) {
        const uint32_t bit = NextSetBit(medals, cursor);
        // The bit is a mask while the colour is looked up by index: mask 4 gives index 2.
        const uint32_t colour = MedalColour(std::countr_zero(bit));
        // Both edges come from the same formula, so neighbouring bands meet without gaps and the
        // last ends at the full width: 100 pixels for 3 medals give edges 0, 33, 66 and 100. The
        // product is computed in 64 bits.
        const int x0 = static_cast<int>(left + i * width / count);
        const int x1 = static_cast<int>(left + (i + 1) * width / count);
        const wxRect band(x0, rect.y, x1 - x0, rect.height);
        std::unique_ptr<wxGraphicsContext> gc;
        if (IsDrawingLibraryAvailable()) gc.reset(wxGraphicsContext::CreateFromUnknownDC(dc));
        if (gc) {
            // From the medal's colour at the top left to three quarters of it at the bottom right.
            const wxColour darker(static_cast<unsigned char>(GetRValue(colour) * 3 / 4),
                                  static_cast<unsigned char>(GetGValue(colour) * 3 / 4),
                                  static_cast<unsigned char>(GetBValue(colour) * 3 / 4));
            gc->SetPen(*wxTRANSPARENT_PEN);
            gc->SetBrush(gc->CreateLinearGradientBrush(band.x, band.y, band.GetRight() + 1, band.GetBottom() + 1,
                                                       ToWxColour(colour), darker));
            gc->DrawRectangle(band.x, band.y, band.width, band.height);
        } else {
            dc.SetBrush(wxBrush(ToWxColour(colour)));
            dc.DrawRectangle(band);
        }
    }
    if (frame) {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect);
    }
}

wxBitmap CreateMedalBitmap(uint32_t medals, const wxRect& rect)
{
    // A bitmap needs at least one pixel each way, hence the clamp for an empty rectangle.
    wxBitmap bitmap(std::max(rect.width, 1), std::max(rect.height, 1), 24);
    wxMemoryDC dc(bitmap);
    DrawMedalStrip(dc, medals, wxRect(0, 0, rect.width, rect.height), true);
    // The bitmap must be out of the DC before the caller can use it elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace talvorn
