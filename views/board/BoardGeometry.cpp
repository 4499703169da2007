/*
 * Turns square numbers into pixel positions and builds the outline of a move arrow from them. Both
 * polygon functions start from the same ArrowFrame, computed in doubles; one works on in whole
 * pixels, the other keeps the fractions. They list the corners in the same order, so either result
 * can be drawn as one closed outline.
 */
#include "views/board/BoardGeometry.h"

#include <cmath>
#include <numbers>

namespace talvorn {
namespace {

struct CArrowFrame {
    CPointF from;
    CPointF to;
    CPointF base;  // where the head meets the shaft
    CPointF head;  // half-width of the head, across the arrow
    CPointF shaft; // half-width of the shaft
};

// Example for a1 to a8 (0 to 7) at size 40: the tail is (20, 300) and the tip (20, 20), u is (0,
// 1) and v is (-1, 0), so the base is (20, 44), the head offset (-8, 0) and the shaft offset (-4,
// 0).
CArrowFrame ArrowFrame(int from, int to, bool flipped, int size)
{
    const CPoint a = SquareCorner(from, flipped, size);
    const CPoint b = SquareCorner(to, flipped, size);
    const CPointF start{static_cast<double>(a.x + size / 2), static_cast<double>(a.y + size / 2)};
    const CPointF tip{static_cast<double>(b.x + size / 2), static_cast<double>(b.y + size / 2)};
    // u points from the tip back to the tail, v is u turned by a right angle.
    const double angle = std::atan2(tip.y - start.y, tip.x - start.x) - std::numbers::pi;
    const CPointF u{std::cos(angle), std::sin(angle)};
    const CPointF v{std::cos(angle + std::numbers::pi / 2), std::sin(angle + std::numbers::pi / 2)};
    // Centres of neighbouring squares are one size apart, so a head 0.6 long still leaves 0.4 of
    // shaft.
    const double back = 0.6 * size;
    const double head = 0.2 * size;
    const double shaft = 0.1 * size;
    return {start, tip, {tip.x + back * u.x, tip.y + back * u.y}, {head * v.x, head * v.y}, {shaft * v.x, shaft * v.y}};
}

CPoint Rounded(CPointF p) { return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))}; }

} // namespace

CPoint SquareCorner(int square, bool flipped, int size)
{
    // Square 35 is file 4, rank 3: at size 40 its corner is (160, 160), flipped (120, 120).
    const int file = square >> 3;
    const int rank = square & 7;
    if (flipped) return {(7 - file) * size, rank * size};
    return {file * size, (7 - rank) * size};
}

int GetArrowPolygon(int from, int to, bool flipped, int size, std::array<CPoint, 7>& points)
{
    const CArrowFrame frame = ArrowFrame(from, to, flipped, size);
    const CPoint tip = Rounded(frame.to);
    const CPoint tail = Rounded(frame.from);
    const CPoint base = Rounded(frame.base);
    const CPoint head = Rounded(frame.head);
    const CPoint shaft = Rounded(frame.shaft);
    points = {{tip,
               {base.x + head.x, base.y + head.y},
               {base.x + shaft.x, base.y + shaft.y},
               {tail.x + shaft.x, tail.y + shaft.y},
               {tail.x - shaft.x, tail.y - shaft.y},
               {base.x - shaft.x, base.y - shaft.y},
               {base.x - head.x, base.y - head.y}}};
    return 7;
}

void GetArrowPolygonSmooth(int from, int to, bool flipped, int size, std::array<CPointF, 7>& points)
{
    const CArrowFrame f = ArrowFrame(from, to, flipped, size);
    points = {{f.to,
               {f.base.x + f.head.x, f.base.y + f.head.y},
               {f.base.x + f.shaft.x, f.base.y + f.shaft.y},
               {f.from.x + f.shaft.x, f.from.y + f.shaft.y},
               {f.from.x - f.shaft.x, f.from.y - f.shaft.y},
               {f.base.x - f.shaft.x, f.base.y - f.shaft.y},
               {f.base.x - f.head.x, f.base.y - f.head.y}}};
}

} // namespace talvorn
