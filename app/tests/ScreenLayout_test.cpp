#include "app/ScreenLayout.h"

#include <gtest/gtest.h>

using namespace talvorn;

namespace {

const std::vector<int> kTextureSizes{20, 23, 25, 30, 40, 47, 60};

CLayoutInput Input(int layout, int width, int height, int dpi = 96, bool square = false)
{
    CLayoutInput input;
    input.m_layout = layout;
    input.m_areaWidth = width;
    input.m_areaHeight = height;
    input.m_shape = ClassifyScreen(square, width, height);
    input.m_dpiX = input.m_dpiY = dpi;
    input.m_screen = {0, 0, width, height};
    input.m_boardSizes = kTextureSizes;
    input.m_pieceSizes = kTextureSizes;
    return input;
}

TEST(ScreenLayout, Layout6OnAPortraitScreen)
{
    const CLayoutResult result = ComputeLayout(Input(6, 240, 320));
    EXPECT_FALSE(result.m_fullScreen);
    EXPECT_EQ(result.m_placed,
              (std::vector<CPanePlacement>{{Pane::Board, {0, 0, 160, 160}},
                                           {Pane::Clock, {160, 0, 240, 20}},
                                           {Pane::Notation, {160, 20, 240, 160}},
                                           {Pane::Engine, {0, 160, 240, 320}}}));
    EXPECT_EQ(result.m_headerButtonHost, Pane::Notation);
    EXPECT_EQ(result.m_headerButtonBitmap, 326u);
}

TEST(ScreenLayout, DesignValuesScaleAndAreaEdgesDoNot)
{
    // 128 dpi on the 320 x 427 screen of such a device: 160 -> 213, 20 -> 27.
    const CLayoutResult result = ComputeLayout(Input(6, 320, 427, 128));
    EXPECT_EQ(*result.Find(Pane::Clock), (CRect{213, 0, 320, 27}));
    EXPECT_EQ(*result.Find(Pane::Engine), (CRect{0, 213, 320, 427}));
    // The board's 213-pixel rectangle holds 25-pixel squares: 200, centred.
    EXPECT_EQ(*result.Find(Pane::Board), (CRect{6, 6, 206, 206}));

    const CLayoutResult landscape = ComputeLayout(Input(5, 320, 241));
    EXPECT_EQ(*landscape.Find(Pane::Clock), (CRect{0, 160, 160, 241}));
    EXPECT_EQ(*landscape.Find(Pane::Engine), (CRect{160, 0, 320, 120}));
    EXPECT_EQ(*landscape.Find(Pane::Notation), (CRect{160, 120, 320, 240}));
}

TEST(ScreenLayout, ALargerAreaGrowsTheBoardAndScalesTheLargestPicturesUp)
{
    // A desktop window: the board takes two thirds of the shorter side or
    // half of the longer, beyond the largest picture's 60-pixel squares.
    const CLayoutResult landscape = ComputeLayout(Input(6, 1200, 1000));
    EXPECT_EQ(*landscape.Find(Pane::Board), (CRect{0, 0, 600, 600}));
    EXPECT_EQ(*landscape.Find(Pane::Clock), (CRect{0, 600, 600, 1000}));
    EXPECT_EQ(*landscape.Find(Pane::Notation), (CRect{600, 0, 1200, 500}));
    const CLayoutResult portrait = ComputeLayout(Input(6, 480, 640));
    EXPECT_EQ(*portrait.Find(Pane::Board), (CRect{0, 0, 320, 320}));
    EXPECT_EQ(*portrait.Find(Pane::Clock), (CRect{320, 0, 480, 20}));
    // A design larger than the area gives way to it.
    EXPECT_EQ(*ComputeLayout(Input(6, 240, 320, 192)).Find(Pane::Board), (CRect{0, 0, 160, 160}));
    // 128 dpi on 240 x 320: the notation beside the board keeps a third of the width.
    EXPECT_EQ(*ComputeLayout(Input(6, 240, 320, 128)).Find(Pane::Notation), (CRect{160, 27, 240, 160}));
    EXPECT_EQ(FitBoard({0, 0, 700, 600}, {20, 60}, {20, 60}), (CRect{50, 0, 650, 600}));
}

TEST(ScreenLayout, AHandheldsAreaBelowItsBarsGivesTheBoardTheDesignsProportions)
{
    // 240 x 320 at 128 dpi leaves 240 x 250 under the menu and the toolbar:
    // the board keeps two thirds of the width (not half of the height) and
    // the notation below it a third of the height.
    const CLayoutResult result = ComputeLayout(Input(6, 240, 250, 128));
    EXPECT_EQ(*result.Find(Pane::Board), (CRect{0, 0, 160, 160}));
    EXPECT_EQ(*result.Find(Pane::Engine), (CRect{0, 160, 240, 250}));

    // Big Board with the media window: the board whole above the window,
    // which keeps the design's height for its buttons, time and sliders.
    const CLayoutResult media = ComputeLayout(Input(12, 240, 250, 128));
    const CRect& board = *media.Find(Pane::Board);
    const CRect& pane = *media.Find(Pane::Media);
    EXPECT_EQ(pane, (CRect{0, 154, 240, 250}));
    EXPECT_EQ(board, (CRect{44, 1, 196, 153})); // 19-pixel squares, centred
    EXPECT_EQ(media.m_mediaNarrow, true);

    // Big Board: the clock and the panel keep two lines' height under it.
    const CLayoutResult big = ComputeLayout(Input(2, 240, 250, 128));
    EXPECT_EQ(*big.Find(Pane::Panel), (CRect{90, 207, 240, 250}));
    EXPECT_LE(big.Find(Pane::Board)->bottom, 207);
}

TEST(ScreenLayout, EveryClientSizeGetsAFittingBoardAndPanesInsideTheArea)
{
    const std::pair<int, int> sizes[] = {{240, 320},  {320, 240},   {480, 640},   {640, 480},   {800, 600},
                                         {1024, 768}, {1000, 1200}, {1200, 1000}, {1920, 1080}, {2560, 1440}};
    for (const auto& [width, height] : sizes)
        for (int dpi : {96, 128, 192})
            for (int layout : {1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13}) {
                SCOPED_TRACE(::testing::Message()
                             << width << "x" << height << " at " << dpi << " dpi, layout " << layout);
                CLayoutInput input = Input(layout, width, height, dpi);
                input.m_headerLineHeight = 20;
                const CLayoutResult result = ComputeLayout(input);
                ASSERT_TRUE(result.m_placesWindows);
                ASSERT_FALSE(result.m_placed.empty());
                // The layout's order: the board comes first wherever it is shown.
                EXPECT_EQ(result.m_placed.front().m_pane, layout == 1 ? Pane::HeaderLine : Pane::Board);
                for (const CPanePlacement& placed : result.m_placed) {
                    const CRect& r = placed.m_rect;
                    // Inside the area, and never without room.
                    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
                                r.bottom <= height)
                        << PaneName(placed.m_pane) << " " << r.left << "," << r.top << "," << r.right << ","
                        << r.bottom;
                }
                if (const CRect* board = result.Find(Pane::Board)) {
                    EXPECT_EQ(board->Width(), board->Height());
                    EXPECT_GE(board->Width(), 8 * 20);
                }
                // No pane covers another: the board stays whole beside every pane.
                for (size_t i = 0; i < result.m_placed.size(); ++i)
                    for (size_t j = i + 1; j < result.m_placed.size(); ++j) {
                        const CRect& a = result.m_placed[i].m_rect;
                        const CRect& b = result.m_placed[j].m_rect;
                        EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                            << PaneName(result.m_placed[i].m_pane) << " overlaps "
                            << PaneName(result.m_placed[j].m_pane);
                    }
            }
}

