/*
 * Checks the rules that depend on a move or a position: the details a move node receives, the
 * result after a move, dead material, repetition, and a line built from bare moves. Most tests run
 * a table of FEN, move and expected values. Completed fills a node from the position before its
 * move, while the result tests let PlayMove and TestMove set the check and mate flags. The
 * repetition test depends on its whole history, so its moves must be made in the order given.
 */
#include "core/chess/MoveLine.h"
#include "core/chess/MoveNode.h"
#include "core/chess/Position.h"
#include "core/tests/ChessTestHelpers.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace talvorn {

namespace {

// The FEN is the position before the move, because the moving piece and its rivals for the target
// square are still in place there.
CMoveNode Completed(const wchar_t* fen, const char* move)
{
    CPosition p(fen);
    CMoveNode node(Mv(move));
    node.CompleteMoveInfo(p);
    return node;
}

TEST(GameRules, DisambiguationFlags)
{
    struct Case {
        const wchar_t* fen;
        const char* move;
        // Which parts of the origin square the notation must name. Against a knight on f3, the
        // file b is enough; against one on b3 the file is shared, so the rank is needed. With
        // rivals on b3 and f1 neither is enough alone: b3 shares the file and f1 shares the rank.
        bool file, rank;
    } cases[] = {
        {L"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", true, false},  // knights b1, f3
        {L"4k3/8/8/8/8/1N6/8/1N2K3 w - - 0 1", "b1d2", false, true},  // knights b1, b3
        {L"4k3/8/8/8/8/1N6/8/1N2KN2 w - - 0 1", "b1d2", true, true},  // knights b1, b3, f1
        {L"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", "b1c3", false, false}, // g1 does not reach c3
        {L"4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "a1d1", true, false},    // rooks a1, h1
    };
    for (const auto& c : cases) {
        const CMoveNode node = Completed(c.fen, c.move);
        EXPECT_EQ(node.m_showFromFile != 0, c.file) << c.move;
        EXPECT_EQ(node.m_showFromRank != 0, c.rank) << c.move;
        // The rook row is the one that starts on the a-file, so the first letter of the move picks
        // the expected piece. A knight row starting there would break this.
        EXPECT_EQ(node.m_piece, c.move[0] == 'a' ? kRook : kKnight);
    }
}

TEST(GameRules, CompleteMoveInfoFlags)
{
    const CMoveNode castle = Completed(L"r3k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1");
    EXPECT_TRUE(castle.m_kingSideCastling);
    EXPECT_FALSE(castle.m_queenSideCastling);
    // The target square d6 is empty and the captured pawn stands on d5, so the flag cannot come
    // from the target square alone.
    const CMoveNode passant = Completed(L"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6");
    EXPECT_TRUE(passant.m_capture);
    CMoveNode promotion = Completed(L"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", "d2d1q");
    EXPECT_EQ(promotion.m_promotion, kQueen | kBlack);
    CPosition p;
    CMoveNode null;
    // A null move has no piece of its own; its node is given a pawn in the colour of the side to
    // move, here Black.
    p.m_sideToMove = 1;
    null.CompleteMoveInfo(p);
    EXPECT_EQ(null.m_piece, kPawn | kBlack);
}

TEST(GameRules, ResultFlags)
{
    struct Case {
        const wchar_t* fen;
        const char* move;
        GameResult result;
        bool check, mate;
    } cases[] = {
        {L"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", GameResult::WhiteWins, true, true},
        // a mating move is mate even when it completes the hundredth reversible ply
        {L"6k1/5ppp/8/8/8/8/8/R3K3 w - - 99 80", "a1a8", GameResult::WhiteWins, true, true},
        {L"6k1/5ppp/8/8/8/8/8/R3K3 w - - 99 80", "a1a7", GameResult::Draw, false, false},
        {L"k7/8/1Q6/8/8/8/8/4K3 w - - 0 1", "e1d2", GameResult::Draw, false, false}, // stalemate
        {L"k7/8/8/8/8/8/8/4K2B b - - 0 1", "a8b8", GameResult::Draw, false, false},  // king and bishop
        {L"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "h1h8", GameResult::Ongoing, true, false},
        {L"3k4/8/8/8/8/8/8/R3K2R w - - 0 1", "a1a2", GameResult::Ongoing, false, false},
    };
    for (const auto& c : cases) {
        CPosition p(c.fen);
        CMoveNode node(Mv(c.move));
        CMoveUndo undo;
        // With the counter at 99, a1a7 brings it to 100 and draws, while a1a8 mates and wins.
        EXPECT_EQ(p.PlayMove(node, undo, true), c.result) << c.move;
        EXPECT_EQ(node.m_check != 0, c.check) << c.move;
        EXPECT_EQ(node.m_mate != 0, c.mate) << c.move;
    }
    // Without full evaluation only the check flag is set.
    CPosition p(L"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1");
    CMoveNode node(Mv("a1a8"));
    EXPECT_EQ(p.TestMove(node, false), GameResult::Ongoing);
    EXPECT_TRUE(node.m_check);
    EXPECT_FALSE(node.m_mate);
    // TestMove must leave the position as it was, counters included.
    EXPECT_EQ(p.WriteFEN(), L"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1");
}

TEST(GameRules, InsufficientMaterial)
{
    struct Case {
        const wchar_t* fen;
        // Two bishops on dark squares are insufficient when one side owns both, but not when each
        // side has one.
        bool insufficient;
    } cases[] = {
        {L"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {L"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
        {L"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", true},
        {L"4k3/8/8/8/8/8/1B6/2B1K3 w - - 0 1", true},  // b2 and c1: both dark
        {L"4k3/8/8/8/8/8/B7/2B1K3 w - - 0 1", false},  // a2 light, c1 dark
        {L"4k3/8/8/8/8/8/3b4/2B1K3 w - - 0 1", false}, // one bishop of each colour, both dark
        {L"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", false},
        {L"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", false},
        {L"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", false},
    };
    for (const auto& c : cases) {
        CPosition p(c.fen);
        EXPECT_EQ(p.IsInsufficientMaterial(), c.insufficient) << std::string(c.fen, c.fen + wcslen(c.fen));
        // No row is mate, stalemate or a draw by counter, so material alone decides whether the
        // game is over.
        EXPECT_EQ(IsGameOver(p), c.insufficient);
    }
}

TEST(GameRules, ThreefoldRepetitionNeedsTheSameRights)
{
    // Four plies that bring both knights home, so each round ends in the start position.
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    CPosition p;
    CMoveUndo undo;
    for (int round = 0; round < 2; ++round)
        for (const char* m : cycle)
            p.MakeMove(Mv(m), undo);
    // The count leaves out the current position: it stood on the board before the first ply and
    // after the fourth, and now stands there for the third time.
    EXPECT_EQ(p.GetRepetitionCount(), 2);
    EXPECT_TRUE(IsGameOver(p));

    // The same placement twice more, but the first time with castling rights:
    // only one earlier equal position counts.
    CPosition rights(L"r3k3/8/8/8/8/8/8/4K3 b q - 0 1");
    const char* moves[] = {"a8a7", "e1d1", "a7a8", "d1e1", "a8a7", "e1d1", "a7a8", "d1e1"};
    for (const char* m : moves)
        rights.MakeMove(Mv(m), undo);
    // The first a8a7 gives up the castling right. The placement after plies 4 and 8 therefore
    // matches the start but not its rights, and ply 8 has just ply 4 as its equal.
    EXPECT_EQ(rights.GetRepetitionCount(), 1);
    EXPECT_FALSE(rights.IsThreefoldRepetition());
}

TEST(GameRules, LineFromPlainMoves)
{
    const ChessMove moves[] = {Mv("f2f3"), Mv("e7e5"), Mv("g2g4"), Mv("d8h4")};
    // The moves are played from the given position, which is how each node gets its piece and
    // flags.
    CMoveLine line(moves, 4, CPosition());
    ASSERT_EQ(line.GetSize(), 4);
    EXPECT_EQ(line[0].m_piece, kPawn);
    EXPECT_EQ(line[3].m_piece, kQueen | kBlack);
    EXPECT_TRUE(line[3].m_check);
    EXPECT_TRUE(line[3].m_mate);
    EXPECT_EQ(line.GetParent(), nullptr);
    const ChessMove checks[] = {Mv("e2e4"), Mv("f7f6"), Mv("d1h5")};
    CMoveLine shorter(checks, 3, CPosition());
    EXPECT_TRUE(shorter[2].m_check);
    // Black can answer the queen on h5 with g7g6, so this check is not mate.
    EXPECT_FALSE(shorter[2].m_mate);
}

} // namespace

} // namespace talvorn
