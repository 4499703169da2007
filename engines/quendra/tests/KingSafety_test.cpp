// King safety: open files next to the king and a defended queen contact
// check that mates.
#include <gtest/gtest.h>

#include <algorithm>

#include "engines/quendra/Geometry.h"
#include "engines/quendra/KingSafetyTables.h"
#include "engines/quendra/tests/EvaluationTestSupport.h"

namespace quendra::king_safety_test {

namespace {
int Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }
} // namespace

TEST(KingSafety, OpenFilesNextToTheKing)
{
    SetUpForEvaluation("r5k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1");
    EXPECT_EQ(KingFileValue(kWhite), 0); // Black's rook: closed files
    SetUpForEvaluation("6k1/5ppp/8/8/8/8/5PPP/r5K1 w - - 0 1");
    EXPECT_EQ(KingFileValue(kWhite), 0);
    SetUpForEvaluation("6k1/5p1p/8/8/8/8/5P1P/6K1 w - - 0 1");
    EXPECT_EQ(KingFileValue(kWhite), 0); // no enemy rook or queen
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

} // namespace quendra::king_safety_test

namespace quendra::king_safety_test {

namespace {

// Neighbour squares of a king on e4 that a piece of the kind on `from`
// attacks, the king's square empty and the neighbours in `occupied` blocking.
unsigned CoverageFromMeaning(int kind, int from, unsigned occupied)
{
    const int king = MakeSquare(4, 3);
    unsigned covered = 0;
    for (int e = 0; e < 8; ++e) {
        const int target = Step(e, king);
        if (target == from) continue;
        const int d = DirectionBetween(from, target);
        if (kind == kKnight) {
            covered |= (d >= 8 && d < 16 ? 1u : 0u) << e;
            continue;
        }
        if (!IsLine(d) || !MovesAlong(kind, d)) continue;
        bool clear = true;
        for (int t = Step(d, from); t != target; t = Step(d, t)) {
            const int direction = DirectionBetween(king, t);
            if (t != king && KingDistance(t, king) == 1 && (occupied >> direction & 1)) clear = false;
        }
        if (clear) covered |= 1u << e;
    }
    return covered;
}

} // namespace

TEST(KingSafety, FlightTablesEqualTheirMeaning)
{
    const int king = MakeSquare(4, 3);
    for (int d = 0; d < 16; ++d) {
        // A slider far away on the line, or a knight on its jump square.
        int from = Step(d, king);
        const int kind = d >= 8 ? kKnight : IsOrthogonal(d) ? kRook : kBishop;
        if (d < 8) from = Step(d, Step(d, from));
        EXPECT_EQ(kLineCheckCover[d], CoverageFromMeaning(kind, from, 0)) << "line " << d;
    }
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(kRookContactCover[d], CoverageFromMeaning(kRook, Step(d, king), 0)) << "rook " << d;
        EXPECT_EQ(kQueenDistantCheckCover[d], CoverageFromMeaning(kQueen, Step(d, Step(d, king)), 0)) << d;
    }
    for (unsigned blocked = 0; blocked < 16; ++blocked)
        for (int d = 0; d < 8; ++d)
            EXPECT_EQ(kQueenContactCover[blocked][d], CoverageFromMeaning(kQueen, Step(d, king), blocked))
                << "queen contact " << blocked << " " << d;
}

TEST(KingSafety, MateThreatOfACaptureBesideTheCastledKing)
{
    // Queen and bishop bear on h7: Qxh7 mates with the rook on f8.
    SetUpForEvaluation("5rk1/5ppp/8/7Q/8/3B4/8/6K1 w - - 0 1");
    EXPECT_EQ(DetectKingMateThreat(kBlack), 1);
    EXPECT_TRUE(g_board.currentPly->flags & (kBlack + 1));
    // Without the rook the king escapes to f8.
    SetUpForEvaluation("6k1/5ppp/8/7Q/8/3B4/8/6K1 w - - 0 1");
    EXPECT_EQ(DetectKingMateThreat(kBlack), 0);
    EXPECT_FALSE(g_board.currentPly->flags & (kBlack + 1));
}

} // namespace quendra::king_safety_test

namespace quendra::king_safety_test {

namespace {

// White's king in the endgame case: the mean of its table value and the best
// value of a neighbour square Black does not attack.
int EndgameKingValue(int colour)
{
    const int king = g_board.pieceList[colour][0];
    const int k0 = PieceSquareValue(kKing, colour, king);
    int best = k0;
    for (const uint8_t* t = kGeometry.kingTargets[king]; *t != 255; ++t)
        if (!g_board.attackMap[Enemy(colour)].entry[*t].attackSignature)
            best = std::max(best, PieceSquareValue(kKing, colour, *t));
    return (k0 + best) / 2;
}

} // namespace

TEST(KingSafety, AttackScaledByPhaseThenFiveFourths)
{
    const struct {
        const char* fen;
        bool queen;
    } cases[] = {
        {"r5k1/5ppp/8/8/8/8/5PPP/3Q1RK1 w - - 0 1", true},
        {"r5k1/5ppp/8/8/8/8/5PPP/2BR1RK1 w - - 0 1", false},
    };
    for (const auto& c : cases) {
        SetUpForEvaluation(c.fen);
        const int phase = g_eval.gamePhase;
        int attack = KingFileValue(kBlack) + EvalKingAttack(kBlack);
        attack = c.queen ? (attack * (phase + 1)) >> 4 : (attack * phase) >> 4;
        attack = (attack * 5) >> 2;
        const int black = attack + PieceSquareValue(kKing, kBlack, Sq("g8"));
        EXPECT_EQ(EvalKingSafety(), EndgameKingValue(kWhite) - black) << c.fen;
        // The favoured side of the play style is not scaled by 5/4.
        g_eval.favouredSide = kBlack;
        int unscaled = KingFileValue(kBlack) + EvalKingAttack(kBlack);
        unscaled = c.queen ? (unscaled * (phase + 1)) >> 4 : (unscaled * phase) >> 4;
        EXPECT_EQ(EvalKingSafety(), EndgameKingValue(kWhite) - unscaled - PieceSquareValue(kKing, kBlack, Sq("g8")));
        g_eval.favouredSide = -1;
    }
}

} // namespace quendra::king_safety_test
