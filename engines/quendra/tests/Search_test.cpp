// The search: a suite of short mates solved through the go entry, and the
// edge cases of the alpha-beta, quiescence and root searches and of the move
// ordering.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/MakeMove.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveOrdering.h"
#include "engines/quendra/MoveText.h"
#include "engines/quendra/PositionSetUp.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/tests/HostMemory.h"

using namespace quendra;
using quendra_test::Report;

namespace {

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetHostCallbacks(&host.callbacks);
        ASSERT_EQ(EngineIsReady(), 1);
    }
    void TearDown() override
    {
        QuitEngineNow();
        EXPECT_TRUE(host.outstanding.empty());
    }
    void Position(const std::string& fen, const char* moves = "")
    {
        NewGameRecord();
        ASSERT_EQ(ParsePositionText(fen.c_str()), 1) << fen;
        ApplyMoveList(moves);
    }
    int Go(int depth, const char* searchMoves = nullptr)
    {
        host.ClearReports();
        EngineGoParams p{};
        p.depth = depth;
        p.searchMoves = searchMoves;
        return GoSearch(&p);
    }
    EngineMove Move(const char* text)
    {
        EngineMove move = ParseMoveText(text);
        EXPECT_TRUE(ValidateMove(&move)) << text;
        return move;
    }
    quendra_test::TestHost host;
};

TEST_F(SearchTest, MateSuiteAtTwiceTheMovesInPlies)
{
    std::ifstream file(TALVORN_TEST_DATA_DIR "/mates.txt");
    ASSERT_TRUE(file) << "mates.txt";
    std::string line;
    int positions = 0;
    while (std::getline(file, line)) {
        const int moves = line[0] - '0';
        const std::string fen = line.substr(2);
        Position(fen);
        Go(2 * moves);
        const std::vector<Report> mates = host.Reports("mate");
        ASSERT_FALSE(mates.empty()) << fen;
        EXPECT_EQ(mates.front().value, 2 * moves - 1) << fen;
        EXPECT_EQ(host.Reports("best").size(), 1u);
        ++positions;
    }
    EXPECT_GE(positions, 30);
}

