// 12.1's clock: the same allotments as 13's, and short clocks kept.
#include <gtest/gtest.h>

#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/tests/ClockAllotments.h"
#include "engines/quendra/tests/HostMemory.h"

namespace quendra {

namespace {

TEST(Variant121TimeManagementTest, ClocksFromFiveMillisecondsToNinetyMinutes) { quendra_test::ExpectClockAllotments(); }

TEST(Variant121TimeManagementTest, ShortClocksAnswerWithABestMove)
{
    quendra_test::TestHost host;
    SetHostCallbacks(&host.callbacks);
    ASSERT_EQ(EngineIsReady(), 1);
    quendra_test::ExpectShortClocksAnswered(host);
    QuitEngineNow();
}

} // namespace

} // namespace quendra
