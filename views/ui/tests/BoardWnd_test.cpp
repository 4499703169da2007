// The board window on a real display: buffers and square size, pointer input
// entering moves, what a drag redraws, and the pictures of the marks.
#include "views/ui/BoardWnd.h"

#include "core/chess/CoordinateMove.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/GraphicsSupport.h"
#include "platform/ui/testing/GuiTest.h"
#include "views/GameNotifier.h"
#include "views/ui/tests/RealPointerDrag.h"

#include <wx/frame.h>
#include <wx/settings.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace talvorn;
using talvorn::testing::PixelAt;
using talvorn::testing::PumpPending;
using talvorn::testing::PumpUntil;

namespace {

// Gives "#RRGGBB", so a failed comparison prints readable colours.
std::string Rgb(const wxColour& colour) { return colour.GetAsString(wxC2S_HTML_SYNTAX).ToStdString(); }

std::wstring TexturesPath()
{
    // Widened byte by byte, which is enough for a path in plain ASCII.
    const std::string path = std::string(TALVORN_BINARY_DIR) + "/lib/libZNTextures.096.so";
    return std::wstring(path.begin(), path.end());
}

// The text must be a well-formed move such as "g1f3", since the parser's result is not checked.
ChessMove Move(const char* text)
{
    ChessMove move;
    ParseCoordinateMove(text, move);
    return move;
}

// Squares count up the files: a1 is 0, a2 is 1, b1 is 8, e2 is 4 * 8 + 1 = 33 and h8 is 63.
int Square(const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); }

// Enters what the board hands over, as the game controller does.
class EnteringSink : public CBoardMoveSink {
public:
    explicit EnteringSink(CGame& game) : m_game(game) { }
    bool OnBoardMove(const ChessMove& move) override
    {
        // The board is not told directly: it learns of the move through the notifier it follows,
        // as it would of a move from elsewhere.
        m_game.EnterMove(move);
        return true;
    }
    CGame& m_game;
};

// Puts a 200 pixel board, so 25 pixels a square, into a shown frame and joins it to a game, its
// notifier and a sink that plays the moves. The board holds pointers to these members, so it must
// be gone before they are.
class BoardWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        m_manager = std::make_unique<CBmpManager>(TexturesPath(), [](const std::wstring&) {});
        m_frame = new wxFrame(nullptr, wxID_ANY, L"board", wxPoint(0, 0), wxSize(400, 400));
        // A frame sizes a lone child to its client area: the board gets a sibling.
        new wxWindow(m_frame, wxID_ANY, wxPoint(300, 300), wxSize(10, 10));
        m_board = new CBoardWnd(m_frame, m_manager.get(), kBoardWindowId, wxPoint(0, 0), wxSize(200, 200));
        m_board->FollowGame(&m_notifier);
        m_board->SetLegalMoveSink(&m_sink);
        m_frame->Show();
        // Lets the events of showing the frame run, so that a test does not start with them still
        // waiting.
        PumpPending();
    }
    void TearDown() override
    {
        // Undoes the switch a test may have turned off, also when that test stopped early, so that
        // later tests start alike.
        SetDrawingLibraryAvailable(true);
        if (m_frame != nullptr) m_frame->Destroy();
        // Destroy only schedules a frame's deletion. Pumping carries it out while the game, the
        // notifier and the pictures still exist.
        PumpPending();
    }
    // Asks the board for the corner, so it also holds for a turned board. With 25 pixel squares
    // the centre is 12 pixels in from the corner.
    wxPoint Centre(const char* square) const
    {
        const CPoint corner = m_board->Input().SquareTopLeft(Square(square));
        const int half = m_board->GetSquareSize() / 2;
        return wxPoint(corner.x + half, corner.y + half);
    }
    wxMouseEvent Mouse(wxEventType type, wxPoint at)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(m_board);
        // Motion events count as made with the button held, so they act as a drag.
        event.m_leftDown = type != wxEVT_LEFT_UP;
        return event;
    }
    void SendMouse(wxEventType type, wxPoint at)
    {
        wxMouseEvent event = Mouse(type, at);
        // Handled before the call returns, so a test can check the effect without pumping events.
        m_board->GetEventHandler()->ProcessEvent(event);
    }
    // Reads the back buffer, not the screen, at an offset from the square's centre.
    wxColour BoardPixel(const char* square, int dx = 0, int dy = 0)
    {
        const wxPoint p = Centre(square);
        return PixelAt(m_board->SnapshotBackBuffer(), p.x + dx, p.y + dy);
    }

    std::unique_ptr<CBmpManager> m_manager;
    CGame m_game;
    // Takes a reference to the game, so it has to stand after it, as does the sink.
    CGameNotifier m_notifier{m_game};
    EnteringSink m_sink{m_game};
    wxFrame* m_frame = nullptr;
    CBoardWnd* m_board = nullptr;
};

