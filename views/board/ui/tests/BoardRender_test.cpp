// The board's drawing, checked pixel by pixel on memory contexts.
#include "views/board/ui/BoardRender.h"

#include "platform/ui/GraphicsSupport.h"
#include "platform/ui/testing/GuiTest.h"
#include "views/board/BoardGeometry.h"

#include <wx/dcmemory.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace talvorn;
using talvorn::testing::PixelAt;

namespace {

// The side of one square in pixels. The sample points hang on it: a piece block covers pixels 15
// to 24 of its 40-pixel cell, so offset 20 falls inside the block and offset 2 in the empty
// margin.
constexpr int kSize = 40;

// Squares are numbered file by file from a1: a2 is 1, b1 is 8, e2 is 4 * 8 + 1 = 33 and h8 is 63.
// It must stay constexpr, because the arrow test puts results into a braced uint8_t array, which
// accepts an int only as a constant that fits.
constexpr int Square(char file, char rank) { return (file - 'a') * 8 + (rank - '1'); }

// Restores both drawing facilities after a test switched them.
class BoardRenderTest : public ::testing::Test {
protected:
    void SetUp() override { TALVORN_REQUIRE_GUI(); }
    // Runs after a failed test as well. The arrow test ends with the drawing library off and the
    // piece sheet test with blending off; without this, later tests would draw by the fallback
    // paths.
    void TearDown() override
    {
        SetDrawingLibraryAvailable(true);
        SetAlphaBlendingAvailable(true);
    }

    static wxBitmap Blank(COLORREF colour = MakeRGB(255, 255, 255))
    {
        wxBitmap bitmap(8 * kSize, 8 * kSize, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(ToWxColour(colour)));
        dc.Clear();
        return bitmap;
    }

    // A sheet whose cells are the background (magenta unless given) with a 10 x 10 block of the cell's
    // colour in the middle; with alpha, the magenta carries alpha 0 or 255.
    static wxImage Sheet(bool withAlpha, unsigned char backgroundAlpha, COLORREF background = kMagenta)
    {
        wxImage image(6 * kSize, 2 * kSize);
        image.SetRGB(wxRect(0, 0, 6 * kSize, 2 * kSize), GetRValue(background), GetGValue(background),
                     GetBValue(background));
        if (withAlpha) {
            image.InitAlpha();
            for (int y = 0; y < 2 * kSize; ++y)
                for (int x = 0; x < 6 * kSize; ++x)
                    image.SetAlpha(x, y, backgroundAlpha);
        }
        for (int cell = 0; cell < 12; ++cell) {
            // Cells run six to a row: cell 7 is column 1 of the second row, so its block starts at
            // x 55, y 55. The red channel, 10 * cell, is at most 110 and tells which cell a drawn
            // pixel came from.
            const int x0 = (cell % 6) * kSize + 15;
            const int y0 = (cell / 6) * kSize + 15;
            image.SetRGB(wxRect(x0, y0, 10, 10), 10 * cell, 100, 200);
            if (withAlpha)
                for (int y = y0; y < y0 + 10; ++y)
                    for (int x = x0; x < x0 + 10; ++x)
                        image.SetAlpha(x, y, 255);
        }
        return image;
    }

