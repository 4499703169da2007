#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnLexer.h"
#include "core/pgn/PgnParser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace talvorn {

namespace {

std::vector<int> Kinds(std::wstring_view text)
{
    InitSanCharClasses();
    PgnLexer lexer(text);
    PgnToken token;
    std::vector<int> kinds;
    for (int kind; (kind = lexer.NextToken(token)) != kPgnEnd;)
        kinds.push_back(kind);
    return kinds;
}

// The moves of a list of elements as short texts, variations in brackets.
std::wstring Describe(const PgnGameTree& tree, const std::vector<PgnElement>& elements)
{
    std::wstring out;
    for (const PgnElement& e : elements) {
        switch (e.kind) {
        case PgnElement::kMove:
            if (e.move.nullMove)
                out += L"-- ";
            else if (e.move.shortCastling)
                out += L"OO ";
            else if (e.move.longCastling)
                out += L"OOO ";
            else
                out += std::to_wstring(e.move.piece) + L"@" + std::to_wstring(e.move.toSquare) + L" ";
            break;
        case PgnElement::kMoveNumber: out += L"#" + std::to_wstring(e.number) + L" "; break;
        case PgnElement::kGlyph: out += L"$" + std::to_wstring(e.number) + L" "; break;
        case PgnElement::kComment: out += L"{" + tree.Text(e) + L"} "; break;
        case PgnElement::kVariation: out += L"( " + Describe(tree, tree.Variation(e)) + L") "; break;
        }
    }
    return out;
}

} // namespace

TEST(PgnLexer, CutsEveryKindOfToken)
{
    EXPECT_EQ(Kinds(L"[Event \"x\"] 1. e4 e5 2... Nf3+ {c} $12 !? ( O-O 0-0-0 -- # X ) 1-0 0-1 1/2-1/2 * ; rest\n"),
              (std::vector<int>{1,  2, 3,  4,  9,  10, 17, 17, 9,  10, 10, 10, 17, 18, 11,
                                12, 9, 13, 20, 14, 15, 16, 19, 19, 21, 5,  6,  7,  8,  11}));
    // Characters that start no token are skipped one at a time.
    EXPECT_EQ(Kinds(L"@ n 0 O -"), (std::vector<int>{kPgnSkip, kPgnSkip, kPgnNumber, kPgnSkip, kPgnSkip}));
    // A lower-case promotion letter ends the token: "e8=q" is no move, the 8 is a number, "=" a glyph.
    EXPECT_EQ(Kinds(L"e8=q"), (std::vector<int>{kPgnSkip, kPgnNumber, kPgnMoveSymbol, kPgnSkip}));
    // "nf3": the n starts nothing, f3 is a pawn move.
    EXPECT_EQ(Kinds(L"nf3"), (std::vector<int>{kPgnSkip, kPgnMove}));
}

TEST(PgnLexer, MoveSymbolsAndNumbers)
{
    InitSanCharClasses();
    struct Case {
        const wchar_t* text;
        int kind;
        int number;
    } cases[] = {
        {L"!", 13, 1},  {L"?", 13, 2},  {L"!!", 13, 3}, {L"??", 13, 4},
        {L"!?", 13, 5}, {L"?!", 13, 6}, {L"17", 9, 17}, {L"99999999999999", 9, 2147483647},
        {L"1", 9, 1},
    };
    for (const Case& c : cases) {
        PgnLexer lexer(c.text);
        PgnToken token;
        EXPECT_EQ(lexer.NextToken(token), c.kind) << c.text;
        EXPECT_EQ(token.number, c.number) << c.text;
        EXPECT_EQ(lexer.NextToken(token), kPgnEnd) << c.text;
    }
}