TEST(ScreenLayout, TheFirstFrameFitsTheWorkAreaKeepingItsShape)
{
    // A work area much larger than the design: three quarters of its height.
    EXPECT_EQ(FirstFrameSize({480, 640}, {}, {0, 0, 1280, 1024}), (CSize{576, 768}));
    EXPECT_EQ(FirstFrameSize({480, 707}, {}, {0, 0, 1600, 1200}), (CSize{611, 900}));
    EXPECT_EQ(FirstFrameSize({480, 640}, {}, {0, 0, 800, 800}), (CSize{480, 640}));
    // A laptop's wide, low screen: the screen's shape, not a strip 482 pixels wide.
    EXPECT_EQ(FirstFrameSize({480, 707}, {}, {0, 0, 1366, 740}), (CSize{1024, 555}));
    EXPECT_EQ(FirstFrameSize({480, 640}, {500, 600}, {0, 0, 1600, 1200}), (CSize{500, 600}));
    EXPECT_EQ(FirstFrameSize({960, 1280}, {}, {0, 0, 1280, 1024}), (CSize{768, 1024}));
    EXPECT_EQ(FirstFrameSize({960, 1280}, {1200, 1000}, {0, 0, 1280, 1024}), (CSize{1200, 1000}));
    EXPECT_EQ(FirstFrameSize({480, 640}, {2000, 500}, {0, 30, 1280, 1024}), (CSize{1280, 320}));
    EXPECT_EQ(FirstFrameSize({480, 640}, {0, 700}, {0, 0, 1280, 1024}), (CSize{576, 768})); // no stored size
    // A handheld's screen, upright or turned, is the window's whole: a turned
    // one no longer gets an upright strip 240 pixels wide.
    EXPECT_EQ(FirstFrameSize({482, 705}, {}, {0, 0, 240, 320}), (CSize{240, 320}));
    EXPECT_EQ(FirstFrameSize({482, 705}, {}, {0, 0, 320, 240}), (CSize{320, 240}));
    EXPECT_EQ(FirstFrameSize({482, 705}, {}, {0, 0, 480, 640}), (CSize{480, 640}));
    // A screen the design overshoots one way only keeps the design's shape;
    // a size the user left stays the user's.
    EXPECT_EQ(FirstFrameSize({482, 705}, {}, {0, 0, 1024, 600}), (CSize{410, 600}));
    EXPECT_EQ(FirstFrameSize({482, 705}, {300, 200}, {0, 0, 320, 240}), (CSize{300, 200}));
}

