// The search: time allocation, position import, engine memory, a mate suite
// checked by an exhaustive search over the core's move generator,
// determinism, edge cases of the search, and a stop from another thread.
#include <gtest/gtest.h>

#include "engines/skarrow/Driver.h"
#include "engines/skarrow/MoveGeneration.h"
#include "engines/skarrow/tests/EvalTestSupport.h"
#include "engines/skarrow/tests/ExhaustiveMate.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace skarrow::search_test {
namespace {

using namespace skarrow::testing;

struct Reports {
    std::vector<int> depths;
    int pvReports = 0;
    int lastScore = 0;
    int lastKind = 0;
    int lastLineCount = 0;
    int lastPvCount = 0;
    std::string lastFirstMove;
    std::vector<std::vector<int>> lineScores;
};
Reports g_reports;

std::string HostMoveText(const EngMove& move)
{
    static const char kPromotion[8] = {0, 0, 'q', 'n', 'b', 'r', 0, 0};
    std::string text{static_cast<char>('a' + move.from / 8), static_cast<char>('1' + move.from % 8),
                     static_cast<char>('a' + move.to / 8), static_cast<char>('1' + move.to % 8)};
    if (move.promotion < 8 && kPromotion[move.promotion]) text += kPromotion[move.promotion];
    return text;
}

void CollectReport(int code, void* record)
{
    if (code == kReportDepth) g_reports.depths.push_back(static_cast<EngDepthRecord*>(record)->depth);
    if (code != kReportPv) return;
    const auto* pv = static_cast<const EngPvRecord*>(record);
    ++g_reports.pvReports;
    g_reports.lastScore = pv->score;
    g_reports.lastKind = pv->scoreKind;
    g_reports.lastPvCount = pv->pvCount;
    g_reports.lastLineCount = pv->lineCount;
    g_reports.lastFirstMove = pv->pvCount ? HostMoveText(pv->pv[0]) : "";
    std::vector<int> scores;
    for (int i = 0; i < pv->lineCount; ++i)
        scores.push_back(pv->lineScore[i]);
    g_reports.lineScores.push_back(scores);
}

// A think record for a FEN text at a fixed depth.
EngThinkRecord ThinkFor(const std::string& fen, int depth, int searchMode = 2)
{
    EngThinkRecord think{};
    think.header.size = sizeof(think);
    think.searchMode = static_cast<uint16_t>(searchMode);
    think.depth = static_cast<uint16_t>(depth);
    think.goKind = searchMode == 4 ? 3 : 1;
    think.multiPv = 1;
    think.movesToGo = 32767;
    if (fen == "startpos") {
        think.startFlag = 1;
        return think;
    }
    HostBoard host{};
    EXPECT_TRUE(HostBoardFromFen(fen, host)) << fen;
    std::memcpy(think.board, host.squares, 64);
    think.side = static_cast<uint8_t>(host.sideToMove);
    think.castling = static_cast<uint8_t>(host.castling);
    think.enPassantFile = static_cast<uint8_t>(host.enPassantFile);
    return think;
}

EngMove HostMove(const char* text)
{
    EngMove move{};
    move.from = static_cast<uint8_t>((text[0] - 'a') * 8 + (text[1] - '1'));
    move.to = static_cast<uint8_t>((text[2] - 'a') * 8 + (text[3] - '1'));
    return move;
}

class SkarrowSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(PrepareEngine(MallocMemory(), 1024)); }
    static void TearDownTestSuite() { FreeEngineMemory(); }
    void SetUp() override
    {
        g_reports = Reports{};
        g_reportSink = &CollectReport;
        g_search.options = EngineOptions{};
        g_search.defaultsInForce = false;
    }
    void TearDown() override { g_reportSink = nullptr; }

    // A fixed-depth think from cleared tables; returns the best root move's text.
    std::string Think(const std::string& fen, int depth, int lines = 1)
    {
        g_reports = Reports{};
        ResetHashTables();
        std::memset(MainBlock().killer, 0, sizeof(MainBlock().killer));
        g_search.savedPv = PvPath{};
        EngThinkRecord think = ThinkFor(fen, depth);
        think.multiPv = static_cast<uint16_t>(lines);
        RunThink(think);
        const PvPath& path = g_search.savedPv;
        return path.lastPly >= 1 && path.path[1] ? MoveText(path.path[1]) : "";
    }
};

