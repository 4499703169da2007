#include "core/chess/Position.h"
#include "core/tests/ChessTestHelpers.h"

#include <gtest/gtest.h>

namespace talvorn::position_test {

namespace {

const wchar_t* const kStartFen = L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(PositionFen, StartPositionRoundTrips)
{
    CPosition start;
    EXPECT_EQ(start.WriteFEN(), kStartFen);
    CPosition read;
    ASSERT_TRUE(read.ReadFEN(kStartFen));
    EXPECT_TRUE(read == start);
    EXPECT_EQ(read.WriteFEN(), kStartFen);
    EXPECT_EQ(read.GetKingSquare(0), Sq("e1"));
    EXPECT_EQ(read.GetKingSquare(1), Sq("e8"));
    EXPECT_EQ(read.GetPieceCount(kPawn | kBlack), 8);
}

TEST(PositionFen, SyntaxCases)
{
    struct Case {
        const wchar_t* fen;
        bool ok;
    } cases[] = {
        {L"8/8/8/8/8/8/8/8 w - - 0 1", true}, // no kings: reads, but is not a valid setup
        {L"3/8/8/8/8/8/8/8 w - - 0 1", true}, // short rank accepted
        {L"9/8/8/8/8/8/8/8 w - - 0 1", false},
        {L"ppppppppp/8/8/8/8/8/8/8 w - - 0 1", false}, // nine squares
        {L"44p/8/8/8/8/8/8/8 w - - 0 1", false},
        {L"8/8/8/8/8/8/8 w - - 0 1", false},     // six slashes
        {L"8/8/8/8/8/8/8/8/8 w - - 0 1", false}, // eight slashes
        {L" 8/8/8/8/8/8/8/8 w - - 0 1", false},  // leading space
        {L"", false},
        {L"8/8/8/8/8/8/8/7x w - - 0 1", false},
        {L"8/8/8/8/8/8/8/8 w KX - 0 1", false},
        {L"8/8/8/8/8/8/8/8 w - j3 0 1", false},
        {L"8/8/8/8/8/8/8/8 w - E3 0 1", false},
    };
    for (const auto& c : cases) {
        CPosition p;
        EXPECT_EQ(p.ReadFEN(c.fen), c.ok) << std::string(c.fen, c.fen + wcslen(c.fen));
    }
    CPosition empty;
    ASSERT_TRUE(empty.ReadFEN(L"8/8/8/8/8/8/8/8 w - - 0 1"));
    EXPECT_FALSE(empty.IsValidSetup());
    EXPECT_EQ(empty.GetHashKey(), 0u);
}

TEST(PositionFen, RepairsAndDefaults)
{
    struct Case {
        const wchar_t* fen;
        const wchar_t* written;
    } cases[] = {
        // castling letters without the a1 rook lose the queen-side right
        {L"r3k2r/8/8/8/8/8/8/4K2R w KQkq - 0 1", L"r3k2r/8/8/8/8/8/8/4K2R w Kkq - 0 1"},
        {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
         L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"},
        // letters may repeat and come in any order
        {L"r3k2r/8/8/8/8/8/8/R3K2R b qkQKK - 3 9", L"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 9"},
        // en passant kept only with a capturing pawn beside the pawn
        {L"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", L"4k3/8/8/8/4P3/8/8/4K3 b - - 0 1"},
        {L"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", L"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"},
        {L"4k3/8/8/3pP3/8/8/8/4K3 w - i6 0 1", L"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1"},
        // counters: "x" reads as 0, move number 0 as 1, negatives are repaired
        {L"4k3/8/8/8/8/8/8/4K3 w - - x 0", L"4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {L"4k3/8/8/8/8/8/8/4K3 w - - -7 -3", L"4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {L"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999 5", L"4k3/8/8/8/8/8/8/4K3 w - - 2147483647 5"},
        // fields missing at the end take defaults, nothing past the text is read
        {L"4k3/8/8/8/8/8/8/4K3", L"4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {L"4k3/8/8/8/8/8/8/4K3 b", L"4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {L"r3k3/8/8/8/8/8/8/4K3 b q", L"r3k3/8/8/8/8/8/8/4K3 b q - 0 1"},
        {L"4k3/8/8/8/3pP3/8/8/4K3 b - e", L"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"},
        {L"4k3/8/8/8/8/8/8/4K3 w - - 12", L"4k3/8/8/8/8/8/8/4K3 w - - 12 1"},
        {L"4k3/8/8/8/8/8/8/4K3\tw\t-\t-\t4\t7", L"4k3/8/8/8/8/8/8/4K3 w - - 4 7"},
    };
    for (const auto& c : cases) {
        CPosition p;
        ASSERT_TRUE(p.ReadFEN(c.fen)) << std::string(c.fen, c.fen + wcslen(c.fen));
        EXPECT_EQ(p.WriteFEN(), c.written);
    }
}

TEST(PositionFen, ReaderStopsAtTheEndOfAView)
{
    // The view ends inside a longer buffer: nothing after it may be read.
    const std::wstring buffer = L"4k3/8/8/8/8/8/8/4K3 b KQkq - 5 9";
    CPosition p;
    ASSERT_TRUE(p.ReadFEN(std::wstring_view(buffer).substr(0, 21)));
    EXPECT_EQ(p.WriteFEN(), L"4k3/8/8/8/8/8/8/4K3 b - - 0 1");
}

TEST(Position, EqualityIgnoresCounters)
{
    CPosition a(L"4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    CPosition b(L"4k3/8/8/8/8/8/8/4K3 w - - 17 40");
    CPosition c(L"4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
}

TEST(Position, ValidSetup)
{
    struct Case {
        const wchar_t* fen;
        bool valid;
    } cases[] = {
        {kStartFen, true},
        {L"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", false},            // pawn on the last rank
        {L"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", false},            // pawn on the first rank
        {L"4k3/8/8/8/8/8/8/4K2K w - - 0 1", false},            // two White kings
        {L"4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", false},           // the side to move gives check
        {L"4k3/4R3/8/8/8/8/8/4K3 b - - 0 1", true},            // the side to move is in check
        {L"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", false},     // nine Black pawns
        {L"QQQQk3/QQQQQQQQ/QQQ5/8/8/8/8/4K3 b - - 0 1", true}, // 15 pieces is the most
        {L"QQQQk3/QQQQQQQQ/QQQQ4/8/8/8/8/4K3 b - - 0 1", false},
    };
    for (const auto& c : cases) {
        CPosition p(c.fen);
        EXPECT_EQ(p.IsValidSetup(), c.valid) << std::string(c.fen, c.fen + wcslen(c.fen));
    }
}

TEST(Position, MirrorFiles)
{
    CPosition p(L"4k3/8/8/1pP5/8/8/8/R3K2R w KQ b6 0 1");
    ASSERT_EQ(p.GetEnPassantFile(), 1);
    CPosition original = p;
    p.MirrorFiles(true);
    EXPECT_EQ(p.WriteFEN(), L"3k4/8/8/5Pp1/8/8/8/R2K3R w - g6 0 1");
    p.MirrorFiles(true);
    EXPECT_EQ(p.WriteFEN(), original.WriteFEN());

    CPosition q(L"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    q.MirrorFiles(false);
    EXPECT_EQ(q.GetCastling(), 0);
}

TEST(Position, CopyAndDerivedTablesAgree)
{
    CPosition p(L"r1b1k2r/pp3ppp/2nb4/3pP3/8/2B5/PP3PPP/R3KB1R w KQkq d6 0 12");
    CPosition copy(p);
    EXPECT_TRUE(copy == p);
    EXPECT_EQ(copy.WriteFEN(), p.WriteFEN());
    EXPECT_EQ(p.m_bishopColours[0] + p.m_bishopColours[1], 2);
    EXPECT_EQ(p.m_bishopColours[2], 1);      // c8 is a light square
    EXPECT_EQ(p.m_bishopColours[3], 1);      // d6 is a dark square
    EXPECT_EQ(p.m_pawnFiles[4], 1 << 4);     // White pawn e5
    EXPECT_EQ(p.m_pawnFiles[8 + 3], 1 << 4); // Black pawn d5
    EXPECT_EQ(p.GetEnPassantFile(), 3);
}

TEST(Position, CountersBeyondTheHistoryStayInBounds)
{
    // Under the address sanitizer every access outside the history fails.
    const char* moves[] = {"a1a2", "e8d8", "a2a1", "d8e8", "a1a2", "e8d8", "a2a1", "d8e8"};
    for (const wchar_t* fen : {L"4k3/8/8/8/8/8/8/R3K3 w - - 650 80", L"4k3/8/8/8/8/8/8/R3K3 w - - 596 80",
                               L"4k3/8/8/8/8/8/8/R3K3 w - - 2147483647 80"}) {
        CPosition p(fen);
        CMoveUndo undo[8];
        for (int i = 0; i < 8; ++i) {
            p.MakeMove(Mv(moves[i]), undo[i]);
            const CPosition copy = p;
            const int expected = i < 3 ? 0 : i < 7 ? 1 : 2;
            EXPECT_EQ(p.GetRepetitionCount(), expected);
            EXPECT_EQ(copy.GetRepetitionCount(), expected);
        }
        EXPECT_TRUE(p.IsThreefoldRepetition());
        for (int i = 7; i >= 0; --i)
            p.UnmakeMove(Mv(moves[i]), undo[i]);
        EXPECT_EQ(p.WriteFEN(), std::wstring(fen));
    }
}

} // namespace

} // namespace talvorn::position_test
