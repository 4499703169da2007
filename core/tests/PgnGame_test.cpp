/*
 * Loads PGN text into a game document through ParsePgnGame and checks the result from both sides:
 * the moves, variations, annotations and cursor it leaves in the CGame, and the text WritePgnGame
 * makes from them. The round-trip tests compare whole strings, so reader and writer must agree on
 * tag order, spacing and line breaks.
 */
#include "core/binary/TrainingAnnotation.h"
#include "core/chess/Game.h"
#include "core/pgn/PgnGame.h"

#include "core/tests/GameTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace talvorn {

namespace {

class CChangeCounter : public CGameChangeListener {
public:
    void OnGameChanged(CGame&) override { ++m_calls; }
    int m_calls = 0;
};

} // namespace

TEST(PgnGame, ReadsTheFirstGameIntoTheDocument)
{
    const std::wstring text = L"[White \"A\"]\n[Result \"1-0\"]\n1. e4 {Good} e5 (1... c5 2. Nf3) 2. Nf3 1-0\n"
                              L"[White \"Second\"] 1. d4 *";
    // With a null document the call only answers whether the text reads as a game.
    EXPECT_TRUE(ParsePgnGame(text, nullptr));

    CGame game;
    CChangeCounter counter;
    game.AddChangeListener(&counter);
    ASSERT_TRUE(ParsePgnGame(text, &game));
    // Listeners hear of the whole load once, not once per move.
    EXPECT_EQ(counter.m_calls, 1);
    EXPECT_EQ(game.Header().m_white, L"A");
    EXPECT_EQ(game.Header().GetResult(), GameResult::WhiteWins);
    // Reading stops at the first result, so e4, e5 and Nf3 count and the second game's d4 does
    // not.
    ASSERT_EQ(game.GetMainLine().GetSize(), 3);
    EXPECT_EQ(game.GetMainLine()[0].m_annotations.GetTextAfter(), L"Good");
    // A variation hangs on the move it replaces: 1...c5 is found at index 1, with 1...e5.
    ASSERT_EQ(game.GetMainLine()[1].GetVariationCount(), 1);
    // The variation is linked into the document's own tree.
    EXPECT_EQ(game.GetMainLine()[1].GetVariation(0)->GetParent(), &game.GetMainLine());
    EXPECT_EQ(game.GetMainLine()[1].GetVariation(0)->GetSize(), 2);
    EXPECT_TRUE(game.IsAtLineStart());
    EXPECT_EQ(game.GetCurrentPosition(), game.GetStartPosition());
    EXPECT_FALSE(game.IsSetUp());
    // The counter is declared after the game and so destroyed before it; it must be unregistered
    // first.
    game.RemoveChangeListener(&counter);
}

TEST(PgnGame, TextThatIsNoGameLeavesTheDocumentAlone)
{
    CGame game;
    Play(game, {"e2e4"});
    // The last text opens a tag pair that is never closed.
    for (const wchar_t* text : {L"", L"{only a comment}", L"[White \"A\" 1. e4"}) {
        EXPECT_FALSE(ParsePgnGame(text, nullptr)) << text;
        EXPECT_FALSE(ParsePgnGame(text, &game)) << text;
        EXPECT_EQ(game.GetMainLine().GetSize(), 1);
        EXPECT_EQ(game.GetCurrentPly(), 1);
    }
}

TEST(PgnGame, SetUpPositionAndMedalsWriteBack)
{
    const std::wstring text =
        L"[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"?\"]\n[Black \"?\"]\n"
        L"[Result \"*\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2R b K - 0 30\"]\n[Tags \"attack, endgame\"]\n\n"
        L"30...Kd7 {[%tag attack]}31.O-O (31.Rh7+ {[%tag endgame]}31...Ke6 )31...Ke6 *\n\n";
    CGame game;
    ASSERT_TRUE(ParsePgnGame(text, &game));
    EXPECT_TRUE(game.IsSetUp());
    EXPECT_EQ(game.GetStartMoveNumber(), 30);
    // The medals come from the moves (a variation's included), not from the tag.
    EXPECT_EQ(WritePgnGame(game), text);

    // Index 1 is 31.O-O, and its variation's first move, 31.Rh7+, carries the only endgame medal.
    // Without it the tag shrinks to "attack".
    game.GetMainLine()[1].GetVariation(0)->GetAt(0).m_annotations.RemoveMedals();
    std::wstring tags;
    WritePgnTags(tags, game);
    EXPECT_NE(tags.find(L"[Tags \"attack\"]\n"), std::wstring::npos) << tags;
}

TEST(PgnGame, AnnotatedGameWithTrainingQuestionsRoundTrips)
{
    // Some line breaks fall inside commands and answers, as in "Also good", so the reader must
    // take them as blanks and the writer must wrap at the same places.
    const std::wstring text =
        L"[Event \"Open\"]\n[Site \"Town\"]\n[Date \"2024.05.01\"]\n[Round \"2\"]\n[White \"A\"]\n[Black \"B\"]\n"
        L"[Result \"1-0\"]\n[WhiteClock \"01:30:00\"]\n[BlackClock \"01:25:10\"]\n[Tags \"attack, endgame\"]\n\n"
        L"{[%tqu \"Find the \"\"best\"\" move\",Centre,\"Pawns, two squares\",e2e4,\"The main [%move]\",10,d2d4,Also\n"
        L"good,8,g1f3,,5]}{Start}1.e4 $1 {[%emt 00:00:05][%eval 35,12][%csl Ge4,Rd5][%cal\n"
        L"Ge2e4][%dia][%tag attack]Good}1...e5 (1...c5 {[%emt 00:01:00]}2.Nf3 $2 $14 {[%tag\n"
        L"endgame]}(2.c3 {[%cal Ye7e5,Bd1h5]})2...d6 )2.Nf3 {[%tch Which plan {now)?,,,A,\"Attack,\n"
        L"\"\"fast\"\"\",10,B,Slow [%x,0,C,),3]Think}2...Nc6 3.Bb5 {[%tqu Why?,,,a7a6,,10]}3...a6\n1-0\n\n";
    CGame game;
    ASSERT_TRUE(ParsePgnGame(text, &game));
    EXPECT_EQ(WritePgnGame(game), text);

    // A question standing before the first move is kept at the root node, as no move can hold it.
    const CTrainingQuestion* start = GetTrainingQuestion(game.GetRootNode().m_annotations);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->m_kind, TrainingMoveQuestion);
    EXPECT_EQ(start->m_question.GetPreferredText().text, L"Find the \"best\" move");
    ASSERT_EQ(start->m_answers.size(), 3u);
    // The "]" inside this quoted answer does not end the command.
    EXPECT_EQ(start->m_answers[0].text.GetPreferredText().text, L"The main [%move]");
    const CTrainingQuestion* choice = GetTrainingQuestion(game.GetMainLine()[2].m_annotations);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->m_kind, TrainingChoiceQuestion);
    ASSERT_EQ(choice->m_answers.size(), 3u);
    // Quotes protect the comma, and each doubled quote reads as one.
    EXPECT_EQ(choice->m_answers[0].text.GetPreferredText().text, L"Attack, \"fast\"");
    EXPECT_EQ(choice->m_answers[1].text.GetPreferredText().text, L"Slow [%x");
    EXPECT_EQ(choice->m_answers[2].text.GetPreferredText().text, L")");
    EXPECT_EQ(game.GetMainLine()[2].m_annotations.GetTextAfter(), L"Think");
}

} // namespace talvorn