TEST_F(SearchTest, MateScoresCountPliesFromTheRoot)
{
    // Mate in one: the root's first reply is mated, 8191.
    Position("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    Go(2);
    EXPECT_EQ(g_search.root[0].score, 8191);
    // Mated at ply 3.
    Position("6k1/5ppp/8/n7/8/8/8/R5K1 b - - 0 1");
    BeginSearchState();
    MakeMove(Move("a5b3"));
    MakeMove(Move("a1a8"));
    EXPECT_EQ(AlphaBetaSearch(3, 2, 0, -8192, 8192, 0, 0), 3 - 8193);
    UnmakeMove();
    UnmakeMove();
}

TEST_F(SearchTest, EveryRootMoveTerminalEndsWithStopCodeFour)
{
    Position("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    EXPECT_EQ(Go(6, "a1a8") & 31, kStopAllTerminal);
    EXPECT_EQ(host.Reports("best").size(), 1u);
    EXPECT_EQ(host.Reports("best")[0].text, "a1a8 ");
}

TEST_F(SearchTest, FiftyMoveDrawIsNotSearched)
{
    std::string shuffle;
    for (int i = 0; i < 25; ++i)
        shuffle += "a1a2 e8d8 a2a1 d8e8 ";
    Position("4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1", shuffle.c_str());
    ASSERT_EQ(g_board.plyCount - g_board.reversiblePlyStart, 100);
    BeginSearchState();
    const uint64_t nodes = g_board.nodeCount;
    EXPECT_EQ(AlphaBetaSearch(1, 6, 0, -8192, 8192, 0, 0), DrawScore());
    EXPECT_EQ(g_board.nodeCount, nodes);
}

TEST_F(SearchTest, QuiescenceStoresAtLevelZeroOnly)
{
    const char* fen = "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1";
    for (int qdepth : {-1, 0}) {
        Position(fen);
        BeginSearchState();
        ClearHashTables(1);
        QuiescenceSearch(1, qdepth, -8192, 8192, 0);
        int score = 0, depth = 0;
        EngineMove move = 0;
        const int found = ProbeHashEntry(&score, &depth, 1, &move);
        if (qdepth == 0) {
            EXPECT_NE(found, 0);
            EXPECT_EQ(depth, 0);
            EXPECT_EQ(move & 0xFFF, Move("e4d5") & 0xFFF);
        } else {
            EXPECT_EQ(found, 0);
        }
    }
}

std::vector<int> g_passes;

TEST_F(SearchTest, InternalIterativeDeepeningDepths)
{
    g_iterativeDeepeningPassHook = [](int ply, int depth) {
        if (ply == 1) g_passes.push_back(depth);
    };
    for (int depth : {7, 6}) {
        Position("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
        BeginSearchState();
        ClearHashTables(1);
        g_passes.clear();
        AlphaBetaSearch(1, depth, 0, -8192, 8192, 0, 0);
        EXPECT_EQ(g_passes, depth == 7 ? (std::vector<int>{1, 3, 5, 7}) : (std::vector<int>{2, 4, 6}));
    }
    g_iterativeDeepeningPassHook = nullptr;
}

TEST_F(SearchTest, RepetitionLooksFourPliesBackAndNotPastIrreversibleMoves)
{
    Position("4k3/8/8/8/8/8/4P3/4K2R w - - 0 1", "h1h2 e8d8 h2h1 d8e8");
    BeginSearchState();
    EXPECT_EQ(IsRepetition(), 1);
    EXPECT_EQ(MoveRepeatsPosition(Move("h1h2")), 1);
    // Two plies back never counts (that position had the other side to move).
    Position("4k3/8/8/8/8/8/4P3/4K2R w - - 0 1", "h1h2");
    BeginSearchState();
    EXPECT_EQ(IsRepetition(), 0);
    // A pawn move in between hides the earlier position.
    Position("4k3/8/8/8/8/8/4P3/4K2R w - - 0 1", "h1h2 e8d8 e2e3 d8e8 h2h1 e8d8 h1h2 d8e8");
    BeginSearchState();
    EXPECT_EQ(IsRepetition(), 1);
    Position("4k3/8/8/8/8/8/4P3/4K2R w - - 0 1", "h1h2 e8d8 h2h1 d8e8 e2e3 e8d8 h1h2 d8e8");
    BeginSearchState();
    EXPECT_EQ(IsRepetition(), 0);
}

TEST_F(SearchTest, CountRepetitionsAndTheRootsThirdOccurrence)
{
    // The start position twice before: h1h2 reaches it a third time.
    const char* twice = "h1h2 e8d8 h2h1 d8e8 h1h2 e8d8 h2h1 d8e8";
    Position("4k3/8/8/8/8/8/4P3/4K2R w - - 0 1", twice);
    BeginSearchState();
    EXPECT_EQ(CountRepetitions(), 2);
    Position("4k3/8/8/8/8/8/4P3/4K2R w - - 0 1", "h1h2 e8d8 h2h1 d8e8");
    BeginSearchState();
    EXPECT_EQ(CountRepetitions(), 1);
    // At the root only a position reached for the third time is a draw.
    struct Case {
        const char* moves;
        bool terminal;
    } cases[] = {{"h1h2 e8d8 h2h1 d8e8", false}, {"h1h2 e8d8 h2h1 d8e8 h1h2 e8d8 h2h1 d8e8", true}};
    for (const Case& c : cases) {
        Position("4k3/8/8/8/8/8/4P3/4K2R w - - 0 1", c.moves);
        // h1h2 repeats the position after the first h1h2 once or twice.
        Go(1);
        bool found = false;
        for (int i = 0; i < g_search.rootCount; ++i)
            if (g_search.root[i].move == Move("h1h2")) {
                found = true;
                EXPECT_EQ((g_search.root[i].flags & kRootTerminal) != 0, c.terminal) << c.moves;
            }
        EXPECT_TRUE(found);
    }
}

TEST_F(SearchTest, OrderingOfKillersCapturesAndQuietMoves)
{
    Position("4k3/8/8/3p4/8/2N5/8/R3K3 w - - 0 1");
    BeginSearchState();
    const EngineMove killer1 = Move("a1a7");
    const EngineMove killer2 = Move("a1b1");
    g_ordering.killer[0][0] = static_cast<uint16_t>(HistoryIndex(killer1));
    g_ordering.killer[0][1] = static_cast<uint16_t>(HistoryIndex(killer2));
    const EngineMove historyMove = Move("c3b5");
    g_ordering.history[ColouredHistoryIndex(kWhite, historyMove)] = 500;
    const int count = GenerateAllMoves(0, 0);
    const MoveListEntry* list = g_board.moveStack + g_board.listStart[0];
    auto scoreOf = [&](EngineMove move) {
        for (int i = 0; i < count; ++i)
            if ((list[i].move & 0xFFF) == (move & 0xFFF)) return static_cast<int>(list[i].score);
        ADD_FAILURE() << "missing move";
        return 0;
    };
    EXPECT_EQ(scoreOf(killer1), 30002);
    EXPECT_EQ(scoreOf(killer2), 30001);
    // The knight takes a pawn defended by nothing: a winning capture.
    EXPECT_GE(scoreOf(Move("c3d5")), 30003);
    EXPECT_LT(scoreOf(historyMove), 30001);
    EXPECT_GT(scoreOf(historyMove), scoreOf(Move("c3a4")));
    // The history table is as it was.
    EXPECT_EQ(g_ordering.history[ColouredHistoryIndex(kWhite, killer1)], 0);
}

TEST_F(SearchTest, LosingCaptureGoesBelowQuietMovesWithHistory)
{
    // The queen takes a pawn defended by a pawn.
    Position("4k3/2p5/3p4/8/8/8/8/3QK3 w - - 0 1");
    BeginSearchState();
    g_ordering.history[ColouredHistoryIndex(kWhite, Move("d1a4"))] = 10;
    const int count = GenerateAllMoves(0, 0);
    const MoveListEntry* list = g_board.moveStack + g_board.listStart[0];
    int capture = 0, quiet = 0;
    for (int i = 0; i < count; ++i) {
        if ((list[i].move & 0xFFF) == (Move("d1d6") & 0xFFF)) capture = list[i].score;
        if ((list[i].move & 0xFFF) == (Move("d1a4") & 0xFFF)) quiet = list[i].score;
    }
    EXPECT_LT(capture, quiet);
    EXPECT_LT(capture, -30000);
}

TEST_F(SearchTest, CutoffStatisticsAndHalving)
{
    Position("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    BeginSearchState();
    ClearMoveOrderingTables();
    const int count = GenerateAllMoves(0, 0);
    MoveListEntry* list = g_board.moveStack + g_board.listStart[0];
    ASSERT_GE(count, 3);
    for (int i = 0; i < count; ++i)
        list[i].score = 0;
    const int index = ColouredHistoryIndex(kWhite, list[2].move);
    // Equal tries and cut-offs give the largest ratio the byte holds.
    g_ordering.tries[index] = 0;
    UpdateAfterCutoff(0, 4, list, list + 2);
    EXPECT_EQ(g_ordering.tries[index], g_ordering.cutoffs[index]);
    EXPECT_EQ(g_ordering.ratio[index], 255);
    EXPECT_EQ(g_ordering.history[index], 16);
    EXPECT_EQ(g_ordering.killer[0][0], HistoryIndex(list[2].move));
    // The entries picked before it were tried without a cut-off.
    const int before = ColouredHistoryIndex(kWhite, list[0].move);
    EXPECT_EQ(g_ordering.tries[before], 5);
    EXPECT_EQ(g_ordering.ratio[before], 0);

    g_ordering.history[0] = 1;
    g_ordering.history[index] = 59999;
    UpdateAfterCutoff(0, 2, list, list + 2);
    EXPECT_EQ(g_ordering.history[0], 1);
    EXPECT_EQ(g_ordering.history[index], (60003 + 1) / 2);
    // Scaling at a search start: tries and cut-offs (c + 3) / 4.
    g_ordering.tries[7] = 5;
    g_ordering.cutoffs[7] = 5;
    ScaleMoveOrderingTables();
    EXPECT_EQ(g_ordering.tries[7], 2);
    EXPECT_EQ(g_ordering.ratio[7], 255);
}

TEST_F(SearchTest, PawnPromotionThreat)
{
    Position("4k3/1P6/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(PawnPromotionThreat(kBlack, 1, 0), 1120);
    EXPECT_EQ(PawnPromotionThreat(kBlack, 1, 1120), 0);
    // A rook covering the promotion square takes the gain away.
    Position("1r2k3/1P6/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_LT(PawnPromotionThreat(kBlack, 1, -1000), 1120);
}

TEST_F(SearchTest, StopInADepthSearchGivesTheBestSoFar)
{
    Position("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    host.onStarted = [] { g_hostStop.store(true); };
    Go(20);
    host.onStarted = nullptr;
    ASSERT_EQ(host.Reports("best").size(), 1u);
    EXPECT_NE(host.Reports("best")[0].text, "        ");
}

} // namespace