TEST_F(BoardWndTest, SquareSizeFollowsThePicturesAndTheWindowBecomesSquare)
{
    // 200 / 8 = 25, a size the pictures exist in.
    EXPECT_EQ(m_board->GetSquareSize(), 25);
    // 27 wanted: the 96-dpi pieces' 25 lies within an eighth below, drawn as they are.
    m_board->SetSize(216, 230);
    EXPECT_EQ(m_board->GetSquareSize(), 25);
    // The window shrinks to 8 * 25 = 200 only after events have run, so the test waits for it; the
    // square size is right at once.
    ASSERT_TRUE(PumpUntil([&] { return m_board->GetSize() == wxSize(200, 200); }));
    // 36 wanted, between 25 and 40: the board takes its room, the 40s scaled down.
    m_board->SetSize(290, 300);
    EXPECT_EQ(m_board->GetSquareSize(), 36);
    // 290 / 8 gives 36 whole pixels and 8 * 36 = 288, so the board gives up the two left over.
    ASSERT_TRUE(PumpUntil([&] { return m_board->GetSize() == wxSize(288, 288); }));
    EXPECT_EQ(m_board->SnapshotBackBuffer().GetWidth(), 288);
    EXPECT_NE(Rgb(BoardPixel("e2", 0, 2)), Rgb(BoardPixel("e4", 0, 2))); // a pawn, and an empty square

    // Under eight pixels: no squares, no buffers, no input.
    m_board->SetSize(7, 7);
    EXPECT_EQ(m_board->GetSquareSize(), 0);
    EXPECT_FALSE(m_board->SnapshotBackBuffer().IsOk());
    // A click must find no square here: the input stays idle and no move is made.
    SendMouse(wxEVT_LEFT_DOWN, wxPoint(3, 3));
    SendMouse(wxEVT_LEFT_UP, wxPoint(3, 3));
    EXPECT_TRUE(m_board->Input().IsIdle());
    EXPECT_EQ(m_game.GetCurrentPly(), 0);
}

