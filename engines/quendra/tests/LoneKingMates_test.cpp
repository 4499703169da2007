// The lone-king evaluation drives a bare fixed-depth search (five plies for
// the strong side, two for the defender, no extensions) to mate: king and
// queen, and king and rook, against a bare king from seeded random starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "engines/quendra/tests/EvaluationTestSupport.h"

namespace quendra {

namespace {

constexpr int kMate = 8192;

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

int Search(int ply, int depth, int alpha, int beta)
{
    const std::vector<EngineMove> moves = Legal(ply);
    if (moves.empty()) return KingInCheck(g_board.sideToMove) ? -kMate + ply : 0;
    if (depth == 0) return Evaluate(ply, 1, alpha, beta);
    for (EngineMove move : moves) {
        MakeMove(move);
        const int score = -Search(ply + 1, depth - 1, -beta, -alpha);
        UnmakeMove();
        if (score > alpha) alpha = score;
        if (alpha >= beta) break;
    }
    return alpha;
}

EngineMove BestMove(int depth)
{
    EvalMaterialBalance();
    PrepareEvaluation();
    ResetEvaluationForSearch(0, 0);
    EngineMove best = 0;
    int alpha = -kMate - 1;
    for (EngineMove move : Legal(0)) {
        MakeMove(move);
        const int score = -Search(1, depth - 1, -kMate - 1, -alpha);
        UnmakeMove();
        if (score > alpha) {
            alpha = score;
            best = move;
        }
    }
    return best;
}

// Moves until mate from a random legal start with White to move, or -1.
int MovesToMate(std::mt19937& random, const char* pieces)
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
        NewGameRecord();
        if (ParsePositionText(FenOfSquares(board, kWhite).c_str()) != 1 || Legal(0).empty()) continue;
        g_eval = EvaluationState{};
        for (int move = 1; move <= 50; ++move) {
            for (int side = 0; side < 2; ++side) {
                const std::vector<EngineMove> legal = Legal(0);
                if (legal.empty()) return KingInCheck(g_board.sideToMove) && side == 1 ? move : -1;
                if (g_board.material[kWhite] == 0) return -1; // the piece was lost
                const EngineMove chosen = side == 0 ? BestMove(5) : BestMove(2);
                MakeGameMove(g_board.sideToMove, chosen);
                LoadRootPly();
            }
        }
        return -1;
    }
}

} // namespace

TEST(LoneKingMates, QueenAndRookMateWithinFiftyMoves)
{
    for (const char* pieces : {"Q", "R"}) {
        std::mt19937 random(2026);
        int mates = 0;
        for (int start = 0; start < 20; ++start)
            mates += MovesToMate(random, pieces) > 0;
        std::printf("king and %s against king: %d of 20 starts mated within 50 moves\n", pieces, mates);
        // Without extensions the five-ply search misses a few rook mates; the
        // measured figure is pinned so that a weaker lone-king term shows.
        EXPECT_GE(mates, pieces[0] == 'Q' ? 20 : 17) << pieces;
    }
}

} // namespace quendra
