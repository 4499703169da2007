/*
 * Checks how CMoveTextFormatter turns moves, move sequences and engine scores into wide text. The
 * nodes are filled in by hand, so the formatter works from the piece, squares and flags a node
 * carries, with no board behind it. Piece letters and glyphs come from a string table shared
 * between the tests, and a formatter picks up changed letters when it loads them.
 */
#include "core/chess/CoordinateMove.h"
#include "core/chess/EngineLine.h"
#include "core/chess/MoveTextFormatter.h"
#include "core/util/StringTable.h"

#include <gtest/gtest.h>

namespace talvorn::move_text_formatter_test {

namespace {

// Squares run file by file: a1 is 0, a8 is 7, b1 is 8, and e7 is 4 * 8 + 6 = 38. Nothing checks
// the range.
constexpr int Sq(char file, char rank) { return (file - 'a') * 8 + (rank - '1'); }

CMoveNode Node(int piece, int from, int to)
{
    CMoveNode node(ChessMove(from, to));
    node.m_piece = static_cast<uint8_t>(piece);
    return node;
}

std::wstring Format(const CMoveTextFormatter& formatter, const CMoveNode& node)
{
    std::wstring text;
    formatter.FormatMove(node, text);
    return text;
}

} // namespace

TEST(MoveTextFormatter, MovesInShortNotation)
{
    CMoveTextFormatter formatter;

    CMoveNode promotion = Node(kPawn, Sq('e', '7'), Sq('e', '8'));
    promotion.m_promotion = kQueen;
    promotion.m_check = 1;
    EXPECT_EQ(Format(formatter, promotion), L"e8=Q+");

    // The node's two flags decide how much of the origin square is written; nothing here works out
    // whether another knight could reach f3.
    CMoveNode knight = Node(kKnight, Sq('g', '1'), Sq('f', '3'));
    knight.m_showFromFile = 1;
    EXPECT_EQ(Format(formatter, knight), L"Ngf3");
    knight.m_showFromRank = 1;
    EXPECT_EQ(Format(formatter, knight), L"Ng1f3");

    // A capturing pawn names its origin file although m_showFromFile was not set.
    CMoveNode capture = Node(kPawn, Sq('e', '4'), Sq('d', '5'));
    capture.m_capture = 1;
    EXPECT_EQ(Format(formatter, capture), L"exd5");

    // With both flags set the mate sign replaces the check sign, and the colour bit does not
    // change the letter.
    CMoveNode mate = Node(kRook | kBlack, Sq('h', '1'), Sq('h', '8'));
    mate.m_check = 1;
    mate.m_mate = 1;
    EXPECT_EQ(Format(formatter, mate), L"Rh8#");

    CMoveNode castle = Node(kKing, Sq('e', '1'), Sq('g', '1'));
    castle.m_kingSideCastling = 1;
    EXPECT_EQ(Format(formatter, castle), L"0-0");
    castle.m_kingSideCastling = 0;
    castle.m_queenSideCastling = 1;
    castle.m_check = 1;
    EXPECT_EQ(Format(formatter, castle), L"0-0-0+");

    // Equal squares make a null move, whatever piece the node holds.
    EXPECT_EQ(Format(formatter, Node(kPawn | kBlack, 0, 0)), L"--");
}

TEST(MoveTextFormatter, StringTableSymbols)
{
    CMoveTextFormatter formatter;
    formatter.LoadPieceLetters();
    formatter.LoadSymbols();
    CMoveNode promotion = Node(kPawn, Sq('e', '7'), Sq('e', '8'));
    promotion.m_promotion = kQueen;
    promotion.m_check = 1;
    // Loading the symbols changes the promotion form: without it the same node gave "e8=Q+".
    EXPECT_EQ(Format(formatter, promotion), L"e8Q+");
    EXPECT_FALSE(formatter.m_mateCount);

    // A translation registered before the formatter loads its texts wins.
    RegisterString(IdsKnightLetter, L"S");
    CMoveTextFormatter translated;
    translated.LoadPieceLetters();
    EXPECT_EQ(Format(translated, Node(kKnight | kBlack, Sq('g', '8'), Sq('f', '6'))), L"Sf6");
    // The table outlives this test, so the English letter goes back; otherwise the next formatter
    // to load its letters would write S.
    RegisterString(IdsKnightLetter, L"N");
}

TEST(MoveTextFormatter, SequencesNumberWhiteMoves)
{
    CMoveTextFormatter formatter;
    const CMoveNode opening[] = {Node(kPawn, Sq('e', '2'), Sq('e', '4')),
                                 Node(kPawn | kBlack, Sq('e', '7'), Sq('e', '5')),
                                 Node(kKnight, Sq('g', '1'), Sq('f', '3'))};
    std::wstring text;
    formatter.FormatMoveSequence(1, opening, 3, text);
    EXPECT_EQ(text, L"1.e4 e5 2.Nf3 ");

    // A sequence opening with a Black move gets its number with three dots, and the next White
    // move counts on to 13.
    const CMoveNode fromBlack[] = {Node(kKnight | kBlack, Sq('g', '8'), Sq('f', '6')),
                                   Node(kPawn, Sq('e', '2'), Sq('e', '4')),
                                   Node(kBishop | kBlack, Sq('f', '8'), Sq('e', '7'))};
    // The text already present must survive, as the sequence is appended to it.
    text = L"x ";
    formatter.FormatMoveSequence(12, fromBlack, 3, text);
    EXPECT_EQ(text, L"x 12...Nf6 13.e4 Be7 ");
}

TEST(MoveTextFormatter, AnnotatedMovesCarryTheirGlyphs)
{
    RegisterString(32001, L"!");
    RegisterString(32009, L" ");
    RegisterString(32014, L"+=");
    RegisterString(32140, L"\u2206");
    CMoveTextFormatter formatter;
    CMoveNode move = Node(kKnight, Sq('g', '1'), Sq('f', '3'));
    // Symbols 140, 1 and 14 match the strings registered at 32140, 32001 and 32014. The first is
    // written before the move number, the other two after the move.
    move.m_annotations.SetSymbols(140, 1, 14);
    std::wstring text;
    formatter.FormatAnnotatedMove(move, 2, text, true);
    EXPECT_EQ(text, L"\u22062.Nf3!+=");

    move.m_annotations.SetSymbols(0, 9, 0); // a blank glyph adds nothing
    text.clear();
    formatter.FormatAnnotatedMove(move, 2, text, false);
    EXPECT_EQ(text, L"Nf3");

    const CMoveNode moves[] = {move, Node(kPawn | kBlack, Sq('d', '7'), Sq('d', '5'))};
    text.clear();
    formatter.FormatAnnotatedSequence(5, moves, 2, text);
    EXPECT_EQ(text, L"5.Nf3 d5 ");
}

TEST(MoveTextFormatter, Evaluations)
{
    CMoveTextFormatter formatter;
    // Scores up to 32000 are hundredths. Beyond that the rows fit half the distance to 32767,
    // rounded down but at least 1: 32767 - 32001 = 766 gives 383, and 32767 - 32764 = 3 gives 1.
    const std::pair<int, const wchar_t*> cases[] = {
        {0, L"0.00"},   {150, L"1.50"},   {-35, L"-0.35"},  {32000, L"320.00"},
        {32766, L"#1"}, {-32764, L"-#1"}, {32001, L"#383"}, {-32001, L"-#383"},
    };
    for (const auto& [score, expected] : cases) {
        std::wstring text;
        formatter.FormatEval(score, text);
        EXPECT_EQ(text, expected) << score;
    }
}

TEST(MoveTextFormatter, EngineLineSeenFromWhite)
{
    CMoveTextFormatter formatter;
    CEngineLine line;
    line.m_score = 120;
    // The colour of the line's first move tells whose score it is: with Black to move, 120 is
    // shown as -1.20.
    line.m_moves.push_back(Node(kPawn | kBlack, Sq('e', '7'), Sq('e', '5')));
    std::wstring text;
    formatter.FormatLineEval(line, text);
    EXPECT_EQ(text, L"-1.20");

    line.m_score = 32765; // Black mates in two moves
    text.clear();
    formatter.FormatLineEval(line, text);
    EXPECT_EQ(text, L"-#1");

    line.m_moves.front() = Node(kPawn, Sq('e', '2'), Sq('e', '4'));
    text.clear();
    formatter.FormatLineEval(line, text);
    EXPECT_EQ(text, L"#1");

    // The text still holds "#1" here, so a book line replaces what it is given and ignores the
    // score.
    line.m_book = true;
    formatter.FormatLineEval(line, text);
    EXPECT_EQ(text, L"B");
}

} // namespace talvorn::move_text_formatter_test
