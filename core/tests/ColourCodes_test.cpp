/*
 * Checks the short text codes for coloured squares and arrows, from text to item and back, then
 * the lookups that turn stored items into colour values for drawing. Squares are numbered file * 8
 * + rank, so e4 is 4 * 8 + 3 = 35. Parsing reports a bad code by returning a default item, and the
 * lookups have to cope with items whose colour or square is out of range.
 */
#include "core/chess/ArrowsAnnotation.h"
#include "core/chess/ColourCodes.h"
#include "core/chess/SquareColorsAnnotation.h"

#include <gtest/gtest.h>

namespace talvorn {

namespace {

TEST(ColourCodesTest, SquareItemsParseAndFormat)
{
    struct Case {
        const wchar_t* text;
        ColouredSquare item;
        const wchar_t* formatted; // null: not a valid item
    };
    // Colour letters are upper case, file letters lower case, and a leading L selects the light
    // shade. Text behind a complete item is ignored, so "Re5x" reads as Re5.
    const Case cases[] = {
        {L"Ge4", {ColourGreen, 35}, L"Ge4"},
        {L"LRe4", {ColourLightRed, 35}, L"LRe4"},
        {L"LGa1", {ColourLightGreen, 0}, L"LGa1"},
        {L"Bh8", {ColourBlue, 63}, L"Bh8"},
        {L"Cb2", {ColourCyan, 9}, L"Cb2"},
        {L"Oc3", {ColourOrange, 18}, L"Oc3"},
        {L"Yd4", {ColourYellow, 27}, L"Yd4"},
        {L"Re5x", {ColourRed, 36}, L"Re5"},
        {L"ge4", {}, nullptr},
        {L"Gi4", {}, nullptr},
        {L"Ge9", {}, nullptr},
        {L"Ge0", {}, nullptr},
        {L"GE4", {}, nullptr},
        {L"Ge", {}, nullptr},
        {L"G", {}, nullptr},
        {L"", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "item " << std::wstring(c.text).size());
        const ColouredSquare item = ParseColouredSquare(c.text);
        EXPECT_EQ(item, c.item);
        if (c.formatted) {
            // Starts with other text to show that formatting replaces the string and doesn't
            // append to it.
            std::wstring text = L"old";
            FormatColouredSquare(item, text);
            EXPECT_EQ(text, c.formatted);
        }
    }
}

TEST(ColourCodesTest, ArrowItemsParseAndFormat)
{
    struct Case {
        const wchar_t* text;
        ArrowItem item;
        const wchar_t* formatted;
    };
    // A promotion letter is accepted in either case and takes its colour from the move: e7e8q
    // gives queen 2, e2e1N gives knight 3 + 8 = 11. On a7c8, which no pawn can play, it is
    // dropped. Formatting never writes it back.
    const Case cases[] = {
        {L"Re2e4", {ChessMove(33, 35), ColourRed}, L"Re2e4"},
        {L"LGa1h8", {ChessMove(0, 63), ColourLightGreen}, L"LGa1h8"},
        {L"Ge7e8q", {ChessMove(38, 39, 2), ColourGreen}, L"Ge7e8"},
        {L"Ye2e1N", {ChessMove(33, 32, 11), ColourYellow}, L"Ye2e1"},
        {L"Ga7c8q", {ChessMove(6, 23), ColourGreen}, L"Ga7c8"},
        {L"Re2e9", {}, nullptr},
        {L"Re2", {}, nullptr},
        {L"Rj2e4", {}, nullptr},
        {L"xe2e4", {}, nullptr},
    };
    for (const Case& c : cases) {
        const ArrowItem item = ParseArrow(c.text);
        EXPECT_EQ(item, c.item) << ::testing::PrintToString(std::wstring(c.text));
        if (c.formatted) {
            std::wstring text;
            FormatArrow(item, text);
            EXPECT_EQ(text, c.formatted);
        }
    }
    std::wstring text;
    FormatArrow({ChessMove(33, 35), 99}, text);
    EXPECT_EQ(text, L"e2e4") << "an identifier without a row has no prefix";
}

TEST(ColourCodesTest, BoardLookups)
{
    CSquareColorsAnnotation squares;
    // Colour 42 has no row and leaves its square at 0. Square 64 lies just beyond the map of 64
    // entries and has to be skipped, or the fill would write outside the array.
    squares.m_value = {{ColourGreen, 35}, {ColourRed, 35}, {ColourYellow, 0}, {42, 1}, {ColourBlue, 64}};
    uint32_t colours[64];
    // A leftover value shows that the map is cleared before it is filled.
    colours[10] = 7;
    squares.FillColourMap(colours);
    // The values carry red in the low byte, so red is 0x0000FF and yellow 0x00FFFF.
    EXPECT_EQ(colours[35], 0x0000FFu) << "a later item for the same square wins";
    EXPECT_EQ(colours[0], 0x00FFFFu);
    EXPECT_EQ(colours[1], 0u);
    EXPECT_EQ(colours[10], 0u);

    CArrowsAnnotation arrows;
    arrows.m_value = {{ChessMove(33, 35), ColourGreen}, {ChessMove(1, 2), ColourLightRed}};
    ChessMove moves[2];
    uint32_t values[2] = {};
    // The last argument is the room in the caller's arrays. The result is the number of arrows
    // copied, so with two stored and room for one it is 1.
    EXPECT_EQ(arrows.GetArrows(moves, values, 0), 0);
    EXPECT_EQ(arrows.GetArrows(moves, values, 1), 1);
    EXPECT_EQ(moves[0], ChessMove(33, 35));
    EXPECT_EQ(values[0], 0x00FF00u);
    std::vector<ChessMove> allMoves;
    std::vector<uint32_t> allColours;
    // Takes vectors in place of fixed arrays, so it needs no limit and returns both arrows.
    EXPECT_EQ(arrows.GetArrowArrays(allMoves, allColours), 2);
    EXPECT_EQ(allColours[1], 0x8080FFu);
}

} // namespace

} // namespace talvorn