TEST(PgnLexer, TagStringsEndAtTheirLastQuoteBeforeTheBracket)
{
    InitSanCharClasses();
    struct Case {
        const wchar_t* text;
        const wchar_t* value;
    } cases[] = {
        {L"[Event \"Plain\"]", L"Plain"}, {L"[Event \"The \"Big\" one\"]", L"The \"Big\" one"},
        {L"[Event \"a]b\"]", L"a]b"},     {L"[Event \"\"]", L""},
        {L"[Event \"no end", L"no end"},  {L"[Event \"no quote]", L"no quote"},
    };
    for (const Case& c : cases) {
        PgnLexer lexer(c.text);
        PgnToken token;
        ASSERT_EQ(lexer.NextToken(token), kPgnTagOpen);
        ASSERT_EQ(lexer.NextToken(token), kPgnTagName);
        EXPECT_EQ(token.text, L"Event");
        ASSERT_EQ(lexer.NextToken(token), kPgnTagString) << c.text;
        EXPECT_EQ(token.text, c.value);
    }
}

TEST(PgnLexer, CommentsRunToTheirCloser)
{
    InitSanCharClasses();
    PgnLexer lexer(L"{a ( b} ;line\n{open");
    PgnToken token;
    ASSERT_EQ(lexer.NextToken(token), kPgnComment);
    EXPECT_EQ(token.text, L"a ( b");
    ASSERT_EQ(lexer.NextToken(token), kPgnComment);
    EXPECT_EQ(token.text, L"line");
    ASSERT_EQ(lexer.NextToken(token), kPgnComment);
    EXPECT_EQ(token.text, L"open");
    EXPECT_EQ(lexer.NextToken(token), kPgnEnd);
}

TEST(PgnLexer, TakesMovesApart)
{
    struct Case {
        const wchar_t* text;
        int fromFile, fromRank, to, piece, promotion;
    } cases[] = {
        {L"e4", -1, -1, 4 * 8 + 3, 6, 0},  {L"Nbd2", 1, -1, 3 * 8 + 1, 3, 0},  {L"N1d2", -1, 0, 3 * 8 + 1, 3, 0},
        {L"Nb1d2", 1, 0, 3 * 8 + 1, 3, 0}, {L"Nb1xd2", 1, 0, 3 * 8 + 1, 3, 0}, {L"g1f3", 6, 0, 5 * 8 + 2, 6, 0},
        {L"exd5", 4, -1, 3 * 8 + 4, 6, 0}, {L"e8Q", -1, -1, 4 * 8 + 7, 6, 2},  {L"e8=Q", -1, -1, 4 * 8 + 7, 6, 2},
        {L"bxa1=N", 1, -1, 0, 6, 3},       {L"Kxh8", -1, -1, 63, 1, 0},        {L"Ra:a8", 0, -1, 7, 5, 0},
    };
    InitSanCharClasses();
    for (const Case& c : cases) {
        PgnLexer lexer(c.text);
        PgnToken token;
        ASSERT_EQ(lexer.NextToken(token), kPgnMove) << c.text;
        EXPECT_EQ(lexer.NextToken(token), kPgnEnd) << c.text;
        PgnLexer again(c.text);
        again.NextToken(token);
        EXPECT_EQ(token.move.fromFile, c.fromFile) << c.text;
        EXPECT_EQ(token.move.fromRank, c.fromRank) << c.text;
        EXPECT_EQ(token.move.toSquare, c.to) << c.text;
        EXPECT_EQ(token.move.piece, c.piece) << c.text;
        EXPECT_EQ(token.move.promotion, c.promotion) << c.text;
    }
    // Texts given directly may carry a check sign; texts without a target give nothing.
    auto parts = ParseSanToken(L"Qh5#", 4);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->toSquare, 7 * 8 + 4);
    EXPECT_EQ(parts->piece, 2);
    for (const wchar_t* bad : {L"", L"Q", L"+", L"zz", L"N9", L"Nj3", L"=Q"})
        EXPECT_FALSE(ParseSanToken(bad, std::wcslen(bad))) << bad;
}

