// The search: a suite of short mates solved through the go entry, and the
// edge cases of the alpha-beta, quiescence and root searches and of the move
// ordering.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/Evaluation.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/MakeMove.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveOrdering.h"
#include "engines/quendra/MoveText.h"
#include "engines/quendra/PositionSetUp.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/Strength.h"
#include "engines/quendra/TimeManagement.h"
#include "engines/quendra/tests/HostMemory.h"
#include "engines/quendra/tests/TypicalMachineSpeed.h"

using namespace quendra;
using quendra_test::Report;

namespace {

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetHostCallbacks(&host.callbacks);
        ASSERT_EQ(EngineIsReady(), 1);
        PrepareRepeatableSearches();
        ClearHashTables(1);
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

int RootScore(const char* move)
{
    for (int i = 0; i < g_search.rootCount; ++i)
        if (std::string(MoveToText(g_search.root[i].move)).starts_with(move)) return g_search.root[i].score;
    ADD_FAILURE() << move << " is not a root move";
    return 0;
}

TEST_F(SearchTest, RootScoringCountsThePiecesLeftEnPrise)
{
    // The rook on c5 is taken by the pawn: the opponent's capture bonus must
    // rank that move far below a safe rook move.
    Position("4k3/8/3p4/8/8/8/8/2R1K3 w - - 0 1");
    BeginSearchState();
    ScoreRootMoves();
    EXPECT_LT(RootScore("c1c5"), RootScore("c1c4") - 300);
}

TEST_F(SearchTest, RootScoringEndsMovesIntoADrawClassOnly)
{
    const auto entry = [](const char* move) -> const RootMoveEntry* {
        for (int i = 0; i < g_search.rootCount; ++i)
            if (std::string(MoveToText(g_search.root[i].move)).starts_with(move)) return &g_search.root[i];
        ADD_FAILURE() << move << " is not a root move";
        return nullptr;
    };
    // Taking the rook leaves king and bishop against king: a dead draw,
    // decided at the root; the bishop's moves are searched.
    Position("4k3/8/8/8/8/8/3r4/3BK3 w - - 0 1");
    BeginSearchState();
    ScoreRootMoves();
    const RootMoveEntry* capture = entry("e1d2");
    ASSERT_TRUE(capture);
    EXPECT_TRUE(capture->flags & kRootTerminal);
    EXPECT_EQ(static_cast<uint32_t>(capture->flags) & kPlyResultClass, kResultDeadDraw);
    ASSERT_TRUE(entry("d1b3"));
    EXPECT_FALSE(entry("d1b3")->flags & kRootTerminal);

    // A won pawn ending: the evaluation marks the position after the king's
    // move a known loss for the defender, but the move is still searched.
    Position("4k3/8/4K3/4P3/8/8/8/8 w - - 0 1");
    BeginSearchState();
    MakeMove(Move("e6f6"));
    Evaluate(2, kEvalCaptureBonus, -16384, 16384);
    EXPECT_EQ(g_board.currentPly->flags & kPlyResultClass, kResultKnownLoss);
    UnmakeMove();
    ScoreRootMoves();
    ASSERT_TRUE(entry("e6f6"));
    EXPECT_FALSE(entry("e6f6")->flags & kRootTerminal);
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
    EXPECT_EQ(AlphaBetaSearch(3, 2, 0, -8192, 8192, 0, NodeType::Pv), 3 - 8193);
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
    EXPECT_EQ(AlphaBetaSearch(1, 6, 0, -8192, 8192, 0, NodeType::Pv), DrawScore());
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
        AlphaBetaSearch(1, depth, 0, -8192, 8192, 0, NodeType::Pv);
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

// A node limit ends the search within a node of it, whatever the other
// limits; the best move so far is reported.
TEST_F(SearchTest, NodeLimitEndsTheSearchAtTheLimit)
{
    Position("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    for (const intptr_t limit : {intptr_t{700}, intptr_t{20000}}) {
        host.ClearReports();
        EngineGoParams p{};
        p.nodes = limit;
        GoSearch(&p);
        EXPECT_GE(g_board.nodeCount, static_cast<uint64_t>(limit)) << limit;
        EXPECT_LE(g_board.nodeCount, static_cast<uint64_t>(limit) + 1) << limit;
        ASSERT_EQ(host.Reports("best").size(), 1u) << limit;
        EXPECT_NE(host.Reports("best")[0].text, "        ") << limit;
    }
}

struct Event {
    SearchEvent event;
    int ply;
    int value;
};
std::vector<Event> g_events;

void RecordEvent(SearchEvent event, int ply, int value) { g_events.push_back({event, ply, value}); }

std::vector<int> EventValues(SearchEvent event, int ply)
{
    std::vector<int> values;
    for (const Event& e : g_events)
        if (e.event == event && e.ply == ply) values.push_back(e.value);
    return values;
}

class SearchEventTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        g_events.clear();
        g_searchEventHook = RecordEvent;
    }
    void TearDown() override
    {
        g_searchEventHook = nullptr;
        SearchTest::TearDown();
    }
};

