// King safety: open files next to the king and a defended queen contact
// check that mates.
#include <gtest/gtest.h>

#include "engines/quendra/tests/EvaluationTestSupport.h"

namespace quendra {

namespace {
int Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }
}  // namespace

TEST(KingSafety, OpenFilesNextToTheKing)
{
    SetUpForEvaluation("r5k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1");
    EXPECT_EQ(KingFileValue(kWhite), 0);  // Black's rook: closed files
    SetUpForEvaluation("6k1/5ppp/8/8/8/8/5PPP/r5K1 w - - 0 1");
    EXPECT_EQ(KingFileValue(kWhite), 0);
    SetUpForEvaluation("6k1/5p1p/8/8/8/8/5P1P/6K1 w - - 0 1");
    EXPECT_EQ(KingFileValue(kWhite), 0);  // no enemy rook or queen
    SetUpForEvaluation("r5k1/5p1p/8/8/8/8/5P1P/6K1 w - - 0 1");
    EXPECT_EQ(KingFileValue(kWhite), -21 - 15);
    // The h-file without pawns too; a pawnless e-file is too far away.
    SetUpForEvaluation("r5k1/3p1p2/8/8/8/8/5P2/6K1 w - - 0 1");
    EXPECT_EQ(KingFileValue(kWhite), -21 - 15 - 18 - 13);
}

TEST(KingSafety, DefendedQueenContactCheckIsAMateThreat)
{
    // Qg7 mates; the rook on a8 keeps the queen's check from c8 defended.
    SetUpForEvaluation("r5k1/5p1p/8/8/6Q1/8/1B6/6K1 b - - 0 1");
    g_board.currentPly->mover = kBlack;
    EvalKingSafety();
    const uint32_t flags = g_board.currentPly->flags;
    EXPECT_TRUE(flags & (kBlack + 1));
    EXPECT_TRUE(flags & 64);
    EXPECT_EQ(g_board.currentPly->threatMove, Sq("g7") | Sq("g4") << 6);
    EXPECT_EQ(g_eval.threatTrackers[kBlack][0], 1248);
    EXPECT_FALSE(flags & (kWhite + 1));
}

} // namespace quendra
