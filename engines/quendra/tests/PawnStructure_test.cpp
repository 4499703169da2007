// Pawn structure: the rank-set helpers and the support/attack table against
// counts from the board, blocked bishops, isolated pawns and promotion threats.
#include <gtest/gtest.h>

#include <random>

#include "engines/quendra/EvaluationTables.h"
#include "engines/quendra/PawnTerms.h"
#include "engines/quendra/tests/EvaluationTestSupport.h"

namespace quendra::pawn_structure_test {

namespace {

// Checks the pawn terms in two ways: the rank-set helpers and the support and attack counts are
// compared with slow recounts written out here, while the evaluation terms are pinned by scores or
// score differences on chosen positions. Positions and results pass through the globals g_board
// and g_eval, so a test sets up its position, calls the evaluator and reads the result before the
// next set-up replaces it.
int Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

// A pawn of `owner` on the file at the rank counted from `side`'s side.
bool PawnOf(int owner, int side, int file, int relativeRank)
{
    // For Black the rank is mirrored: relative rank 1 becomes 7 - 1 = 6. Owner and side are
    // separate so that enemy pawns can be sought on ranks counted from the studied pawn's own
    // side.
    const int sq = MakeSquare(file, side == kWhite ? relativeRank : 7 - relativeRank);
    return g_board.pieceKind[sq] == kPawn && g_board.pieceColour[sq] == owner;
}

// Support and attack at rank k for the pawn of the colour on file f, counted
// square by square from the board.
void CountFromBoard(int colour, int f, int support[8], int attack[8])
{
    const int enemy = Enemy(colour);
    for (int k = 2; k <= 5; ++k) {
        support[k] = attack[k] = 0;
        // The step of 2 visits both neighbouring files and skips f itself; on an edge file one of
        // them falls off the board.
        for (int g = f - 1; g <= f + 1; g += 2) {
            if (g < 0 || g > 7) continue;
            bool supported = false, attacked = false;
            // A friendly pawn further back supports rank k unless an enemy pawn stands between
            // them on that file. With k = 4, an own pawn on 1 and an enemy pawn on 3, q reaches 3
            // and the flag drops to false.
            for (int j = 1; j <= k - 1; ++j) {
                bool clear = PawnOf(colour, colour, g, j);
                for (int q = j + 1; q <= k - 1; ++q)
                    clear = clear && !PawnOf(enemy, colour, g, q);
                supported = supported || clear;
            }
            for (int j = k + 1; j <= 6; ++j) {
                bool clear = PawnOf(enemy, colour, g, j);
                for (int q = k + 1; q <= j - 1; ++q)
                    clear = clear && !PawnOf(colour, colour, g, q);
                attacked = attacked || clear;
            }
            // A file adds at most 1 however many pawns it holds, so both counts stay between 0 and
            // 2.
            support[k] += supported;
            attack[k] += attacked;
        }
    }
}

} // namespace

TEST(PawnStructure, RankSetHelpersMatchRankByRankScans)
{
    for (unsigned bits = 0; bits < 256; ++bits) {
        unsigned mirrored = 0;
        for (int r = 0; r < 8; ++r)
            if (bits >> r & 1) mirrored |= 1u << (7 - r);
        ASSERT_EQ(kReversedByte[bits], mirrored) << bits;
        // Starting at 8 leaves no rank to look at, so the fallback 99 must come back. For bits 18
        // (ranks 1 and 4), from 2 gives 4 and from 5 gives 99.
        for (int from = 0; from <= 8; ++from) {
            int lowest = -1;
            for (int r = from; r < 8 && lowest < 0; ++r)
                if (bits >> r & 1) lowest = r;
            ASSERT_EQ(LowestRankFrom(bits, from, 99), lowest < 0 ? 99 : lowest) << bits << " from " << from;
        }
    }
}

TEST(PawnStructure, SupportAndAttackTableMatchesTheBoard)
{
    std::mt19937 random(42);
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        std::string board(64, '.');
        for (int sq = 8; sq < 56; ++sq) {
            const unsigned roll = random() % 10;
            board[sq] = roll == 0 ? 'P' : roll == 1 ? 'p' : '.';
        }
        board[0] = 'K';
        board[63] = 'k';
        // No more than eight pawns a side.
        int counts[2] = {0, 0};
        for (char& ch : board) {
            if (ch == 'P' && ++counts[0] > 8) ch = '.';
            if (ch == 'p' && ++counts[1] > 8) ch = '.';
        }
        const std::string fen = FenOfSquares(board, kWhite);
        NewGameRecord();
        if (ParsePositionText(fen.c_str()) != 1) continue;
        for (int sq = 0; sq < 64; ++sq) {
            if (g_board.pieceKind[sq] != kPawn) continue;
            const int colour = g_board.pieceColour[sq];
            int support[8], attack[8], expectedSupport[8], expectedAttack[8];
            PawnSupportAndAttack(colour, sq, support, attack);
            CountFromBoard(colour, FileOf(sq), expectedSupport, expectedAttack);
            for (int k = 2; k <= 5; ++k) {
                ASSERT_EQ(support[k], expectedSupport[k]) << fen << " square " << sq << " rank " << k;
                ASSERT_EQ(attack[k], expectedAttack[k]) << fen << " square " << sq << " rank " << k;
            }
            ++compared;
        }
    }
    // 48 squares with two chances in ten give about 9.6 pawns a board, or some 3800 over 400
    // boards before trimming and skipped texts. The bound fails the test if too many boards drop
    // out.
    EXPECT_GT(compared, 3000);
}

