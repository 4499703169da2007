// The clocks' rules without a window: ticks given by hand.
#include "views/ClockModel.h"

#include "core/chess/CoordinateMove.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace clock_model_test {

using namespace talvorn;

namespace {

ChessMove Move(const char* text)
{
    ChessMove move;
    ParseCoordinateMove(text, move);
    return move;
}

void UseTimeControl(CGame& game, CClockModel& clock, int minutes)
{
    CGameHeader header = game.GetHeader();
    header.m_timeControl.Add({minutes * 60000, 0, 0});
    game.SetHeader(header);
    clock.SetFromGame(game);
}

TEST(ClockModel, CountsDownWithABlinkingColonAndCountsUpWithoutATimeControl)
{
    CGame game;
    CClockModel clock;
    EXPECT_EQ(clock.ClockText(0), L"10:00");
    UseTimeControl(game, clock, 10);
    clock.Start(1000, &game);
    EXPECT_TRUE(clock.IsRunning());
    CClockModel::Tick tick = clock.OnTick(2000, &game);
    EXPECT_TRUE(tick.m_secondChanged);
    EXPECT_EQ(tick.m_side, 0);
    EXPECT_EQ(clock.ClockText(0), L"09 59");
    EXPECT_EQ(clock.ClockText(1), L"10:00"); // the waiting clock does not blink
    clock.OnTick(3000, &game);
    EXPECT_EQ(clock.GetTime(0), 598000);
    EXPECT_TRUE(clock.OnTick(3400, &game).m_secondChanged);  // 597.6 s
    EXPECT_FALSE(clock.OnTick(3800, &game).m_secondChanged); // 597.2 s
    clock.SetTime(0, 100 * 60000);
    EXPECT_EQ(clock.ClockText(0), L"100:00");
    clock.SetTime(1, 41700);
    EXPECT_EQ(clock.ClockText(1), L"00:41"); // running: whole seconds
    EXPECT_TRUE(clock.Stop());
    EXPECT_EQ(clock.ClockText(1), L"00:41.7");
    EXPECT_FALSE(clock.Stop());

    CGame untimed;
    CClockModel up;
    up.SetFromGame(untimed);
    EXPECT_EQ(up.ClockText(0), L"00:00");
    up.Start(0, &untimed);
    up.OnTick(1500, &untimed);
    up.OnTick(2500, &untimed);
    EXPECT_EQ(up.GetTime(0), 2500);
    EXPECT_EQ(up.ClockText(0), L"00:02");
}

TEST(ClockModel, AFallenFlagLosesOnTimeAndAStartClearsTheReason)
{
    CGame game;
    CClockModel clock;
    UseTimeControl(game, clock, 10);
    game.EnterMove(Move("e2e4"));
    clock.SetFromGame(game);
    clock.Start(0, &game);
    clock.SetTime(1, 300);
    const CClockModel::Tick tick = clock.OnTick(1000, &game);
    EXPECT_TRUE(tick.m_flagFell);
    EXPECT_EQ(tick.m_side, 1);
    EXPECT_EQ(clock.GetTime(1), 0);
    EXPECT_EQ(game.Header().GetResult(), GameResult::WhiteWins);
    EXPECT_EQ(game.Header().m_resultReason, 1);
    clock.Start(1000, &game);
    EXPECT_EQ(game.Header().m_resultReason, 0);
}

// Whichever side's flag falls, the player's or the engine's, the game is
// lost on time only when the opponent could still mate.
TEST(ClockModel, AFallenFlagDrawsWhenTheOpponentCannotMate)
{
    const struct {
        const wchar_t* fen;
        GameResult whiteFlag; // White's flag falls with White to move
        GameResult blackFlag;
    } cases[] = {
        {L"7k/8/8/8/8/8/PPP5/1K6", GameResult::Draw, GameResult::WhiteWins},        // bare king
        {L"7k/8/8/8/8/8/8/1KQ3n1", GameResult::Draw, GameResult::WhiteWins},        // king and knight
        {L"7k/8/8/8/8/8/PPP5/1K4n1", GameResult::BlackWins, GameResult::WhiteWins}, // the pawns can block
        {L"7k/8/8/8/8/8/8/1KQ3b1", GameResult::Draw, GameResult::WhiteWins},        // king and bishop
        {L"7k/8/8/8/8/8/8/1K4nn", GameResult::BlackWins, GameResult::Draw},         // two knights
        {L"6rk/8/8/8/8/8/8/1K6", GameResult::BlackWins, GameResult::Draw},          // mating material
    };
    for (const auto& c : cases) {
        for (const int side : {0, 1}) {
            SCOPED_TRACE(std::string(c.fen, c.fen + std::wstring(c.fen).size()) + (side == 0 ? " w" : " b"));
            CGame game(CPosition(std::wstring(c.fen) + (side == 0 ? L" w - - 0 1" : L" b - - 0 1")));
            CClockModel clock;
            UseTimeControl(game, clock, 1);
            clock.Start(0, &game);
            EXPECT_TRUE(clock.OnTick(61000, &game).m_flagFell);
            EXPECT_EQ(game.Header().GetResult(), side == 0 ? c.whiteFlag : c.blackFlag);
            EXPECT_EQ(game.Header().m_resultReason, 1) << "the clock ended the game";
        }
    }
}

TEST(ClockModel, AMoveBooksTheTimeUsedAndTheIncrement)
{
    CGame game;
    CClockModel clock;
    CGameHeader header = game.GetHeader();
    header.m_timeControl.Add({60000, 2000, 0});
    game.SetHeader(header);
    clock.SetFromGame(game);
    EXPECT_EQ(clock.GetIncrement(), 2000);
    clock.Start(0, &game);
    clock.OnTick(5000, &game);
    EXPECT_EQ(clock.MoveMade(), 5000);
    EXPECT_EQ(clock.GetTime(0), 57000);
    clock.ApplyMoveTime(1000);
    EXPECT_EQ(clock.GetTime(1), 61000);
}

// Navigation never changes a running clock: stepping through the game while
// it runs refunds no time and keeps the mover's clock going; a stopped clock
// shows the times stored up to the position shown.
TEST(ClockModel, NavigationLeavesARunningClockAloneAndAStoppedOneFollows)
{
    struct Case {
        const char* name;
        std::function<void(CGame&)> navigate;
    };
    const Case steps[] = {
        {"back", [](CGame& game) { game.GoBack(); }},
        {"back and forward", [](CGame& game) { game.GoBack(), game.GoForward(); }},
        {"two back", [](CGame& game) { game.GoBack(), game.GoBack(); }},
    };
    for (const Case& step : steps) {
        for (const bool running : {true, false}) {
            SCOPED_TRACE(std::string(step.name) + (running ? " running" : " stopped"));
            CGame game;
            CClockModel clock;
            UseTimeControl(game, clock, 3);
            clock.Start(0, &game);
            clock.OnTick(10000, &game);
            game.EnterMove(Move("e2e4"));
            game.GetCurrentMove().m_annotations.SetMoveTime(clock.MoveMade()); // White 2:50
            clock.OnTick(14000, &game);
            game.EnterMove(Move("e7e5"));
            game.GetCurrentMove().m_annotations.SetMoveTime(clock.MoveMade()); // Black 2:56
            clock.OnTick(31000, &game);                                        // White 2:33
            if (!running) clock.Stop();
            step.navigate(game);
            const bool setAgain = clock.OnNavigated(game);
            EXPECT_EQ(setAgain, !running);
            if (running) {
                EXPECT_TRUE(clock.IsRunning());
                EXPECT_EQ(clock.GetTime(0), 153000);
                clock.OnTick(34000, &game);
                EXPECT_EQ(clock.GetTime(0), 150000) << "the mover's clock runs on";
                EXPECT_EQ(clock.GetTime(1), 176000);
            } else {
                EXPECT_EQ(clock.GetTime(0), game.GetCurrentPly() >= 1 ? 170000 : 180000);
                EXPECT_EQ(clock.GetTime(1), game.GetCurrentPly() >= 2 ? 176000 : 180000);
            }
        }
    }
}

// A new move books the mover's time; when the running clock is not on the
// mover's side (stepped back an odd number of moves) the clocks are set from
// the game instead, with nothing booked.
TEST(ClockModel, AMoveEnteredBooksTheMoverOnlyWhenTheClockIsOnItsSide)
{
    CGame game;
    CClockModel clock;
    UseTimeControl(game, clock, 3);
    clock.Start(0, &game);
    clock.OnTick(4000, &game);
    game.EnterMove(Move("e2e4"));
    EXPECT_EQ(clock.OnMoveEntered(game), std::optional<int>(4000));
    EXPECT_EQ(clock.GetTime(0), 176000);

    clock.OnTick(6000, &game);
    game.GoBack();
    EXPECT_FALSE(clock.OnNavigated(game));
    game.EnterMove(Move("d2d4"));
    EXPECT_EQ(clock.OnMoveEntered(game), std::nullopt);
    EXPECT_EQ(clock.GetTime(0), 180000);
    EXPECT_EQ(clock.GetTime(1), 180000);
}

} // namespace

} // namespace clock_model_test