TEST(PgnParser, ReadsTagsAndMovetext)
{
    PgnGameTree tree;
    ASSERT_TRUE(ParsePgnGameTree(L"[Event \"E\"]\n[White \"W\"]\n\n1. e4 e5 2. Nf3 *", &tree));
    ASSERT_EQ(tree.tags.size(), 2u);
    EXPECT_EQ(tree.tags[1].name, L"White");
    EXPECT_EQ(tree.tags[1].value, L"W");
    EXPECT_EQ(Describe(tree, tree.elements), L"#1 6@35 6@36 #2 3@42 ");
    EXPECT_EQ(tree.result, -1);

    ASSERT_TRUE(ParsePgnGameTree(
        L"[A \"\"] {start} 1.e4 $1 !? (1.d4 d5 (1...Nf6 ;line\n) 2.c4) 1...e5 2.O-O+ O-O-O# -- 1/2-1/2", &tree));
    EXPECT_EQ(Describe(tree, tree.elements),
              L"{start} #1 6@35 $1 $5 ( #1 6@27 6@28 ( #-1 3@45 {line} ) #2 6@19 ) "
              L"#-1 6@36 #2 OO OOO -- ");
    EXPECT_EQ(tree.result, 1);

    ASSERT_TRUE(ParsePgnGameTree(L"[A \"\"]", &tree));
    EXPECT_TRUE(tree.elements.empty());
    ASSERT_TRUE(ParsePgnGameTree(L"[A \"\"] 1-0", &tree));
    EXPECT_EQ(tree.result, 2);
}

TEST(PgnParser, RecoversAfterCompleteConstructsAndFailsInsideOthers)
{
    struct Case {
        const wchar_t* text;
        bool read;
        const wchar_t* moves;
    } cases[] = {
        {L"1. e4 e5", true, L"#1 6@35 6@36 "}, // no tag pair
        {L"", false, L""},
        {L"[A \"\"] 1. e4 ) e5", true, L"#1 6@35 "},            // stray bracket ends the game
        {L"[A \"\"] 1. e4+ + e5", true, L"#1 6@35 "},           // second check sign
        {L"[A \"\"] 1. e4 (1. d4 ] e5", false, L""},            // error inside a variation
        {L"[A \"\"] 1 e4", false, L""},                         // number without a dot
        {L"[A \"\"] e4 $ e5", false, L""},                      // "$" without a number
        {L"[A \"B\"", false, L""},                              // unfinished tag pair
        {L"[A \"B]", true, L""},                                // a value without its closing quote
        {L"[A \"\"] e4 1-0 [B \"\"] ( ] ", true, L"6@35 "},     // failure after a complete list
        {L"[A \"\"] e4 ) [B \"\"] d4", true, L"6@27 "},         // a new list replaces the result
        {L"[A \"\"] e4 ) [B \"\"] d4 (", true, L"6@35 "},       // a new list that fails does not
        {L"[A \"\"] 1. e4 1-0 [B \"\"] d4", true, L"#1 6@35 "}, // the first game of a list
    };
    for (const Case& c : cases) {
        PgnGameTree tree;
        EXPECT_EQ(ParsePgnGameTree(c.text, &tree), c.read) << c.text;
        EXPECT_EQ(Describe(tree, tree.elements), c.moves) << c.text;
    }
}

TEST(PgnParser, DeepNestingDiscardsWhatWasReadAndEnds)
{
    std::wstring deep = L"[A \"\"] e4 ";
    for (int i = 0; i < 200; ++i)
        deep += L"( e4 ";
    EXPECT_FALSE(ParsePgnGameTree(deep, nullptr));
    // The game reader of files rejects that game and reads the next one.
    std::vector<PgnStreamGame> games;
    ReadPgnGameTrees(deep + L"[B \"\"] d4 *", [&](PgnStreamGame&& g) { games.push_back(std::move(g)); });
    ASSERT_EQ(games.size(), 2u);
    EXPECT_TRUE(games[0].rejected);
    EXPECT_EQ(games[1].tree.tags[0].name, L"B");
}

