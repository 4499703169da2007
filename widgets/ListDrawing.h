#pragma once
// What a report list and its sort header draw, as data: the sort arrows, the
// place of a header item's title and arrow, and the blended colour of every
// other row.

#include "platform/Geometry.h"

#include <cstdint>
#include <vector>

namespace talvorn {

struct CRgbColour {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const CRgbColour&) const = default;
};

// Each of red, green and blue is (button face + 2 x window) / 3: rows 0, 2,
// 4 ... are painted in it, the others in the window colour.
CRgbColour GetAlternateRowColor(CRgbColour buttonFace, CRgbColour window);
inline bool IsBlendedRow(int row) { return row % 2 == 0; }

// A side x side arrow, row by row: true where the button-text colour goes,
// the rest transparent. Ascending points up, descending down.
std::vector<bool> CreateArrowPixels(int side, bool ascending);

struct CHeaderItemLayout {
    CRect m_text;
    CRect m_arrow; // empty on a column that does not sort the list
};

// The margin on both sides of a header title at the screen's horizontal dpi.
int HeaderTextMargin(int dpiX);
// The title in the item less the margins; on the sort column the arrow
// follows the title's width plus a margin, no further right than the item's
// right edge less the margin, vertically centred, and the title ends where
// the arrow begins.
CHeaderItemLayout LayOutHeaderItem(const CRect& item, int titleWidth, int dpiX, bool sorted, int arrowSide);

} // namespace talvorn
