#include "core/chess/AnnotationList.h"
#include "core/pgn/PgnCommentCommands.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"
#include "core/pgn/PgnWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace talvorn {

namespace {

std::wstring Write(const PgnGameParts& parts)
{
    std::wstring text;
    WritePgnGameParts(text, parts);
    return text;
}

std::wstring MoveText(const std::wstring& pgn)
{
    PgnGameParts parts;
    EXPECT_TRUE(ParsePgnGameParts(pgn, parts)) << pgn;
    std::wstring text;
    WritePgnMoveText(text, parts.root, parts.mainLine, parts.start, parts.header.GetResult());
    return text;
}

const wchar_t* const kEmptyTags = L"[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n"
                                  L"[White \"?\"]\n[Black \"?\"]\n[Result \"*\"]\n\n";

} // namespace

TEST(PgnWriter, EmptyGameAndTagOrder)
{
    EXPECT_EQ(Write(PgnGameParts{}), std::wstring(kEmptyTags) + L"*\n\n");

    PgnGameParts parts;
    CGameHeader& h = parts.header;
    h.m_white = L"A";
    h.m_whiteElo = 2700;
    h.SetResult(GameResult::WhiteWins);
    h.m_whiteClock = 3723000;
    h.m_blackClock = 360000000;
    h.m_eco = L"C20";
    h.m_event.m_rounds = 7;
    h.m_extraTags[L"Annotator"] = L"Me";
    h.m_extraTags[L"Bad Name"] = L"dropped";
    h.m_timeControl.Add({300000, 5000, 0});
    EXPECT_EQ(Write(parts),
              L"[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"A\"]\n"
              L"[Black \"?\"]\n[WhiteElo \"2700\"]\n[Result \"1-0\"]\n[TimeControl \"300+5\"]\n"
              L"[WhiteClock \"01:02:03\"]\n[BlackClock \"100:00:00\"]\n[ECO \"C20\"]\n"
              L"[EventRounds \"7\"]\n[Annotator \"Me\"]\n\n1-0\n\n");
}

