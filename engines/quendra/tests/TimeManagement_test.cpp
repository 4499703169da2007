// Time management: the allotment of a move, the game clocks from the
// periods, the strength-limit slow-down, the hard limit after a fail-low,
// and the driver's stops on a clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/PositionSetUp.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/Strength.h"
#include "engines/quendra/TimeManagement.h"
#include "engines/quendra/tests/ClockAllotments.h"
#include "engines/quendra/tests/HostMemory.h"

using namespace quendra;

namespace {

// Puts the engine's global state into clock mode with a normal search before a test runs, so the
// allotment functions can be called directly, with no search thread and no host. The state is
// global, so whatever a test changes and SetUp doesn't reset carries over to the next one.
class AllotmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitEngineDefaults();
        NewGameRecord();
        g_engine.timeControlMode = kTimeModeClock;
        g_searchMode.store(kModeNormal);
        // Puts the last book move far in the past, so the allotment sees no recent one.
        // WorkedExamples uses the same value for a distance of -1.
        g_time.bookEndPly = -100;
        g_engine.timeLimitMs = kNoTimeLimit;
    }
    void TearDown() override { g_searchMode.store(kModeNone); }
};

TEST_F(AllotmentTest, WorkedExamples)
{
    // The expected values show the proportions. In the first row the soft limit is three fifths of
    // the base (2281 gives 1368) and the maximum nine quarters of it (5132), both rounded down.
    // With one move to go the maximum equals the base, 54750, which is 5250 short of the full
    // clock.
    struct Case {
        int movesToGo, timeLeft, increment;
        bool extraTime;
        int bookDistance; // plies since the last book move, -1: none
        int64_t base, soft, maximum;
    };
    const Case cases[] = {
        {30, 60000, 0, true, -1, 2281, 1368, 5132},
        {1, 60000, 0, true, -1, 54750, 32850, 54750},
        {30, 33600, 0, false, 0, 1312, 787, 2812},
    };
    for (const Case& c : cases) {
        // Set or cleared for each row, because the flag stays in the engine state and would
        // otherwise leak from the row before.
        if (c.extraTime)
            g_engine.searchFlags |= kFlagExtraTime;
        else
            g_engine.searchFlags &= ~kFlagExtraTime;
        // Distance 0 means the ply just before the current count.
        g_time.bookEndPly = c.bookDistance < 0 ? -100 : g_board.plyCount - 1 - c.bookDistance;
        AllocateMoveTime(c.movesToGo, c.timeLeft, c.increment);
        EXPECT_EQ(g_time.base, c.base) << c.timeLeft;
        EXPECT_EQ(g_time.softLimit, c.soft) << c.timeLeft;
        EXPECT_EQ(g_time.maximum, c.maximum) << c.timeLeft;
    }
}

TEST_F(AllotmentTest, ClocksFromFiveMillisecondsToNinetyMinutes) { quendra_test::ExpectClockAllotments(); }

// Even when every move of a blitz game takes all it may (fail-lows each
// time), no move takes more than a tenth of the clock, and the clock lasts.
TEST_F(AllotmentTest, BlitzMovesLeaveTimeForTheRestOfTheGame)
{
    g_engine.searchFlags |= kFlagExtraTime;
    struct Control {
        int time, increment;
    };
    for (const Control& c : {Control{180000, 2000}, Control{60000, 0}, Control{300000, 0}, Control{2000, 20}}) {
        int64_t clock = c.time;
        for (int move = 1; move <= 120; ++move) {
            AllocateMoveTime(30, static_cast<int>(clock), c.increment);
            // The allotment for each move depends on the clock the last one left, so the first
            // failure ends the test. For 180000+2000 the first move may take at most 18000, which
            // leaves at least 164000.
            ASSERT_LE(g_time.maximum, clock / 10) << c.time << "+" << c.increment << " move " << move;
            clock += c.increment - g_time.maximum;
        }
        // The limit of a tenth a move doesn't ensure this by itself: 60000 ms cut by a tenth 120
        // times would end below 1 ms. The allotment has to shrink faster than that bound as the
        // clock runs down.
        EXPECT_GT(clock, 500) << c.time << "+" << c.increment;
    }
}