TEST(ScreenLayout, SquareScreenBigBoardIsFullScreen)
{
    const CLayoutResult result = ComputeLayout(Input(10, 240, 240, 96, true));
    EXPECT_TRUE(result.m_fullScreen);
    EXPECT_EQ(result.m_placed, (std::vector<CPanePlacement>{{Pane::Board, {0, 0, 240, 240}}}));
    EXPECT_EQ(result.m_headerButtonHost, Pane::Board);
    EXPECT_EQ(result.m_headerButtonBitmap, 327u);
    EXPECT_EQ(LayoutAfterCommand(ID_SWAP_WINDOW, 10, 6, ScreenShape::Square), 5);
    // On a square screen layout 6 shows the panel instead of the engine output.
    EXPECT_TRUE(ComputeLayout(Input(6, 240, 240, 96, true)).Find(Pane::Panel));
}

TEST(ScreenLayout, MediaLayoutsSetTheMediaWindowsNarrowFlag)
{
    struct Case {
        int layout, width, height;
        bool square;
        std::optional<bool> narrow;
    };
    const Case cases[] = {
        {3, 240, 320, false, false}, {3, 240, 240, true, true}, {12, 240, 320, false, true},
        {12, 320, 240, false, {}},   {12, 240, 240, true, {}},  {6, 240, 320, false, {}},
    };
    for (const Case& c : cases) {
        const CLayoutResult result = ComputeLayout(Input(c.layout, c.width, c.height, 96, c.square));
        EXPECT_EQ(result.m_mediaNarrow, c.narrow) << c.layout << " " << c.width << "x" << c.height;
        // A square screen's layout 12 is the board alone.
        const bool shown = c.layout == 3 || (c.layout == 12 && !c.square);
        EXPECT_EQ(result.Find(Pane::Media) != nullptr, shown) << c.layout << " " << c.width;
    }
}

// The lesson layouts leave the notation and the media window their columns
// beside the board (upright, the media window lies under it); the other
// layouts keep the design's board.
TEST(ScreenLayout, TheLessonLayoutsLeaveTheirColumnsBesideTheBoard)
{
    struct Case {
        int layout, width, height, dpi;
        Pane pane;     // the pane whose column the board gives width for
        bool narrowed; // the board gave up width for it
    };
    constexpr int kNotation = 110, kMedia = 151;
    for (const Case& c : {Case{3, 240, 260, 96, Pane::Notation, true}, Case{3, 240, 250, 128, Pane::Notation, true},
                          Case{3, 320, 186, 96, Pane::Media, false}, Case{3, 250, 186, 96, Pane::Media, true},
                          Case{12, 320, 186, 96, Pane::Media, true}, Case{3, 480, 640, 96, Pane::Notation, false}}) {
        SCOPED_TRACE(::testing::Message()
                     << "layout " << c.layout << " in " << c.width << "x" << c.height << " at " << c.dpi);
        CLayoutInput input = Input(c.layout, c.width, c.height, c.dpi);
        const CRect designed = *ComputeLayout(input).Find(Pane::Board);
        input.m_notationColumnWidth = kNotation;
        input.m_mediaColumnWidth = kMedia;
        const CLayoutResult result = ComputeLayout(input);
        ASSERT_NE(result.Find(c.pane), nullptr);
        EXPECT_GE(result.Find(c.pane)->Width(), c.pane == Pane::Media ? kMedia : kNotation);
        const CRect board = *result.Find(Pane::Board);
        EXPECT_LE(board.right, result.Find(Pane::Notation)->left);
        EXPECT_EQ(board.Width() < designed.Width(), c.narrowed);
    }
    // Playing, the design's 160 pixels stay.
    CLayoutInput play = Input(6, 240, 320);
    play.m_notationColumnWidth = kNotation;
    EXPECT_EQ(*ComputeLayout(play).Find(Pane::Board), (CRect{0, 0, 160, 160}));
}

