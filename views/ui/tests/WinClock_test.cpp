// The chess clock with a hand-moved tick source.
#include "views/ui/WinClock.h"

#include "core/chess/AnnotationList.h"
#include "core/chess/CoordinateMove.h"
#include "core/chess/MoveNode.h"
#include "platform/TickClock.h"
#include "platform/ui/testing/GuiTest.h"
#include "views/GameNotifier.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include <gtest/gtest.h>

namespace win_clock_test {

using namespace talvorn;
using talvorn::testing::PixelAt;

namespace {

std::string Rgb(const wxColour& colour) { return colour.GetAsString(wxC2S_HTML_SYNTAX).ToStdString(); }

ChessMove Move(const char* text)
{
    ChessMove move;
    ParseCoordinateMove(text, move);
    return move;
}

// Time stands still unless a test calls Tick, so the expected times are exact to the millisecond.
class WinClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        SetTickSource([this] { return m_now; });
        m_frame = new wxFrame(nullptr, wxID_ANY, L"clock");
        new wxWindow(m_frame, wxID_ANY, wxPoint(200, 100), wxSize(5, 5)); // keeps the clock at its size
        m_clock = new CWinClock(m_frame, kClockWindowId, wxPoint(0, 0), wxSize(160, 20));
        // The clock is gone after TearDown, while the notifier and the game are still alive as
        // members.
        m_clock->FollowGame(&m_notifier);
        m_frame->Show();
    }
    void TearDown() override
    {
        // The source reads m_now through this fixture, so it is taken away before the fixture
        // ends.
        SetTickSource({});
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
    }
    // Ten minutes become 600000 ms. The clock gets its times from the explicit SetFromGame, after
    // the header is set.
    void UseTimeControl(int minutes)
    {
        CGameHeader header = m_game.GetHeader();
        header.m_timeControl.Add({minutes * 60000, 0, 0});
        m_game.SetHeader(header);
        m_clock->SetFromGame(&m_game);
    }
    void Tick(int milliseconds)
    {
        // The time moves first; OnTick then finds the difference and books it on the running side.
        m_now += static_cast<uint32_t>(milliseconds);
        m_clock->OnTick();
    }

    uint32_t m_now = 1000000;
    CGame m_game;
    // Built on m_game, so it has to be declared after it.
    CGameNotifier m_notifier{m_game};
    wxFrame* m_frame = nullptr;
    CWinClock* m_clock = nullptr;
};

TEST_F(WinClockTest, FallenFlagLosesOnTime)
{
    UseTimeControl(10);
    m_clock->Start();
    m_clock->SetWhiteTime(500);
    // 500 ms are left and 1000 pass: the time stops at 0 instead of going to -500, and White
    // loses.
    Tick(1000);
    EXPECT_EQ(m_clock->GetWhiteTime(), 0);
    EXPECT_EQ(m_game.Header().GetResult(), GameResult::BlackWins);
    EXPECT_EQ(m_game.Header().m_resultReason, 1);
    EXPECT_FALSE(m_clock->IsRunning()); // the result change stops it

    CGame second;
    CGameNotifier secondNotifier(second);
    m_clock->FollowGame(&secondNotifier);
    CGameHeader header;
    header.m_timeControl.Add({600000, 0, 0});
    second.SetHeader(header);
    m_clock->SetFromGame(&second);
    // Played before the clock starts, so that it is Black's time that runs out.
    second.EnterMove(Move("e2e4"));
    m_clock->Start();
    m_clock->SetBlackTime(300);
    Tick(1000);
    EXPECT_EQ(second.Header().GetResult(), GameResult::WhiteWins);
    EXPECT_EQ(second.Header().m_resultReason, 1);
    // The second game ends with this test but the clock does not, so it goes back to the fixture's
    // game.
    m_clock->FollowGame(&m_notifier);
}

TEST_F(WinClockTest, MovesStoreTheirTimesAndNavigationShowsThem)
{
    UseTimeControl(10);
    m_clock->Start();
    Tick(5000);
    m_game.EnterMove(Move("e2e4"));
    EXPECT_EQ(m_game.GetCurrentMove().m_annotations.GetMoveTime(), 5000);
    // 600000 - 5000. The move books the time since the start and hands the clock to Black.
    EXPECT_EQ(m_clock->GetWhiteTime(), 595000);
    EXPECT_EQ(m_clock->State().m_sideToMove, 1);
    Tick(3000);
    m_game.EnterMove(Move("e7e5"));
    EXPECT_EQ(m_game.GetCurrentMove().m_annotations.GetMoveTime(), 3000);
    EXPECT_EQ(m_clock->GetBlackTime(), 597000);

    // Navigation leaves a running clock alone; a stopped one shows the
    // times stored at the position shown.
    m_game.GoBack();
    m_game.GoForward();
    EXPECT_TRUE(m_clock->IsRunning());
    Tick(2000);
    // White is to move again after two moves, so the 2000 ms come off 595000.
    EXPECT_EQ(m_clock->GetWhiteTime(), 593000);
    m_clock->Stop();
    m_game.GoBack();
    // After 1. e4 the stored time is 595000; the 2000 ms run since then belong to no move and are
    // dropped. Black has not moved there and has the full 600000.
    EXPECT_EQ(m_clock->GetWhiteTime(), 595000);
    EXPECT_EQ(m_clock->GetBlackTime(), 600000);
    m_game.GoBack();
    EXPECT_EQ(m_clock->GetWhiteTime(), 600000);

    // Following the existing move again books nothing and keeps its stored time.
    m_game.EnterMove(Move("e2e4"));
    EXPECT_EQ(m_game.GetCurrentPly(), 1);
    EXPECT_EQ(m_game.GetCurrentMove().m_annotations.GetMoveTime(), 5000);
    EXPECT_FALSE(m_clock->IsRunning());
    EXPECT_EQ(m_clock->GetWhiteTime(), 595000);
}

// White's time is on the left half and Black's on the right, so the probes at 2 and 158 change
// colours once White has moved.
TEST_F(WinClockTest, SideToMoveOnTheWindowColourTheOtherOnTheButtonFace)
{
    wxBitmap bitmap(160, 20, 24);
    {
        // The inner scope ends the DC, which releases the bitmap before its pixels are read.
        wxMemoryDC dc(bitmap);
        m_clock->Render(dc, m_clock->GetClientSize());
    }
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    EXPECT_EQ(Rgb(PixelAt(bitmap, 2, 2)), Rgb(window));
    EXPECT_EQ(Rgb(PixelAt(bitmap, 158, 2)), Rgb(face));
    m_game.EnterMove(Move("e2e4"));
    {
        wxMemoryDC dc(bitmap);
        m_clock->Render(dc, m_clock->GetClientSize());
    }
    EXPECT_EQ(Rgb(PixelAt(bitmap, 2, 2)), Rgb(face));
    EXPECT_EQ(Rgb(PixelAt(bitmap, 158, 2)), Rgb(window));
    talvorn::testing::SaveBitmapForReview(bitmap, "clock-black-to-move");
}

} // namespace

} // namespace win_clock_test
