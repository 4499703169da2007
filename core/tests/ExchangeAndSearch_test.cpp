#include "core/chess/Position.h"
#include "core/chess/FindPosition.h"
#include "core/chess/MoveLine.h"
#include "core/tests/ChessTestHelpers.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace talvorn::exchange_and_search_test {

namespace {

TEST(StaticExchange, OutcomeTable)
{
    struct Case {
        const wchar_t* fen;
        const char* from;
        const char* target;
        int outcome;
    } cases[] = {
        {L"4k3/8/8/3p4/4Q3/8/8/4K3 w - - 0 1", "e4", "e4", 1},     // queen attacked by a pawn
        {L"4k3/8/8/8/4N3/8/8/4r1K1 w - - 0 1", "e4", "e4", 1},     // undefended knight, rook attacks
        {L"4k3/8/8/8/4N3/3P4/8/4r1K1 w - - 0 1", "e4", "e4", 2},   // defended by a pawn
        {L"4k3/8/8/8/4N3/3P4/6B1/4r1K1 w - - 0 1", "e4", "e4", 3}, // defended by pawn and bishop
        {L"4k3/8/8/8/4N3/8/8/6K1 w - - 0 1", "e4", "e4", 3},       // not attacked
        {L"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 3},     // pawn takes queen
        {L"4k3/8/2p5/3n4/8/8/8/3RK3 w - - 0 1", "d1", "d5", 1},    // rook takes a defended knight
        {L"4k3/8/8/3n4/8/8/3R4/3RK3 w - - 0 1", "d2", "d5", 3},    // undefended knight, x-ray rook behind
    };
    for (const auto& c : cases) {
        CPosition p(c.fen);
        EXPECT_EQ(StaticExchangeOutcome(p.m_board, Sq(c.from), Sq(c.target)), c.outcome)
            << std::string(c.fen, c.fen + wcslen(c.fen));
    }
}

TEST(StaticExchange, HangingPieces)
{
    // The White knight on e3 hangs to the rook; the Black pawn d5, attacked
    // by the knight and defended by the c6 pawn, is an even exchange.
    CPosition p(L"4k3/8/2p5/3p4/8/4N2K/8/4r3 w - - 0 1");
    int hanging[64];
    ComputeHangingPieces(p.m_board, hanging);
    EXPECT_EQ(hanging[Sq("e3")], 1);
    EXPECT_EQ(hanging[Sq("d5")], 2);
    EXPECT_EQ(hanging[Sq("c6")], 0);
    EXPECT_EQ(hanging[Sq("h3")], 0);
    EXPECT_EQ(hanging[Sq("e1")], 0);
}

TEST(Transposition, CouldReach)
{
    const CPosition start;
    struct Case {
        const wchar_t* target;
        bool reachable;
    } cases[] = {
        {L"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", true},
        {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true},
        {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(start.CouldReach(CPosition(c.target)), c.reachable);

    // From a position after 1.e4, the start position can't come back.
    CPosition afterE4 = start;
    Play(afterE4, "e2e4");
    EXPECT_FALSE(afterE4.CouldReach(start));
    // More men, more pawns, or a castling right that is gone rule it out.
    const CPosition endgame(L"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    EXPECT_FALSE(endgame.CouldReach(CPosition(L"4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1")));
    EXPECT_FALSE(endgame.CouldReach(CPosition(L"4k3/8/8/8/8/8/4P3/3NK3 w - - 0 1")));
    const CPosition noRights(L"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
    EXPECT_FALSE(noRights.CouldReach(CPosition(L"r3k2r/8/8/8/8/8/8/R3K2R w K - 0 1")));
    EXPECT_TRUE(noRights.CouldReach(CPosition(L"r3k2r/8/8/8/8/8/8/R2K3R w - - 0 1")));
}

TEST(Transposition, MoveRulesOutTarget)
{
    const CPosition start;
    const CPosition afterE4D4(L"rnbqkbnr/pppppppp/8/8/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 1");
    const CPosition afterE3(L"rnbqkbnr/pppppppp/8/8/8/4P3/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    struct Case {
        const wchar_t* position;
        const char* move;
        const CPosition* target;
        bool rulesOut;
    } cases[] = {
        {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", &afterE4D4, false},
        {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "a2a3", &afterE4D4, true}, // a2 kept in target
        // leaving by a double step while the target wants the pawn on e3: only
        // a pawn from d2 or f2 could still get there
        {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", &afterE3, false},
        {L"rnbqkbnr/pppppppp/8/8/8/8/PPP1P1PP/RNBQKBNR w KQkq - 0 1", "e2e4", &afterE3, true},
        {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", &afterE4D4, false},
        // a king move while the target keeps castling rights
        {L"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", "e1e2", &afterE4D4, true},
        // a rook leaving its corner while the target keeps that right
        {L"rnbqkbnr/pppppppp/8/8/8/7P/PPPPPPP1/RNBQKBNR w KQkq - 0 1", "h1h2", &afterE4D4, true},
    };
    for (const auto& c : cases) {
        const CPosition p(c.position);
        EXPECT_EQ(p.MoveRulesOutTarget(Mv(c.move), *c.target), c.rulesOut) << c.move;
    }
    EXPECT_FALSE(start.MoveRulesOutTarget(ChessMove(), afterE4D4));

    // Captures: a piece capture when the target has as many men; a pawn capture
    // when the target has as many pawns of that colour.
    const CPosition capture(L"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(capture.MoveRulesOutTarget(Mv("e4d5"), CPosition(L"4k3/8/8/3n4/4P3/8/8/4K3 b - - 0 1")));
    EXPECT_FALSE(capture.MoveRulesOutTarget(Mv("e4d5"), CPosition(L"4k3/8/8/3P4/8/8/8/4K3 b - - 0 1")));
    const CPosition pawnCapture(L"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(pawnCapture.MoveRulesOutTarget(Mv("e4d5"), CPosition(L"4k3/8/8/8/3p4/8/8/4K3 w - - 0 1")));
    EXPECT_FALSE(pawnCapture.MoveRulesOutTarget(Mv("e4d5"), CPosition(L"4k3/8/8/3P4/8/8/8/4K3 b - - 0 1")));
}

} // namespace

namespace {

TEST(Transposition, FindPositionInLine)
{
    // 1.e4 e5 2.Nf3 (2.Nc3 Nc6 3.Nf3) Nc6 3.Nc3: the position after 3.Nc3 is
    // reached first in the variation (after its third move).
    const ChessMove mainMoves[] = {Mv("e2e4"), Mv("e7e5"), Mv("g1f3"), Mv("b8c6"), Mv("b1c3")};
    CMoveLine line(mainMoves, 5, CPosition());
    const ChessMove sideMoves[] = {Mv("b1c3"), Mv("b8c6"), Mv("g1f3")};
    CPosition beforeNf3;
    Play(beforeNf3, "e2e4");
    Play(beforeNf3, "e7e5");
    CMoveLine side(sideMoves, 3, beforeNf3);
    CMoveLine* variation = line[2].AddVariation(&line, 2);
    variation->AppendLine(side);

    CPosition target;
    for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6", "b1c3"})
        Play(target, m);
    auto found = FindPositionInLine(target, CPosition(), line, true);
    EXPECT_EQ(found.first, variation);
    EXPECT_EQ(found.second, 3);

    CPosition afterE4;
    Play(afterE4, "e2e4");
    found = FindPositionInLine(afterE4, CPosition(), line, true);
    EXPECT_EQ(found.first, &line);
    EXPECT_EQ(found.second, 1);
    found = FindPositionInLine(CPosition(), CPosition(), line, true);
    EXPECT_EQ(found.first, &line);
    EXPECT_EQ(found.second, 0);

    CPosition elsewhere;
    Play(elsewhere, "d2d4");
    found = FindPositionInLine(elsewhere, CPosition(), line, true);
    EXPECT_EQ(found.first, nullptr);
    EXPECT_EQ(found.second, 0);
}

} // namespace

} // namespace talvorn::exchange_and_search_test
