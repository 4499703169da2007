// The move allotments of a clock from 5 ms to 90 minutes, with and without
// an increment and moves to go, which both builds must give alike. Normal
// clocks keep the base and soft limit they always had (the maximum is held to
// the move's share); a move no longer spends more than its share where the
// increment would drain the clock; on short clocks nothing planned reaches
// the clock, leaving a margin to answer in; and a clock with an increment is
// spent down to a floor kept against a stalled machine.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/TimeManagement.h"
#include "engines/quendra/tests/HostMemory.h"

namespace quendra_test {

struct ClockAllotment {
    int movesToGo, timeLeft, increment;
    int64_t base, soft, maximum;
};

// movesToGo 30 is also what a clock for the rest of the game gives.
inline constexpr ClockAllotment kClockAllotments[] = {
    // Short clocks: answer at once, or within a few milliseconds.
    {30, 5, 0, 0, 0, 0},
    {30, 5, 2, 0, 0, 0},
    {30, 24, 20, 0, 0, 0},
    {30, 53, 20, 1, 0, 1},
    // Along a game at 0.2 s + 2 ms and at 1 s + 10 ms: a share of the clock
    // as on any clock, down to 150 ms, where a move takes at most half the
    // increment and the clock grows back.
    {30, 200, 2, 3, 1, 3},
    {30, 160, 2, 2, 1, 2},
    {30, 150, 2, 1, 0, 1},
    {30, 100, 2, 1, 0, 1},
    {30, 1000, 10, 17, 10, 17},
    {30, 600, 10, 10, 6, 10},
    {30, 150, 10, 2, 1, 2},
    {30, 1000, 0, 7, 4, 17},
    {30, 2000, 20, 35, 21, 35},
    {1, 5, 0, 2, 1, 2},
    {1, 53, 20, 11, 6, 11},
    {1, 1000, 0, 188, 112, 188},
    // Normal clocks: base and soft limit as ever.
    {30, 3000, 0, 53, 31, 123},
    {30, 10000, 100, 441, 264, 738},
    {30, 60000, 0, 2281, 1368, 5132},
    {30, 60000, 1000, 3413, 2047, 5132},
    {30, 180000, 2000, 9233, 5539, 15679},
    {30, 300000, 0, 11656, 6993, 26226},
    {30, 900000, 10000, 46421, 27852, 78960},
    {30, 5400000, 0, 210875, 126525, 474468},
    {30, 5400000, 30000, 244858, 146914, 474468},
    {1, 60000, 0, 54750, 32850, 54750},
    {2, 10000, 0, 4921, 2952, 4921},
    {5, 60000, 0, 13687, 8212, 23464},
    {20, 300000, 0, 17483, 10489, 38147},
    {40, 5400000, 0, 210875, 126525, 474468},
    {10, 5400000, 30000, 664265, 398559, 1265250},
    // Late in a blitz game the increment no longer drains the clock: the
    // share holds the move to 3/32 of the reserve (was 3375 ms of 30 s).
    {30, 30000, 2000, 2496, 1497, 2496},
};

// Allots every case on a running clock, out of book, with the default extra
// quarter and without strength limiting.
inline void ExpectClockAllotments()
{
    using namespace quendra;
    InitEngineDefaults();
    NewGameRecord();
    g_engine.timeControlMode = kTimeModeClock;
    g_engine.timeLimitMs = kNoTimeLimit;
    g_engine.searchFlags = (g_engine.searchFlags | kFlagExtraTime) & ~kFlagStrengthLimited;
    g_time.bookEndPly = -100;
    g_searchMode.store(kModeNormal);
    for (const ClockAllotment& c : kClockAllotments) {
        AllocateMoveTime(c.movesToGo, c.timeLeft, c.increment);
        const auto where = ::testing::Message() << c.timeLeft << " ms, " << c.movesToGo << " to go, +" << c.increment;
        EXPECT_EQ(g_time.base, c.base) << where;
        EXPECT_EQ(g_time.softLimit, c.soft) << where;
        EXPECT_EQ(g_time.maximum, c.maximum) << where;
        EXPECT_EQ(g_time.hardLimit, c.base) << where;
        // The most the search may ever take leaves half the clock, or 1.5 s,
        // to answer in.
        EXPECT_LE(g_time.maximum, c.timeLeft - std::min(c.timeLeft / 2, 1500)) << where;
    }
    g_searchMode.store(kModeNone);
}

// Searches on clocks of a few dozen milliseconds answer with one best move.
// That they answer before the clock runs out is a promise of the machine's
// speed too: bench_stop_latency measures it. Call with the engine ready and
// `host` installed.
inline void ExpectShortClocksAnswered(TestHost& host)
{
    using namespace quendra;
    struct Case {
        int clock, increment;
    };
    for (const Case& c : {Case{24, 20}, Case{53, 20}, Case{200, 2}}) {
        SetPosition("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9", "");
        const size_t before = host.Reports("best").size();
        EngineGoParams p{};
        p.whiteTime = p.blackTime = c.clock;
        p.whiteIncrement = p.blackIncrement = c.increment;
        GoSearch(&p);
        EXPECT_EQ(host.Reports("best").size(), before + 1) << c.clock << " ms +" << c.increment;
    }
}

} // namespace quendra_test
