#include "app/shell/ChessFrame.h"

#include "TalvornResources.h"
#include "engineplay/AIKernel.h"
#include "views/ui/BoardWnd.h"
#include "views/ui/WinClock.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/testing/GuiTest.h"

#include <wx/menu.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <thread>

using namespace talvorn;
using talvorn::testing::PumpUntil;

namespace {

class ChessFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        m_chain.Add(&resources::Talvorn());
        m_frame = new CChessFrame(m_settings, m_chain);
        m_frame->SetClientSize(240, 320);
        m_frame->Show();
        talvorn::testing::PumpPending();
    }
    void TearDown() override
    {
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
    }
    wxRect PaneRect(Pane pane) { return m_frame->GetPane(pane)->GetRect(); }
    bool Shown(Pane pane) { return m_frame->GetPane(pane)->IsShown(); }

    CSettingsStore m_settings;
    CResourceChain m_chain;
    CChessFrame* m_frame = nullptr;
};

TEST_F(ChessFrameTest, StartsInLayout6WithMenusAndNoToolbarWithoutTheExtensionLibrary)
{
    EXPECT_EQ(m_frame->GetLayout(), 6);
    EXPECT_FALSE(m_frame->HasToolBar());
    ASSERT_NE(m_frame->GetMenuBar(), nullptr);
    EXPECT_EQ(m_frame->GetMenuBar()->GetMenuCount(), 5u);
    EXPECT_EQ(m_frame->GetMenuBar()->GetMenuLabelText(3), "Windows");
    // The menu bar may keep the frame a little wider than asked.
    const wxSize area = m_frame->GetClientSize();
    m_frame->ApplyLayout();
    EXPECT_EQ(PaneRect(Pane::Board), wxRect(0, 0, 160, 160));
    EXPECT_EQ(PaneRect(Pane::Clock), wxRect(160, 0, area.x - 160, 20));
    EXPECT_EQ(PaneRect(Pane::Notation), wxRect(160, 20, area.x - 160, 140));
    EXPECT_EQ(PaneRect(Pane::Engine), wxRect(0, 160, area.x, area.y - 160));
    EXPECT_FALSE(Shown(Pane::Book));
    EXPECT_TRUE(m_frame->GetHeaderButton()->IsShown());
    talvorn::testing::SaveScreenshot(*m_frame, "frame-layout6");
}

TEST_F(ChessFrameTest, LayoutCommandsFromTheMenuAndTheirSettings)
{
    talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(ID_BIG_NOTATION));
    EXPECT_EQ(m_frame->GetLayout(), 1);
    EXPECT_TRUE(Shown(Pane::HeaderLine));
    EXPECT_FALSE(Shown(Pane::Board));
    talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(ID_SWAP_WINDOW));
    EXPECT_EQ(m_frame->GetLayout(), 6);
    talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(ID_ENGINE_NOTATION));
    EXPECT_EQ(m_frame->GetLayout(), 5);
    m_frame->StoreSettings();
    EXPECT_EQ(m_settings.GetInt(kLayoutKey, 0), 5);
    EXPECT_EQ(m_settings.GetInt(kLayoutPreviousKey, 0), 6);

    m_settings.SetInt(kLayoutKey, 4); // a layout that places nothing
    const wxRect before = PaneRect(Pane::Board);
    m_frame->ApplySettings();
    EXPECT_EQ(m_frame->GetLayout(), 4);
    EXPECT_EQ(PaneRect(Pane::Board), before);
}

TEST_F(ChessFrameTest, APassedFileFromAnotherThreadIsOpenedOnTheInterfaceThread)
{
    const CMessageTargetHandle target = m_frame->GetMessageTarget();
    std::thread worker(
        [target] { target.PostMessage(WM_FRAME_OPEN_PASSED_FILE, 0, 0, MakePayload(std::wstring(L"/home/a.pgn"))); });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return !m_frame->OpenedFiles().empty(); }));
    EXPECT_EQ(m_frame->OpenedFiles().front(), L"/home/a.pgn");
}