TEST(PawnStructure, PawnBlockingItsBishop)
{
    // The two positions of a case differ just in the bishop's square, so the subtraction leaves
    // the blocking term. The second case removes the knight in front of the pawn and expects 0;
    // the third is the first with colours swapped, hence the opposite sign.
    const struct {
        const char* withBishop;
        const char* without;
        int difference;
    } cases[] = {
        {"4k3/8/8/8/8/3N4/3P4/2B1K3 w - - 0 1", "4k3/8/8/8/8/B2N4/3P4/4K3 w - - 0 1", -20},
        {"4k3/8/8/8/8/8/3P4/2B1K3 w - - 0 1", "4k3/8/8/8/8/B7/3P4/4K3 w - - 0 1", 0},
        {"2b1k3/3p4/3n4/8/8/8/8/4K3 b - - 0 1", "4k3/3p4/b2n4/8/8/8/8/4K3 b - - 0 1", 20},
    };
    for (const auto& c : cases) {
        SetUpForEvaluation(c.withBishop);
        const int with = EvalPawns(g_board.sideToMove == kWhite, g_board.sideToMove == kBlack);
        SetUpForEvaluation(c.without);
        EXPECT_EQ(with - EvalPawns(g_board.sideToMove == kWhite, g_board.sideToMove == kBlack), c.difference)
            << c.withBishop;
    }
}

TEST(PawnStructure, IsolatedPawnInTheOpening)
{
    SetUpForEvaluation("rnbqkbnr/pp1p2pp/8/8/3P4/8/PP4PP/RNBQKBNR w KQkq - 0 1");
    ASSERT_EQ(g_eval.endgameWeight, 1);
    // Blockade value of d5 (7) and the isolated value of the d-file (10).
    EXPECT_EQ(EvalSinglePawn(Sq("d4"), true, false), PieceSquareValue(kPawn, kWhite, Sq("d4")) - 7 - 10);
}

TEST(PawnStructure, UnstoppablePasserAgainstABareKing)
{
    // The e-pawn outruns the king on h1: 160 more than when the defender
    // keeps a knight (away from the pawn's path), at EndgameWeight 16.
    SetUpForEvaluation("8/8/8/8/4P3/8/8/K6k w - - 0 1");
    // The pawn needs four moves to e8, while the king on h1 is seven steps from that square.
    const int bare = EvalSinglePawn(Sq("e4"), true, false);
    SetUpForEvaluation("7n/8/8/8/4P3/8/8/K6k w - - 0 1");
    ASSERT_EQ(g_eval.endgameWeight, 16);
    EXPECT_EQ(bare - EvalSinglePawn(Sq("e4"), true, false), 160);
}

TEST(PawnStructure, PromotionThreatFillsBothTrackerSlots)
{
    SetUpForEvaluation("8/P7/8/8/8/8/7k/K7 w - - 0 1");
    // Cleared by hand so that the values read below can come from the EvalPawns call alone.
    // White's threat is entered under Black, the side it is aimed at.
    g_eval.threatTrackers[kBlack][0] = g_eval.threatTrackers[kBlack][1] = 0;
    EvalPawns(true, false);
    EXPECT_GT(g_eval.threatTrackers[kBlack][0], 1000);
    EXPECT_EQ(g_eval.threatTrackers[kBlack][1], g_eval.threatTrackers[kBlack][0]);
    EXPECT_EQ(g_eval.threatTrackers[kWhite][0], 0);
}

} // namespace quendra::pawn_structure_test
