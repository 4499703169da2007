/*
 * Checks the helpers that turn an engine's raw text and numbers into what the host reports. They
 * are plain functions without shared state, so each case stands alone.
 */
#include "engineplay/EngineReports.h"
#include "engineplay/tests/EngineReportRecorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace talvorn;
using namespace talvorn::enginetest;

namespace {

TEST(EngineReports, LinesStopAtTheFirstMoveThatIsNotLegal)
{
    struct Case {
        const char* text;
        int maxMoves;
        const char* expected;
    };
    const Case cases[] = {
        {"e2e4 e7e5 g1f3", 8, "e2e4 e7e5 g1f3"},
        {"e2e4 e2e4 g1f3", 8, "e2e4"},      // the second move has no piece to move
        {"e2e4 0000 e7e5", 8, "e2e4"},      // a null move ends the line
        {"e2e4 e7e5 g1f3", 2, "e2e4 e7e5"}, // cut at the buffer's size
        {"e2e5", 8, ""},
        {"", 8, ""},
    };
    // The buffer holds eight moves, the largest maxMoves in the table, so a new case with a longer
    // limit needs a larger buffer.
    for (const Case& c : cases) {
        ChessMove moves[8];
        const int count = ParseEngineLine(StartPosition(), c.text, moves, c.maxMoves);
        EXPECT_EQ(Text(moves, count), c.expected) << c.text;
    }
    ChessMove moves[1];
    EXPECT_EQ(ParseEngineLine(StartPosition(), nullptr, moves, 1), 0);
}

TEST(EngineReports, BestMoveLineTakesTheFirstWordAndThePonderMove)
{
    EXPECT_EQ(BestMoveLine("e2e4 junk", "e7e5"), "e2e4 e7e5");
    EXPECT_EQ(BestMoveLine("e2e4\tjunk", nullptr), "e2e4");
    // A space or tab ends the first word, so a leading space makes that word empty. The result is
    // then empty even when a ponder move is given.
    EXPECT_EQ(BestMoveLine(" e2e4", "e7e5"), "");
    EXPECT_EQ(BestMoveLine(nullptr, "e7e5"), "");
}

TEST(EngineReports, NodesPerSecondAndMateScores)
{
    // The time is in milliseconds: 1000 nodes in 20 ms are 1000 * 1000 / 20 = 50000 per second. A
    // time of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(NodesPerSecond(1000, 20), 50000);
    EXPECT_EQ(NodesPerSecond(1000, 0), 0);
    EXPECT_EQ(NodesPerSecond(0, 10), 0);
    // No overflow for counts near the largest value.
    const int64_t most = std::numeric_limits<int64_t>::max() / 2;
    EXPECT_EQ(NodesPerSecond(most, 1000), most);
    // Counts 3 and -2 give the same size with opposite signs, so a change to the formula has to
    // keep this offset between the two sides.
    EXPECT_EQ(MateScoreOf(3), 32764);
    EXPECT_EQ(MateScoreOf(-2), -32764);
}

} // namespace
