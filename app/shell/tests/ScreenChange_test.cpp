// The screen changes size under the running program (a laptop undocked from
// a 1920 x 1200 screen to 1366 x 768 and 1280 x 720): the handler the
// screen's signals call moves and shrinks the main window and the open
// Options sheet onto the new work area, without a window manager's help; the
// panes are laid out anew in the smaller window and the sheet's OK and
// Cancel stay on the screen.
#include "app/shell/ChessFrame.h"

#include "TalvornResources.h"
#include "app/shell/tests/FrameTestServices.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"
#include "views/ui/BoardWnd.h"
#include "widgets/ui/PropertySheetEx.h"
#include "widgets/ui/WorkAreaFit.h"

#include <wx/button.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace talvorn;

namespace {

CScreenInfo ChangedScreen(int width, int height, CRect workArea)
{
    CScreenInfo screen;
    screen.m_width = width;
    screen.m_height = height;
    screen.m_workArea = workArea;
    return screen;
}

std::string RectText(const wxRect& rect)
{
    return std::to_string(rect.width) + "x" + std::to_string(rect.height) + " at " + std::to_string(rect.x) + "," +
        std::to_string(rect.y);
}

// The window's rectangle on the screen lies inside the work area.
void ExpectOnWorkArea(const CRect& area, const wxRect& rect, const std::string& what)
{
    const wxRect inside(area.left, area.top, area.Width(), area.Height());
    EXPECT_TRUE(inside.Contains(rect)) << what << " " << RectText(rect) << " lies outside the work area "
                                       << RectText(inside);
}

class ScreenChangeTest : public ::testing::Test, protected talvorn::testing::CFrameTestServices {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        m_chain.Add(&resources::Talvorn());
        SetScreenInfoForTests(ChangedScreen(1920, 1200, {0, 0, 1920, 1200}));
        m_frame = MakeFrame();
        // Where a user on the large screen left it.
        m_frame->SetSize(101, 60, 1700, 1100);
        m_frame->Show();
        talvorn::testing::PumpPending();
    }
    void TearDown() override
    {
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
        SetScreenInfoForTests(std::nullopt);
    }
    // Every pane the frame shows lies on the work area.
    void ExpectPanesInside(const CRect& area)
    {
        ExpectOnWorkArea(area, m_frame->GetScreenRect(), "the main window");
        for (wxWindow* child : m_frame->GetChildren())
            if (child->IsShown() && !child->IsTopLevel())
                ExpectOnWorkArea(area, child->GetScreenRect(),
                                 wxString(child->GetClassInfo()->GetClassName()).ToStdString());
    }

    CChessFrame* m_frame = nullptr;
};

TEST_F(ScreenChangeTest, TheMainWindowAndAnOpenSheetMoveAndShrinkOntoTheNewWorkArea)
{
    auto* board = m_frame->PaneAs<CBoardWnd>(Pane::Board);
    ASSERT_NE(board, nullptr);
    const int largeSquare = board->GetSquareSize();
    // A panel along the top of the smaller screens: the work area does not
    // start at the screen's corner.
    const std::vector<CScreenInfo> screens = {ChangedScreen(1366, 768, {0, 24, 1366, 768}),
                                              ChangedScreen(1280, 720, {0, 24, 1280, 720})};
    talvorn::testing::CScriptedDialogs dialogs;
    dialogs.Expect("the options sheet", [&](wxDialog& dialog) -> int {
        dialog.Show();
        talvorn::testing::PumpPending();
        for (const CScreenInfo& screen : screens) {
            SCOPED_TRACE(std::to_string(screen.m_width) + "x" + std::to_string(screen.m_height));
            SetScreenInfoForTests(screen);
            FitShownWindowsToWorkArea();
            talvorn::testing::PumpPending();
            ExpectPanesInside(screen.m_workArea);
            ExpectOnWorkArea(screen.m_workArea, dialog.GetScreenRect(), "the sheet");
            for (const int id : {wxID_OK, wxID_CANCEL}) {
                wxWindow* button = dialog.FindWindow(id);
                EXPECT_NE(button, nullptr);
                if (button == nullptr) continue;
                EXPECT_TRUE(button->IsShownOnScreen());
                ExpectOnWorkArea(screen.m_workArea, button->GetScreenRect(), id == wxID_OK ? "OK" : "Cancel");
                const wxRect client(dialog.GetClientAreaOrigin(), dialog.GetClientSize());
                EXPECT_TRUE(client.Contains(button->GetRect())) << "the sheet cuts its button off";
            }
        }
        dialog.Hide();
        return wxID_CANCEL;
    });
    m_frame->Commands().ExecuteCommand(ID_OPTIONS);
    EXPECT_EQ(dialogs.Pending(), 0u);
    // The board was laid out again for the smaller window.
    EXPECT_LT(board->GetSquareSize(), largeSquare);
}

// A window the screen still holds stays where the user left it; the main
// window keeps the least size its layouts need.
TEST_F(ScreenChangeTest, AWindowThatStillFitsStaysAndTheMainWindowKeepsItsLeastSize)
{
    const wxSize least = m_frame->GetMinSize();
    m_frame->SetSize(200, 100, 600, 500);
    talvorn::testing::PumpPending();
    SetScreenInfoForTests(ChangedScreen(1366, 768, {0, 0, 1366, 768}));
    FitShownWindowsToWorkArea();
    talvorn::testing::PumpPending();
    EXPECT_EQ(m_frame->GetRect(), wxRect(200, 100, 600, 500));
    SetScreenInfoForTests(ChangedScreen(1280, 720, {0, 0, 700, 720}));
    FitShownWindowsToWorkArea();
    talvorn::testing::PumpPending();
    EXPECT_EQ(m_frame->GetRect(), wxRect(100, 100, 600, 500)) << "moved left onto the area, its size kept";
    EXPECT_EQ(m_frame->GetMinSize(), least);
}

} // namespace