// The handheld's upright screen under its menu and toolbar leaves an area a
// little wider than high (240 x 235 at 128 x 131 dpi): the landscape form put
// the notation in a column of 27 pixels beside the design's board (moves a
// letter a line) and cut a lesson's board to 95 pixels for the media
// window's buttons. The upright form gives the board no less and the panes
// their room; the turned screen and a desktop keep the landscape form.
TEST(ScreenLayout, AnAreaBarelyWiderThanHighTakesTheUprightFormWhereItsColumnIsTooNarrow)
{
    constexpr int kNotation = 88, kMedia = 145;
    const struct {
        int layout, width, height;
        bool upright;
        int leastBoard;
    } cases[] = {
        {6, 240, 235, true, 150},  {3, 240, 235, true, 150},  {12, 240, 235, true, 130},  {8, 240, 235, true, 150},
        {6, 320, 156, false, 100}, {3, 320, 156, false, 100}, {12, 320, 156, false, 150}, {6, 1600, 1100, false, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "layout " << c.layout << " in " << c.width << "x" << c.height);
        CLayoutInput input = Input(c.layout, c.width, c.height, 128);
        input.m_dpiY = 131;
        input.m_notationColumnWidth = kNotation;
        input.m_mediaColumnWidth = kMedia;
        const CLayoutResult result = ComputeLayout(input);
        const CRect board = *result.Find(Pane::Board);
        EXPECT_GE(board.Width(), c.leastBoard);
        // Upright, a pane lies under the board across the width.
        bool under = false;
        for (const CPanePlacement& placed : result.m_placed)
            if (placed.m_pane != Pane::Board && placed.m_rect.top >= board.bottom && placed.m_rect.Width() == c.width)
                under = true;
        EXPECT_EQ(under, c.upright);
        if (const CRect* notation = result.Find(Pane::Notation)) {
            EXPECT_GE(notation->Width(), std::min(kNotation, c.width / 3));
        }
        if (const CRect* media = result.Find(Pane::Media)) {
            EXPECT_GE(media->Width(), kMedia);
        }
    }
}

TEST(ScreenLayout, BoardFitsWholeSquaresOfBothTextureKinds)
{
    // 20-pixel squares would fit, the largest piece set not above is 18.
    EXPECT_EQ(FitBoard({0, 0, 160, 170}, {20, 25}, {18, 30}), (CRect{8, 13, 152, 157}));
}

TEST(ScreenLayout, BoardTakesItsRoomUnlessAPictureSizeLiesJustBelow)
{
    // The 96-dpi pictures come in 25 and 40 only.
    const std::vector<int> sizes = {25, 40};
    struct Case {
        int wanted;
        int square;
        std::optional<int> picture;
    } const cases[] = {
        {27, 25, 25},                             // within an eighth above 25: the pictures as they are
        {36, 36, 40},                             // 480 x 640 at 96 dpi: the room, the 40s scaled down
        {40, 40, 40}, {45, 40, 40}, {75, 75, 40}, // beyond every picture: the largest scaled up
        {20, 20, 25},                             // below every picture: the smallest scaled down
        {0, 0, 25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitSquareSize(c.wanted, sizes, sizes), c.square) << c.wanted;
        EXPECT_EQ(PictureSizeFor(sizes, c.square), c.picture) << c.wanted;
    }
    EXPECT_EQ(PictureSizeFor({}, 30), std::nullopt);
    EXPECT_EQ(LargestSizeNotAbove({20, 23, 25}, 24), 23);
    EXPECT_EQ(LargestSizeNotAbove({20, 23, 25}, 19), std::nullopt);
    // 480 x 640 at 96 dpi: the board fills the 290 pixels its area gives.
    CLayoutInput input = Input(6, 442, 585);
    input.m_boardSizes = input.m_pieceSizes = sizes;
    EXPECT_EQ(*ComputeLayout(input).Find(Pane::Board), (CRect{2, 2, 290, 290}));
}

