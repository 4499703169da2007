/*
 * Checks how a time control is split into periods and how the two clocks run along a game. Times
 * are whole milliseconds and a period is written as {time, increment, moves}. The first and last
 * tests question the time control alone. The ClockState tests drive the clocks either one move at
 * a time with ApplyMove, or in one go with SetFromGame, which starts from the header and position
 * and then replays the move nodes. ApplyMove charges the side to move and passes the turn, so the
 * order of the calls decides whose clock changes.
 */
#include "core/chess/ClockState.h"
#include "core/chess/GameHeader.h"
#include "core/chess/MoveLine.h"
#include "core/chess/MoveNode.h"
#include "core/chess/Position.h"
#include "core/chess/TimeControl.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <climits>

namespace talvorn {

namespace {

CTimeControl Periods(std::initializer_list<TimeControlPeriod> periods)
{
    CTimeControl tc;
    for (const auto& p : periods)
        tc.Add(p);
    return tc;
}

TEST(TimeControl, FindPeriodForMove)
{
    // Move 44 is 4 moves into the second period, so 20 - 4 = 16 are left. Move 69 is 29 moves past
    // the first period; 29 % 20 = 9 in the repeated one, which leaves 11. INT_MAX leaves a
    // remainder of 7, hence 13.
    const CTimeControl classic = Periods({{7200000, 0, 40}, {3600000, 0, 20}});
    const CTimeControl negative = Periods({{60000, 0, 10}, {30000, 0, -5}});
    const CTimeControl onlyNegative = Periods({{60000, 0, -1}});
    struct Case {
        const CTimeControl* tc;
        int move;
        int period, movesLeft;
    } cases[] = {
        {&classic, 0, 0, 40},       {&classic, 39, 0, 1},  {&classic, 40, 1, 20},
        {&classic, 44, 1, 16},      {&classic, 69, 1, 11},                        // the last period repeats
        {&classic, INT_MAX, 1, 13}, {&negative, 3, 0, 7},  {&negative, 12, 1, 0}, // a negative length lasts to the end
        {&onlyNegative, 500, 0, 0},
    };
    for (const auto& c : cases) {
        int movesLeft = -99;
        EXPECT_EQ(FindPeriodForMove(*c.tc, c.move, movesLeft), c.period) << c.move;
        EXPECT_EQ(movesLeft, c.movesLeft) << c.move;
    }
    // Preset to a value other than 0, to show that the out parameter is overwritten even when no
    // period is found.
    int movesLeft = 5;
    EXPECT_EQ(FindPeriodForMove(CTimeControl(), 3, movesLeft), -1);
    EXPECT_EQ(movesLeft, 0);
    EXPECT_EQ(classic, Periods({{7200000, 0, 40}, {3600000, 0, 20}}));
    EXPECT_FALSE(classic == Periods({{7200000, 0, 40}}));
}

TEST(ClockState, ClocksAlongAGame)
{
    // Increment, no period change ever.
    CClockState fischer;
    fischer.m_timeControl = Periods({{300000, 2000, 0}});
    fischer.m_remaining[0] = fischer.m_remaining[1] = 300000;
    fischer.ApplyMove(10000);
    // 300000 - 10000 + 2000: the increment is added after the time used is taken off.
    EXPECT_EQ(fischer.m_remaining[0], 292000);
    EXPECT_EQ(fischer.m_movesLeft, 0);
    EXPECT_EQ(fischer.m_sideToMove, 1);

    // Two moves in a minute, then 30 seconds for the rest.
    CGameHeader header;
    header.m_timeControl = Periods({{60000, 0, 2}, {30000, 0, 0}});
    CClockState clock;
    clock.SetFromGame(header, CPosition(), {}, -1);
    EXPECT_EQ(clock.m_remaining[0], 60000);
    EXPECT_EQ(clock.m_movesLeft, 2);
    clock.ApplyMove(5000);
    clock.ApplyMove(7000);
    // One move by each side has been played, so the count for the first period has gone from 2 to
    // 1.
    EXPECT_EQ(clock.m_movesLeft, 1);
    clock.ApplyMove(1000);
    clock.ApplyMove(1000);
    EXPECT_EQ(clock.m_periodIndex, 1);
    // The time left over is kept and the new period's time added: 60000 - 5000 - 1000 + 30000 =
    // 84000 for index 0, and 82000 for index 1, which used 7000 + 1000.
    EXPECT_EQ(clock.m_remaining[0], 60000 - 6000 + 30000);
    EXPECT_EQ(clock.m_remaining[1], 60000 - 8000 + 30000);
    EXPECT_EQ(clock.m_sideToMove, 0);

    // Without a time control the clocks count up.
    CClockState free;
    free.ApplyMove(3000);
    free.ApplyMove(4000);
    free.ApplyMove(500);
    EXPECT_EQ(free.m_remaining[0], 3500);
    EXPECT_EQ(free.m_remaining[1], 4000);
}

TEST(ClockState, SetFromGameUsesHeaderClocksAndReplaysMoveTimes)
{
    CGameHeader header;
    header.m_timeControl = Periods({{60000, 1000, 40}});
    header.m_blackClock = 50000;
    CMoveNode first, second;
    first.m_annotations.SetMoveTime(4000);
    second.m_annotations.SetMoveTime(2500);
    CClockState clock;
    // A last argument of 0 replays no node, so the starting clocks show: the period's 60000 for
    // White, for whom the header gives no reading here, and the header's 50000 for Black.
    clock.SetFromGame(header, CPosition(), {&first, &second}, 0);
    EXPECT_EQ(clock.m_remaining[0], 60000);
    EXPECT_EQ(clock.m_remaining[1], 50000);
    // A count larger than the line replays all of it: 60000 - 4000 + 1000 and 50000 - 2500 + 1000.
    // The tests with -1 also replay the whole list.
    clock.SetFromGame(header, CPosition(), {&first, &second}, 7);
    EXPECT_EQ(clock.m_remaining[0], 57000);
    EXPECT_EQ(clock.m_remaining[1], 48500);
    // A start position at move 41 is in the repeated period with 40 moves left.
    CClockState later;
    later.SetFromGame(header, CPosition(L"4k3/8/8/8/8/8/8/4K3 w - - 0 41"), {}, -1);
    EXPECT_EQ(later.m_movesLeft, 40);
}

TEST(ClockState, ClockReadingsSetTheMoverAndNoClockGoesBelowZero)
{
    // An online game: three minutes and two seconds a move, the clock
    // reading after each move; then a move time larger than the clock.
    CGameHeader header;
    header.m_timeControl = Periods({{180000, 2000, 0}});
    CMoveNode first, second, third;
    first.m_annotations.SetClockTime(179000);
    second.m_annotations.SetClockTime(175000);
    third.m_annotations.SetMoveTime(900000);
    CClockState clock;
    // A reading replaces the computed clock and gets no increment on top, or the values would be
    // 2000 higher.
    clock.SetFromGame(header, CPosition(), {&first, &second}, -1);
    EXPECT_EQ(clock.m_remaining[0], 179000);
    EXPECT_EQ(clock.m_remaining[1], 175000);
    clock.SetFromGame(header, CPosition(), {&first, &second, &third}, -1);
    EXPECT_EQ(clock.m_remaining[0], 2000); // nothing left, then the increment
}

TEST(TimeControl, PeriodMinutesAndIncrementSeconds)
{
    // Both conversions drop the fraction: 90500 ms is 1 minute and 2999 ms is 2 seconds.
    const CTimeControl periods = Periods({{90500, 2999, 0}, {7200000, 30000, 40}});
    EXPECT_EQ(periods.GetPeriodMinutes(0), 1);
    EXPECT_EQ(periods.GetPeriodIncrementSeconds(0), 2);
    EXPECT_EQ(periods.GetPeriodMinutes(1), 120);
    EXPECT_EQ(periods.GetPeriodIncrementSeconds(1), 30);
    EXPECT_THROW(periods.GetPeriodMinutes(2), CInvalidArgException);
    EXPECT_THROW(periods.GetPeriodIncrementSeconds(-1), CInvalidArgException);
    // Without any period both are 0 whatever the index.
    EXPECT_EQ(CTimeControl().GetPeriodMinutes(0), 0);
    EXPECT_EQ(CTimeControl().GetPeriodIncrementSeconds(3), 0);
}

} // namespace

} // namespace talvorn
