#pragma once
// Where squares and move arrows lie on a drawn board. A board is 8 x size by
// 8 x size pixels; squares are numbered file x 8 + rank (a1 = 0, a2 = 1,
// b1 = 8). Without the turn White is at the bottom; flipped, Black is.

#include "core/chess/ChessMove.h"
#include "platform/Geometry.h"

#include <array>
#include <cstdint>

namespace talvorn {

// Top-left corner of a square.
CPoint SquareCorner(int square, bool flipped, int size);

// The colour a marked dark square gets on the plain drawing path: the whole
// 32-bit value times 3, shifted right by 2, so red 0x0000FF becomes 0x0000BF.
constexpr uint32_t DarkSquareMarkColour(uint32_t colour) { return static_cast<uint32_t>(colour * 3u) >> 2; }

struct CPointF {
    double x;
    double y;
};

// The seven corners of a move arrow from the centre of `from` to the centre
// of `to`: the tip, then round the head and the shaft. The base of the head
// and the offsets are rounded half away from zero before they are added.
// Returns 7.
int GetArrowPolygon(int from, int to, bool flipped, int size, std::array<CPoint, 7>& points);
// The same corners without rounding, for the smoothed drawing.
void GetArrowPolygonSmooth(int from, int to, bool flipped, int size, std::array<CPointF, 7>& points);

} // namespace talvorn
