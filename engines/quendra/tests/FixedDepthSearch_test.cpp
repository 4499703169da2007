// A search to a fixed depth without a clock searches the same tree however
// long it takes: the clock polls, their spacing and the progress reports that
// begin after half a second change nothing the search reads.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>
#include <thread>

#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/PositionSetUp.h"
#include "engines/quendra/tests/HostMemory.h"
#include "engines/quendra/tests/TypicalMachineSpeed.h"

using namespace quendra;

namespace {

struct Outcome {
    int64_t nodes = -1;
    std::string best;
    size_t currentMoveReports = 0;
};

class FixedDepthSearchTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    void Start()
    {
        SetHostCallbacks(&host.callbacks);
        ASSERT_EQ(EngineIsReady(), 1);
        PrepareRepeatableSearches();
    }
    void TearDown() override { QuitEngineNow(); }

    // Each search starts from newly allocated tables: clearing them keeps
    // the keys, and a stored position then takes the slot it had before.
    Outcome Search(const char* fen, int depth)
    {
        ResizeHashTables(g_hash.sizeKB);
        NewGameRecord();
        EXPECT_EQ(ParsePositionText(fen), 1) << fen;
        host.ClearReports();
        EngineGoParams params{};
        params.depth = depth;
        GoSearch(&params);
        Outcome outcome;
        const auto depths = host.Reports("depth");
        if (!depths.empty()) outcome.nodes = depths.back().nodes;
        const auto best = host.Reports("best");
        if (!best.empty()) outcome.best = best.back().text;
        outcome.currentMoveReports = host.Reports("current").size();
        return outcome;
    }

    // The nodes of each search of a game played on from `fen` by the
    // engine's own moves, without clearing the tables between them.
    std::vector<int64_t> PlayOn(const char* fen, int plies, int depth)
    {
        std::vector<int64_t> nodes;
        std::string moves;
        NewGameRequest();
        for (int ply = 0; ply < plies; ++ply) {
            SetPosition(fen, moves.c_str());
            host.ClearReports();
            EngineGoParams params{};
            params.depth = depth;
            GoSearch(&params);
            const auto depths = host.Reports("depth");
            const auto best = host.Reports("best");
            if (depths.empty() || best.empty()) break;
            nodes.push_back(depths.back().nodes);
            moves += best.back().text.substr(0, 4) + ' ';
        }
        return nodes;
    }

    quendra_test::TestHost host;
};

TEST_F(FixedDepthSearchTest, ASlowSearchSearchesTheSameTree)
{
    const char* positions[] = {
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8",
        "8/8/3k4/8/8/2B5/4N3/4K3 w - - 0 1",
    };
    for (const char* fen : positions) {
        const Outcome quick = Search(fen, 6);
        // A host that answers the search start only after 0.6 s makes the
        // whole search look slow to the engine's clock: the first poll
        // reports the line so far, the polls follow the slow rate measured in
        // the search, and with bit 2 of the search flags every poll also
        // reports the root move being searched.
        host.onStarted = [] { std::this_thread::sleep_for(std::chrono::milliseconds(600)); };
        const uint32_t flags = g_engine.searchFlags;
        g_engine.searchFlags |= 4;
        const Outcome slow = Search(fen, 6);
        g_engine.searchFlags = flags;
        host.onStarted = nullptr;

        EXPECT_GT(quick.nodes, 0) << fen;
        EXPECT_EQ(slow.nodes, quick.nodes) << fen;
        EXPECT_EQ(slow.best, quick.best) << fen;
        EXPECT_GT(slow.currentMoveReports, 0u) << fen;
    }
}

} // namespace

namespace {

TEST_F(FixedDepthSearchTest, ARestartedEngineSearchesAsANewlyLoadedOne)
{
    // Ten searches: the hash generation takes seven values in turn, so a
    // run of a multiple of seven steps would hide one carried over.
    const char* fen = "8/8/3k4/8/8/2B5/4N3/4K3 w - - 0 1";
    const std::vector<int64_t> first = PlayOn(fen, 10, 5);
    QuitEngineNow();
    Start();
    EXPECT_EQ(PlayOn(fen, 10, 5), first);
}

} // namespace