TEST(PgnGameStream, SplitsGamesAndSkipsDamage)
{
    const wchar_t* text = L"[Event \"1\"]\n1. e4 1-0[Event \"2\"]\n1. d4 0-1\n\n"
                          L"[Event \"3\"]\n1. c4 ) junk\n"
                          L"[Event \"4\"]\n1. Nf3 (1. g3 \n"
                          L"[Event \"5\"]\n1. b3 *\n"
                          L"[Event \"6\"";
    std::vector<PgnStreamGame> games;
    EXPECT_EQ(ReadPgnGameTrees(text, [&](PgnStreamGame&& g) { games.push_back(std::move(g)); }), 6);
    ASSERT_EQ(games.size(), 6u);
    EXPECT_EQ(games[0].tree.tags[0].value, L"1");
    EXPECT_EQ(games[0].tree.result, 2);
    EXPECT_EQ(games[1].tree.tags[0].value, L"2");
    EXPECT_EQ(games[1].tree.result, 0);
    EXPECT_EQ(games[2].tree.tags[0].value, L"3");
    EXPECT_TRUE(games[2].cutShort);
    EXPECT_FALSE(games[1].cutShort);
    EXPECT_TRUE(games[3].rejected);
    EXPECT_EQ(games[4].tree.tags[0].value, L"5");
    EXPECT_FALSE(games[4].rejected);
    EXPECT_TRUE(games[5].rejected);
}

// A line that starts with "%" is passed over wherever it stands: before the
// first game (a program's own data), between games and inside one. A "%"
// inside a line is no escape.
TEST(PgnGameStream, EscapedLinesArePassedOver)
{
    const wchar_t* text = L"%backup move=3 game=1-0 database=/x 1/2-1/2.pgn\n\n[Event \"1\"]\n1. e4\n"
                          L"%1. d4 d5 {\n1... e5 1-0\n\n% note\r\n[Event \"2\"]\n1. c4 % c5 *\n";
    std::vector<PgnStreamGame> games;
    EXPECT_EQ(ReadPgnGameTrees(text, [&](PgnStreamGame&& g) { games.push_back(std::move(g)); }), 2);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(Describe(games[0].tree, games[0].tree.elements), L"#1 6@35 #-1 6@36 ");
    EXPECT_EQ(games[0].tree.result, 2);
    EXPECT_FALSE(games[0].damaged);
    EXPECT_EQ(Describe(games[1].tree, games[1].tree.elements), L"#1 6@19 6@20 ");
}

TEST(PgnParser, ReadsWhatOtherProgramsWrite)
{
    // Moves as piece@square (squares are file * 8 + rank), numbers as #n
    // (negative for Black), glyphs as $n.
    const struct {
        const wchar_t* text;
        const wchar_t* elements;
        int result;
    } cases[] = {
        {L"1. e4 e5 0-1", L"#1 6@35 6@36 ", 0},         // no tag pair
        {L"[FEN \"x\"] 1. ... Ba5 *", L"#-1 4@4 ", -1}, // periods apart
        {L"[A \"\"] 1...Ba5 2 . Nf3", L"#-1 4@4 #2 3@42 ", -1},
        {L"[A \"\"] 12 ... Nf6", L"#-12 3@45 ", -1},
        {L"[A \"\"] 0. Rha7 *", L"#0 5@6 ", -1}, // move number 0
        {L"[A \"\"] e4 ! ? !! ?? !? ?! = += =+ +/- -/+ +- -+ N",
         L"6@35 $1 $2 $3 $4 $5 $6 $10 $14 $15 $16 $17 $18 $19 $146 ", -1},
        {L"[A \"\"] e4 \u00B1 \u2213 \u2A72 \u2A71 \u221E", L"6@35 $16 $17 $14 $15 $13 ", -1},
        {L"[A \"\"] e4+-", L"6@35 $18 ", -1},
        // A symbol, a second check sign or a result ending a variation keeps it.
        {L"[A \"\"] 1. e4 (1. d4 d5 2.Qd3+ -+) e5 1-0", L"#1 6@35 ( #1 6@27 6@28 #2 2@26 $19 ) 6@36 ", 2},
        {L"[A \"\"] 1. e4 (1. d4+ + *) e5", L"#1 6@35 ( #1 6@27 ) 6@36 ", -1},
        {L"[A \"\"] d7d8q", L"6@31 ", -1},             // engine promotion
        {L"[A \"\"] d7d8b e2e1b+", L"6@31 6@32 ", -1}, // the bishop's letter is also a file
    };
    for (const auto& c : cases) {
        PgnGameTree tree;
        EXPECT_TRUE(ParsePgnGameTree(c.text, &tree)) << c.text;
        EXPECT_EQ(Describe(tree, tree.elements), c.elements) << c.text;
        EXPECT_EQ(tree.result, c.result) << c.text;
    }
    PgnGameTree tree;
    ASSERT_TRUE(ParsePgnGameTree(L"[A \"\"] d7d8q", &tree));
    EXPECT_EQ(tree.elements[0].move.promotion, 2);
    ASSERT_TRUE(ParsePgnGameTree(L"[A \"\"] d7d8b", &tree));
    EXPECT_EQ(tree.elements[0].move.promotion, 4);
}