TEST(PgnWriter, MoveNumbersAndShape)
{
    // A Black move after a comment, glyphs or variations carries its number;
    // castling is written with the letter O.
    const struct {
        const wchar_t* pgn;
        const wchar_t* moveText;
    } cases[] = {
        {L"[A \"\"] 1. e4 {text} e5 2. Nf3 *", L"1.e4 {text}1...e5 2.Nf3 *\n\n"},
        {L"[A \"\"] 1. e4 e5 {before} 2. Nf3 *", L"1.e4 e5 {before}2.Nf3 *\n\n"},
        {L"[A \"\"] 1. e4 (1. d4 d5) e5 2. Nf3 $1 $14 Nc6 1-0", L"1.e4 (1.d4 d5 )1...e5 2.Nf3 $1 $14 2...Nc6 1-0\n\n"},
        {L"[FEN \"4k3/8/8/8/8/8/8/4K2R b K - 0 30\"] 30... Kd7 31. O-O Ke6 32. Rb1 *",
         L"30...Kd7 31.O-O Ke6 32.Rb1 *\n\n"},
        {L"[FEN \"r3k3/8/8/8/8/8/8/4K3 b q - 0 1\"] 1... O-O-O *", L"1...O-O-O *\n\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoveText(c.pgn), c.moveText) << c.pgn;
}

TEST(PgnWriter, BreaksLinesAfterSeventyFiveCharacters)
{
    std::wstring game = L"[A \"\"] ";
    for (int i = 0; i < 12; ++i)
        game += L"Nf3 Nf6 Ng1 Ng8 ";
    const std::wstring text = MoveText(game);
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\n') continue;
        const size_t length = i - lineStart;
        if (i + 2 < text.size()) {
            EXPECT_GT(length, 75u) << text;
        }
        EXPECT_LE(length, 75u + 1 + 8) << text;
        lineStart = i + 1;
    }
    // The blank after "8.Ng1" has exactly 75 characters before it: no break yet.
    EXPECT_EQ(text.substr(0, 80), L"1.Nf3 Nf6 2.Ng1 Ng8 3.Nf3 Nf6 4.Ng1 Ng8 5.Nf3 Nf6 6.Ng1 Ng8 7.Nf3 Nf6 8.Ng1 Ng8\n");
}

TEST(PgnWriter, NoLineStartsInsideACommentWithATagPairOrAnEscape)
{
    // Whatever the length of the text before it, a comment's "[Event ..."
    // or "%" never starts a line: the file reads back as one game with all
    // its moves, in this reader and in one that takes such lines for a tag
    // pair or an escape line.
    for (const wchar_t* tail :
         {L"[Event \"Candidates\"] was here", L"% of the games  [Site \"x\"]", L"line\n[Event \"Typed\"]\nbreaks"}) {
        for (size_t length = 0; length < 90; ++length) {
            PgnGameParts parts;
            ASSERT_TRUE(ParsePgnGameParts(L"[A \"\"] 1. e4 e5 2. Nf3 Nc6 3. Bb5 *", parts));
            const std::wstring comment = std::wstring(length, L'x') + L" " + tail;
            parts.mainLine[1].m_annotations.SetTextAfter(comment, 0);
            const std::wstring text = Write(parts);
            const size_t moveText = text.find(L"\n\n") + 2;
            for (size_t line = text.find(L'\n', moveText); line != std::wstring::npos;
                 line = text.find(L'\n', line + 1)) {
                const size_t first = text.find_first_not_of(L" \t", line + 1);
                ASSERT_TRUE(first == std::wstring::npos || (text[first] != L'[' && text[first] != L'%'))
                    << length << "\n"
                    << std::string(text.begin(), text.end());
            }
            int games = 0;
            ReadPgnGameTrees(text, [&](PgnStreamGame&& game) {
                ++games;
                PgnGameParts back;
                BuildPgnGame(game.tree, back);
                EXPECT_EQ(back.mainLine.GetSize(), 5);
                // As the reader keeps a comment: blanks run together, the
                // ends trimmed; its line breaks kept but before a line that
                // starts with "[" or "%", which takes a blank.
                std::wstring expected;
                for (size_t i = 0; i < comment.size(); ++i) {
                    const wchar_t c = comment[i];
                    const bool unsafe = i + 1 < comment.size() && (comment[i + 1] == L'[' || comment[i + 1] == L'%');
                    const wchar_t blankOr = c == L'\n' && unsafe ? L' ' : c;
                    if (blankOr != L' ' || (!expected.empty() && expected.back() != L' ')) expected += blankOr;
                }
                while (!expected.empty() && expected.back() == L' ')
                    expected.pop_back();
                EXPECT_EQ(back.mainLine[1].m_annotations.GetTextAfter(), expected);
            });
            EXPECT_EQ(games, 1) << length;
        }
    }
}

TEST(PgnWriter, ACommentsOwnLineBreaksReadBack)
{
    // Typed line breaks come back as typed; a single line break in a file
    // is where a writer wrapped the line, and reads as a blank.
    const struct {
        const wchar_t* typed;
        const wchar_t* read;
    } cases[] = {
        {L"first line\nsecond line", L"first line\nsecond line"},
        {L"a\n\nb", L"a\n\nb"},
        {L"windows\r\nline", L"windows\nline"},
        {L"blanks  \n  around", L"blanks\naround"},
        {L"see\n[Event \"x\"] and\n%", L"see [Event \"x\"] and %"},
    };
    for (const auto& c : cases) {
        PgnGameParts parts;
        ASSERT_TRUE(ParsePgnGameParts(L"1. e4 e5 *", parts));
        parts.mainLine[0].m_annotations.SetTextAfter(c.typed, 0);
        PgnGameParts back;
        ASSERT_TRUE(ParsePgnGameParts(Write(parts), back));
        EXPECT_EQ(back.mainLine[0].m_annotations.GetTextAfter(), c.read) << Write(parts);
    }
    PgnGameParts wrapped;
    ASSERT_TRUE(ParsePgnGameParts(L"1. e4 {a comment\nwrapped by a writer} e5 *", wrapped));
    EXPECT_EQ(wrapped.mainLine[0].m_annotations.GetTextAfter(), L"a comment wrapped by a writer");
}

TEST(PgnWriter, NamesOnlyTheMenThatMayMove)
{
    // Short algebraic notation tells apart only men that have the move: a
    // man pinned against its king has none.
    const struct {
        const wchar_t* fen;
        const wchar_t* move;
        const wchar_t* written;
    } cases[] = {
        // The knight of c3 is pinned by the bishop of b4.
        {L"4k3/8/8/8/1b6/2N5/8/4K1N1 w - - 0 1", L"Nge2", L"1.Ne2 *\n\n"},
        {L"4k3/8/8/8/1b6/2N5/8/4K1N1 w - - 0 1", L"Ne2", L"1.Ne2 *\n\n"},
        {L"4k3/8/8/8/8/2N5/8/4K1N1 w - - 0 1", L"Nge2", L"1.Nge2 *\n\n"},
        // A rook pinned along the file still moves along it: both are named.
        {L"4r1k1/8/8/R7/8/8/4R3/4K3 w - - 0 1", L"Rae5", L"1.Rae5 *\n\n"},
        {L"4r1k1/8/8/8/8/8/R3R3/4K3 w - - 0 1", L"Rad2", L"1.Rd2 *\n\n"},
        // Black's rooks, the one on d5 pinned by the bishop of b3.
        {L"8/5k2/8/3r4/8/1B6/r7/4K3 b - - 0 1", L"Rad2", L"1...Rd2 *\n\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoveText(std::wstring(L"[FEN \"") + c.fen + L"\"] " + c.move + L" *"), c.written) << c.fen;
}

TEST(PgnWriter, UserTextCannotChangeTheStructure)
{
    PgnGameParts parts;
    ASSERT_TRUE(ParsePgnGameParts(L"[A \"\"] 1. e4 e5 *", parts));
    parts.header.m_white = L"Quote \" and \\ and \"] [Black \"x\"]";
    parts.header.m_event.m_name = L"a\\";
    parts.mainLine[0].m_annotations.SetTextAfter(L"closing } brace [%emt 0:01:00] and [%", 0);
    parts.mainLine[0].m_annotations.SetTextBefore(L"before } it", 0);
    parts.mainLine[1].m_annotations.SetTextAfter(L"[%dia]", 0);

    const std::wstring text = Write(parts);
    PgnGameParts back;
    ASSERT_TRUE(ParsePgnGameParts(text, back)) << text;
    EXPECT_EQ(back.header.m_white, parts.header.m_white);
    EXPECT_EQ(back.header.m_black, L"");
    EXPECT_EQ(back.header.m_event.m_name, L"a\\");
    ASSERT_EQ(back.mainLine.GetSize(), 2) << text;
    // Every comment stands in braces, which no comment can hold: a "}"
    // of the text is written as ")".
    EXPECT_EQ(text.find(L';'), std::wstring::npos) << text;
    EXPECT_EQ(back.mainLine[0].m_annotations.GetTextAfter(), L"closing ) brace [%emt 0:01:00] and [%");
    EXPECT_FALSE(back.mainLine[0].m_annotations.HasMoveTime());
    EXPECT_EQ(back.mainLine[0].m_annotations.GetTextBefore(), L"before ) it");
    EXPECT_EQ(back.mainLine[1].m_annotations.GetTextAfter(), L"[%dia]");
    EXPECT_FALSE(back.mainLine[1].m_annotations.HasDiagram());
    EXPECT_EQ(Write(back), text);
}

TEST(PgnWriter, AnnotatedGameRoundTrips)
{
    const std::wstring text =
        L"[Event \"Open\"]\n[Site \"Town\"]\n[Date \"2024.05.01\"]\n[Round \"2\"]\n[White \"A\"]\n[Black \"B\"]\n"
        L"[Result \"0-1\"]\n[Tags \"attack\"]\n\n"
        L"{Start}1.e4 $1 {[%emt 00:00:05][%eval 35,12][%csl Ge4,Rd5][%cal Ge2e4][%dia]Good}1...e5\n"
        L"(1...c5 {[%emt 00:01:00]}2.Nf3 $2 {[%tag attack]}(2.c3 {[%cal Ye7e5,Bd1h5]})2...d6\n"
        L")2.Qh5 {Threat, \"quoted\" text}2...Nc6 3.Bc4 Nf6 4.Qxf7# 0-1\n\n";
    PgnGameParts parts;
    ASSERT_TRUE(ParsePgnGameParts(text, parts));
    EXPECT_EQ(parts.unresolvedMoves, 0);
    EXPECT_EQ(Write(parts), text);
    EXPECT_EQ(parts.mainLine[0].m_annotations.GetEval()->depth, 12);
}

TEST(PgnWriter, RealGamesReadWriteAndReadBackTheSame)
{
    const std::string path = TALVORN_SOURCE_DIR "/../shared/data/pgn/masters.pgn";
    std::ifstream file(path, std::ios::binary);
    if (!file) GTEST_SKIP() << "the shared data file " << path << " is absent";
    std::string bytes(300000, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(file.gcount()));
    // Cut at the last game start of the prefix.
    bytes.resize(bytes.rfind("[Event "));
    const std::wstring text(bytes.begin(), bytes.end());

    auto readAll = [](const std::wstring& source, int& errors) {
        std::wstring written;
        errors = 0;
        ReadPgnGameTrees(source, [&](PgnStreamGame&& game) {
            PgnGameParts parts;
            BuildPgnGame(game.tree, parts);
            errors += game.rejected || game.cutShort || parts.unresolvedMoves != 0;
            WritePgnGameParts(written, parts);
        });
        return written;
    };
    int errors = 0;
    const std::wstring first = readAll(text, errors);
    EXPECT_EQ(errors, 0);
    const std::wstring second = readAll(first, errors);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(second, first);
    size_t games = 0;
    for (size_t pos = 0; (pos = first.find(L"[Event ", pos)) != std::wstring::npos; ++pos)
        ++games;
    EXPECT_GT(games, 100u);
}

} // namespace talvorn
