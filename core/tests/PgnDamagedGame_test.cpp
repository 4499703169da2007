#include "core/chess/Game.h"
#include "core/pgn/PgnGame.h"
#include "core/pgn/PgnReader.h"

#include <gtest/gtest.h>

using namespace talvorn;

namespace {

struct DamageCase {
    const wchar_t* name;
    const wchar_t* movetext;
    int movesRead;
    int moveNumber;
    bool blackMove;
    const wchar_t* unreadText;
    bool textEnds;
};

const DamageCase kDamageCases[] = {
    {L"misspelt move", L"1. e4 e5 2. Nf3 Nz9 3. Bc4 Nf6 *", 3, 2, true, L"Nz9", false},
    {L"square off the board", L"1. e4 e5 2. Nf3 e9 3. Bc4 *", 3, 2, true, L"e9", false},
    {L"illegal move", L"1. e4 e5 2. Nf3 Ke6 3. Bc4 Nf6 *", 3, 2, true, L"Ke6", false},
    {L"garbage word", L"1. d4 xyz 2. c4 *", 1, 1, true, L"xyz", false},
    {L"result cut", L"1. e4 e5 2. Nf3 Nc6 1/2", 4, 3, false, L"1/2", false},
    {L"truncated inside a variation", L"1. e4 e5 2. Nf3 (2. Nc3 Nc6", 3, 3, false, L"Nc6", true},
    {L"truncated inside a move", L"1. e4 e5 2. Nf", 2, 2, false, L"Nf", false},
    // Move numbers count on from the largest a position holds.
    {L"move number beyond the largest", L"2147483647. e4 e5 zzz", 2, CPosition::kMaxMoveNumber + 1, false, L"zzz",
     false},
};

} // namespace

TEST(PgnDamagedGame, ReadsUpToTheFirstMoveThatCannotBeReadAndNamesIt)
{
    for (const DamageCase& c : kDamageCases) {
        SCOPED_TRACE(c.name);
        const std::wstring text = std::wstring(L"[White \"Kept\"]\n[Black \"Too\"]\n\n") + c.movetext + L"\n";
        PgnGameParts parts;
        const std::optional<PgnUnreadMove> unread = ReadPgnGameUpToDamage(text, parts);
        EXPECT_EQ(parts.header.m_white, L"Kept");
        EXPECT_EQ(parts.header.m_black, L"Too");
        EXPECT_EQ(parts.mainLine.GetSize(), c.movesRead);
        ASSERT_TRUE(unread.has_value());
        EXPECT_EQ(unread->moveNumber, c.moveNumber);
        EXPECT_EQ(unread->blackMove, c.blackMove);
        EXPECT_EQ(unread->text, c.unreadText);
        EXPECT_EQ(unread->textEnds, c.textEnds);
    }
}

TEST(PgnDamagedGame, AMoveThatCannotBePlayedInAVariationEndsOnlyThatVariation)
{
    PgnGameParts parts;
    const std::optional<PgnUnreadMove> unread = ReadPgnGameUpToDamage(
        L"[White \"A\"]\n\n1. e4 e5 (1... c5 2. Nf3 (2. Nc3 Ke3 3. d4) Ke6 3. d4) 2. Nf3 Nc6 *\n", parts);
    EXPECT_EQ(parts.mainLine.GetSize(), 4);
    ASSERT_TRUE(unread.has_value());
    EXPECT_EQ(unread->variation, L"2.Nc3");
    EXPECT_EQ(unread->text, L"Ke3");
    EXPECT_EQ(unread->variationsCut, 2);
    EXPECT_EQ(DescribeUnreadMove(L"Game 2 of a.pgn", *unread),
              L"Game 2 of a.pgn: move 2... \"Ke3\" of the variation 2.Nc3 could not be read. The variation is loaded "
              L"up to that move, the rest of the game whole. 1 more variation ends early.");
    // The main line's own bad move ends the game, and the message says so
    // first.
    const std::optional<PgnUnreadMove> mainLine =
        ReadPgnGameUpToDamage(L"[White \"A\"]\n\n1. e4 e5 (1... Ke7) 2. Nf3 Ke6 3. d4 *\n", parts);
    ASSERT_TRUE(mainLine.has_value());
    EXPECT_TRUE(mainLine->variation.empty());
    EXPECT_EQ(mainLine->text, L"Ke6");
    EXPECT_EQ(DescribeUnreadMove(L"The pasted game", *mainLine),
              L"The pasted game: move 2... \"Ke6\" could not be read. The game is loaded up to that move. 1 variation "
              L"ends early before it, at a move that could not be read.");
}

TEST(PgnDamagedGame, SoundGamesAndTolerableNoiseReportNothing)
{
    for (const wchar_t* movetext : {L"1. e4 e5 2. Nf3 {a comment} (2. Nc3) Nc6 1-0", L"1. e4 @@ e5 !? 2. Nf3 +- *", L"",
                                    L"1. e4 e5 2. Nf3 Nc6 3. Bb5 1/2-1/2"}) {
        SCOPED_TRACE(movetext);
        PgnGameParts parts;
        EXPECT_FALSE(ReadPgnGameUpToDamage(std::wstring(L"[White \"A\"]\n\n") + movetext + L"\n", parts).has_value());
        EXPECT_EQ(parts.header.m_white, L"A");
    }
}

TEST(PgnDamagedGame, GameDocumentKeepsWhatWasRead)
{
    CGame game;
    const auto unread = ReadPgnGameUpToDamage(L"[Event \"E\"]\n[FEN \"8/8/8/8\"]\n\n1. e4 *\n", game);
    ASSERT_TRUE(unread.has_value());
    EXPECT_EQ(unread->text, L"8/8/8/8");
    EXPECT_EQ(game.GetHeader().m_event.m_name, L"E");
    EXPECT_TRUE(game.GetMainLine().IsEmpty());

    // Every reading ends at a move that matches no legal move: leaving it out
    // and reading on would play its answer for the wrong side.
    PgnGameParts parts;
    ASSERT_TRUE(ParsePgnGameParts(L"1. e4 Ke6 e5 2. Nf3 *", parts));
    EXPECT_EQ(parts.mainLine.GetSize(), 1);
    ASSERT_TRUE(parts.firstUnresolved.has_value());
    EXPECT_EQ(parts.firstUnresolved->text, L"Ke6");
}

TEST(PgnDamagedGame, ARunOfControlCharactersIsReadInOnePass)
{
    // A file whose end became NUL bytes: each NUL is a token of its own that
    // the reader skips. Read in one pass this takes a moment; scanning the
    // rest of the run again for every NUL would take hours at this length.
    for (const wchar_t filler : {L'\0', L'\x01', L'\x1F'}) {
        SCOPED_TRACE(static_cast<int>(filler));
        std::wstring text = L"[White \"A\"]\n\n1. e4 e5 2. Nf3 1-0\n\n";
        text.append(size_t{4} << 20, filler);
        PgnGameParts parts;
        EXPECT_FALSE(ReadPgnGameUpToDamage(text, parts).has_value());
        EXPECT_EQ(parts.mainLine.GetSize(), 3);

        // Damaged before the run: still named, still one pass.
        text.replace(text.find(L"Nf3"), 3, L"Nz9");
        const auto unread = ReadPgnGameUpToDamage(text, parts);
        ASSERT_TRUE(unread.has_value());
        EXPECT_EQ(unread->text, L"Nz9");
    }
}
