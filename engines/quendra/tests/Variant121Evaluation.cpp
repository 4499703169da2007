// 12.1's evaluation: its set-up tables, material term, positional sum and
// king-and-pawn rules.
#include <gtest/gtest.h>

#include "engines/quendra/EvaluationTables.h"
#include "engines/quendra/MaterialTable.h"
#include "engines/quendra/tests/EvaluationTestSupport.h"

namespace quendra {

namespace {

bool AlwaysRepeated() { return true; }

TEST(Variant121EvaluationTest, OppositeBishopsScaleTheSumAndTheMaterial)
{
    // S: positional sum so far, D: Black's material minus White's, d: pawn lead.
    struct Case {
        int weight, d, s, D, expected;
    };
    const Case cases[] = {
        {3, 1, 100, -128, 50 + 16 - 128}, // half the sum, one eighth of the pawn
        {3, 0, -40, 0, -20},
        {3, 2, 100, -256, 50 + 64 - 256}, // one quarter of the material
        {3, 3, 100, -384, 50 - 192},      // one half
        {8, 1, 100, -128, 50 - 64},
        {8, 2, 100, -256, 75 - 64}, // three quarters of both
        {5, 4, 100, -512, 100},     // unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleOppositeBishops(c.s, c.weight, c.D, c.d), c.expected) << c.weight << " " << c.d;

    // In the positional sum of an ordinary balance only (not in class 5).
    for (const char* fen : {"4k3/5p2/4b3/8/8/4B3/4PP2/4K3 w - - 0 1", "4k2r/5p2/4b3/8/8/4B3/3PPP2/4K2R w - - 0 1"}) {
        SetUpForEvaluation(fen);
        const int weight = PhasePoints(kWhite);
        const int d = PawnCount(kWhite) - PawnCount(kBlack);
        const int D = g_board.material[kBlack] - g_board.material[kWhite];
        const int raw = EvalPositionalTerms(kWhite, 0, kWhite, kEndingBishopPawnVsMinor);
        const int scaled = EvalPositionalTerms(kWhite, 0, kWhite, kNormalEnding);
        EXPECT_EQ(scaled, ScaleOppositeBishops(raw, weight, D, d)) << fen;
        EXPECT_NE(scaled, raw) << fen;
    }
}

TEST(Variant121EvaluationTest, MaterialTermKeyedOnTotals)
{
    // Rook against five pawns, then five pawns against a rook: the same
    // totals keep the first trade term.
    SetUpForEvaluation("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    SetUpFen("4k3/pppp4/4p3/8/8/8/8/R3K3 w - - 0 1");
    EvalMaterialBalance();
    const int first = g_eval.materialImbalance;
    const int phase = g_eval.gamePhase;
    SetUpFen("r3k3/8/8/8/8/4P3/PPPP4/4K3 w - - 0 1");
    EvalMaterialBalance();
    EXPECT_EQ(g_eval.materialImbalance, first);
    EXPECT_EQ(g_eval.gamePhase, phase);
    g_eval.lastCountWords[0] = g_eval.lastCountWords[1] = 0;
    EvalMaterialBalance();
    EXPECT_EQ(g_eval.materialImbalance, -first);

    // Two rooks and eight pawns against a rook and a knight: the trade term
    // with the pawn counts capped at 4 and 4, then the rook pair's -42.
    SetUpFen("1n2k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w - - 0 1");
    g_eval.lastCountWords[0] = g_eval.lastCountWords[1] = 0;
    EvalMaterialBalance();
    EXPECT_EQ(g_eval.materialImbalance, 4 * 224 * 1024 / ((2336 + 1024) * 5) - 42);
}

TEST(Variant121EvaluationTest, KnownResultWithEitherSideToMove)
{
    for (int side = 0; side < 2; ++side) {
        SetUpForEvaluation(side == kWhite ? "8/8/3k4/8/8/8/8/Q3K3 w - - 0 1" : "8/8/3k4/8/8/8/8/Q3K3 b - - 0 1");
        g_eval.iterationDepth = 1;
        g_eval.rootMaterial[kWhite] = g_eval.rootMaterial[kBlack] = 0;
        g_board.currentPly->flags = 0;
        const int score = Evaluate(6, 1, -30000, 30000);
        // The weaker side to move sees its loss.
        EXPECT_EQ(g_board.currentPly->flags & kPlyResultClass, side == kWhite ? kResultKnownWin : kResultKnownLoss)
            << score;
    }
}

TEST(Variant121EvaluationTest, CaptureBonusHalvedInCheckAtEveryPly)
{
    SetUpForEvaluation("Q7/7k/8/8/8/8/8/r3K3 w - - 0 1");
    ASSERT_GT(g_board.hangingTotal[kBlack], 0);
    const int plain = Evaluate(1, 1, -30000, 30000);
    FreshEvaluationState();
    const int withBonus = Evaluate(1, kEvalCaptureBonus, -30000, 30000);
    EXPECT_EQ(withBonus - plain, g_board.hangingTotal[kBlack] / 2);
}

TEST(Variant121EvaluationTest, StormSettingsPersistAndDefaultToActive)
{
    g_eval = EvaluationState{};
    // Both kings castled short, full material: the same wing.
    SetUpFen("rnbq1rk1/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w - - 0 1");
    EvalMaterialBalance();
    PrepareEvaluation();
    EXPECT_EQ(g_eval.kingWingCode[kWhite], 0);
    EXPECT_EQ(g_eval.farWingFiles[kWhite], 0x07);
    // Opposite wings.
    SetUpFen("2kr1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w - - 0 1");
    g_eval.lastCountWords[0] = g_eval.lastCountWords[1] = 0;
    EvalMaterialBalance();
    PrepareEvaluation();
    EXPECT_EQ(g_eval.kingWingCode[kWhite], 1);
    EXPECT_EQ(g_eval.kingWingCode[kBlack], 1);
    EXPECT_EQ(g_eval.farWingFiles[kBlack], 0xE0);
    // Phase at most 4: code 2, the masks of the last search stay.
    SetUpFen("6k1/pp6/8/8/8/8/PP6/6K1 w - - 0 1");
    g_eval.lastCountWords[0] = g_eval.lastCountWords[1] = 0;
    EvalMaterialBalance();
    ASSERT_LE(g_eval.gamePhase, 4);
    PrepareEvaluation();
    EXPECT_EQ(g_eval.kingWingCode[kWhite], 2);
    EXPECT_EQ(g_eval.farWingFiles[kWhite], 0x07);
}

TEST(Variant121EvaluationTest, ShelterAroundAMovedKing)
{
    SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ApplyMoveList("g1f3 g8f6 g2g3 g7g6 f1g2 f8g7 e1g1");
    g_eval = EvaluationState{};
    EvalMaterialBalance();
    ASSERT_EQ(g_eval.gamePhase, 16);
    PrepareEvaluation();
    int16_t blended[64];
    BlendPhaseTable(kKingMiddlegameBase.data(), kKingEndgameBase.data(), blended);
    const auto shelter = [&](const char* square) {
        const int sq = (square[1] - '1') * 8 + (square[0] - 'a');
        return PieceSquareEntry(kKing, kWhite, sq) - blended[sq];
    };
    // A = 16 / 2 + 16.
    for (const char* sq : {"g1", "h1", "g2", "h2"})
        EXPECT_EQ(shelter(sq), 24) << sq;
    for (const char* sq : {"f1", "f2", "g3", "h3"})
        EXPECT_EQ(shelter(sq), 12) << sq;
    EXPECT_EQ(shelter("f3"), 6);
    for (const char* sq : {"e1", "e2", "e3", "g4", "d1"})
        EXPECT_EQ(shelter(sq), 0) << sq;
}

TEST(Variant121EvaluationTest, RootKingTropismInTheTables)
{
    // Minor pieces at home: no queen tropism; all four out: 8 - distance.
    SetUpForEvaluation("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const int bk = 60, wk = 4;
    for (int sq = 0; sq < 64; ++sq) {
        EXPECT_EQ(PieceSquareEntry(kQueen, kWhite, sq), kQueenBase[sq]) << sq;
        const int undeveloped = sq == 2 || sq == 5 ? 8 : 0;
        EXPECT_EQ(PieceSquareEntry(kBishop, kWhite, sq), kBishopBase[sq] + 12 - undeveloped) << sq;
        EXPECT_EQ(PieceSquareEntry(kRook, kWhite, sq), kRookBase[sq] - MinLineDistance(sq, bk)) << sq;
        EXPECT_EQ(PieceSquareEntry(kRook, kBlack, sq), kRookBase[sq] - MinLineDistance(sq, wk)) << sq;
    }
    SetUpForEvaluation("r2qk2r/pppppppp/2n2n2/2b2b2/2B2B2/2N2N2/PPPPPPPP/R2QK2R w KQkq - 0 1");
    ASSERT_EQ(g_eval.developedMinors[kWhite], 4);
    for (int sq = 0; sq < 64; ++sq)
        EXPECT_EQ(PieceSquareEntry(kQueen, kWhite, sq), kQueenBase[sq] + 8 - ManhattanDistance(sq, bk)) << sq;
}

TEST(Variant121EvaluationTest, KingPawnKingRules)
{
    // The lone king to move with every step attacked: drawn.
    SetUpForEvaluation("7k/5K2/6P1/8/8/8/8/8 b - - 0 1");
    uint32_t flags = 0;
    EXPECT_EQ(EvalKingPawnKing(kWhite, flags, g_board.attackMap[kWhite]), g_eval.drawScore[kBlack]);
    EXPECT_EQ(flags & kPlyResultClass, kResultDrawnEnding);

    // A repeated position is halved only in the first iteration; the result
    // is kept in both.
    SetUpForEvaluation("8/8/8/4k3/8/8/4P3/4K3 w - - 0 1");
    g_eval.repetitionTest = AlwaysRepeated;
    g_board.reversiblePlyStart = g_board.plyCount - 4;
    int score[2];
    uint32_t kinds[2];
    for (int i = 0; i < 2; ++i) {
        g_eval.iterationDepth = i + 1;
        uint32_t f = 0;
        score[i] = EvalKingPawnKing(kWhite, f, g_board.attackMap[kWhite]);
        kinds[i] = f & kPlyResultClass;
    }
    g_board.reversiblePlyStart = g_board.plyCount;
    g_eval.repetitionTest = nullptr;
    EXPECT_EQ(score[0], score[1] >> 1);
    EXPECT_EQ(kinds[0], kinds[1]);
}

} // namespace

} // namespace quendra