TEST(PgnGameStream, DamageIsReportedAndTheNextGameRead)
{
    const auto read = [](std::wstring_view text) {
        std::vector<PgnStreamGame> games;
        ReadPgnGameTrees(text, [&](PgnStreamGame&& g) { games.push_back(std::move(g)); });
        return games;
    };
    // A comment left open ends before the next game's tag section.
    auto games = read(L"[A \"1\"]\n1. e4 {open comment\n1... e5\n[B \"2\"]\n1. d4 *\n");
    ASSERT_EQ(games.size(), 2u);
    EXPECT_TRUE(games[0].damaged);
    EXPECT_EQ(Describe(games[0].tree, games[0].tree.elements), L"#1 6@35 {open comment\n1... e5} ");
    EXPECT_FALSE(games[1].damaged);
    EXPECT_EQ(Describe(games[1].tree, games[1].tree.elements), L"#1 6@27 ");
    games = read(L"[A \"1\"]\n1. e4 {open to the end");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_TRUE(games[0].damaged);

    // The last tag without its "]": the game is an error, the next one reads.
    games = read(L"[A \"1\"]\n[B \"x\"\n\n1. e4 *\n\n[C \"2\"]\n1. d4 *\n");
    ASSERT_EQ(games.size(), 2u);
    EXPECT_TRUE(games[0].rejected);
    EXPECT_EQ(games[1].tree.tags[0].name, L"C");
    // A "]" missing inside the tag section: the game reads, reported as damaged.
    games = read(L"[A \"1\"\n[B \"2\"]\n1. e4 *\n");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_TRUE(games[0].damaged);
    ASSERT_EQ(games[0].tree.tags.size(), 2u);
    EXPECT_EQ(games[0].tree.tags[0].value, L"1");

    // Games without tag pairs follow each other after their results; a
    // comment before the first tag section is no game.
    games = read(L"{made by a program}\n1. e4 e5 1-0\n1. d4 d5 0-1\n[A \"\"]\n1. c4 *");
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[0].tree.result, 2);
    EXPECT_EQ(Describe(games[1].tree, games[1].tree.elements), L"#1 6@27 6@28 ");
    EXPECT_EQ(games[2].tree.tags.size(), 1u);
    // After a cut-short game the rest up to the next tag section is no game.
    games = read(L"[A \"\"] 1. e4 ) e5 2. Nf3 1-0\n[B \"\"] 1. d4 *");
    ASSERT_EQ(games.size(), 2u);
    EXPECT_TRUE(games[0].cutShort);
}

TEST(PgnGameStream, EscapeLinesNullMovesAndCommentLinesOfOtherPrograms)
{
    const auto read = [](std::wstring_view text) {
        std::vector<PgnStreamGame> games;
        ReadPgnGameTrees(text, [&](PgnStreamGame&& g) { games.push_back(std::move(g)); });
        return games;
    };
    struct Case {
        const char* name;
        const wchar_t* text;
        const wchar_t* elements; // of the only game
    };
    const Case cases[] = {
        // A line that starts with "%" is skipped whole, before, inside and
        // after a game's text; a "%" elsewhere is no escape.
        {"escape line before the game", L"% bulletin 12\n[A \"1\"]\n\n1. e4 *\n", L"#1 6@35 "},
        {"escape line between moves", L"[A \"1\"]\n\n1. e4 e5\n% 2. Bc4 Bc5 was the old main line\n2. Nf3 *",
         L"#1 6@35 6@36 #2 3@42 "},
        {"escape line between tags", L"[A \"1\"]\r\n% note\r\n[B \"2\"]\r\n\r\n1. e4 *", L"#1 6@35 "},
        {"percent after blanks", L"[A \"1\"]\n\n1. e4\n %e5 *", L"#1 6@35 6@36 "},
        {"escape line inside a comment stays text", L"[A \"1\"]\n\n1. e4 {a\n% b} *", L"#1 6@35 {a\n% b} "},
        // "Z0" is a null move, as "--" is.
        {"null moves", L"[A \"1\"]\n\n1. e4 Z0 2. d4 -- *", L"#1 6@35 -- #2 6@27 -- "},
        // A comment's own line that begins with a tag pair does not end it.
        {"tag pair inside a comment", L"[A \"1\"]\n\n1. e4 {see\n[Event \"Candidates\"] was here} e5 *",
         L"#1 6@35 {see\n[Event \"Candidates\"] was here} 6@36 "},
    };
    for (const Case& c : cases) {
        const auto games = read(c.text);
        ASSERT_EQ(games.size(), 1u) << c.name;
        EXPECT_FALSE(games[0].damaged || games[0].rejected || games[0].cutShort) << c.name;
        EXPECT_EQ(Describe(games[0].tree, games[0].tree.elements), c.elements) << c.name;
    }
}

