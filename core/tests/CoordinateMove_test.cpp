/*
 * Checks moves written as two squares and an optional promotion letter: formatting, a test of the
 * shape, and parsing from narrow and wide text. The parser returns a pointer just past what it
 * read, so each case pins both the move and the number of characters consumed.
 */
#include "core/chess/CoordinateMove.h"

#include <gtest/gtest.h>

#include <string>

namespace talvorn::coordinate_move_test {

namespace {

// Squares run up the files: a1 is 0, a8 is 7 and e7 is 4 * 8 + 6 = 38.
constexpr int Sq(char file, char rank) { return (file - 'a') * 8 + (rank - '1'); }

} // namespace

TEST(CoordinateMove, FormatAndValidate)
{
    std::wstring text;
    FormatCoordinateMove(text, ChessMove(Sq('a', '1'), Sq('a', '8')));
    EXPECT_EQ(text, L"a1a8");
    text.clear();
    FormatCoordinateMove(text, ChessMove(Sq('e', '7'), Sq('e', '8'), kQueen));
    EXPECT_EQ(text, L"e7e8q");
    text.clear();
    FormatCoordinateMove(text, ChessMove(Sq('e', '2'), Sq('e', '1'), kKnight | kBlack));
    EXPECT_EQ(text, L"e2e1n");

    // Only the shape counts: a1h8Q passes although it is no promotion. The promotion letter may
    // have either case, the file letters may not.
    for (const wchar_t* valid : {L"e2e4", L"e7e8n", L"a1h8Q"})
        EXPECT_TRUE(ValidateCoordinateMove(valid)) << valid;
    for (const wchar_t* invalid : {L"e2e4k", L"e2e44", L"i2e4", L"e7e8qq", L"e2e", L"", L"e9e4", L"E2e4"})
        EXPECT_FALSE(ValidateCoordinateMove(invalid)) << invalid;
}

TEST(CoordinateMove, Parse)
{
    struct Case {
        const char* text;
        int from, to, promotion, consumed;
    };
    // A piece letter is consumed even where no promotion is possible, as in a7c8q, two files
    // apart; an unknown letter is left unread. The target rank decides the colour of the promoted
    // piece.
    const Case cases[] = {
        {"e7e8Q", Sq('e', '7'), Sq('e', '8'), kQueen, 5},
        {"e2e1q", Sq('e', '2'), Sq('e', '1'), kQueen | kBlack, 5},
        {"b7a8n", Sq('b', '7'), Sq('a', '8'), kKnight, 5},
        {"a7c8q", Sq('a', '7'), Sq('c', '8'), 0, 5},
        {"e6e7q", Sq('e', '6'), Sq('e', '7'), 0, 5},
        {"e2e4x", Sq('e', '2'), Sq('e', '4'), 0, 4},
        {"e2e4 e7e5", Sq('e', '2'), Sq('e', '4'), 0, 4},
        {"", 0, 0, 0, 0},
        {"e2", 0, 0, 0, 0},   // too short: nothing read past the end
        {"z9e4", 0, 0, 0, 0}, // not two squares
    };
    for (const Case& c : cases) {
        // Starting from a move that is not null shows that failing text overwrites it.
        ChessMove move(1, 2, 3);
        const char* end = ParseCoordinateMove(c.text, move);
        EXPECT_EQ(move, ChessMove(c.from, c.to, c.promotion)) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;

        const std::wstring wide(c.text, c.text + std::char_traits<char>::length(c.text));
        ChessMove wideMove;
        const wchar_t* wideEnd = ParseCoordinateMoveWide(wide.c_str(), wideMove);
        EXPECT_EQ(wideMove, move) << c.text;
        EXPECT_EQ(wideEnd - wide.c_str(), c.consumed) << c.text;
    }
    ChessMove move(1, 2, 3);
    EXPECT_EQ(ParseCoordinateMove(nullptr, move), nullptr);
    EXPECT_TRUE(move.IsNull());
}

} // namespace talvorn::coordinate_move_test