TEST_F(SearchEventTest, NullMoveConditionsAndVerification)
{
    // White is far ahead in each position; the window lies well below its score.
    using enum NodeType;
    struct Case {
        const char* fen;
        int depth;
        NodeType nodeType;
        bool afterNullMove;
        bool nullMove;
        bool verified;
    } cases[] = {
        {"6k1/5pp1/7p/8/8/8/5PPP/RR4K1 w - - 0 1", 7, ExpectedAll, false, true, false}, // two pieces: accepted at once
        {"6k1/5pp1/7p/8/8/8/5PPP/R5K1 w - - 0 1", 7, ExpectedAll, false, true, true},   // one piece: verified at 7
        {"6k1/5pp1/7p/8/8/8/5PPP/R5K1 w - - 0 1", 6, ExpectedCut, false, true, false},  // ... but not below 7
        {"6k1/5pp1/7p/8/8/8/5PPP/RR4K1 w - - 0 1", 7, Pv, false, false, false},         // PV node
        {"6k1/5pp1/7p/8/8/8/5PPP/RR1r2K1 w - - 0 1", 5, ExpectedAll, false, false, false}, // in check
        {"6k1/5ppp/8/8/8/8/PPPPPPPP/6K1 w - - 0 1", 5, ExpectedAll, false, false, false},  // king and pawns only
        {"r5k1/5pp1/7p/8/8/8/5PPP/RRR3K1 b - - 0 1", 5, ExpectedAll, true, false, false},  // after a null move
    };
    for (const Case& c : cases) {
        Position(c.fen);
        BeginSearchState();
        ClearHashTables(1);
        int ply = 1;
        if (c.afterNullMove) {
            MakeNullMove();
            ply = 2;
        }
        g_events.clear();
        const bool nullWindow = c.nodeType != NodeType::Pv;
        AlphaBetaSearch(ply, c.depth, 0, nullWindow ? -1001 : -8192, nullWindow ? -1000 : 8192, 0, c.nodeType);
        if (c.afterNullMove) UnmakeNullMove();
        EXPECT_EQ(!EventValues(SearchEvent::NullMove, ply).empty(), c.nullMove) << c.fen << " depth " << c.depth;
        EXPECT_EQ(!EventValues(SearchEvent::NullMoveVerification, ply).empty(), c.verified) << c.fen;
        if (c.nullMove && !c.verified) {
            // The cut-off is stored as a lower bound without a move.
            int score = 0, depth = 0;
            EngineMove move = 0;
            const int flags = ProbeHashEntry(&score, &depth, ply, &move);
            EXPECT_EQ(flags & kHashExact, kHashLower) << c.fen;
            EXPECT_EQ(depth, c.depth);
            EXPECT_EQ(move, 0);
        }
    }
}

TEST_F(SearchEventTest, FirstThreeMovesAreNeverPrunedOrReduced)
{
    Position("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 9");
    Go(6);
    std::vector<int> pruned, reduced;
    for (const Event& e : g_events) {
        if (e.event == SearchEvent::FutilityPrune) pruned.push_back(e.value);
        if (e.event == SearchEvent::LateMoveReduction) reduced.push_back(e.value);
    }
    ASSERT_FALSE(pruned.empty());
    ASSERT_FALSE(reduced.empty());
    EXPECT_EQ(*std::min_element(pruned.begin(), pruned.end()), 3);
    EXPECT_EQ(*std::min_element(reduced.begin(), reduced.end()), 3);
}

TEST_F(SearchEventTest, CheckEscapeWithManyRepliesAtLevelTwo)
{
    // A knight's check at qdepth -2 (limit 4 replies): five replies give the
    // escaping side its path bit, four do not.
    for (const auto& [fen, replies] :
         {std::pair{"4k3/2p5/3N4/8/8/8/8/R3K3 b - - 0 1", 5}, std::pair{"4k3/2p5/3NP3/8/8/8/8/R3K3 b - - 0 1", 4}}) {
        Position(fen);
        BeginSearchState();
        ClearHashTables(1);
        g_events.clear();
        QuiescenceSearch(1, -2, -8192, 8192, 0);
        const std::vector<int> escapes = EventValues(SearchEvent::CheckEscapeBit, 1);
        if (replies == 5)
            EXPECT_EQ(escapes, std::vector<int>{5}) << fen;
        else
            EXPECT_TRUE(escapes.empty()) << fen;
    }
}