// Short clocks with an increment: a game of 200 moves, each taking all it
// may, spends the bank it started with and takes at least the increment a
// move; with a host that adds a millisecond to every move the clock still
// stays at the floor kept against a stalled machine.
TEST_F(AllotmentTest, ShortClocksSpendTheirBankDownToTheFloor)
{
    g_engine.searchFlags |= kFlagExtraTime;
    struct Control {
        int time, increment;
    };
    for (const Control& c : {Control{200, 2}, Control{1000, 10}}) {
        for (const int hostMs : {0, 1}) {
            int64_t clock = c.time, lowest = clock, taken = 0;
            for (int move = 1; move <= 200; ++move) {
                AllocateMoveTime(30, static_cast<int>(clock), c.increment);
                taken += g_time.maximum;
                // The host's delay is charged only after the allotment, which learns of it through
                // the smaller clock passed for the next move.
                clock += c.increment - g_time.maximum - hostMs;
                lowest = std::min(lowest, clock);
            }
            const auto where = ::testing::Message() << c.time << "+" << c.increment << ", host " << hostMs << " ms";
            // The lowest clock is taken after the increment is added, and it may lie below the
            // floor by at most one increment.
            EXPECT_GE(lowest, kClockFloorMs - c.increment) << where;
            if (hostMs == 0) {
                // Without host delay the clock ends at its start plus 200 increments minus the
                // time taken. Ending below the start therefore means more than 200 increments were
                // spent: over 400 ms for 200+2, over 2000 ms for 1000+10.
                EXPECT_LT(clock, c.time) << where;
                EXPECT_GE(taken, 200 * c.increment) << where;
            }
        }
    }
}

TEST_F(AllotmentTest, ClockFromRepeatingPeriod)
{
    ClearTimeControl();
    // Set after the clearing, so that the clearing can't undo it.
    g_engine.timeControlMode = kTimeModeClock;
    // White has made 45 moves, 40 in the first period and 5 in the second, so 35 remain. Two
    // periods have been granted, 240000 ms, and 100000 are used, which leaves 140000.
    g_time.period[1] = {120000, 0, 40, kPeriodForEver};
    g_board.plyBase = 89; // 45 moves made by White
    g_board.gameRecord[g_board.plyCount].timeUsed = 100000;
    g_board.gameRecord[g_board.plyCount].mover = kWhite;
    UpdateSideClock(kWhite);
    EXPECT_EQ(g_time.movesToGo[kWhite], 35);
    EXPECT_EQ(g_time.remaining[kWhite], 140000);
}

TEST_F(AllotmentTest, HostClockWithoutMovesToGoIsAFinalThirtyMovePeriod)
{
    SetTimeControl(0, 60000, 0);
    EXPECT_EQ(g_time.period[1].moves, 30);
    EXPECT_EQ(g_time.period[1].repeat, kPeriodRestOfGame);
    EXPECT_EQ(g_time.movesToGo[kWhite], 30);
    EXPECT_EQ(g_time.remaining[kWhite], 60000);
    // With a count of moves given, the period repeats for ever instead of covering the rest of the
    // game.
    SetTimeControl(5, 10000, 100);
    EXPECT_EQ(g_time.movesToGo[kWhite], 5);
    EXPECT_EQ(g_time.period[1].repeat, kPeriodForEver);
}

TEST_F(AllotmentTest, StrengthLimitSleepsToTheTargetRate)
{
    const SleepPlan plan = StrengthSleepPlan(5000, 1000, 0, 2000);
    EXPECT_EQ(plan.until, 4999);
    // An eighth of the 2999 between 2000 and 4999, rounded down.
    EXPECT_EQ(plan.step, 374);
    // An end of 0 means there is nothing to sleep for.
    EXPECT_EQ(StrengthSleepPlan(1000, 1000, 0, 2000).until, 0);
}

TEST_F(AllotmentTest, FailLowRaisesTheHardLimit)
{
    struct Case {
        int64_t maximum, ponder;
        int timeLimit;
        int64_t hard;
    };
    g_search.rootCount = 1;
    g_search.root[0].score = 0;
    g_search.root[0].line = nullptr;
    g_search.reportState = 0;
    // The results fit a cap of eight times the base plus the ponder time. The first row's maximum
    // of 5000 lies below 8000 and stands, the second is cut to the fixed limit of 7000, and the
    // third gives 8000 + 500.
    for (const Case& c :
         {Case{5000, 0, kNoTimeLimit, 5000}, Case{20000, 0, 7000, 7000}, Case{20000, 500, kNoTimeLimit, 8500}}) {
        g_time.base = 1000;
        g_time.maximum = c.maximum;
        g_time.ponderTime = c.ponder;
        g_engine.timeLimitMs = c.timeLimit;
        g_search.searchState = 2;
        g_search.stopCode = 0;
        UpdateIterationTimeLimit(0);
        EXPECT_EQ(g_time.hardLimit, c.hard);
    }
    // Removes the hand-made root move, which later tests would otherwise find in the global search
    // state.
    g_search.rootCount = 0;
    g_time.ponderTime = 0;
}

// Starts and quits the engine around each test, with a host that records the reports. The host is
// a member of the fixture, so it outlives the quit in TearDown.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetHostCallbacks(&host.callbacks);
        ASSERT_EQ(EngineIsReady(), 1);
    }
    void TearDown() override { QuitEngineNow(); }
    quendra_test::TestHost host;
};

