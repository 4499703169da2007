// The texts of the play dialogs: the coach's remark from the string tables
// with the move put in, and the result with its score values.
#include "dialogs/PlayDialogTexts.h"
#include "dialogs/TutorDialogForm.h"

#include "core/chess/CoordinateMove.h"
#include "core/chess/Game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace talvorn;

namespace {

// A string table block (16 strings, each a 16-bit length and UTF-16 LE
// characters) holding `text` as string `id`.
std::vector<unsigned char> StringBlock(unsigned id, const std::u16string& text)
{
    std::vector<unsigned char> block;
    for (unsigned index = 0; index < 16; ++index) {
        // The fifteen other slots still take their two length bytes, both zero, so that a reader
        // stepping from length to length arrives at slot `id % 16`.
        const std::u16string entry = index == id % 16 ? text : u"";
        // The length counts 16-bit characters, not bytes, and is written low byte first; no
        // terminating zero follows the text.
        block.push_back(static_cast<unsigned char>(entry.size() & 0xFF));
        block.push_back(static_cast<unsigned char>(entry.size() >> 8));
        for (const char16_t c : entry) {
            block.push_back(static_cast<unsigned char>(c & 0xFF));
            block.push_back(static_cast<unsigned char>(c >> 8));
        }
    }
    return block;
}

TEST(PlayDialogTexts, CoachRemarkPutsTheMoveIntoThePattern)
{
    // The resource entry below holds only a pointer into this vector, so the block has to stay
    // alive and unchanged as long as the module is used.
    const std::vector<unsigned char> block = StringBlock(kStringCoachRemark, u"Your last move %s is bad!");
    // Type 6 is the string table. String `id` sits in block `id / 16 + 1` at slot `id % 16`: an id
    // of 37, for example, is slot 5 of block 3.
    const TalvornResourceEntry entries[] = {
        {"#6", kStringCoachRemark / 16 + 1, kEnglishLanguage, block.data(), static_cast<uint32_t>(block.size())}};
    CResourceModule module(L"test", entries);
    CResourceChain chain;
    chain.Add(&module);

    CGame game;
    ChessMove move;
    ASSERT_TRUE(ParseCoordinateMove("g1f3", move));
    CPosition position = game.GetCurrentPosition();
    ASSERT_TRUE(position.IsLegalMove(move));
    game.EnterMove(move);
    EXPECT_EQ(CoachRemarkText(chain, game.GetMainLine()[0]), L"Your last move Nf3 is bad!");
    // The optional last argument is the half-move number, counted from 1. Without it, as in the
    // line before, the move stands without a number.
    EXPECT_EQ(CoachRemarkText(chain, game.GetMainLine()[0], 1), L"Your last move 1.Nf3 is bad!");
    ASSERT_TRUE(ParseCoordinateMove("g8f6", move));
    game.EnterMove(move);
    // The number comes from the argument, not from the game, where this is only the second
    // half-move: 24 is even, so it is Black's, in move 24 / 2 = 12, written with three dots.
    EXPECT_EQ(CoachRemarkText(chain, game.GetMainLine()[1], 24), L"Your last move 12...Nf6 is bad!");

    // Without the string there is no pattern to fill.
    EXPECT_EQ(CoachRemarkText(CResourceChain(), game.GetMainLine()[0]), L"");
}

TEST(PlayDialogTexts, ResultTextListsTheScoreValuesALineEach)
{
    // The first number of each entry makes its line; the other two leave no trace in the text. The
    // line break goes before each value, so an empty list adds nothing after the text.
    EXPECT_EQ(TrainingResultText(L"Problem solved.", {{14, 0xFF00, 0}, {-1, 0xFF, 0xFFFFFF}, {0, 0, 0}}),
              L"Problem solved.\n14\n-1\n0");
    EXPECT_EQ(TrainingResultText(L"Done", {}), L"Done");
}

TEST(TutorDialogForm, ButtonRecordsEndWithTheirCommandOrSendIt)
{
    CGenericTutorForm form;
    // A record holds its command first, and ends with two flags: enabled, then whether pressing it
    // ends the dialog. The action returned by a press has them the other way round, the ending
    // flag and then the command.
    EXPECT_EQ(form.GetButton(0), (CTutorButtonRecord{1, 254, true, true}));
    EXPECT_EQ(form.GetButton(1), (CTutorButtonRecord{2, 119, true, true}));
    EXPECT_EQ(form.OnCommandButton(1), (CTutorButtonAction{true, 2}));

    form.SetTextAndButtons(L"Again?");
    EXPECT_EQ(form.GetText(), L"Again?");
    // Setting the text without records also replaces both buttons, whose commands change from 1
    // and 2 to 6 and 7, the Windows numbers for Yes and No.
    EXPECT_EQ(form.OnCommandButton(0), (CTutorButtonAction{true, 6}));
    EXPECT_EQ(form.OnCommandButton(1), (CTutorButtonAction{true, 7}));

    form.SetButton(1, {252, 252, true, false});
    EXPECT_EQ(form.OnCommandButton(1), (CTutorButtonAction{false, 252}))
        << "a record that does not end sends its command";
    EXPECT_FALSE(form.OnCommand(252)) << "the plain form has no commands of its own";
}

CTrainingQuestion QuestionWithHints(const std::wstring& first, const std::wstring& second, int kind)
{
    CTrainingQuestion question;
    // An empty string leaves the hint unset instead of storing an empty text, which is how the
    // tests ask for a question lacking that hint.
    if (!first.empty()) question.m_firstHint = CTrainingText(first);
    if (!second.empty()) question.m_secondHint = CTrainingText(second);
    question.m_kind = kind;
    return question;
}

TEST(TutorDialogForm, HintsRaiseTheLevelUpToTheQuestionsHints)
{
    CTacticsTrainingForm form({L"Wrong Move", L"Wrong Choice"});
    form.ShowQuestion(L"Not quite", QuestionWithHints(L"Look at f7", L"", TrainingMoveQuestion));
    EXPECT_EQ(form.GetText(), L"Not quite");
    EXPECT_EQ(form.GetButton(1), (CTutorButtonRecord{252, 252, true, false}));
    // A press takes two steps: the button only returns its command, and `OnCommand` then carries
    // it out and rewrites the text and button 1.
    ASSERT_TRUE(form.OnCommand(form.OnCommandButton(1).command));
    EXPECT_EQ(form.GetText(), L"Look at f7");
    EXPECT_EQ(form.GetButton(1), (CTutorButtonRecord{253, 253, false, false})) << "no second hint";
    EXPECT_EQ(form.GetHintLevel(), 1);

    form.ShowQuestion(L"", QuestionWithHints(L"One", L"Two", TrainingMoveQuestion));
    // A new question starts the hints afresh although the last one ended at level 1. The third
    // press shows the first hint again, yet the level stays at 2 and does not fall back.
    const int levels[] = {1, 2, 2};
    for (const int level : levels) {
        ASSERT_TRUE(form.GetButton(1).m_bEnabled);
        form.OnCommand(form.OnCommandButton(1).command);
        EXPECT_EQ(form.GetHintLevel(), level);
    }
    EXPECT_EQ(form.GetText(), L"One") << "the third press shows the first hint again";

    // A level handed in above the question's hints is capped on the next hint.
    form.ShowQuestion(L"", QuestionWithHints(L"One", L"", TrainingMoveQuestion));
    form.SetHintLevel(2);
    form.OnShowSecondHint();
    EXPECT_EQ(form.GetHintLevel(), 1);

    // No hints at all: the button stays disabled.
    form.ShowQuestion(L"", QuestionWithHints(L"", L"", TrainingMoveQuestion));
    EXPECT_FALSE(form.GetButton(1).m_bEnabled);
}

TEST(TutorDialogForm, WrongAnswersAndSolutionsOfChoiceQuestions)
{
    // The two texts stand in for an empty question text, the first for move questions and the
    // second for choice questions.
    CTacticsTrainingForm form({L"Wrong Move", L"Wrong Choice"});
    form.ShowQuestion(L"", QuestionWithHints(L"", L"", TrainingMoveQuestion));
    EXPECT_EQ(form.GetText(), L"Wrong Move");
    form.OnShowSolution();
    EXPECT_EQ(form.GetText(), L"Wrong Move") << "only choice questions show a solution here";

    CTrainingQuestion choice = QuestionWithHints(L"", L"", TrainingChoiceQuestion);
    // The last number ranks the answers. The solution is the text of the highest one, and of two
    // equal ones the earlier: "The knight forks" wins over "Also fine", both at 5.
    choice.AddAnswer(ChessMove(), L"Too slow", 1);
    choice.AddAnswer(ChessMove(), L"The knight forks", 5);
    choice.AddAnswer(ChessMove(), L"Also fine", 5);
    form.ShowQuestion(L"", choice);
    EXPECT_EQ(form.GetText(), L"Wrong Choice");
    // 1193 is the command that shows the solution. Its record does not end the dialog; once the
    // solution is shown, button 0 turns back into the record with command 1, so the next press
    // leaves.
    form.SetButton(0, {1193, 1193, true, false});
    const CTutorButtonAction solution = form.OnCommandButton(0);
    ASSERT_FALSE(solution.ends);
    ASSERT_TRUE(form.OnCommand(solution.command));
    EXPECT_EQ(form.GetText(), L"The knight forks");
    EXPECT_EQ(form.GetButton(0), (CTutorButtonRecord{1, 254, true, true}));

    // A choice question without answers (none survived storing): an empty
    // solution, and OK to leave.
    form.ShowQuestion(L"Hm", QuestionWithHints(L"", L"", TrainingChoiceQuestion));
    form.SetButton(0, {1193, 1193, true, false});
    form.OnCommand(1193);
    EXPECT_EQ(form.GetText(), L"");
    EXPECT_EQ(form.OnCommandButton(0), (CTutorButtonAction{true, 1}));
}

} // namespace
