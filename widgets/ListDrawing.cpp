/*
 * Computes the row colour, arrow pixels and header layout with integer arithmetic alone, so each
 * result depends only on the arguments.
 */
#include "widgets/ListDrawing.h"

#include <algorithm>

namespace talvorn {

CRgbColour GetAlternateRowColor(CRgbColour face, CRgbColour window)
{
    // The sum is formed in unsigned before narrowing: face 240 and window 255 give 750 / 3 = 250.
    const auto blend = [](unsigned f, unsigned w) { return static_cast<uint8_t>((f + 2 * w) / 3); };
    return {blend(face.r, window.r), blend(face.g, window.g), blend(face.b, window.b)};
}

std::vector<bool> CreateArrowPixels(int side, bool ascending)
{
    const int a = std::max(side, 0);
    std::vector<bool> pixels(static_cast<size_t>(a) * a, false);
    const int centre = a / 2 + (a % 2 + 1) / 2;
    const int first = (a - a / 2) / 2;
    // Each step away from the tip widens the row by one pixel on both sides. For side 8 the centre
    // is 4 and first is 2, so an ascending arrow fills rows 2 to 5 with 1, 3, 5 and 7 pixels; a
    // descending one starts at row 6 and goes up.
    for (int i = 0; i < a / 2; ++i) {
        const int row = ascending ? first + i : a - first - i;
        if (row < 0 || row >= a) continue;
        for (int x = std::max(centre - i, 0); x <= std::min(centre + i, a - 1); ++x)
            pixels[static_cast<size_t>(row) * a + x] = true;
    }
    return pixels;
}

// Integer division rounds down: 96 dpi gives 432 / 96 = 4.
int HeaderTextMargin(int dpiX) { return (dpiX + 12) * 4 / 96; }

CHeaderItemLayout LayOutHeaderItem(const CRect& item, int titleWidth, int dpiX, bool sorted, int arrowSide)
{
    const int margin = HeaderTextMargin(dpiX);
    CHeaderItemLayout layout;
    layout.m_text = {item.left + margin, item.top, item.right - margin, item.bottom};
    if (!sorted) return layout;
    const int left = std::min(layout.m_text.left + titleWidth + margin, item.right - margin - arrowSide);
    const int top = item.top + (item.Height() - arrowSide) / 2;
    layout.m_arrow = CRect::FromSize(left, top, arrowSide, arrowSide);
    // In an item too narrow for title and arrow, this leaves the title an empty width instead of a
    // negative one.
    layout.m_text.right = std::max(layout.m_text.left, left);
    return layout;
}

} // namespace talvorn