TEST_F(DriverTest, ShortClocksAnswerWithABestMove) { quendra_test::ExpectShortClocksAnswered(host); }

TEST_F(DriverTest, ForcedMoveOnAClockStopsAfterThreeIterations)
{
    // The rook on a1 gives check and the knight's move to g1 is the only legal reply.
    SetPosition("5rk1/pppb1p1p/2n1p1pQ/8/3P4/2P1P2N/PP4PP/r6K w - - 0 1", "");
    EngineGoParams p{};
    p.whiteTime = 600000;
    const auto started = std::chrono::steady_clock::now();
    // The low five bits hold the stop code; the mask drops flags such as the one for a played
    // move.
    EXPECT_EQ(GoSearch(&p) & 31, kStopSingleMove);
    // Even a forced move isn't answered at once: the search must run for more than 250 ms, though
    // that is a tiny part of the ten minutes.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(251));
    EXPECT_GE(g_search.completedDepth, 3);
    EXPECT_EQ(g_search.rootCount, 1);
    EXPECT_EQ(host.Reports("best").size(), 1u);
}

// A forced move pondered for a while is played at the hit, without finishing
// the deep iteration the ponder search had under way: the hit itself sets the
// stop, so the search ends at its next poll.
TEST_F(DriverTest, PonderHitOnAForcedMoveStopsTheSearchAtOnce)
{
    SetPosition("5rk1/pppb1p1p/2n1p1pQ/8/3P4/2P1P2N/PP4PP/r6K w - - 0 1", "");
    // No search runs here. The root list, finished depth and mode are set by hand to look like a
    // ponder search under way, and the hit is applied on this thread.
    BeginSearchState();
    ScoreRootMoves();
    ASSERT_EQ(g_search.rootCount, 1);
    g_engine.timeControlMode = kTimeModeClock;
    g_search.completedDepth = 9;
    g_search.stopCode = 0;
    g_searchMode.store(kModePonder);
    RestartMoveTimer();
    // Longer than the 251 ms that the clock test above expects of a forced move, so the pondered
    // time alone suffices for the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RequestPonderHit();
    ApplyPonderHit();
    EXPECT_EQ(g_search.stopCode, kStopSingleMove);
    EXPECT_EQ(g_searchMode.load(), kModeNormal);
    g_searchMode.store(kModeNone);
}

