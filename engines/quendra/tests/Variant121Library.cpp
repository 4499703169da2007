// The 12.1 library through its exports, and both libraries side by side
// through the program's engine host.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "core/chess/Position.h"
#include "engineplay/EngineLibrary.h"
#include "engines/quendra/tests/HostMemory.h"
#include "engines/quendra/tests/LibraryExports.h"

using quendra_test::Exports;
using quendra_test::Narrow;
using quendra_test::Report;
using quendra_test::TestHost;

namespace {

// Loaded on first use and then shared by every test that calls it, so option changes outlive a
// test unless they are put back. It is also the template argument of the exports fixture below.
const Exports& Library()
{
    static Exports exports = quendra_test::LoadExports(QUENDRA121_PATH);
    return exports;
}

// Asks twice: a null buffer first yields the needed length, terminator included, and then a buffer
// of exactly that size is filled. The '#' filling makes a missing terminator show up in the check
// of the last character. An index that is refused gives "(none)".
std::string Line(int index)
{
    int needed = 0;
    if (!Library().describeOption(index, nullptr, 0, &needed)) return "(none)";
    std::u16string buffer(needed, u'#');
    EXPECT_EQ(Library().describeOption(index, buffer.data(), needed, &needed), 1);
    EXPECT_EQ(buffer.back(), 0);
    return Narrow(buffer.substr(0, needed - 1));
}

// Function symbols a library exports.
std::set<std::string> ExportedFunctions(const char* path)
{
    std::set<std::string> names;
    FILE* pipe = popen((std::string("nm -D --defined-only ") + path).c_str(), "r");
    // An empty set is also the result when nothing can be listed; the comparison with the twelve
    // names then fails.
    if (!pipe) return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char type = 0;
        char name[400] = {};
        // The address is skipped by %*s and not counted, so a full match is 2. T, W and i are
        // global, weak and indirect functions; data symbols are passed over. The width 399 leaves
        // room for the terminator in name.
        if (std::sscanf(line, "%*s %c %399s", &type, name) == 2 && (type == 'T' || type == 'W' || type == 'i'))
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

// Checks the text and order of the lines, then the buffer rules: the length is reported even
// without a buffer, a short buffer is not written, and an index outside 0 to 9 returns 0.
TEST(Variant121LibraryTest, TenOptionLines)
{
    const char* expected[10] = {
        "option name Hash type spin min 1 max 2048 default 1",
        "option name Clear Hash type button",
        "option name MultiPV type spin min 1 max 127 default 1",
        "option name Play Style type combo default Active var Active var Aggressive var Solid",
        "option name Selectivity type spin min 0 max 7 default 7",
        "option name Pruning type spin min 0 max 16 default 10",
        "option name \"Combinations\" type check default false",
        "option name \"Extend Search\" type check default true",
        "option name \"Position Learning\" type check default true",
        "option name OwnBook type check default true",
    };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Line(i), expected[i]) << i;
    int needed = 0;
    EXPECT_EQ(Library().describeOption(3, nullptr, 0, &needed), 1);
    // The Play Style line has 84 characters, and the terminator makes 85.
    EXPECT_EQ(needed, 85);
    // A buffer one short is left alone.
    std::u16string shortBuffer(84, u'#');
    EXPECT_EQ(Library().describeOption(3, shortBuffer.data(), 84, &needed), 1);
    EXPECT_EQ(shortBuffer, std::u16string(84, u'#'));
    // A marker value: a refused index must leave the length argument unwritten too.
    int untouched = 1234;
    EXPECT_EQ(Library().describeOption(10, nullptr, 0, &untouched), 0);
    EXPECT_EQ(Library().describeOption(-1, nullptr, 0, &untouched), 0);
    EXPECT_EQ(untouched, 1234);

    char16_t name[32];
    char16_t author[64];
    Library().getEngineData(name, 32, author, 64);
    EXPECT_EQ(std::u16string(name), u"Quendra 12.1");
}

// The file a host loads exports nothing itself: the engine library it needs
// exports the twelve names.
TEST(Variant121LibraryTest, ExportsOnlyTheTwelveNames)
{
    // Comparing whole sets catches a surplus export as well as a missing one.
    const std::set<std::string> twelve(kEngineExportNames, kEngineExportNames + 12);
    EXPECT_EQ(ExportedFunctions(QUENDRA121_ENGINE_PATH), twelve);
    EXPECT_EQ(ExportedFunctions(QUENDRA13_ENGINE_PATH), twelve);
    EXPECT_TRUE(ExportedFunctions(QUENDRA121_PATH).empty());
    EXPECT_TRUE(ExportedFunctions(QUENDRA13_PATH).empty());
}

using Variant121ExportsTest = quendra_test::ExportsFixture<Library>;

TEST_F(Variant121ExportsTest, RefusedHashFailsStartUp)
{
    // The PV buffers and learning table are granted, no hash block is.
    host.allocationsLeft = 2;
    // Start-up has to report the refusal as 0 instead of going on without a hash table.
    EXPECT_EQ(Library().isReady(), 0);
}

// The host records a request even when it refuses it, so the test can read the size asked for
// without 2048 MB being granted.
TEST_F(Variant121ExportsTest, HashAsksTheHostForTheWholeSplit)
{
    // Start-up comes first so that its own allocations are already in the list when the count is
    // taken.
    ASSERT_EQ(Library().isReady(), 1);
    host.refuseAbove = 64 * 1024 * 1024;
    const size_t before = host.requests.size();
    // Below the minimum, above the maximum, negative and not a number: each is answered with 1
    // like a valid value, but must not lead to a request.
    for (const char16_t* ignored : {u"0", u"2049", u"-1", u"x"})
        EXPECT_EQ(Library().setOption(u"Hash", ignored), 1);
    EXPECT_EQ(host.requests.size(), before);
    EXPECT_EQ(Library().setOption(u"Hash", u"2048"), 1);
    // 2048 MB: the first of the two 512 MB evaluation-cache blocks is asked for first.
    ASSERT_GT(host.requests.size(), before);
    EXPECT_EQ(host.requests[before], size_t(512) << 20);
}

TEST_F(Variant121ExportsTest, TimedSearchReportsEveryLineAndALegalMove)
{
    ASSERT_EQ(Library().isReady(), 1);
    Library().setOption(u"MultiPV", u"3");
    Library().setStartPosition("e2e4 e7e5");
    EngineGoParams clock{};
    // A clock long enough that depth 3 ends the search even on a loaded machine.
    clock.whiteTime = 60000;
    clock.blackTime = 60000;
    clock.depth = 3;
    Go(clock);
    std::set<int> indices;
    // The set folds repeated reports of a line together, and the depth test keeps earlier
    // iterations from filling in for a missing line.
    for (const Report& r : host.Reports("pv"))
        if (r.depth == 3) indices.insert(r.index);
    EXPECT_EQ(indices, (std::set<int>{1, 2, 3}));
    ASSERT_EQ(host.Reports("best").size(), 1u);
    // The library stays loaded for the following tests, so the setting goes back to its default.
    Library().setOption(u"MultiPV", u"1");
}

TEST_F(Variant121ExportsTest, FirstRepetitionAtTheRootIsSearchedOn)
{
    ASSERT_EQ(Library().isReady(), 1);
    // The only legal move returns to a position seen once: 13 decides it as
    // a draw before the first iteration, 12.1 scores it as one and searches.
    Library().setPosition("6r1/8/8/8/8/5k1p/8/7K w - - 0 1", "h1h2 g8g7 h2h1 g7g8");
    // The four moves lead back to the starting position, and h1h2 then repeats the position after
    // the first of them.
    EngineGoParams p{};
    p.depth = 3;
    EXPECT_NE(Go(p) & 0x1F, 4);
    ASSERT_EQ(host.Reports("best").size(), 1u);
    EXPECT_EQ(host.Reports("best")[0].text, "h1h2 ");
    // The last line reported has the full depth, so the iterations really ran.
    EXPECT_EQ(host.Reports("pv").back().depth, 3);
}

// Receives results while the test thread waits. The move is stored before the atomic count goes
// up, so a reader that has seen the new count also sees the matching move.
class BestMoveListener : public talvorn::IEngineListener {
public:
    void OnDepth(int, int, int64_t, int64_t) override { }
    void OnCurrentMove(talvorn::ChessMove, int, int) override { }
    void OnBestMove(talvorn::ChessMove best, talvorn::ChessMove) override
    {
        last = best;
        ++count;
    }
    void OnPV(const talvorn::CPosition&, int, int, int, int, const talvorn::ChessMove*) override { }
    std::atomic<int> count{0};
    talvorn::ChessMove last;
};

// Loads both builds at once and lets them search in turn, so state shared between them by mistake
// would show in names, options or moves.
TEST(Variant121HostTest, BothLibrariesInOneProcess)
{
    talvorn::CEngineLibrary older, newer;
    ASSERT_TRUE(older.Load(QUENDRA121_PATH_WIDE, true));
    ASSERT_TRUE(newer.Load(QUENDRA13_PATH_WIDE, true));
    EXPECT_EQ(older.GetName(), L"Quendra 12.1");
    EXPECT_EQ(newer.GetName(), L"Quendra 13");
    std::set<std::wstring> olderNames, newerNames;
    for (const talvorn::CEngineOption& o : older.GetAllOptions())
        olderNames.insert(o.m_name);
    for (const talvorn::CEngineOption& o : newer.GetAllOptions())
        newerNames.insert(o.m_name);
    EXPECT_EQ(olderNames.size(), 10u);
    EXPECT_TRUE(olderNames.count(L"Selectivity") && olderNames.count(L"Extend Search"));
    EXPECT_FALSE(olderNames.count(L"UCI_Elo"));
    EXPECT_TRUE(newerNames.count(L"UCI_Elo"));
    EXPECT_FALSE(older.SupportsStrengthLimit());

    BestMoveListener olderMoves, newerMoves;
    older.AddListener(&olderMoves);
    newer.AddListener(&newerMoves);
    const wchar_t* fens[] = {L"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                             L"4k3/P7/8/8/8/8/5K2/8 w - - 0 1",
                             L"rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"};
    for (int round = 0; round < 3; ++round) {
        for (int which = 0; which < 2; ++which) {
            talvorn::CEngineLibrary& library = which ? newer : older;
            BestMoveListener& listener = which ? newerMoves : olderMoves;
            talvorn::CPosition position;
            // The offset gives the two libraries different positions within a round, while over
            // three rounds each gets all three. The older one takes 0, 1, 2 and the newer one 1,
            // 2, 0.
            ASSERT_TRUE(position.ReadFEN(fens[(round + which) % 3]));
            // Read before the search starts, so that a very quick answer is not missed.
            const int before = listener.count;
            EngineGoParams p{};
            p.depth = 4;
            ASSERT_TRUE(library.StartPositionSearch(position, p));
            // Waits at most 1000 times 10 ms, about ten seconds, so a search that never answers
            // fails the test instead of hanging it.
            for (int i = 0; i < 1000 && listener.count == before; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(listener.count, before + 1) << round << which;
            EXPECT_TRUE(position.IsLegalMove(listener.last)) << round << which;
        }
    }
    // The listeners are locals of this test, so they are taken off before the libraries are
    // unloaded.
    older.RemoveListener(&olderMoves);
    newer.RemoveListener(&newerMoves);
    older.Unload();
    newer.Unload();
}

} // namespace
