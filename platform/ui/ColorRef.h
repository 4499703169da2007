/*
 * Packs 8-bit red, green and blue into one integer with red lowest, and converts it to and from
 * wxColour; alpha is not kept.
 */
#pragma once
// Colours as the drawing code stores them (0x00BBGGRR) and as wx takes them.

#include <wx/colour.h>

#include <cstdint>

namespace talvorn {

using COLORREF = uint32_t;

constexpr COLORREF MakeRGB(unsigned r, unsigned g, unsigned b)
{
    // Masking keeps an oversized part out of its neighbours: 0x1FF counts as 0xFF. kMagenta comes
    // out as 0x00FF00FF.
    return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16;
}
constexpr unsigned GetRValue(COLORREF c) { return c & 0xFF; }
constexpr unsigned GetGValue(COLORREF c) { return c >> 8 & 0xFF; }
constexpr unsigned GetBValue(COLORREF c) { return c >> 16 & 0xFF; }

inline constexpr COLORREF kSilver = MakeRGB(0xC0, 0xC0, 0xC0);
inline constexpr COLORREF kMagenta = MakeRGB(0xFF, 0x00, 0xFF);

inline wxColour ToWxColour(COLORREF c) { return wxColour(GetRValue(c), GetGValue(c), GetBValue(c)); }

inline COLORREF FromWxColour(const wxColour& c) { return MakeRGB(c.Red(), c.Green(), c.Blue()); }

} // namespace talvorn
