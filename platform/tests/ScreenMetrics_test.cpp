#include "platform/LayoutRules.h"
#include "platform/ScreenMetrics.h"

#include <gtest/gtest.h>

#include <vector>

using namespace talvorn;

namespace {

struct PinnedScreen {
    PinnedScreen(int width, int height, int dpiX, int dpiY)
    {
        CScreenInfo info;
        info.m_width = width;
        info.m_height = height;
        info.m_dpiX = dpiX;
        info.m_dpiY = dpiY;
        info.m_workArea = {0, 0, width, height};
        SetScreenInfoForTests(info);
    }
    ~PinnedScreen() { SetScreenInfoForTests(std::nullopt); }
};

TEST(ScreenMetrics, ScalesDesignSizesWithHalvesRoundedUp)
{
    struct Case {
        int dpi;
        std::vector<int> expected; // sizes 1, 2, 4, 8, 14
    };
    const Case cases[] = {
        {96, {1, 2, 4, 8, 14}},   {128, {1, 3, 5, 11, 19}}, {131, {1, 3, 5, 11, 19}},
        {144, {2, 3, 6, 12, 21}}, {192, {2, 4, 8, 16, 28}},
    };
    for (const Case& c : cases) {
        PinnedScreen screen(240, 320, c.dpi, c.dpi);
        std::vector<int> got;
        for (int n : {1, 2, 4, 8, 14})
            got.push_back(ScaleX(n));
        EXPECT_EQ(got, c.expected) << c.dpi;
        EXPECT_EQ(ScaleY(14), c.expected[4]);
    }
    PinnedScreen screen(240, 320, 96, 96);
    EXPECT_EQ(SmallGapX(), 2);
    EXPECT_EQ(SmallGapY(), 1);
    EXPECT_EQ(WideGapX(), 4);
    EXPECT_EQ(GraphBarHeight(), 14);
}

TEST(ScreenMetrics, RectanglesKeepTheirSignsAndAxesScaleApart)
{
    EXPECT_EQ(ScaleRectToDpi(CRect{-3, 3, 3, -3}, 128, 128), (CRect{-4, 4, 4, -4}));
    EXPECT_EQ(ScaleRectToDpi(CRect{-10, -10, 10, 10}, 192, 192), (CRect{-20, -20, 20, 20}));
    PinnedScreen screen(240, 320, 192, 96);
    CRect rect{10, 10, 20, 20};
    ScaleRectToDpi(rect);
    EXPECT_EQ(rect, (CRect{20, 10, 40, 20}));
    EXPECT_EQ(ScaleX(8), 16);
    EXPECT_EQ(ScaleY(8), 8);
}

TEST(ScreenMetrics, ResolutionsAreReadOnceAndAMissingOneCountsAs96)
{
    int queries = 0;
    SetScreenQuery([&] {
        ++queries;
        CScreenInfo info;
        info.m_dpiX = -1;
        info.m_dpiY = -1;
        return info;
    });
    SetScreenInfoForTests(std::nullopt); // empties the caches
    EXPECT_EQ(ScaleX(14), 14);
    EXPECT_EQ(ScaleY(1), 1);
    EXPECT_EQ(ScaleX(2), 2);
    EXPECT_EQ(queries, 2); // one per axis
    SetScreenQuery({});
    SetScreenInfoForTests(std::nullopt);
}

TEST(ScreenMetrics, ScreenSpecsAndShapes)
{
    const auto setting = ParseScreenSetting(L"240x320@128x131");
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->m_width, 240);
    EXPECT_EQ(setting->m_height, 320);
    EXPECT_EQ(setting->m_dpiX, 128);
    EXPECT_EQ(setting->m_dpiY, 131);
    EXPECT_EQ(ParseScreenSetting(L"480x480@192")->m_dpiY, 192);
    EXPECT_EQ(ParseScreenSetting(L"800x600")->m_dpiX, 96);
    for (const wchar_t* bad : {L"", L"240", L"240x", L"240x320@", L"240x320@96x", L"0x320", L"240x320junk"})
        EXPECT_FALSE(ParseScreenSetting(bad)) << bad;

    struct Shape {
        int width, height;
        bool tall;
    };
    for (const Shape s :
         {Shape{240, 320, false}, {320, 240, false}, {480, 640, false}, {240, 400, true}, {480, 800, true}})
        EXPECT_EQ(IsTallPortrait(s.width, s.height), s.tall) << s.width << "x" << s.height;
    PinnedScreen square(240, 240, 96, 96);
    EXPECT_TRUE(IsSquareScreen());
    EXPECT_EQ(GetScreenRect(), (CRect{0, 0, 240, 240}));
}

TEST(LayoutRules, SnapsToTheGridOnlyWithAnEvenStep)
{
    EXPECT_EQ(DialogGridStep(96), 4);
    EXPECT_EQ(DialogGridStep(128), 5);
    const CRect parent{0, 0, 240, 200};
    EXPECT_EQ(SnapRectToGrid(CRect::FromSize(13, 22, 50, 21), parent, 4), CRect::FromSize(12, 24, 52, 20));
    EXPECT_EQ(SnapToStep(10, 4), 12); // remainder 2 is half a step: up
    EXPECT_EQ(SnapToStep(9, 4), 8);
    EXPECT_FALSE(SnapRectToGrid(CRect::FromSize(13, 22, 50, 21), parent, 5));
    EXPECT_FALSE(SnapRectToGrid(CRect::FromSize(12, 24, 52, 20), parent, 4)); // already on the grid
    EXPECT_EQ(SnapRectToGrid(CRect::FromSize(222, 190, 19, 10), parent, 4), (CRect{224, 192, 240, 200}));
    // Neighbours that touch stay clear of each other (rounding the widths up
    // and the second one's left down made them overlap by 4).
    const auto first = SnapRectToGrid(CRect::FromSize(42, 36, 35, 32), parent, 4);
    const auto second = SnapRectToGrid(CRect::FromSize(77, 36, 35, 32), parent, 4);
    ASSERT_TRUE(first && second);
    EXPECT_LE(first->right, second->left);
}

