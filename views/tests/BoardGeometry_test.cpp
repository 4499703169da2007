#include "views/board/BoardGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace talvorn;

namespace {

constexpr int Square(char file, char rank) { return (file - 'a') * 8 + (rank - '1'); }

TEST(BoardGeometry, CornersFollowTheTurn)
{
    EXPECT_EQ(SquareCorner(Square('a', '1'), false, 40), (CPoint{0, 280}));
    EXPECT_EQ(SquareCorner(Square('h', '8'), false, 40), (CPoint{280, 0}));
    // Flipped: h8 at the bottom left, a1 at the top right.
    EXPECT_EQ(SquareCorner(Square('h', '8'), true, 40), (CPoint{0, 280}));
    EXPECT_EQ(SquareCorner(Square('a', '1'), true, 40), (CPoint{280, 0}));
    EXPECT_EQ(SquareCorner(Square('e', '2'), true, 25), (CPoint{75, 25}));
}

TEST(BoardGeometry, SquareParityAndDarkMarkColour)
{
    EXPECT_FALSE(IsLightSquare(Square('a', '1')));
    EXPECT_TRUE(IsLightSquare(Square('a', '2')));
    EXPECT_TRUE(IsLightSquare(Square('h', '1')));
    EXPECT_FALSE(IsLightSquare(Square('h', '8')));
    // One number times three and shifted, not channel by channel.
    EXPECT_EQ(DarkSquareMarkColour(0x0000FFu), 0x0000BFu);
    EXPECT_EQ(DarkSquareMarkColour(0x00FFFFu), 0x00BFFFu);
    EXPECT_EQ(DarkSquareMarkColour(0x000100u), 0x0000C0u);
}

TEST(BoardGeometry, ArrowPolygonOfE2E4)
{
    struct Case {
        int size;
        bool flipped;
        std::array<CPoint, 7> expected;
    };
    const Case cases[] = {
        {40, false, {{{180, 180}, {172, 204}, {176, 204}, {176, 260}, {184, 260}, {184, 204}, {188, 204}}}},
        // Shaft half-width 2.5 rounds away from zero on both sides: 6 pixels wide.
        {25, false, {{{112, 112}, {107, 127}, {109, 127}, {109, 162}, {115, 162}, {115, 127}, {117, 127}}}},
        // Flipped the arrow points down the board.
        {40, true, {{{140, 140}, {148, 116}, {144, 116}, {144, 60}, {136, 60}, {136, 116}, {132, 116}}}},
    };
    for (const Case& c : cases) {
        std::array<CPoint, 7> points;
        EXPECT_EQ(GetArrowPolygon(Square('e', '2'), Square('e', '4'), c.flipped, c.size, points), 7);
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(points[i], c.expected[i]) << "size " << c.size << " flipped " << c.flipped << " point " << i;
        std::array<CPointF, 7> smooth;
        GetArrowPolygonSmooth(Square('e', '2'), Square('e', '4'), c.flipped, c.size, smooth);
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_NEAR(smooth[i].x, points[i].x, 0.51);
            EXPECT_NEAR(smooth[i].y, points[i].y, 0.51);
        }
    }
    // The smooth shaft keeps its half pixels.
    std::array<CPointF, 7> smooth;
    GetArrowPolygonSmooth(Square('e', '2'), Square('e', '4'), false, 25, smooth);
    EXPECT_NEAR(smooth[3].x, 109.5, 1e-9);
}

TEST(BoardGeometry, DiagonalArrowIsSymmetric)
{
    std::array<CPoint, 7> points;
    GetArrowPolygon(Square('g', '8'), Square('f', '6'), false, 40, points);
    EXPECT_EQ(points[0], (CPoint{220, 100}));
    // Head corners lie on either side of the line at equal distance from the tip.
    const auto distance = [&](CPoint p) { return std::hypot(p.x - 220.0, p.y - 100.0); };
    EXPECT_NEAR(distance(points[1]), distance(points[6]), 1.5);
}

} // namespace