TEST_F(BoardWndTest, SquaresSmallerThanEveryPictureStillShowBoardAndPieces)
{
    // The 96-dpi pictures start at 25; a 160-pixel board scales them down to 20.
    m_board->SetSize(160, 160);
    ASSERT_EQ(m_board->GetSquareSize(), 20);
    EXPECT_NE(Rgb(BoardPixel("e2", 0, 2)), Rgb(BoardPixel("e4", 0, 2))); // a pawn, and an empty square of its colour
    // An empty square in the plain window colour would mean that the board itself was not drawn.
    EXPECT_NE(Rgb(BoardPixel("d4")), Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    talvorn::testing::SaveBitmapForReview(m_board->SnapshotBackBuffer(), "board-scaled-20");
}

TEST_F(BoardWndTest, DraggingInvalidatesTwoSquaresAndRendersNothing)
{
    SendMouse(wxEVT_LEFT_DOWN, Centre("g1"));
    EXPECT_TRUE(m_board->Input().m_dragging);
    // Picking up the knight marks its target squares; f3 is one of them, and the colour is pure
    // green.
    EXPECT_EQ(m_board->Marks().m_squareColours[static_cast<size_t>(Square("f3"))], 0x00FF00u);
    const int renders = m_board->GetRenderCount();
    wxPoint at = Centre("g1");
    for (int step = 0; step < 5; ++step) {
        // Five such steps lead from (162, 187), the centre of g1, to (142, 142), already inside
        // f3. Each one invalidates 29 by 34 pixels: the 25 pixel square widened by the 4 and 9 it
        // moved.
        const wxPoint next(at.x - 4, at.y - 9);
        SendMouse(wxEVT_MOTION, next);
        // The union of the old and the new square under the piece.
        EXPECT_EQ(m_board->GetLastInvalidated(),
                  wxRect(at.x - 12, at.y - 12, 25, 25).Union(wxRect(next.x - 12, next.y - 12, 25, 25)));
        at = next;
    }
    // No events were pumped in between, so a render counted here would have come from the mouse
    // handling itself.
    EXPECT_EQ(m_board->GetRenderCount(), renders);
    SendMouse(wxEVT_LEFT_UP, Centre("f3"));
    EXPECT_EQ(m_game.GetCurrentPly(), 1);
    EXPECT_EQ(m_game.GetCurrentMove().GetMove(), Move("g1f3"));
    EXPECT_TRUE(m_board->Input().IsIdle());
}

TEST_F(BoardWndTest, RealPointerEventsEnterMoves)
{
    m_frame->Raise();
    ASSERT_TRUE(PumpUntil([&] { return m_board->IsShownOnScreen(); }));
    m_board->SetMayMove(true, true);
    // Real events arrive through the event loop, so the condition on the ply tells when the move
    // has been entered.
    ASSERT_TRUE(talvorn::testing::RealPointerDrag(*m_board, Square("e2"), Square("e4"), [&] {
        return m_game.GetCurrentPly() == 1;
    })) << "the pointer events did not arrive";
    // Black's reply is legal only once White's move stands, so this drag relies on the one above
    // having succeeded.
    ASSERT_TRUE(talvorn::testing::RealPointerDrag(*m_board, Square("e7"), Square("e5"),
                                                  [&] { return m_game.GetCurrentPly() == 2; }));
    EXPECT_EQ(m_game.GetCurrentMove().GetMove(), Move("e7e5"));
    // A capture left behind would keep sending the pointer's events to the board.
    EXPECT_FALSE(m_board->HasCapture());
}

// Answers every promotion question with a knight and notes the colours asked.
class KnightPromotion : public IPromotionPrompt {
public:
    std::optional<int> AskPromotionPiece(int colour) override
    {
        m_asked.push_back(colour);
        // The piece code is the colour times 8 plus the kind, so for White, colour 0, it is the
        // kind alone.
        return colour * 8 + kKnight;
    }
    std::vector<int> m_asked;
};

TEST_F(BoardWndTest, APromotionAsksThePromptItsOwnerHandsIn)
{
    // 1.b4 a5 2.bxa5 b6 3.axb6 Ba6 4.bxc7 Bc4: the pawn on c7 takes on b8 next.
    for (const char* move : {"b2b4", "a7a5", "b4a5", "b7b6", "a5b6", "c8a6", "b6c7", "a6c4"})
        m_game.EnterMove(Move(move));
    // Ends on the last rank, where the move needs a promotion piece before it is complete.
    const auto drag = [this] {
        SendMouse(wxEVT_LEFT_DOWN, Centre("c7"));
        SendMouse(wxEVT_MOTION, Centre("b8"));
        SendMouse(wxEVT_LEFT_UP, Centre("b8"));
    };
    drag();
    // The eight moves above are all that was played: the cancelled capture adds no ply and leaves
    // no piece picked up.
    EXPECT_EQ(m_game.GetCurrentPly(), 8) << "without a prompt the question counts as cancelled";
    EXPECT_TRUE(m_board->Input().IsIdle());

    KnightPromotion prompt;
    m_board->SetPromotionPrompt(&prompt);
    drag();
    ASSERT_EQ(m_game.GetCurrentPly(), 9);
    EXPECT_EQ(m_game.GetCurrentMove().GetMove(), ChessMove(Square("c7"), Square("b8"), kKnight));
    // Asked exactly once, and for White.
    EXPECT_EQ(prompt.m_asked, std::vector<int>{0});
    // The prompt lives only in this test, while the board lives until TearDown, so the pointer is
    // taken back.
    m_board->SetPromotionPrompt(nullptr);
}

TEST_F(BoardWndTest, PositionChangeDropsAHalfEnteredMove)
{
    // Press and release on one square only select the piece; the move still lacks its target.
    SendMouse(wxEVT_LEFT_DOWN, Centre("e2"));
    SendMouse(wxEVT_LEFT_UP, Centre("e2"));
    EXPECT_EQ(m_board->Input().m_selected, Square("e2"));
    // Entered in the game directly, so the board hears of it only as a position change, which must
    // clear the selection of e2.
    m_game.EnterMove(Move("d2d4"));
    EXPECT_TRUE(m_board->Input().IsIdle());
}

TEST_F(BoardWndTest, YellowArrowOnlyForTheOpponentsLastMove)
{
    SetDrawingLibraryAvailable(false);
    const wxColour yellow(255, 255, 0);
    m_game.EnterMove(Move("e2e4"));
    // e3 lies midway between e2 and e4, where an arrow for the move would pass; e6 does the same
    // for Black's move below.
    EXPECT_NE(BoardPixel("e3"), yellow); // the user's own move
    m_game.EnterMove(Move("e7e5"));
    EXPECT_EQ(Rgb(BoardPixel("e6")), Rgb(yellow));
    EXPECT_NE(Rgb(BoardPixel("e3")), Rgb(yellow));
    talvorn::testing::SaveBitmapForReview(m_board->SnapshotBackBuffer(), "board-after-e4-e5");

    // The frame's marks replace the arrows.
    const ChessMove mark = Move("d2d4");
    // A COLORREF holds red in its lowest byte, so this is the (255, 0, 0) checked below.
    const COLORREF red = 0x0000FF;
    m_board->SetArrows(&mark, &red, 1);
    EXPECT_EQ(Rgb(BoardPixel("d3")), Rgb(wxColour(255, 0, 0)));
    EXPECT_NE(Rgb(BoardPixel("e6")), Rgb(yellow));
}

TEST_F(BoardWndTest, CommandsToggleOptionsAndShowTheirCheckState)
{
    const struct {
        unsigned id;
        std::function<bool()> on;
    } commands[] = {
        {ID_THREATENED_SQUARES, [&] { return m_board->Options().m_threatenedSquares; }},
        {ID_CHANGE_SIDE, [&] { return m_board->GetOrientation() == 1; }},
        {ID_SINGLE_CLICK, [&] { return m_board->Options().m_singleClick; }},
        {ID_ALWAYS_QUEEN, [&] { return m_board->Options().m_alwaysQueen; }},
    };
    for (const auto& command : commands) {
        // The state is read first because the menu's check mark must match it before the command
        // runs, and the command must then reverse it.
        const bool before = command.on();
        CCmdUIProbe probe(command.id);
        probe.DoUpdate(*m_board, true);
        EXPECT_EQ(probe.m_check, before ? 1 : 0) << command.id;
        EXPECT_TRUE(m_board->ExecuteCommand(command.id));
        EXPECT_NE(command.on(), before) << command.id;
    }
    // Turned, a1 is at the top right.
    EXPECT_EQ(m_board->Input().SquareAt(8 * 25 - 1, 0), Square("a1"));

    // The fallbacks in the first two reads differ from the expected values, so a setting that was
    // not saved fails the test instead of passing by its default.
    CSettingsStore settings;
    m_board->SaveSettings(settings);
    EXPECT_EQ(settings.GetInt(L"Zeziv:SideToShow", 0), 1);
    EXPECT_EQ(settings.GetInt(L"Zeziv:SingleClickInput", 1), 0);
    settings.SetInt(L"Zeziv:ShowArrow", 0);
    m_board->LoadSettings(settings);
    EXPECT_FALSE(m_board->Options().m_lastMoveArrow);
    // Switched on in the loop above, it must still be on after saving and loading.
    EXPECT_TRUE(m_board->Options().m_alwaysQueen);
}

} // namespace