    static COLORREF At(const wxBitmap& bitmap, int x, int y) { return FromWxColour(PixelAt(bitmap, x, y)); }
};

bool Near(COLORREF a, COLORREF b, int tolerance = 3)
{
    // Each channel is judged on its own, as ints so that a difference may be negative: by default
    // 0x4F matches 0x4C but not 0x4B.
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= tolerance &&
        std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= tolerance &&
        std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= tolerance;
}

TEST_F(BoardRenderTest, FlippedBoardTurnsThePictureAndPutsH8BottomLeft)
{
    // A board picture whose top-left quarter is red, the rest blue.
    wxImage boardImage(8 * kSize, 8 * kSize);
    boardImage.SetRGB(wxRect(0, 0, 8 * kSize, 8 * kSize), 0, 0, 255);
    boardImage.SetRGB(wxRect(0, 0, 4 * kSize, 4 * kSize), 255, 0, 0);
    const CBoardPicture board = CBoardPicture::Board(boardImage);
    const CBoardPicture sheet = CBoardPicture::PieceSheet(Sheet(false, 0));
    uint8_t pieces[64] = {};
    pieces[Square('h', '8')] = 9; // black king: cell 6

    for (bool flipped : {false, true}) {
        wxBitmap bitmap = Blank();
        {
            // The context lives in a block of its own, so it lets go of the bitmap before At reads
            // it: wxWidgets allows a bitmap in one memory context at a time.
            wxMemoryDC dc(bitmap);
            DrawBoard(dc, pieces, flipped, kSize, nullptr, {}, &sheet, &board);
        }
        const COLORREF red = MakeRGB(255, 0, 0);
        const COLORREF blue = MakeRGB(0, 0, 255);
        const COLORREF king = MakeRGB(60, 100, 200);
        if (flipped) {
            // Turned by 180 degrees, the red quarter lies at the bottom right, and h8 moves from
            // the top right to the square with corner (0, 280). The king's block then covers x 15
            // to 24 and y 295 to 304, so (20, 300) hits it and (2, 282) lies in the same square
            // beside it.
            EXPECT_EQ(At(bitmap, 2, 2), blue);
            EXPECT_EQ(At(bitmap, 8 * kSize - 3, 8 * kSize - 3), red);
            EXPECT_EQ(At(bitmap, 20, 7 * kSize + 20), king);
            EXPECT_EQ(At(bitmap, 2, 7 * kSize + 2), blue) << "magenta around the piece is left out";
        } else {
            EXPECT_EQ(At(bitmap, 2, 2), red);
            EXPECT_EQ(At(bitmap, 7 * kSize + 20, 20), king);
        }
    }
}

TEST_F(BoardRenderTest, PictureWithoutTurnedCopyOrOfAnotherSizeIsStretched)
{
    // Half the size the board needs: top-left quarter red, the rest blue.
    wxImage small(4 * kSize, 4 * kSize);
    small.SetRGB(wxRect(0, 0, 4 * kSize, 4 * kSize), 0, 0, 255);
    small.SetRGB(wxRect(0, 0, 2 * kSize, 2 * kSize), 255, 0, 0);
    // This picture is 160 pixels wide where the board needs 320, so it has to be doubled in both
    // directions.
    const CBoardPicture scaled = CBoardPicture::Board(small);
    CBoardPicture surface = CBoardPicture::Surface(8 * kSize, 8 * kSize);
    {
        wxMemoryDC dc(surface.Bitmap());
        dc.SetBackground(*wxBLUE_BRUSH);
        dc.Clear();
        dc.SetBrush(*wxRED_BRUSH);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(0, 0, 4 * kSize, 4 * kSize);
    }
    // The cast gives both pointers one type, without which the braced list could not be deduced.
    for (const CBoardPicture* picture : {&scaled, static_cast<const CBoardPicture*>(&surface)}) {
        wxBitmap bitmap = Blank();
        {
            wxMemoryDC dc(bitmap);
            DrawBoard(dc, nullptr, true, kSize, nullptr, {}, nullptr, picture);
        }
        EXPECT_EQ(At(bitmap, 8 * kSize - 10, 8 * kSize - 10), MakeRGB(255, 0, 0));
        EXPECT_EQ(At(bitmap, 10, 10), MakeRGB(0, 0, 255));
    }
}

TEST_F(BoardRenderTest, SquareColoursTranslucentOrSolidOnDarkSquares)
{
    COLORREF marks[64] = {};
    marks[Square('a', '1')] = MakeRGB(255, 0, 0);   // dark
    marks[Square('a', '2')] = MakeRGB(255, 0, 0);   // light
    marks[Square('b', '2')] = MakeRGB(255, 255, 0); // dark
    const auto centre = [](int square) {
        const CPoint corner = SquareCorner(square, false, kSize);
        return wxPoint(corner.x + kSize / 2, corner.y + kSize / 2);
    };

    wxBitmap smooth = Blank();
    {
        wxMemoryDC dc(smooth);
        DrawSquareColours(dc, false, kSize, marks);
    }
    // Red at alpha 0xB0 over white: green and blue keep 0x4F of white.
    const wxPoint a1 = centre(Square('a', '1'));
    EXPECT_TRUE(Near(At(smooth, a1.x, a1.y), MakeRGB(255, 0x4F, 0x4F))) << std::hex << At(smooth, a1.x, a1.y);

    SetDrawingLibraryAvailable(false);
    wxBitmap solid = Blank();
    {
        wxMemoryDC dc(solid);
        DrawSquareColours(dc, false, kSize, marks);
    }
    // A COLORREF reads 0x00BBGGRR, so this is red at 0xBF: on a dark square the solid colour is
    // darkened from 255, while the same red on the light a2 stays whole. Yellow on the dark b2
    // keeps red at 255 and has green at 0xBF.
    EXPECT_EQ(At(solid, a1.x, a1.y), 0x0000BFu);
    const wxPoint a2 = centre(Square('a', '2'));
    EXPECT_EQ(At(solid, a2.x, a2.y), 0x0000FFu);
    const wxPoint b2 = centre(Square('b', '2'));
    EXPECT_EQ(At(solid, b2.x, b2.y), 0x00BFFFu);
    EXPECT_EQ(At(solid, 5, 5), 0xFFFFFFu) << "unmarked squares untouched";
}

TEST_F(BoardRenderTest, PieceSheetsKeyedOnMagentaOrBlended)
{
    const COLORREF green = MakeRGB(0, 128, 0);
    struct Case {
        const char* name;
        bool alpha;
        unsigned char backgroundAlpha;
        bool blending;
        COLORREF sheetBackground;
        COLORREF background; // what the cell's empty part shows
    };
    const Case cases[] = {
        // Magenta top-left: keyed even though the sheet has alpha.
        {"magenta with alpha", true, 255, true, kMagenta, green},
        {"magenta without alpha", false, 0, true, kMagenta, green},
        // Not magenta: blended by alpha; without blending, keyed, so the
        // transparent black shows.
        {"alpha sheet", true, 0, true, 0, green},
        {"alpha sheet, no blending", true, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Switched before the sheet is built, so building and drawing see the same setting.
        SetAlphaBlendingAvailable(c.blending);
        const wxImage image = Sheet(c.alpha, c.backgroundAlpha, c.sheetBackground);
        const CBoardPicture sheet = CBoardPicture::PieceSheet(image);
        wxBitmap bitmap = Blank(green);
        {
            wxMemoryDC dc(bitmap);
            // The piece code picks the cell: 2 draws cell 1 (red 10) and 10 draws cell 7 (red 70),
            // in the second row of the sheet.
            DrawPiece(dc, 2, kSize, 0, 0, &sheet, wxRect(0, 0, kSize, kSize));
            // Only the left half of the cell's block shows.
            DrawPiece(dc, 10, kSize, kSize, 0, &sheet, wxRect(0, 0, 20, kSize));
            DrawPiece(dc, 0, kSize, 2 * kSize, 0, &sheet, wxRect(0, 0, kSize, kSize));
        }
        EXPECT_EQ(At(bitmap, 20, 20), MakeRGB(10, 100, 200)) << c.name;
        EXPECT_EQ(At(bitmap, 2, 2), c.background) << c.name;
        // The source rectangle ends before column 20 of the cell, so of the block's columns 15 to
        // 24 those up to 19 are drawn: offset 17 has the piece, offset 22 still the green.
        EXPECT_EQ(At(bitmap, kSize + 17, 20), MakeRGB(70, 100, 200)) << c.name;
        EXPECT_EQ(At(bitmap, kSize + 22, 20), green) << c.name << ": outside the source rectangle";
        EXPECT_EQ(At(bitmap, 2 * kSize + 20, 20), green) << c.name << ": piece 0 draws nothing";
    }
}

TEST_F(BoardRenderTest, ArrowsNeedTheirColours)
{
    const uint8_t moves[] = {Square('e', '2'), Square('e', '4'), 0};
    const COLORREF colours[] = {MakeRGB(255, 0, 0)};
    uint8_t pieces[64] = {};
    for (bool library : {true, false}) {
        SetDrawingLibraryAvailable(library);
        wxBitmap bitmap = Blank();
        wxBitmap without = Blank();
        {
            wxMemoryDC dc(bitmap);
            dc.SetPen(*wxBLACK_PEN);
            DrawBoard(dc, pieces, false, kSize, nullptr, {moves, colours, 1}, nullptr, nullptr);
            wxMemoryDC other(without);
            DrawBoard(other, pieces, false, kSize, nullptr, {moves, nullptr, 1}, nullptr, nullptr);
        }
        // Shaft from (176, 204) to (184, 260), head from y 180 to 204.
        const COLORREF shaft = At(bitmap, 180, 240);
        if (library)
            EXPECT_TRUE(Near(shaft, MakeRGB(255, 0x4F, 0x4F))) << std::hex << shaft;
        else
            EXPECT_EQ(shaft, MakeRGB(255, 0, 0));
        EXPECT_NE(At(bitmap, 174, 200), 0xFFFFFFu) << "inside the head";
        EXPECT_EQ(At(bitmap, 170, 240), 0xFFFFFFu) << "beside the shaft";
        EXPECT_EQ(At(bitmap, 180, 175), 0xFFFFFFu) << "beyond the tip";
        EXPECT_EQ(At(without, 180, 240), 0xFFFFFFu);
    }
}

TEST_F(BoardRenderTest, PlainBoardSolidOrGradient)
{
    const COLORREF dark = MakeRGB(100, 150, 200);
    const COLORREF light = MakeRGB(250, 240, 230);
    for (bool library : {false, true}) {
        SetDrawingLibraryAvailable(library);
        // Black at first, so a square left unpainted fails the checks.
        wxBitmap bitmap = Blank(0);
        {
            wxMemoryDC dc(bitmap);
            DrawPlainBoard(dc, kSize, dark, light);
        }
        // Top-left light; the next square to the right and below dark.
        EXPECT_TRUE(Near(At(bitmap, 20, 1), light)) << library;
        EXPECT_TRUE(Near(At(bitmap, kSize + 20, 1), dark)) << library;
        EXPECT_TRUE(Near(At(bitmap, 20, kSize + 1), dark)) << library;
        // The last pixel row of the dark square shows the gradient's end, nine tenths of the
        // colour: 100, 150, 200 become 90, 135, 180.
        const COLORREF bottom = At(bitmap, kSize + 20, kSize - 1);
        if (library)
            EXPECT_TRUE(Near(bottom, MakeRGB(90, 135, 180), 4)) << std::hex << bottom;
        else
            EXPECT_EQ(bottom, dark);
    }
}

TEST_F(BoardRenderTest, DiagramBitmapHoldsTheBoard)
{
    wxImage boardImage(8 * kSize, 8 * kSize);
    boardImage.SetRGB(wxRect(0, 0, 8 * kSize, 8 * kSize), 0, 0, 255);
    const CBoardPicture board = CBoardPicture::Board(boardImage);
    const CBoardPicture sheet = CBoardPicture::PieceSheet(Sheet(false, 0));
    uint8_t pieces[64] = {};
    // Code 5 takes cell 4 of the sheet, so its red is 40. The diagram has a1 at the bottom left,
    // corner (0, 280).
    pieces[Square('a', '1')] = 5;
    const wxBitmap diagram = CreateDiagramBitmap(pieces, kSize, nullptr, {}, &sheet, &board);
    // Fatal, because the pixels below make sense only on a bitmap of the full size.
    ASSERT_EQ(diagram.GetWidth(), 8 * kSize);
    EXPECT_EQ(At(diagram, 20, 7 * kSize + 20), MakeRGB(40, 100, 200));
    EXPECT_EQ(At(diagram, 2, 2), MakeRGB(0, 0, 255));
}

} // namespace