TEST_F(ChessFrameTest, APlayingLessonLocksGameReplacingCommands)
{
    EXPECT_TRUE(m_frame->CanReplaceGame());
    m_frame->GameCommands().EnterMove(ChessMove(33, 35), 64);
    EXPECT_TRUE(IsCommandEnabled(m_frame->Commands(), ID_BACK)); // routed to the game's commands
    m_frame->SetLessonState(LessonState::Playing);
    EXPECT_FALSE(m_frame->CanReplaceGame());
    EXPECT_FALSE(IsCommandEnabled(m_frame->Commands(), ID_BACK));
    EXPECT_FALSE(m_frame->GameCommands().EnterMove(ChessMove(38, 36), 64));
    m_frame->GetMessageTarget().PostMessage(WM_FRAME_OPEN_FILE, 1, 0, MakePayload(std::wstring(L"/home/b.pgn")));
    talvorn::testing::PumpPending();
    CMessageQueue::Main().PumpPending();
    EXPECT_TRUE(m_frame->OpenedFiles().empty());
    int newGames = 0;
    m_frame->Commands().OnCommand(32777, [&](unsigned) { ++newGames; });
    EXPECT_TRUE(m_frame->Commands().ExecuteCommand(32777)); // locked: answered, not run
    EXPECT_EQ(newGames, 0);
    m_frame->SetLessonState(LessonState::Paused);
    EXPECT_TRUE(m_frame->CanReplaceGame());
    m_frame->Commands().ExecuteCommand(32777);
    EXPECT_EQ(newGames, 1);
    EXPECT_FALSE(IsCommandEnabled(m_frame->Commands(), 32987)); // online book stays locked
}

} // namespace

// The frame's board, clock and header line follow its game: pointer drags on
// the board enter moves through the game controller.
class ChessFramePlayTest : public ChessFrameTest { };

TEST_F(ChessFramePlayTest, DragsOnTheBoardEnterMovesIntoTheFramesGameWithTheClock)
{
    CBoardWnd* board = m_frame->GetBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetId(), 110);
    EXPECT_EQ(m_frame->GetClock()->GetId(), 113);
    ASSERT_GT(board->GetSquareSize(), 0);
    board->SetMayMove(true, true);
    const auto centre = [&](int square) {
        const CPoint corner = board->Input().SquareTopLeft(square);
        return wxPoint(corner.x + board->GetSquareSize() / 2, corner.y + board->GetSquareSize() / 2);
    };
    const auto send = [&](wxEventType type, wxPoint at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_leftDown = type != wxEVT_LEFT_UP;
        board->GetEventHandler()->ProcessEvent(event);
    };
    const int e2 = 4 * 8 + 1, e4 = 4 * 8 + 3, e7 = 4 * 8 + 6, e5 = 4 * 8 + 4;
    for (const auto& [from, to] : {std::pair{e2, e4}, std::pair{e7, e5}}) {
        send(wxEVT_LEFT_DOWN, centre(from));
        send(wxEVT_MOTION, centre(to));
        send(wxEVT_LEFT_UP, centre(to));
    }
    CGame& game = m_frame->GetGame();
    EXPECT_EQ(game.GetCurrentPly(), 2);
    // Without an engine the user moves both colours and the clock stays.
    EXPECT_FALSE(m_frame->GetClock()->IsRunning());
    EXPECT_EQ(m_frame->GetClock()->State().m_sideToMove, 0);

    // The controller's marks arrive as frame messages.
    m_frame->GetMessageTarget().PostMessage(WM_FRAME_MARK_MOVE_RED, CAIKernel::Pack(ChessMove(6 * 8, 5 * 8 + 2)), 0);
    ASSERT_TRUE(PumpUntil([&] { return board->Marks().m_arrowColours[0] == 0x0000FFu; }));
    EXPECT_EQ(board->Marks().m_arrowCount, 1);

    // Change Side reaches the board through the frame's command routing.
    talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(ID_CHANGE_SIDE));
    EXPECT_EQ(board->GetOrientation(), 1);
    m_frame->StoreSettings();
    EXPECT_EQ(m_settings.GetInt(L"Zeziv:SideToShow", 0), 1);
}

TEST_F(ChessFramePlayTest, RealPointerDragsReachTheFramesBoard)
{
    CBoardWnd* board = m_frame->GetBoard();
    board->SetMayMove(true, true);
    const auto settle = [] { PumpUntil([] { return false; }, std::chrono::milliseconds(100)); };
    settle();
    // The frame's command updates leave its panes enabled.
    EXPECT_TRUE(board->IsEnabled());
    const int size = board->GetSquareSize();
    const auto centre = [&](int square) {
        const CPoint corner = board->Input().SquareTopLeft(square);
        return board->ClientToScreen(wxPoint(corner.x + size / 2, corner.y + size / 2));
    };
    wxUIActionSimulator simulator;
    const auto drag = [&](int from, int to) {
        simulator.MouseMove(centre(from));
        settle();
        simulator.MouseDown();
        settle();
        simulator.MouseMove(centre(to));
        settle();
        simulator.MouseUp();
        settle();
        simulator.MouseMove(centre(to) + wxPoint(1, 1));
        settle();
    };
    drag(4 * 8 + 1, 4 * 8 + 3);
    drag(4 * 8 + 6, 4 * 8 + 4);
    drag(6 * 8 + 0, 5 * 8 + 2);
    ASSERT_TRUE(PumpUntil([&] { return m_frame->GetGame().GetCurrentPly() == 3; }))
        << m_frame->GetGame().GetCurrentPly();
    talvorn::testing::SaveScreenshot(*m_frame, "frame-after-e4-e5-nf3");
}
