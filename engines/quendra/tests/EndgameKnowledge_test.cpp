// Endgame knowledge: the special endings' evaluators on their edge cases, and
// king and pawn against king measured against a table built by retrograde
// analysis.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "engines/quendra/Geometry.h"
#include "engines/quendra/MaterialTable.h"
#include "engines/quendra/tests/EvaluationTestSupport.h"

namespace quendra {

namespace {

int Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

uint32_t ResultClass() { return g_board.currentPly->flags & kPlyResultClass; }

} // namespace

TEST(EndgameKnowledge, WrongBishopWithRookPawns)
{
    // h-pawn, light-square bishop, defending king in the dark corner h8.
    SetUpForEvaluation("7k/8/8/7P/8/8/2B5/K7 w - - 0 1");
    FullEvaluation();
    EXPECT_EQ(ResultClass(), kResultDrawnEnding);
    // Defending king two squares from h8, the attacking king farther: scale at most 9.
    SetUpForEvaluation("8/5k2/8/7P/8/8/2B5/K7 w - - 0 1");
    uint32_t flags = 0;
    EvalWrongBishopRookPawns(kWhite, kWhite, g_eval.evalScale, flags);
    EXPECT_LE(g_eval.evalScale[kWhite], 9);
    EXPECT_EQ(flags, 0u);
    // Two pawns on a2 and a6: the race uses the a6 pawn, which the king
    // cannot catch in time, so the scale stays.
    SetUpForEvaluation("8/8/P7/8/8/3k4/P7/K1B5 w - - 0 1");
    EvalWrongBishopRookPawns(kWhite, kWhite, g_eval.evalScale, flags);
    EXPECT_EQ(g_eval.evalScale[kWhite], 16);
    // Two a-pawns against a king on a8 with the wrong bishop: drawn.
    SetUpForEvaluation("k7/8/P7/P7/8/8/1B6/K7 w - - 0 1");
    FullEvaluation();
    EXPECT_EQ(ResultClass(), kResultDrawnEnding);
}

TEST(EndgameKnowledge, RookPawnsAgainstTheCornerDraw)
{
    const struct {
        const char* fen;
        bool drawn;
    } cases[] = {
        {"k7/8/P7/P7/8/8/8/K7 w - - 0 1", true}, // two a-pawns, king on a8
        {"k7/8/P7/P7/8/8/8/7K b - - 0 1", true},
        {"8/8/8/k7/P7/P7/8/7K w - - 0 1", false}, // the king is not beside a8
        {"K7/8/8/8/8/p7/p7/2k5 w - - 0 1", false},
        {"8/8/8/8/8/p7/p7/K5k1 w - - 0 1", true}, // the mirror: Black's a-pawns, White's king on a1
    };
    for (const auto& c : cases) {
        SetUpForEvaluation(c.fen);
        FullEvaluation();
        EXPECT_EQ(ResultClass() == kResultDrawnEnding, c.drawn) << c.fen;
    }
}

TEST(EndgameKnowledge, UnstoppablePawnRaceValue)
{
    // One passer the enemy king cannot catch, the a-pawns blocked (no enemy
    // passer): the race value of its moves to promotion, White's view.
    const struct {
        const char* fen;
        int value;
    } cases[] = {
        {"8/p7/P7/8/4P3/8/8/K6k w - - 0 1", 750},  // four moves out
        {"8/p7/P7/8/4P3/8/8/K6k b - - 0 1", 750},  // Black to move still cannot catch it
        {"k6K/8/8/4p3/8/p7/P7/8 b - - 0 1", -750}, // the colour mirror
        {"8/p7/P7/7k/4P3/8/8/K7 w - - 0 1", 0},    // the king stands in the pawn's square
        {"8/p7/P7/8/8/8/4P3/K6k w - - 0 1", 696},  // the double step counts one move
    };
    for (const auto& c : cases) {
        SetUpForEvaluation(c.fen);
        EXPECT_EQ(PawnRaceValue(g_board.sideToMove), c.value) << c.fen;
    }
}

TEST(EndgameKnowledge, QueenAgainstSeventhRankPawn)
{
    // c-pawn on its seventh, defending king beside the promotion square, attacking king far.
    SetUpForEvaluation("7Q/8/8/8/8/7K/2p5/1k6 w - - 0 1");
    uint32_t flags = 0;
    EXPECT_EQ(EvalQueenVsPawn(kWhite, kWhite, flags), 0);
    EXPECT_EQ(flags, kResultDrawnEnding);
    // A b-pawn: the base score.
    SetUpForEvaluation("7Q/8/8/8/8/7K/1p6/k7 w - - 0 1");
    flags = 0;
    const int base = 2 * (ManhattanDistance(Sq("a1"), Sq("b1")) - ManhattanDistance(Sq("h3"), Sq("b1")));
    EXPECT_EQ(EvalQueenVsPawn(kWhite, kWhite, flags), base);
    EXPECT_EQ(flags, 0u);
}

TEST(EndgameKnowledge, LoneKingAgainstRookAndKnightPawn)
{
    SetUpForEvaluation("8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
    const int centre = EvalKingEndgame(kWhite, kWhite, kEndingLoneKing);
    EXPECT_GE(centre, 1680 - 16 * 4 - 16 * 0 - 72 - 72);
    // Cornered with every flight covered scores more.
    SetUpForEvaluation("7k/8/7K/8/8/8/8/6R1 w - - 0 1");
    const int cornered = EvalKingEndgame(kWhite, kWhite, kEndingLoneKing);
    EXPECT_GT(cornered, centre);
    EXPECT_EQ(cornered, 1680 - 16 * 2 - 1 - 1);

    // Knight and pawn: the king tables and the race value of the pawn.
    SetUpForEvaluation("8/8/8/8/8/1k6/6P1/4K1N1 w - - 0 1");
    const int tables = PieceSquareValue(kKing, kWhite, Sq("e1")) - PieceSquareValue(kKing, kBlack, Sq("b3"));
    EXPECT_EQ(EvalKingEndgame(kWhite, kWhite, kEndingLoneKing), tables + 30); // 5 steps, caught
}

TEST(EndgameKnowledge, RookAndRookPawnAgainstRook)
{
    // a-pawn on the seventh, the attacking rook in front on a8: scale quartered.
    SetUpForEvaluation("R7/P4k2/8/8/8/8/r7/4K3 w - - 0 1");
    g_eval.evalScale[kWhite] = 16;
    EvalRookPawnVsRook(kWhite, kWhite, g_eval.evalScale);
    EXPECT_EQ(g_eval.evalScale[kWhite], 4);
    g_eval.evalScale[kWhite] = 2;
    EvalRookPawnVsRook(kWhite, kWhite, g_eval.evalScale);
    EXPECT_EQ(g_eval.evalScale[kWhite], 1); // never below 1
}

TEST(EndgameKnowledge, KingPawnKingRules)
{
    // The defending king takes the undefended pawn.
    SetUpForEvaluation("8/8/8/8/8/8/3P4/1K2k3 b - - 0 1");
    uint32_t flags = 0;
    EvalKingPawnKing(kWhite, flags, g_board.attackMap[kWhite]);
    EXPECT_EQ(flags, kResultDrawnEnding);
    // A won position: flags at depths 0 and 4, none at 2 and 3, the same score.
    SetUpForEvaluation("8/8/8/8/4P3/8/8/k3K3 w - - 0 1");
    int scores[5];
    uint32_t classes[5];
    for (int depth : {0, 2, 3, 4}) {
        g_eval.iterationDepth = depth;
        flags = 0;
        scores[depth] = EvalKingPawnKing(kWhite, flags, g_board.attackMap[kWhite]);
        classes[depth] = flags;
    }
    EXPECT_EQ(classes[0], kResultKnownWin);
    EXPECT_EQ(classes[4], kResultKnownWin);
    EXPECT_EQ(classes[2], 0u);
    EXPECT_EQ(classes[3], 0u);
    EXPECT_EQ(scores[2], scores[0]);
    EXPECT_EQ(scores[3], scores[0]);
}

namespace kpk {

// King and pawn against king by retrograde analysis, White the pawn side.
class KpkTable {
public:
    KpkTable() : win_(2 * 64 * 64 * 64, 0) { Solve(); }

    bool WhiteWins(int side, int wk, int bk, int p) const { return win_[Index(side, wk, bk, p)]; }
    static bool Legal(int side, int wk, int bk, int p)
    {
        if (wk == bk || wk == p || bk == p || KingDistance(wk, bk) <= 1) return false;
        if (RankOf(p) == 0 || RankOf(p) == 7) return false;
        // Black in check by the pawn with White to move is impossible.
        return !(side == kWhite && PawnAttacks(p, bk));
    }

private:
    static int Index(int side, int wk, int bk, int p) { return ((side * 64 + wk) * 64 + bk) * 64 + p; }
    static bool PawnAttacks(int p, int sq)
    {
        return RankOf(sq) == RankOf(p) + 1 && std::abs(FileOf(sq) - FileOf(p)) == 1;
    }
    static bool Adjacent(int a, int b) { return a != b && KingDistance(a, b) <= 1; }

    // A queen on q attacks t; only the white king on wk can block (the black
    // king steps away and the pawn has become the queen).
    static bool QueenAttacks(int q, int t, int wk)
    {
        const int d = DirectionBetween(q, t);
        if (!IsLine(d)) return false;
        for (int s = Step(d, q); s != t; s = Step(d, s))
            if (s == wk) return false;
        return true;
    }

    // After promotion on q with Black to move: a win unless Black takes the
    // queen at once or is stalemated.
    static bool PromotionWins(int wk, int bk, int q)
    {
        if (Adjacent(bk, q) && !Adjacent(wk, q)) return false;
        for (int d = 0; d < 8; ++d) {
            const int t = Step(d, bk);
            if (t == 255 || t == q || Adjacent(t, wk) || QueenAttacks(q, t, wk)) continue;
            return true;
        }
        return QueenAttacks(q, bk, wk);
    }

    void Solve()
    {
        bool changed = true;
        while (changed) {
            changed = false;
            for (int wk = 0; wk < 64; ++wk)
                for (int bk = 0; bk < 64; ++bk)
                    for (int p = 8; p < 56; ++p) {
                        for (int side = 0; side < 2; ++side) {
                            if (!Legal(side, wk, bk, p) || win_[Index(side, wk, bk, p)]) continue;
                            if (side == kWhite ? WhiteToMoveWins(wk, bk, p) : BlackToMoveLoses(wk, bk, p)) {
                                win_[Index(side, wk, bk, p)] = 1;
                                changed = true;
                            }
                        }
                    }
        }
    }

    bool WhiteToMoveWins(int wk, int bk, int p) const
    {
        for (int d = 0; d < 8; ++d) {
            const int t = Step(d, wk);
            if (t == 255 || t == p || Adjacent(t, bk)) continue;
            if (Legal(kBlack, t, bk, p) && win_[Index(kBlack, t, bk, p)]) return true;
        }
        const int front = p + 8;
        if (front == bk || front == wk) return false;
        if (RankOf(front) == 7) return PromotionWins(wk, bk, front);
        if (Legal(kBlack, wk, bk, front) && win_[Index(kBlack, wk, bk, front)]) return true;
        const int jump = p + 16;
        return RankOf(p) == 1 && jump != bk && jump != wk && Legal(kBlack, wk, bk, jump) &&
            win_[Index(kBlack, wk, bk, jump)];
    }

    bool BlackToMoveLoses(int wk, int bk, int p) const
    {
        bool anyMove = false;
        for (int d = 0; d < 8; ++d) {
            const int t = Step(d, bk);
            if (t == 255 || Adjacent(t, wk) || PawnAttacks(p, t)) continue;
            if (t == p && !Adjacent(wk, p)) return false; // takes the pawn
            if (t == p) continue;
            anyMove = true;
            if (!win_[Index(kWhite, wk, t, p)]) return false;
        }
        return anyMove || PawnAttacks(p, bk); // no move: mate in check, else stalemate
    }

    std::vector<uint8_t> win_;
};

} // namespace kpk
using kpk::KpkTable;

TEST(EndgameKnowledge, KingPawnKingAgreesWithRetrogradeAnalysis)
{
    static const KpkTable table;
    long positions = 0, agree = 0, falseWins[2] = {0, 0}, falseDraws[2] = {0, 0}, tableWins[2] = {0, 0};
    for (int side = 0; side < 2; ++side)
        for (int wk = 0; wk < 64; ++wk)
            for (int bk = 0; bk < 64; ++bk)
                for (int p = 8; p < 56; ++p) {
                    if (!KpkTable::Legal(side, wk, bk, p)) continue;
                    std::string board(64, '.');
                    board[wk] = 'K';
                    board[bk] = 'k';
                    board[p] = 'P';
                    NewGameRecord();
                    if (ParsePositionText(FenOfSquares(board, side).c_str()) != 1) continue;
                    g_eval.iterationDepth = 0;
                    uint32_t flags = 0;
                    EvalKingPawnKing(kWhite, flags, g_board.attackMap[kWhite]);
                    const bool win = side == kWhite ? flags == kResultKnownWin : flags == kResultKnownLoss;
                    ++positions;
                    const bool expected = table.WhiteWins(side, wk, bk, p);
                    agree += win == expected;
                    tableWins[side] += expected;
                    falseWins[side] += win && !expected;
                    falseDraws[side] += !win && expected;
                }
    const double percent = 100.0 * agree / positions;
    std::printf("king and pawn against king: %ld of %ld positions agree (%.2f%%)\n", agree, positions, percent);
    for (int side = 0; side < 2; ++side)
        std::printf("  %s to move: %ld won by the table, %ld wins called draws, %ld draws called wins\n",
                    side == kWhite ? "White" : "Black", tableWins[side], falseDraws[side], falseWins[side]);
    // The rules' measured agreement; a change of transform or rule order moves it.
    EXPECT_EQ(positions, 331352);
    EXPECT_EQ(agree, 331142);
}

} // namespace quendra