TEST(LayoutRules, CentringAndEdges)
{
    EXPECT_EQ(CenteredStart(0, 11, 0, 100), 45);
    EXPECT_EQ(CenteredEnd(0, 11, 0, 100), 55); // an odd extent loses one pixel
    EXPECT_EQ(EdgeFromParentEnd(-8, 0, 0, 0, 240), 232);
    const CRect parent{0, 0, 240, 300};
    // A button kept at the right edge with the standard margin.
    EXPECT_EQ(AttachToParentEdges({100, 10, 160, 30}, parent, false, true, false, 8), (CRect{172, 10, 232, 30}));
    // Stretched to the right and glued to the bottom.
    EXPECT_EQ(AttachToParentEdges({10, 200, 100, 250}, parent, true, false, true, 0), (CRect{10, 250, 240, 300}));
}

TEST(LayoutRules, ADialogPlacedClearOfTheBoardTakesTheSideThatCoversLeastOfIt)
{
    CDialogPlacement placement;
    const CRect board{0, 40, 240, 280};
    const struct {
        CRect screen;
        CSize dialog;
        CPoint at;
    } cases[] = {
        {{0, 0, 1024, 768}, {240, 172}, {0, 280}}, // room below: under the board
        {{0, 0, 600, 300}, {240, 172}, {240, 74}}, // room only beside it: right of it
        {{0, 0, 240, 320}, {240, 172}, {0, 148}},  // room nowhere: at the bottom, the board's top shows
        {{0, 0, 240, 320}, {240, 40}, {0, 280}},   // a small box fits under it
    };
    for (const auto& c : cases) {
        placement.m_screen = c.screen;
        placement.m_dialog = CRect::FromSize(0, 0, c.dialog.cx, c.dialog.cy);
        EXPECT_EQ(PlaceClearOf(placement, board), c.at) << c.screen.right << "x" << c.screen.bottom;
    }
}

TEST(LayoutRules, TheRoomsBesideTheBoardComeLargestFirst)
{
    const CRect screen{0, 0, 240, 320};
    // The handheld's board under the menu: the column beside it, then the room below.
    EXPECT_EQ(RoomsBeside(screen, {0, 54, 160, 214}),
              (std::vector<CRect>{{160, 0, 240, 320}, {0, 214, 240, 320}, {0, 0, 240, 54}}));
    EXPECT_EQ(RoomsBeside(screen, {0, 54, 160, 190}).front(), (CRect{0, 190, 240, 320}));
    // Turned: the room right of the big board first; none where it reaches the edge.
    EXPECT_EQ(RoomsBeside({0, 0, 320, 240}, {1, 1, 185, 240}),
              (std::vector<CRect>{{185, 0, 320, 240}, {0, 0, 320, 1}, {0, 0, 1, 240}}));
    EXPECT_TRUE(RoomsBeside(screen, screen).empty());
}

TEST(LayoutRules, SmallDialogsStayAboveTheInputPanel)
{
    CDialogPlacement placement;
    placement.m_screen = {0, 0, 240, 320};
    placement.m_dialog = CRect::FromSize(0, 0, 200, 100);
    EXPECT_EQ(CenterOverWindow(placement), (CPoint{20, 110}));

    // A panel docked across the full width: centred in the area above it.
    placement.m_inputPanelOn = true;
    placement.m_inputPanelDocked = true;
    placement.m_inputPanel = {0, 240, 240, 320};
    EXPECT_EQ(CenterOverWindow(placement), (CPoint{20, 70}));

    // Over a visible owner that reaches down to the panel: pushed up to meet its top.
    placement.m_centre = CRect{0, 150, 240, 320};
    EXPECT_EQ(CenterOverWindow(placement), (CPoint{20, 140}));

    // Bigger than the area: keeps its size, its left and top at the area's.
    placement.m_centre.reset();
    placement.m_dialog = CRect::FromSize(0, 0, 300, 260);
    EXPECT_EQ(CenterOverWindow(placement), (CPoint{0, 0}));
    // Centred past the right edge: pulled back to area right - width.
    placement.m_centre = CRect{200, 0, 240, 40};
    placement.m_dialog = CRect::FromSize(0, 0, 100, 50);
    EXPECT_EQ(CenterOverWindow(placement), (CPoint{140, 0}));

    // A child dialog is centred in its parent's client area.
    CDialogPlacement child;
    child.m_child = true;
    child.m_parentClient = {0, 0, 100, 100};
    child.m_dialog = CRect::FromSize(0, 0, 40, 20);
    EXPECT_EQ(CenterOverWindow(child), (CPoint{30, 40}));

    EXPECT_EQ(SubtractRect({0, 0, 240, 320}, {0, 0, 40, 320}), (CRect{40, 0, 240, 320}));
    EXPECT_EQ(SubtractRect({0, 0, 240, 320}, {10, 10, 40, 40}), (CRect{0, 0, 240, 320}));
}

} // namespace