TEST(PgnLexer, HostileTextReadsInLinearTime)
{
    // Runs of move characters that form no move once took time quadratic in
    // their length (a 1 MiB run of "N" took minutes).
    for (const char* unit : {"N", "a", "1", "-", "Nf", "xa1", "0", "e8=", "+"}) {
        std::wstring text = L"[A \"\"]\n1. e4 ";
        const size_t unitLength = std::strlen(unit);
        while (text.size() < (size_t(1) << 20))
            text.append(unit, unit + unitLength);
        EXPECT_GE(ReadPgnGameTrees(text, [](PgnStreamGame&&) {}), 1) << unit;
    }
    // Open comments, values without their closing quote and escaped quotes
    // in a row: each is looked at once.
    for (const wchar_t* unit : {L"{\n[A \"x\"]\n", L"[\"]", L"[A \"x\n", L"\\\"[\"", L"[\"\\\"]"}) {
        std::wstring text;
        while (text.size() < (size_t(1) << 20))
            text += unit;
        ReadPgnGameTrees(text, [](PgnStreamGame&&) {});
    }
    // Deep nesting and many empty games stay linear too.
    std::wstring nested = L"[A \"\"] 1. e4 " + std::wstring(100000, L'(') + std::wstring(100000, L')');
    EXPECT_GE(ReadPgnGameTrees(nested, [](PgnStreamGame&&) {}), 1);
    std::wstring empty;
    for (int i = 0; i < 100000; ++i)
        empty += L"[A \"\"]\n*\n";
    EXPECT_EQ(ReadPgnGameTrees(empty, [](PgnStreamGame&&) {}), 100000);
}

TEST(PgnLexer, OverlongTagValuesAndCommentsAreCut)
{
    const std::string longText(PgnByteLexer::kMaxTextLength + 1000, 'x');
    for (const std::string& bytes : {"[A \"" + longText + "\"]\n1. e4 *\n[B \"\"]\n1. d4 *",
                                     "[A \"\"]\n1. e4 {" + longText + "}\n[B \"\"]\n1. d4 *"}) {
        std::vector<PgnStreamGame> games;
        ReadPgnFileGameTrees(bytes, [&](PgnStreamGame&& g) { games.push_back(std::move(g)); });
        ASSERT_EQ(games.size(), 2u);
        EXPECT_TRUE(games[0].damaged);
        const PgnGameTree& tree = games[0].tree;
        const size_t kept =
            tree.tags[0].value.empty() ? tree.Text(tree.elements.at(2)).size() : tree.tags[0].value.size();
        EXPECT_EQ(kept, PgnByteLexer::kMaxTextLength);
        EXPECT_FALSE(games[1].damaged);
    }
}

TEST(PgnLexer, LineBreaksInTagValuesReadAsBlanks)
{
    PgnGameTree tree;
    ASSERT_TRUE(ParsePgnGameTree(L"[Event \"two\r\nlines\tand a tab\"] *", &tree));
    EXPECT_EQ(tree.tags[0].value, L"two lines and a tab");
}

} // namespace talvorn