TEST(ScreenLayout, ShapesAndLayoutsThatPlaceNothing)
{
    EXPECT_FALSE(ComputeLayout(Input(4, 240, 320)).m_placesWindows);
    EXPECT_FALSE(ComputeLayout(Input(9, 240, 320)).m_placesWindows);

    const CLayoutResult tall = ComputeLayout(Input(11, 240, 400));
    EXPECT_EQ(*tall.Find(Pane::Clock), (CRect{0, 240, 90, 268}));
    EXPECT_EQ(*tall.Find(Pane::Engine), (CRect{0, 268, 240, 400}));
    // On an ordinary portrait screen the big board shows board, clock and panel only.
    const CLayoutResult portrait = ComputeLayout(Input(11, 240, 320));
    EXPECT_EQ(portrait.m_placed.size(), 3u);
    EXPECT_FALSE(portrait.Find(Pane::Engine));

    CLayoutInput notation = Input(1, 240, 300);
    notation.m_headerLineHeight = 16;
    const CLayoutResult big = ComputeLayout(notation);
    EXPECT_EQ(*big.Find(Pane::Notation), (CRect{0, 16, 240, 282}));
    EXPECT_EQ(big.m_headerButtonHost, Pane::HeaderLine);
    EXPECT_EQ(big.m_headerButtonBitmap, 327u);
}

TEST(ScreenLayout, LayoutCommands)
{
    struct Case {
        unsigned command;
        int current, previous;
        ScreenShape shape;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {ID_BIG_BOARD, 1, 8, ScreenShape::Portrait, 13},
        {ID_BIG_BOARD, 6, 5, ScreenShape::Portrait, 11},
        {ID_BIG_BOARD, 4, 5, ScreenShape::Portrait, 10},
        {ID_BIG_BOARD, 12, 3, ScreenShape::Portrait, std::nullopt},
        {ID_SWAP_WINDOW, 1, 7, ScreenShape::Portrait, 7},
        {ID_SWAP_WINDOW, 12, 3, ScreenShape::Portrait, 3},
        {ID_SWAP_WINDOW, 13, 8, ScreenShape::Portrait, 8},
        {ID_SWAP_WINDOW, 3, 6, ScreenShape::Portrait, 12},
        {ID_HEADER_BUTTON, 6, 5, ScreenShape::Portrait, 1},
        {ID_HEADER_BUTTON, 1, 5, ScreenShape::Portrait, 5},
        {ID_ENGINE_NOTATION, 11, 6, ScreenShape::Landscape, 10},
        {ID_ENGINE_NOTATION, 11, 6, ScreenShape::Portrait, 5},
        {ID_NOTATION_ENGINE, 5, 6, ScreenShape::Square, 6},
        {ID_MEDIA_LAYOUT, 2, 6, ScreenShape::TallPortrait, 12},
        {ID_BIG_NOTATION, 6, 5, ScreenShape::Portrait, 1},
        {ID_BOOK_WINDOW, 6, 5, ScreenShape::Portrait, 8},
        {ID_BOOK_WINDOW, 11, 6, ScreenShape::Portrait, 13},
        {ID_BOOK_WINDOW, 4, 5, ScreenShape::Portrait, 7},
        {ID_BOOK_WINDOW, 1, 6, ScreenShape::Portrait, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutAfterCommand(c.command, c.current, c.previous, c.shape), c.expected)
            << c.command << " in " << c.current;
    EXPECT_TRUE(IsSwapWindowPressed(6));
    EXPECT_FALSE(IsSwapWindowPressed(1));
    EXPECT_FALSE(IsSwapWindowPressed(13));
    EXPECT_EQ(LayoutLeavingMedia(12), 11);
    EXPECT_EQ(LayoutLeavingMedia(4), 5);
    EXPECT_EQ(LayoutLeavingMedia(8), 8);
}

} // namespace