TEST_F(DriverTest, PonderHitOnAForcedMovePlaysIt)
{
    SetPosition("5rk1/pppb1p1p/2n1p1pQ/8/3P4/2P1P2N/PP4PP/r6K w - - 0 1", "");
    EngineGoParams p{};
    p.ponder = 1;
    p.whiteTime = 600000;
    p.blackTime = 600000;
    int result = 0;
    std::thread search([&] { result = GoSearch(&p); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // While pondering, the forced move is held back, although the same position on a running clock
    // would have been answered long before.
    EXPECT_EQ(host.Reports("best").size(), 0u);
    RequestPonderHit();
    // The search thread writes the result, so it is read only after the join.
    search.join();
    EXPECT_EQ(result & 31, kStopSingleMove);
    EXPECT_EQ(host.Reports("best").size(), 1u);
}

TEST_F(DriverTest, MateInThreeStopsAtIterationFive)
{
    SetPosition("3r1r2/2qP1pk1/p2R2pp/7P/6P1/2pQ1R2/P1Bb1P2/6K1 w - - 1 34", "");
    EngineGoParams p{};
    p.moveTime = 60000;
    EXPECT_EQ(GoSearch(&p) & 31, kStopMateFound);
    EXPECT_EQ(g_search.completedDepth, 5);
    // A mate scores 8192 less its distance in plies: three own moves and two replies make 5, so
    // 8187.
    EXPECT_EQ(g_search.root[0].score, 8192 - 5);
}

// Analysis goes on after a mate is found, until the host stops it, and the
// mate's line holds every move of it: the queen sacrifice, the capture, the
// smothered mate.
TEST_F(DriverTest, AnalysisShowsTheWholeMateAndGoesOnUntilStopped)
{
    SetPosition("r2q1r1k/pp4pp/2p4N/8/8/1Q6/PP3PPP/4R1K1 w - - 0 1", "");
    EngineGoParams p{};
    p.infinite = 1;
    int result = 0;
    std::thread search([&] { result = GoSearch(&p); });
    const auto mateReported = [&] {
        // The value counts plies, not moves: 3 stands for the sacrifice, the capture and the
        // mating move.
        for (const auto& report : host.Reports("mate"))
            if (report.index <= 1 && report.value == 3) return true;
        return false;
    };
    // Polls in steps of 10 ms for about two seconds at the least, and stops as soon as the mate is
    // reported.
    for (int waited = 0; waited < 200 && !mateReported(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(mateReported());
    for (const auto& report : host.Reports("mate")) {
        if (report.index <= 1 && report.depth >= 3) {
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix; the line may go on after it.
            EXPECT_EQ(report.text.rfind("b3g8 f8g8 h6f7", 0), 0u) << report.text;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_GT(g_search.completedDepth, 3) << "the search went on past the mate";
    EXPECT_EQ(host.Reports("best").size(), 0u);
    RequestStop();
    search.join();
    ASSERT_EQ(host.Reports("best").size(), 1u);
    EXPECT_EQ(host.Reports("best")[0].text.rfind("b3g8", 0), 0u);
}

TEST_F(DriverTest, StoppedPonderLeavesTheRecordAlone)
{
    SetStartPosition("e2e4 e7e5");
    const int ply = g_board.plyCount;
    // A played move would be booked in the entry after the current ply, so this entry shows
    // whether the stopped ponder search wrote to the record.
    const uint16_t next = g_board.gameRecord[ply + 1].move;
    host.onStarted = [] { RequestStop(); };
    EngineGoParams p{};
    p.ponder = 1;
    p.whiteTime = 60000;
    GoSearch(&p);
    host.onStarted = nullptr;
    EXPECT_EQ(g_board.plyCount, ply);
    EXPECT_EQ(g_board.gameRecord[ply + 1].move, next);
    EXPECT_EQ(host.Reports("best").size(), 1u);
}

TEST_F(DriverTest, ClockSearchBooksItsMove)
{
    SetStartPosition("e2e4 e7e5");
    // Read before the search, which plays its move on the board and so may advance the count.
    const int ply = g_board.plyCount;
    EngineGoParams p{};
    p.whiteTime = 3000;
    const int result = GoSearch(&p);
    EXPECT_TRUE(result & kResultMovePlayed);
    EXPECT_EQ(g_board.gameRecord[ply + 1].move, g_search.root[0].move);
    EXPECT_TRUE(g_board.gameRecord[ply + 1].resultFlags & 16);
}

TEST_F(DriverTest, PonderHitBooksThePonderedTimeOnTheOpponentsMove)
{
    SetStartPosition("e2e4 e7e5");
    const int ply = g_board.plyCount;
    g_board.gameRecord[ply - 1].score = 40;
    // Time used accumulates per side, so the opponent's previous total stands two plies back and
    // the pondered time is added to it.
    const uint32_t before = g_board.gameRecord[ply - 2].timeUsed;
    host.onStarted = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        RequestPonderHit();
    };
    EngineGoParams p{};
    p.ponder = 1;
    p.whiteTime = 3000;
    p.blackTime = 3000;
    const int result = GoSearch(&p);
    host.onStarted = nullptr;
    EXPECT_TRUE(result & kResultMovePlayed);
    // The opponent's move carries the time pondered and the negated score.
    EXPECT_GE(g_board.gameRecord[ply].timeUsed, before + 60);
    EXPECT_LT(g_board.gameRecord[ply].timeUsed, before + 3000);
    EXPECT_EQ(g_board.gameRecord[ply].score, -40);
    EXPECT_EQ(g_board.gameRecord[ply].resultFlags, 0);
    // The search went on as a timed one and booked its own move.
    EXPECT_EQ(g_board.gameRecord[ply + 1].move, g_search.root[0].move);
    EXPECT_TRUE(g_board.gameRecord[ply + 1].resultFlags & 16);
    EXPECT_EQ(host.Reports("best").size(), 1u);
}

TEST_F(DriverTest, StrengthLimitedSearchUsesItsHorizonAndPlaysOneMove)
{
    SetPosition("2r2rk1/1b2qppp/p3pn2/1p6/3N4/P1B1P3/1P2BPPP/2RQ1RK1 w - - 0 17", "");
    // The rating is global and outlives the fixture, so it is put back after the search.
    const int savedElo = g_strength.strengthElo;
    g_strength.strengthElo = 2500;
    LimitStrengthOn();
    EngineGoParams p{};
    p.moveTime = 500;
    GoSearch(&p);
    LimitStrengthOff();
    g_strength.strengthElo = savedElo;
    EXPECT_EQ(host.Reports("best").size(), 1u);
    // The leaves of the iteration searched last lie at its strength horizon.
    bool matches = false;
    // How deep 500 ms reaches depends on the machine, so the horizon may match that of any depth
    // from 1 to 39. The check against the full horizon shows that the limit was in force.
    for (int depth = 1; depth < 40; ++depth)
        matches = matches || g_search.plyHorizon == StrengthPlyHorizon(2500, depth);
    EXPECT_LT(g_search.plyHorizon, kPlyHorizon);
    EXPECT_TRUE(matches) << g_search.plyHorizon;
}

} // namespace