TEST(SkarrowTime, AllocationFollowsTheClock)
{
    struct Case {
        int64_t timeMs, incrementMs;
        uint16_t movesToGo;
        int64_t clock, target, absolute;
    };
    const Case cases[] = {
        {300000, 0, 32767, 299000, 8542, 51252},
        {60000, 2000, 32767, 59000, 3966, 29500},
        {20000, 2000, 32767, 19000, 2000, 9500},
        {10000, 2000, 32767, 9000, 1000, 4500},
        {600000, 0, 40, 599000, 14975, 89850},
        // A move time (moves to go 0) is searched to its end, less a
        // sixteenth of it and at most 50 ms for the answer.
        {5000, 0, 0, 4950, 4950, 4950},
        {3000, 0, 0, 2950, 2950, 2950},
        {1000, 0, 0, 950, 950, 950},
        {300, 0, 0, 282, 282, 282},
        // An increment under a second: the clock is spent until it holds
        // fewer than 30 increments, then the increment, then half of it; a
        // clock under a second lives on half the increment.
        {5000, 50, 32767, 4000, 183, 2000},
        {1500, 50, 32767, 1125, 50, 562},
        {800, 50, 32767, 600, 25, 300},
        {2000, 10, 32767, 1500, 60, 750},
        // Short clocks keep a quarter in reserve; an empty one answers at once.
        {200, 2, 32767, 150, 1, 75},
        {50, 0, 0, 47, 47, 47},
        {1, 0, 0, 1, 1, 1},
        {0, 0, 32767, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EngThinkRecord think{};
        think.movesToGo = c.movesToGo;
        think.searchMode = 1;
        const TimeAllocation time = AllocateTime(think, ThinkClock{c.timeMs, c.incrementMs, 0});
        EXPECT_EQ(time.clock, c.clock) << c.timeMs;
        EXPECT_EQ(time.target, c.target) << c.timeMs;
        EXPECT_EQ(time.absolute, c.absolute) << c.timeMs;
        EXPECT_EQ(time.fixedTime, c.movesToGo == 0) << c.timeMs;
        EXPECT_EQ(time.depthLimit, 0);
    }
    // The older interface's record gives whole seconds.
    EngThinkRecord record{};
    record.seconds = 60;
    record.increment = 2;
    record.movesToGo = 32767;
    record.searchMode = 1;
    EXPECT_EQ(AllocateTime(record).target, 3966);
    record.seconds = 3;
    record.movesToGo = 0;
    EXPECT_EQ(AllocateTime(record).absolute, 2950);

    EngThinkRecord fixed{};
    fixed.searchMode = 2;
    fixed.depth = 6;
    EXPECT_EQ(AllocateTime(fixed).depthLimit, 6);
    EXPECT_EQ(AllocateTime(fixed).target, 0x40000000);
    // A depth beside a time: both limits hold.
    EngThinkRecord timed{};
    timed.searchMode = 1;
    const TimeAllocation both = AllocateTime(timed, ThinkClock{5000, 0, 6});
    EXPECT_EQ(both.depthLimit, 6);
    EXPECT_EQ(both.absolute, 4950);
}

// A move time goes on past the point where a clock's easy move stops (a
// third of the target) and ends only at its absolute limit.
TEST(SkarrowTime, MoveTimeIsSearchedToItsEnd)
{
    SearchState& s = g_search;
    const TimeAllocation savedTime = s.time;
    const int savedRootMoves = s.rootMoveCount;
    EngThinkRecord moveTime{};
    moveTime.searchMode = 1;
    EngThinkRecord clock = moveTime;
    clock.movesToGo = 32767;
    const int savedDepth = g_iterationDepth;
    g_iterationDepth = 6;
    s.rootMoveCount = 0;
    s.easyMove = true;
    s.ponderActive = false;
    struct Case {
        const EngThinkRecord* think;
        int64_t timeMs, elapsedMs;
        int stop;
    };
    const Case cases[] = {{&moveTime, 3000, 2000, 0}, {&moveTime, 3000, 2990, 1}, {&clock, 300000, 3000, 1}};
    for (const Case& c : cases) {
        s.time = AllocateTime(*c.think, ThinkClock{c.timeMs, 0, 0});
        s.searchStartMs = NowMilliseconds() - c.elapsedMs;
        EXPECT_EQ(CheckTime(1), c.stop) << c.timeMs << " ms, " << c.elapsedMs << " elapsed";
    }
    g_iterationDepth = savedDepth;
    s.time = savedTime;
    s.rootMoveCount = savedRootMoves;
    s.easyMove = false;
}

TEST(SkarrowTime, FailLowsWidenTheWindow)
{
    struct Case {
        uint32_t marks;
        int low, high;
    };
    const Case cases[] = {{1, -100, 50}, {3, -200, 50}, {7, -32769, 50}, {8, 0, 150}, {24, 0, 250}, {56, 0, 32769}};
    for (const Case& c : cases) {
        g_search.aspirationLow = 0;
        g_search.aspirationHigh = 50;
        WidenWindow(c.marks);
        EXPECT_EQ(g_search.aspirationLow, c.low) << c.marks;
        EXPECT_EQ(g_search.aspirationHigh, c.high) << c.marks;
    }
}

TEST_F(SkarrowSearch, ImportPlaysLegalMovesOnly)
{
    EngThinkRecord think = ThinkFor("startpos", 1);
    const char* moves[] = {"e2e4", "e7e5", "g1f3"};
    for (const char* text : moves)
        think.moves[think.moveCount++] = HostMove(text);
    EXPECT_EQ(ImportPosition(think), kBlack);
    EXPECT_EQ(MainBlock().plyState[1].reversible, 1);
    const uint64_t key = MainBlock().hashKey;

    // A pawn moving to another file onto an empty square, a square off the
    // board and a move of the wrong side are skipped.
    think.moveCount = 0;
    think.moves[think.moveCount++] = HostMove("e2e4");
    think.moves[think.moveCount++] = HostMove("d7c6");
    EngMove offBoard = HostMove("e7e5");
    offBoard.to = 200;
    think.moves[think.moveCount++] = offBoard;
    think.moves[think.moveCount++] = HostMove("d2d4");
    think.moves[think.moveCount++] = HostMove("e7e5");
    think.moves[think.moveCount++] = HostMove("g1f3");
    EXPECT_EQ(ImportPosition(think), kBlack);
    auto expected = NewBlock();
    LoadFen(*expected, "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
    EXPECT_EQ(MainBlock().hashKey, key);
    EXPECT_EQ(std::memcmp(MainBlock().board, expected->board, 64), 0);
    EXPECT_EQ(MainBlock().hashKey, expected->hashKey);
}

TEST(SkarrowMemory, AllocationsFollowTheBlockSize)
{
    static size_t asked = 0;
    static int blocks = 0;
    HostMemory counting{nullptr,
                        [](void*, size_t bytes) {
                            asked += bytes;
                            ++blocks;
                            return std::malloc(bytes);
                        },
                        [](void*, void* block) { std::free(block); }};
    asked = 0;
    blocks = 0;
    ASSERT_TRUE(PrepareEngine(counting, 1024));
    EXPECT_EQ(g_hash.bucketCount, 8192u);
    EXPECT_EQ(g_hash.pawnCount, 8192u);
    EXPECT_EQ(blocks, 67);
    EXPECT_EQ(asked, 65 * sizeof(SearchBlock) + 8192 * 48 + 15 + 8192 * 32 + 15);
    FreeEngineMemory();
    std::printf("engine memory at 1024 KB of hash: %zu bytes (search block %zu bytes)\n", asked, sizeof(SearchBlock));
}

struct MateCase {
    const char* fen;
    int moves;
};

// White to mate; every other one is played in its colour mirror, Black to mate.
const MateCase kMates[] = {
    {"5k2/1R6/8/6Q1/8/8/4K3/8 w - - 0 1", 1}, {"7k/8/1K1Q4/8/6R1/8/8/8 w - - 0 1", 1},
    {"8/8/6Q1/8/8/4K2R/8/3k4 w - - 0 1", 1},  {"Q7/8/K7/8/8/8/3R4/1k6 w - - 0 1", 1},
    {"k7/8/8/8/8/8/1R6/5QK1 w - - 0 1", 1},   {"8/K7/8/8/8/2R5/1R6/4k3 w - - 0 1", 1},
    {"4k3/6Q1/2R5/8/8/8/8/7K w - - 0 1", 1},  {"8/1R6/8/8/8/5Q2/2K5/k7 w - - 0 1", 1},
    {"2k5/5Q2/8/8/8/8/7R/7K w - - 0 1", 1},   {"8/8/6Q1/8/8/8/7k/5K2 w - - 0 1", 1},
    {"3Q4/8/8/8/8/1K6/1R6/2k5 w - - 0 1", 1}, {"1k6/4N3/1K6/8/8/8/6Q1/8 w - - 0 1", 1},
    {"8/1R2R3/6K1/8/5k2/8/8/8 w - - 0 1", 2}, {"8/1k6/3Q4/8/4KR2/8/8/8 w - - 0 1", 2},
    {"8/8/8/7k/8/2Q3K1/8/5R2 w - - 0 1", 2},  {"8/8/6K1/8/k7/7Q/8/5R2 w - - 0 1", 2},
    {"8/8/8/4K2k/5R2/8/8/2R5 w - - 0 1", 2},  {"K5k1/5R2/8/8/8/8/8/4R3 w - - 0 1", 2},
    {"8/8/3K4/8/8/4R3/k7/1R6 w - - 0 1", 2},  {"8/1K6/4k3/1R3R2/8/8/8/8 w - - 0 1", 2},
    {"2R5/3k4/1K6/8/8/4Q3/8/8 w - - 0 1", 2}, {"8/R7/8/8/8/Q5K1/8/5k2 w - - 0 1", 2},
    {"8/8/4K3/4Q3/6R1/k7/8/8 w - - 0 1", 2},  {"1k6/8/8/6Q1/8/3K4/8/4R3 w - - 0 1", 2},
    {"1k6/8/8/7Q/4N3/7K/8/8 w - - 0 1", 3},   {"5k2/8/1K6/3R4/8/8/8/R7 w - - 0 1", 3},
    {"8/8/8/2Q5/8/6K1/4k3/8 w - - 0 1", 3},   {"8/8/3K4/8/7R/8/6k1/1Q6 w - - 0 1", 3},
    {"8/k3N3/2Q3K1/8/8/8/8/8 w - - 0 1", 3},  {"8/1k6/8/8/K7/8/8/3Q3R w - - 0 1", 3},
    {"8/7N/4Q3/7k/8/8/1K6/8 w - - 0 1", 3},   {"8/8/8/N2N4/8/4KR2/8/6k1 w - - 0 1", 3},
    {"8/6QK/1k6/8/4R3/8/8/8 w - - 0 1", 3},   {"2K5/8/2N4k/4Q3/8/8/8/8 w - - 0 1", 3},
    {"8/8/8/Q6N/8/8/8/1K4k1 w - - 0 1", 3},   {"8/7k/5Q2/8/8/1NK5/8/8 w - - 0 1", 3},
    {"7Q/K7/4k3/8/8/8/8/7R w - - 0 1", 4},    {"8/8/8/1k6/3R4/3K4/8/4R3 w - - 0 1", 4},
    {"8/8/8/8/5R2/8/k3K2R/8 w - - 0 1", 4},   {"8/4R3/K7/8/3R4/8/6k1/8 w - - 0 1", 4},
};

TEST_F(SkarrowSearch, MateSuiteCheckedByExhaustiveSearch)
{
    int index = 0;
    int black = 0;
    std::string depthsNeeded;
    for (const MateCase& c : kMates) {
        const std::string fen = index++ % 2 ? MirrorFen(c.fen) : std::string(c.fen);
        black += fen.find(" b ") != std::string::npos;
        SCOPED_TRACE(fen);
        ASSERT_EQ(MateDistance(fen, c.moves), c.moves);
        int found = 0;
        for (int depth = 1; depth <= 2 * c.moves + 2 && !found; ++depth) {
            const std::string best = Think(fen, depth);
            if (g_reports.lastKind == 2 && g_reports.lastScore == c.moves) {
                EXPECT_TRUE(MoveTextForcesMate(fen, best, c.moves)) << best;
                found = depth;
            }
        }
        EXPECT_GT(found, 0) << "no mate in " << c.moves << " reported";
        depthsNeeded += std::to_string(c.moves) + ":" + std::to_string(found) + " ";
    }
    EXPECT_GE(index, 30);
    EXPECT_GE(black, 15);
    std::printf("mate in moves:depth needed  %s\n", depthsNeeded.c_str());
}

TEST_F(SkarrowSearch, FixedDepthSearchesAreDeterministic)
{
    const char* positions[] = {"startpos", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                               "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
    for (const char* fen : positions) {
        const std::string first = Think(fen, 6);
        const uint64_t nodes = MainBlock().nodeCount;
        const std::string second = Think(fen, 6);
        EXPECT_EQ(MainBlock().nodeCount, nodes) << fen;
        EXPECT_EQ(second, first) << fen;
        EXPECT_EQ(g_reports.depths.back(), 6) << "a fixed depth of 6 stops after iteration 6";
    }
}

TEST_F(SkarrowSearch, EndsOfTheSearch)
{
    // A single legal move: the search stops after depth 4.
    Think("k7/8/8/8/8/8/1q6/K7 w - - 0 1", 20);
    ASSERT_FALSE(g_reports.depths.empty());
    EXPECT_EQ(g_reports.depths.back(), 4);

    // No legal move: one report without moves; mate distance 0 in check, else 0 centipawns.
    Think("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 5);
    EXPECT_EQ(g_reports.pvReports, 1);
    EXPECT_EQ(g_reports.lastPvCount, 0);
    EXPECT_EQ(g_reports.lastKind, 1);
    EXPECT_EQ(g_reports.lastScore, 0);
    Think("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 5);
    EXPECT_EQ(g_reports.lastKind, 2);
    EXPECT_EQ(g_reports.lastScore, 0);
}

TEST_F(SkarrowSearch, MultiPvShowsTheBestLines)
{
    Think("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 5, 3);
    ASSERT_FALSE(g_reports.lineScores.empty());
    for (const auto& scores : g_reports.lineScores)
        EXPECT_LE(scores.size(), 3u);
    // At the end the three shown lines are of the last depth, best first.
    const std::vector<int>& last = g_reports.lineScores.back();
    ASSERT_EQ(last.size(), 3u);
    EXPECT_GE(last[0], last[1]);
    EXPECT_GE(last[1], last[2]);
    EXPECT_EQ(g_reports.lastLineCount, 3);
}

TEST_F(SkarrowSearch, NodeLevelEdgeCases)
{
    SearchBlock& block = MainBlock();
    auto load = [&](const std::string& fen) {
        const int side = LoadFen(block, fen);
        PrepareSearchFields(block);
        InvalidateEvalCaches(block);
        g_rootSide = side;
        ResetEngineValues(0);
        g_drawScore[side] = 15;
        g_drawScore[side ^ 1] = -15;
        ResetHashTables();
        g_iterationDepth = 3;
        return side;
    };
    // Stalemate and mate inside the tree.
    int side = load("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(AlphaBeta(block, -100, 100, side, 3, 4, true), 15);
    side = load("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    EXPECT_EQ(AlphaBeta(block, -kMateValue, kMateValue, side, 3, 4, true), 4 - kMateValue);
    // 100 reversible half-moves: the draw score without a search.
    side = load("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    block.plyState[3].reversible = 100;
    const uint64_t nodes = block.nodeCount;
    EXPECT_EQ(AlphaBeta(block, -100, 100, side, 5, 3, true), 15);
    EXPECT_EQ(block.nodeCount, nodes + 1);
    // Loading a position leaves ply 3's state alone; later tests search there.
    block.plyState[3].reversible = 0;

    // Reductions: quiet moves of the remaining phase at depth 3 lose a ply,
    // passed-pawn pushes and checks do not, depth 2 reduces nothing.
    struct Case {
        const char* fen;
        const char* move;
        int kind, depth, expected;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1c3", kKnight, 3, -1},
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1c3", kKnight, 2, 0},
        {"4k3/8/8/3p4/8/8/2P5/4K3 w - - 0 1", "c2c3", kPawn, 3, -1},
        {"4k3/8/8/8/8/8/2P5/4K3 w - - 0 1", "c2c3", kPawn, 3, 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", kRook, 3, 1},
    };
    for (const Case& c : cases) {
        side = load(c.fen);
        const SearchMove move = MakeSearchMove(SquareFromText(c.move), SquareFromText(c.move + 2), c.kind);
        block.currentMove[1] = move;
        block.phase[1] = kPhaseRemaining;
        block.inCheck[1] = 0;
        PlayMove(block, 1, move, side);
        EXPECT_EQ(ExtendOrReduce(block, side, 1, c.depth), c.expected) << c.fen << " " << c.move;
        TakeBackMove(block, 1, move, side);
    }
}

TEST_F(SkarrowSearch, NullMoveNeedsPiecesAndDepth)
{
    // After a null-move cut-off the ply's current move is the null move (0);
    // without a null move the move loop leaves a real move there.
    SearchBlock& block = MainBlock();
    struct Case {
        const char* fen;
        int depth;
        bool nullMove;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/PPPP4/4K3 w - - 0 1", 3, false}, // king and pawns only
        {"4k3/8/8/8/8/8/PPPP4/3QK3 w - - 0 1", 6, true}, // 9 units: below depth 7
        {"4k3/8/8/8/8/8/PPPP4/3QK3 w - - 0 1", 7, false},
        {"4k3/8/8/8/8/8/PPPP4/R2QK3 w - - 0 1", 9, true}, // 14 units: at any depth
    };
    for (const Case& c : cases) {
        const int side = LoadFen(block, c.fen);
        PrepareSearchFields(block);
        InvalidateEvalCaches(block);
        g_rootSide = side;
        ResetEngineValues(0);
        ResetHashTables();
        g_iterationDepth = c.depth;
        block.currentMove[3] = 1;
        const int value = AlphaBeta(block, -2001, -2000, side, c.depth, 3, true);
        EXPECT_GE(value, -2000) << c.fen;
        EXPECT_EQ(block.currentMove[3] == 0, c.nullMove) << c.fen << " depth " << c.depth;
    }
}

TEST_F(SkarrowSearch, FutilitySwitchHandsLateMovesToQuiescence)
{
    // White is a queen down: at depth 2 every move after the first that gives
    // no check goes to the quiescence search, unless the switch is off.
    SearchBlock& block = MainBlock();
    uint64_t nodes[2] = {};
    for (int on = 0; on < 2; ++on) {
        const int side = LoadFen(block, "q3k3/8/8/8/8/8/PPPPP3/4K1N1 w - - 0 1");
        PrepareSearchFields(block);
        InvalidateEvalCaches(block);
        g_rootSide = side;
        ResetEngineValues(0);
        ResetHashTables();
        g_search.futilityOn = on != 0;
        block.nodeCount = 0;
        AlphaBeta(block, 0, 1, side, 2, 3, false);
        nodes[on] = block.nodeCount;
    }
    g_search.futilityOn = true;
    EXPECT_LT(nodes[1], nodes[0]);
}

TEST_F(SkarrowSearch, RootListOrderAndPvUpdates)
{
    SearchBlock& block = MainBlock();
    const int side = LoadFen(block, "4k3/P7/8/8/8/8/8/4K2N w - - 0 1");
    PrepareSearchFields(block);
    InvalidateEvalCaches(block);
    g_rootSide = side;
    ResetEngineValues();
    g_search.savedPv = PvPath{};
    g_search.savedPv.lastPly = 1;
    g_search.savedPv.path[1] = MakeSearchMove(SquareFromText("h1"), SquareFromText("g3"), kKnight);
    BuildRootMoveList(block, side);
    ASSERT_GT(g_search.rootMoveCount, 4);
    // The saved move first whatever its score, then the queen promotion.
    EXPECT_EQ(MoveText(g_search.rootMoves[0].move), "h1g3");
    EXPECT_EQ(MoveText(g_search.rootMoves[1].move), "a7a8q");
    EXPECT_EQ(g_search.rootMoves[0].flags, 0u);
    EXPECT_EQ(g_search.rootMoves[1].flags, kLateMove);
    // Under-promotions lose 50 against the same quiescence value: rook after queen.
    int rook = -1, bishop = -1;
    for (int i = 0; i < g_search.rootMoveCount; ++i) {
        if (MoveText(g_search.rootMoves[i].move) == "a7a8r") rook = i;
        if (MoveText(g_search.rootMoves[i].move) == "a7a8b") bishop = i;
    }
    EXPECT_GT(rook, 1);
    EXPECT_GT(bishop, 1);

    // A fail high of a later move brings it to the front and clears the easy move.
    g_search.easyMove = true;
    block.currentMove[1] = g_search.rootMoves[3].move;
    const SearchMove third = g_search.rootMoves[3].move;
    block.pvPath[1].lastPly = 0;
    RootPvUpdate(block, 100, 50);
    EXPECT_EQ(g_search.rootMoves[0].move, third);
    EXPECT_FALSE(g_search.easyMove);
}

TEST_F(SkarrowSearch, StopFromAnotherThreadEndsAnInfiniteSearch)
{
    ResetHashTables();
    g_search.savedPv = PvPath{};
    EngThinkRecord think = ThinkFor("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 0, 4);
    std::atomic<bool> done{false};
    std::thread search([&] {
        RunThink(think);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done.load());
    g_abortSearch = true;
    search.join();
    EXPECT_TRUE(done.load());
    EXPECT_GT(g_reports.pvReports, 0);
    EXPECT_GE(g_search.savedPv.lastPly, 1);
}

// The host's moves to search: the root list holds the legal ones of them
// only, in the search's own order; with none of them legal, all moves.
TEST_F(SkarrowSearch, SearchMovesRestrictTheRootList)
{
    const std::string fen = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";
    struct Case {
        std::vector<const char*> listed;
        std::vector<std::string> root; // empty: every legal move
    };
    for (const Case& c : {Case{{"a2a3", "h2h3"}, {"a2a3", "h2h3"}}, Case{{"g1f3"}, {"g1f3"}},
                          Case{{"a2a3", "e1e2", "e4e5"}, {"a2a3", "e1e2"}}, Case{{"e4e5", "a1a5"}, {}}}) {
        g_search.searchMoveCount = 0;
        for (const char* move : c.listed)
            g_search.searchMoves[g_search.searchMoveCount++] = HostMove(move);
        const std::string best = Think(fen, 5);
        std::vector<std::string> root;
        for (int i = 0; i < g_search.rootMoveCount; ++i)
            root.push_back(MoveText(g_search.rootMoves[i].move));
        std::sort(root.begin(), root.end());
        if (c.root.empty()) {
            EXPECT_EQ(root.size(), 29u) << c.listed[0];
        } else {
            EXPECT_EQ(root, c.root) << c.listed[0];
            EXPECT_NE(std::find(c.root.begin(), c.root.end(), best), c.root.end()) << best;
        }
    }
    g_search.searchMoveCount = 0;
}

// A node limit ends the search right at the limit; the root list's scoring
// before the first iteration is not cut short by it.
TEST_F(SkarrowSearch, NodeLimitEndsTheSearchAtTheLimit)
{
    const std::string fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    for (const uint64_t limit : {uint64_t{3000}, uint64_t{50000}}) {
        g_nodeLimit = limit;
        Think(fen, 40);
        g_nodeLimit = 0;
        EXPECT_GE(MainBlock().nodeCount, limit);
        EXPECT_LE(MainBlock().nodeCount, limit + 64);
        EXPECT_GT(g_search.rootMoveCount, 20);
    }
}

// A think stopped before it began answers the first move of the list the
// search orders, not the first move generated.
TEST_F(SkarrowSearch, StoppedBeforeTheFirstLineTheOrderedListAnswers)
{
    ResetHashTables();
    g_search.savedPv = PvPath{};
    // The queen on d5 hangs to the knight on c3.
    EngThinkRecord think = ThinkFor("4k3/8/8/3q4/8/2N5/8/4K3 w - - 0 1", 10);
    g_reportSink = [](int code, void*) {
        if (code == kReportSearchStart) g_abortSearch = true;
    };
    RunThink(think);
    g_reportSink = &CollectReport;
    EXPECT_FALSE(g_search.rootListBuilt);
    const SearchMove move = FirstOrderedRootMove();
    EXPECT_EQ(MoveText(move), "c3d5");
    EXPECT_TRUE(g_abortSearch.load()); // the stop still holds
    g_abortSearch = false;
}

} // namespace
} // namespace skarrow::search_test