TEST_F(SearchTest, PerpetualCheckCandidateHalvesAWinningScore)
{
    // Ten plies of shuffling each, then a check White escapes by winning the
    // rook: a side in check at each of its last ten moves scores half.
    std::string shuffle;
    for (int i = 0; i < 9; ++i)
        shuffle += i % 2 ? "a3a2 h7h8 " : "a2a3 h8h7 ";
    shuffle += "a3a2 b8b1";
    int scores[2] = {};
    for (int history : {0, 1}) {
        Position("1r5k/8/8/8/8/8/Q5PP/6K1 w - - 0 1");
        BeginSearchState();
        ClearHashTables(1);
        const SearchPly* root = g_board.currentPly;
        const char* p = shuffle.c_str();
        for (int i = 0; i < 20; ++i, p += 5)
            MakeMove(Move(std::string(p, 4).c_str()));
        ASSERT_EQ(g_board.currentPly - root, 20);
        ASSERT_TRUE(KingInCheck(kWhite));
        g_search.inCheckHistory[kWhite] = history ? 0x3FEu : 0u;
        scores[history] = QuiescenceSearch(21, -3, -8192, 8192, 0);
        for (int i = 0; i < 20; ++i)
            UnmakeMove();
    }
    EXPECT_GT(scores[0], 400);
    EXPECT_LT(scores[0], 7700);
    EXPECT_EQ(scores[1], scores[0] / 2);
}

TEST_F(SearchEventTest, RootFailLowWidensAlphaAndExtendsTheTime)
{
    struct Case {
        const char* fen;
        int alpha;
        std::vector<int> widened;
    } cases[] = {
        {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 500, {-7800}},
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", -100, {-7800, -8192}}, // mated: the second fail-low widens fully
    };
    for (const Case& c : cases) {
        Position(c.fen);
        BeginSearchState();
        ClearHashTables(1);
        ScoreRootMoves();
        g_time.base = 1000;
        g_time.maximum = 20000;
        g_time.extension = 0;
        int stateAtFailLow = 0;
        int64_t extensionAtFailLow = 0;
        g_searchEventHook = [](SearchEvent event, int, int value) {
            g_events.push_back({event, g_search.searchState, value});
            if (event == SearchEvent::RootFailLow) g_events.push_back({event, -1, static_cast<int>(g_time.extension)});
        };
        g_events.clear();
        SearchRoot(4, c.alpha, c.alpha + 32);
        std::vector<int> widened;
        for (const Event& e : g_events)
            if (e.event == SearchEvent::RootFailLow && e.ply >= 0) {
                widened.push_back(e.value);
                stateAtFailLow = e.ply;
            } else if (e.event == SearchEvent::RootFailLow) {
                extensionAtFailLow = e.value;
            }
        EXPECT_EQ(widened, c.widened) << c.fen;
        EXPECT_EQ(stateAtFailLow, 2);
        // A fail-low of the best move gives its re-search eight times the base;
        // a mate against the root side gives the maximum.
        EXPECT_EQ(extensionAtFailLow, c.alpha > 0 ? 8000 : 20000) << c.fen;
    }
}

TEST_F(SearchTest, NoiseOnNewBestScoresAtElo1500)
{
    // Rxd8 wins the queen: noise never changes the best move, only its score.
    Position("3q2k1/5pp1/7p/8/8/8/5PPP/3R2K1 w - - 0 1");
    const int savedElo = g_strength.strengthElo;
    BeginSearchState();
    ClearHashTables(1);
    ScoreRootMoves();
    const int plain = SearchRoot(1, -8192, 8192);
    const EngineMove bestMove = g_search.root[0].move;
    int noisy = 0;
    for (int elo : {1500, 1600}) {
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            BeginSearchState();
            ClearHashTables(1);
            ScoreRootMoves();
            g_engine.searchFlags |= kFlagStrengthLimited;
            g_strength.strengthElo = elo;
            g_engine.random = seed;
            const int score = SearchRoot(1, -8192, 8192);
            g_engine.searchFlags &= ~kFlagStrengthLimited;
            EXPECT_EQ(g_search.root[0].move, bestMove);
            EXPECT_GE(score - plain, -8);
            EXPECT_LE(score - plain, 7);
            if (score != plain) {
                EXPECT_EQ(elo, 1500) << "no noise from 1600 on";
                ++noisy;
            }
        }
    }
    g_strength.strengthElo = savedElo;
    // About one draw in six passes the bar of 850 out of 1024.
    EXPECT_GT(noisy, 0);
    EXPECT_LT(noisy, 20);
}

TEST_F(SearchEventTest, ThreeLinesSearchTheFirstThreeWithFullWindows)
{
    Position("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    BeginSearchState();
    ScoreRootMoves();
    g_search.lines = 3;
    ASSERT_GT(g_search.rootCount, 6);
    SearchRoot(3, -8192, 8192);
    const std::vector<int> widths = EventValues(SearchEvent::RootWindow, 1);
    ASSERT_EQ(static_cast<int>(widths.size()), g_search.rootCount);
    for (size_t i = 0; i < widths.size(); ++i)
        EXPECT_EQ(widths[i], i < 3 ? 16384 : 1) << "root move " << i;
    // The third best line stands third, the later moves do not beat it.
    for (int i = 3; i < g_search.rootCount; ++i)
        EXPECT_LE(g_search.root[i].score, g_search.root[2].score);
    g_search.lines = 1;
}

} // namespace
