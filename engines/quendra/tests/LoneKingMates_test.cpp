// Lone-king endings played out from seeded random starts: king and queen,
// king and rook, and king, bishop and knight against a bare king, White to
// move, must be mated within 50 moves when the engine's own search plays both
// sides at a fixed depth, as the host's "go depth" runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/MoveText.h"
#include "engines/quendra/tests/EvaluationTestSupport.h"
#include "engines/quendra/tests/HostMemory.h"
#include "engines/quendra/tests/TypicalMachineSpeed.h"

namespace quendra::lone_king_mates_test {

namespace {

std::vector<EngineMove> Legal(int ply)
{
    const int side = g_board.sideToMove;
    std::vector<EngineMove> legal;
    for (EngineMove move : ListAt(ply, GenerateAllMoves(ply, 0))) {
        MakeMove(move);
        if (!KingInCheck(side)) legal.push_back(move);
        UnmakeMove();
    }
    return legal;
}

// A random legal start with White to move and a move to make.
std::string RandomStart(std::mt19937& random, const char* pieces)
{
    for (;;) {
        std::string board(64, '.');
        board[random() % 64] = 'K';
        for (const char* p = pieces; *p; ++p) {
            int sq;
            do
                sq = static_cast<int>(random() % 64);
            while (board[sq] != '.');
            board[sq] = *p;
        }
        int bk;
        do
            bk = static_cast<int>(random() % 64);
        while (board[bk] != '.');
        board[bk] = 'k';
        const std::string fen = FenOfSquares(board, kWhite);
        NewGameRecord();
        if (ParsePositionText(fen.c_str()) == 1 && !Legal(0).empty()) return fen;
    }
}

// Plays the game from `fen` with `choose(side)` giving each move on the board
// of the game so far: the moves until White mates, or -1 when White loses a
// piece or has not mated within 50 moves.
int MovesToMate(const std::string& fen, const std::function<std::string(int side)>& choose)
{
    std::string moves;
    NewGameRecord();
    ParsePositionText(fen.c_str());
    const int material = g_board.material[kWhite];
    for (int move = 1; move <= 50; ++move) {
        for (int side = 0; side < 2; ++side) {
            SetPosition(fen.c_str(), moves.c_str());
            LoadRootPly();
            if (Legal(0).empty()) return KingInCheck(g_board.sideToMove) && side == 1 ? move : -1;
            if (g_board.material[kWhite] < material) return -1;
            const std::string chosen = choose(side);
            if (ParseMoveText(chosen.c_str(), 4) == 0) return -1;
            moves += chosen.substr(0, 4) + ' ';
        }
    }
    return -1;
}

int MatesOfTwenty(const char* pieces, const std::function<std::string(int side)>& choose)
{
    std::mt19937 random(2026);
    int mates = 0;
    for (int start = 0; start < 20; ++start) {
        const std::string fen = RandomStart(random, pieces);
        NewGameRequest();
        mates += MovesToMate(fen, choose) > 0;
    }
    return mates;
}

class EngineSearchMates : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetHostCallbacks(&host_.callbacks);
        ASSERT_EQ(EngineIsReady(), 1);
        PrepareRepeatableSearches();
        ClearHashTables(1);
    }
    void TearDown() override { QuitEngineNow(); }

    // The engine's best move at a fixed depth from the board set by SetPosition.
    std::string SearchMove(int depth)
    {
        host_.ClearReports();
        EngineGoParams params{};
        params.depth = depth;
        GoSearch(&params);
        const std::vector<quendra_test::Report> best = host_.Reports("best");
        return best.empty() ? std::string() : best.back().text;
    }

    quendra_test::TestHost host_;
};

} // namespace

TEST_F(EngineSearchMates, FixedDepthSelfPlayMatesTheLoneKing)
{
    // Depths at which every start is mated (bishop and knight at depth 5
    // mate from 14 of the 20).
    const struct {
        const char* pieces;
        int depth;
    } endings[] = {{"Q", 4}, {"R", 4}, {"BN", 6}};
    for (const auto& e : endings) {
        const int mates = MatesOfTwenty(e.pieces, [&](int) { return SearchMove(e.depth); });
        std::printf("engine search at depth %d, king and %s against king: %d of 20 starts mated within 50 moves\n",
                    e.depth, e.pieces, mates);
        EXPECT_EQ(mates, 20) << e.pieces;
    }
}

} // namespace quendra::lone_king_mates_test
