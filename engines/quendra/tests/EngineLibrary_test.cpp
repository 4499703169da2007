// The Quendra 13 library through its exports with a test callback record, and
// through the program's engine host.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "core/chess/Position.h"
#include "engineplay/EngineLibrary.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/Reports.h"
#include "engines/quendra/tests/HostMemory.h"
#include "engines/quendra/tests/LibraryExports.h"

using quendra_test::Report;
using quendra_test::TestHost;

namespace {

using quendra_test::Exports;
using quendra_test::Narrow;

// The static local loads the library on the first call, and each later call returns the same
// exports, so the tests here share one loaded library. The function is also the fixture's template
// argument, which puts the fixture on that same copy.
const Exports& Library()
{
    static Exports exports = quendra_test::LoadExports(QUENDRA13_PATH);
    return exports;
}

using ExportsTest = quendra_test::ExportsFixture<Library>;

TEST(ExportsDescribeTest, OptionLines)
{
    const char* expected[10] = {
        "option name Hash type spin min 1 max 2048 default 1",
        "option name Clear Hash type button",
        "option name MultiPV type spin min 1 max 127 default 1",
        "option name UCI_SearchMoves type check default true",
        "option name UCI_LimitStrength type check default false",
        "option name UCI_Elo type spin min 1000 max 2500 default 1800",
        "option name Play Style type combo default Active var Active var Aggressive var Solid",
        "option name \"Combinations\" type check default false",
        "option name \"Position Learning\" type check default true",
        "option name OwnBook type check default true",
    };
    for (int i = 0; i < 10; ++i) {
        // A null buffer of size 0 asks only for the length, which counts the terminating zero:
        // "option name Clear Hash type button" has 34 characters, so needed is 35.
        int needed = 0;
        ASSERT_EQ(Library().describeOption(i, nullptr, 0, &needed), 1);
        EXPECT_EQ(needed, static_cast<int>(std::strlen(expected[i])) + 1);
        // One unit short of the need, the call still returns 1 but must leave the buffer as it
        // was; the '#' fill would show a partial write.
        std::u16string tooShort(needed - 1, u'#');
        EXPECT_EQ(Library().describeOption(i, tooShort.data(), needed - 1, &needed), 1);
        EXPECT_EQ(tooShort, std::u16string(needed - 1, u'#'));
        std::u16string buffer(needed, u'#');
        EXPECT_EQ(Library().describeOption(i, buffer.data(), needed, &needed), 1);
        EXPECT_EQ(Narrow(buffer.substr(0, needed - 1)), expected[i]);
        EXPECT_EQ(buffer[needed - 1], 0);
    }
    // Valid indices run from 0 to 9. Outside them the call returns 0 and must not write the
    // length, which the odd starting value reveals.
    int untouched = 1234;
    EXPECT_EQ(Library().describeOption(10, nullptr, 0, &untouched), 0);
    EXPECT_EQ(Library().describeOption(-1, nullptr, 0, &untouched), 0);
    EXPECT_EQ(untouched, 1234);

    // With room for three units the name is cut to "Que" with no terminator, and the fourth unit
    // is a guard that must stay 'x'.
    char16_t name[4] = {u'x', u'x', u'x', u'x'};
    char16_t author[128];
    Library().getEngineData(name, 3, author, 128);
    EXPECT_EQ(std::u16string(name, 3), u"Que");
    EXPECT_EQ(name[3], u'x');
    // The name takes 10 of the 16 units. The array starts uninitialised, so a zero in its last
    // unit shows that the call writes to the end of the buffer, not just one terminator.
    char16_t full[16];
    Library().getEngineData(full, 16, author, 128);
    EXPECT_EQ(std::u16string(full), u"Quendra 13");
    EXPECT_EQ(full[15], 0);
}

TEST_F(ExportsTest, MemoryComesFromTheHostOnlyWhenReady)
{
    // Before IsReady the hash size is only remembered.
    EXPECT_EQ(Library().setOption(u"Hash", u"2"), 1);
    EXPECT_EQ(Library().setOption(u"Position Learning", u"false"), 1);
    EXPECT_TRUE(host.requests.empty());
    Ready();
    const size_t afterReady = host.requests.size();
    EXPECT_GT(afterReady, 0u);
    // 2 MB: 1 MB evaluation cache, two transposition tables of 512 KB.
    EXPECT_EQ(std::count(host.requests.begin(), host.requests.end(), size_t(512 * 1024)), 4);
    // A second IsReady succeeds without asking the host for more memory.
    EXPECT_EQ(Library().isReady(), 1);
    EXPECT_EQ(host.requests.size(), afterReady);

    // Values outside 1 to 2048, or not a number, must not cause a reallocation.
    for (const char16_t* ignored : {u"0", u"4096", u"-3", u"x"})
        Library().setOption(u"Hash", ignored);
    EXPECT_EQ(host.requests.size(), afterReady);
    // Once the engine is ready, a new size takes memory at once, while repeating the size in force
    // asks for nothing.
    Library().setOption(u"Hash", u"1");
    const size_t afterOne = host.requests.size();
    EXPECT_GT(afterOne, afterReady);
    Library().setOption(u"Hash", u"1");
    EXPECT_EQ(host.requests.size(), afterOne);
}

TEST_F(ExportsTest, FailedMemoryFailsIsReadyAndSearchStillAnswers)
{
    host.refuseAbove = 1000;
    // Asked twice, because a failed attempt must not leave the engine counting itself as ready.
    EXPECT_EQ(Library().isReady(), 0);
    EXPECT_EQ(Library().isReady(), 0);
    Go(Depth(2));
    EXPECT_EQ(host.Reports("best").size(), 1u);
}

TEST_F(ExportsTest, SmallHostRunsWithoutTables)
{
    // The PV buffers and learning table fit, no hash does.
    host.refuseAbove = 65536;
    host.requests.clear();
    Ready();
    Library().setStartPosition("e2e4");
    Go(Depth(3));
    ASSERT_EQ(host.Reports("best").size(), 1u);
    // Eight spaces are the text of an empty best move, so this requires a real move from a search
    // without hash tables.
    EXPECT_NE(host.Reports("best")[0].text, "        ");
}

TEST_F(ExportsTest, DepthSearchReportsThenOneBestMove)
{
    Ready();
    Library().setStartPosition("e2e4 e7e5 g1f3");
    Go(Depth(3));
    const std::vector<Report> best = host.Reports("best");
    ASSERT_EQ(best.size(), 1u);
    // A move's text is five characters: two squares and a place for the promotion piece, which is
    // a space here.
    EXPECT_EQ(best[0].text.size(), 5u);
    EXPECT_EQ(best[0].text.back(), ' ');
    EXPECT_EQ(host.Reports("started").size(), 1u);
    const std::vector<Report> pvs = host.Reports("pv");
    ASSERT_FALSE(pvs.empty());
    EXPECT_EQ(pvs.back().depth, 3);
    EXPECT_EQ(pvs.back().text.substr(0, 5), best[0].text);
    // The last report before the best move is the depth report of the total nodes.
    std::lock_guard lock(host.mutex);
    ASSERT_GE(host.reports.size(), 2u);
    EXPECT_EQ(host.reports[host.reports.size() - 2].kind, "depth");
    EXPECT_GT(host.reports[host.reports.size() - 2].nodes, 0);
}

TEST_F(ExportsTest, MultiPvLines)
{
    Ready();
    Library().setOption(u"MultiPV", u"3");
    // 128 is above the option's maximum of 127, so it must leave the 3 set before in force.
    Library().setOption(u"MultiPV", u"128");
    Library().setStartPosition("");
    Go(Depth(2));
    std::set<int> indices;
    for (const Report& r : host.Reports("pv"))
        if (r.depth == 2) indices.insert(r.index);
    EXPECT_EQ(indices, (std::set<int>{1, 2, 3}));
    // A clock search reports one line.
    EngineGoParams clock{};
    // MultiPV is still 3 here; the time on White's clock is what brings the search down to one
    // line. The depth limit keeps it short.
    clock.whiteTime = 1000;
    clock.depth = 2;
    Go(clock);
    for (const Report& r : host.Reports("pv"))
        EXPECT_EQ(r.index, 1);
}

TEST_F(ExportsTest, MateIsReportedInPlies)
{
    Ready();
    Library().setPosition("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "");
    Go(Depth(3));
    const std::vector<Report> mates = host.Reports("mate");
    ASSERT_FALSE(mates.empty());
    // The rook mates on a8 because Black's own pawns shut the king in. That is one ply, and no
    // reply is left to ponder on.
    EXPECT_EQ(mates.back().value, 1);
    EXPECT_EQ(mates.back().text, "a1a8 ");
    EXPECT_EQ(host.Reports("best")[0].text, "a1a8 ");
    EXPECT_EQ(host.Reports("best")[0].ponder, "(null)");
}

TEST_F(ExportsTest, NoLegalMoveGivesOneEmptyBestMove)
{
    Ready();
    // Black is already mated. Even the ponder and infinite modes must return by themselves, since
    // nothing here sends a stop or a ponder hit.
    for (int mode = 0; mode < 3; ++mode) {
        Library().setPosition("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "");
        EngineGoParams p = Depth(4);
        p.ponder = mode == 1;
        p.infinite = mode == 2;
        Go(p);
        const std::vector<Report> best = host.Reports("best");
        ASSERT_EQ(best.size(), 1u) << mode;
        EXPECT_EQ(best[0].text, "        ");
        EXPECT_EQ(best[0].ponder, "(null)");
    }
}

TEST_F(ExportsTest, StopInsideSearchStartedEndsAnInfiniteSearch)
{
    Ready();
    Library().setStartPosition("");
    // The stop arrives from inside the started callback, while go is still running, and it is the
    // only thing that can end this infinite search.
    host.onStarted = [] { Library().stop(); };
    EngineGoParams p{};
    p.infinite = 1;
    Go(p);
    EXPECT_EQ(host.Reports("best").size(), 1u);
    host.onStarted = nullptr;
}

TEST_F(ExportsTest, StopAndPonderHitFromAnotherThread)
{
    Ready();
    Library().setStartPosition("d2d4");
    // Mode 0 stops an infinite search and mode 1 a ponder search; mode 2 turns a ponder search
    // into one timed at 100 ms.
    for (int mode = 0; mode < 3; ++mode) {
        EngineGoParams p{};
        p.infinite = mode == 0;
        p.ponder = mode >= 1;
        p.moveTime = mode == 2 ? 100 : 0;
        // Library().go is called directly here, without the fixture's Go, so the reports of the
        // previous mode have to be cleared by hand.
        host.ClearReports();
        // go holds the calling thread until the search ends, so the signal must come from a second
        // thread. The 60 ms wait lets the search get under way first.
        std::thread other([mode] {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            if (mode == 2)
                Library().ponderHit();
            else
                Library().stop();
        });
        Library().go(&p);
        other.join();
        EXPECT_EQ(host.Reports("best").size(), 1u) << mode;
    }
    // A ponder hit without a ponder search is ignored.
    Library().ponderHit();
    Go(Depth(1));
    EXPECT_EQ(host.Reports("best").size(), 1u);
}

TEST_F(ExportsTest, SearchMovesRestrictTheRoot)
{
    Ready();
    Library().setStartPosition("");
    EngineGoParams p = Depth(3);
    p.searchMoves = "a2a3";
    Go(p);
    ASSERT_EQ(host.Reports("best").size(), 1u);
    EXPECT_EQ(host.Reports("best")[0].text, "a2a3 ");
    for (const Report& r : host.Reports("pv"))
        EXPECT_EQ(r.text.substr(0, 5), "a2a3 ");
}

TEST(ReportTest, ScoresInHostUnits)
{
    struct Case {
        int score;
        bool mate;
        int value;
    };
    // From 7800 up a score is a mate, given as 8192 minus its size in plies: 7800 gives 392 and
    // -8190 gives -2. Below that, 128 units make 100, cut toward zero: 7799 * 100 / 128 is
    // 6092.97, reported as 6092, and -1 becomes 0.
    for (const Case& c :
         {Case{7800, true, 392}, Case{7799, false, 6092}, Case{-7800, true, -392}, Case{-7799, false, -6092},
          Case{8191, true, 1}, Case{-8190, true, -2}, Case{-1, false, 0}, Case{128, false, 100}}) {
        int value = 0;
        EXPECT_EQ(quendra::ScoreToHostUnits(c.score, &value), c.mate) << c.score;
        EXPECT_EQ(value, c.value) << c.score;
    }
}

// Counts the callbacks of a search that runs while the test polls; the counters are atomic because
// the two may be on different threads.
class BestMoveListener : public talvorn::IEngineListener {
public:
    void OnDepth(int, int, int64_t, int64_t) override { }
    void OnCurrentMove(talvorn::ChessMove, int, int) override { }
    void OnBestMove(talvorn::ChessMove best, talvorn::ChessMove) override
    {
        // The move is stored before the count rises: a test that sees a nonzero count can then
        // read last, which is not atomic itself.
        last = best;
        ++count;
    }
    void OnPV(const talvorn::CPosition&, int, int, int, int, const talvorn::ChessMove*) override { ++pvs; }
    std::atomic<int> count{0};
    std::atomic<int> pvs{0};
    talvorn::ChessMove last;
};

TEST(HostTest, QuendraThroughTheEngineHost)
{
    talvorn::CEngineLibrary library;
    ASSERT_TRUE(library.Load(QUENDRA13_PATH_WIDE, true));
    EXPECT_EQ(library.GetName(), L"Quendra 13");
    EXPECT_EQ(library.GetAllOptions().size(), 10u);
    EXPECT_TRUE(library.SupportsMultiPV());
    EXPECT_TRUE(library.SupportsSearchMoves());
    EXPECT_TRUE(library.SupportsStrengthLimit());
    EXPECT_EQ(library.GetEloInForce(), 1800);
    BestMoveListener listener;
    library.AddListener(&listener);
    talvorn::CPosition start;
    start.SetStartPosition();
    EngineGoParams p{};
    p.depth = 3;
    ASSERT_TRUE(library.StartPositionSearch(start, p));
    // StartPositionSearch returns before the search is done, so this waits for the best move, up
    // to 1000 steps of 10 ms, about ten seconds.
    for (int i = 0; i < 1000 && listener.count == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(listener.count, 1);
    EXPECT_GT(listener.pvs, 0);
    EXPECT_TRUE(start.IsLegalMove(listener.last));
    // The library was given a pointer to a local object that is destroyed before the library is,
    // so the listener has to be removed first.
    library.RemoveListener(&listener);
    library.Unload();
}

} // namespace
