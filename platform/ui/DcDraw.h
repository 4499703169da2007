#pragma once
// Copies and text output over wx device contexts, with the rules the window
// code was written for: stretched copies whose negative extents turn the
// picture, transparent copies with a key colour, alpha blending, opaque
// clipped text runs and the text-drawing flags.

#include "platform/Geometry.h"
#include "platform/ui/ColorRef.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>

#include <string>
#include <vector>

namespace talvorn {

inline constexpr unsigned DT_LEFT = 0x0000;
inline constexpr unsigned DT_CENTER = 0x0001;
inline constexpr unsigned DT_RIGHT = 0x0002;
inline constexpr unsigned DT_VCENTER = 0x0004;
inline constexpr unsigned DT_BOTTOM = 0x0008;
inline constexpr unsigned DT_WORDBREAK = 0x0010;
inline constexpr unsigned DT_SINGLELINE = 0x0020;
inline constexpr unsigned DT_CALCRECT = 0x0400;
inline constexpr unsigned DT_NOPREFIX = 0x0800;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;

wxRect ToWxRect(const CRect& rect);
CRect FromWxRect(const wxRect& rect);

// A plain copy of width x height pixels from source (x, y) to destination.
void BlitCopy(wxDC& destination, int x, int y, int width, int height, wxDC* source, int sourceX, int sourceY);

// Copies the source rectangle of the picture into the destination rectangle,
// scaling it; a negative destination width mirrors horizontally and a
// negative height vertically (both: the picture turned by 180 degrees),
// the rectangle then reaching left or up from (x, y).
void StretchCopy(wxDC& destination, int x, int y, int width, int height, const wxImage& picture, const wxRect& source);

// Copies the picture with every pixel of the key colour left out.
void TransparentCopy(wxDC& destination, int x, int y, const wxImage& picture, COLORREF key);

// Blends a picture with an alpha channel over what the destination holds;
// without alpha blending the picture is copied as if opaque.
void AlphaCopy(wxDC& destination, int x, int y, const wxImage& picture);

// Fills the rectangle with the context's text background and draws the text
// at its top-left corner, clipped to it.
void TextOutOpaqueClipped(wxDC& dc, const CRect& rect, const std::wstring& text);

// Draws text in the rectangle with the given flags (left, centre, right;
// top, vertical centre, bottom with a single line; word break; end ellipsis;
// "&" marks the next character unless DT_NOPREFIX). With DT_CALCRECT it
// draws nothing and sets the rectangle's right and bottom to the text's
// extent. Returns the text's height.
int DrawTextFlags(wxDC& dc, const std::wstring& text, CRect& rect, unsigned flags);

// The x position after each character and how many fit into maxWidth.
struct CTextExtent {
    CSize m_size;
    int m_fit = 0;
    std::vector<int> m_positions;
};
CTextExtent MeasureTextExtent(wxDC& dc, const std::wstring& text, int maxWidth);

} // namespace talvorn
