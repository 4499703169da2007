#pragma once
// A medal set drawn as a strip of coloured bands, one per medal in bit
// order, optionally framed.

#include "platform/Geometry.h"

#include <wx/bitmap.h>
#include <wx/dc.h>

#include <cstdint>

namespace talvorn {

// Nothing is drawn for an empty set.
void DrawMedalStrip(wxDC& dc, uint32_t medals, const wxRect& rect, bool frame);
// A new bitmap of the rectangle's size holding the framed strip.
wxBitmap CreateMedalBitmap(uint32_t medals, const wxRect& rect);

} // namespace talvorn
