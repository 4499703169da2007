/*
 * Checks that training questions held in a PGN comment as [%tqu ...] and [%tch ...] commands read
 * into a CTrainingQuestion and write back. Comment text goes through ApplyCommentText into an
 * annotation list, from which GetTrainingQuestion hands out the question; SetTrainingQuestion and
 * WriteCommentCommands take the way back. Reading needs a position, because a move answer may
 * stand in short algebraic notation, while writing needs just the list.
 */
#include "core/binary/TrainingAnnotation.h"
#include "core/chess/AnnotationList.h"
#include "core/chess/Position.h"
#include "core/pgn/PgnCommentCommands.h"
#include "core/pgn/PgnQuestionCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvorn {

namespace {

// One answer as it must stand after reading: points is 10 where the command gave no number and 0
// where it gave a negative one.
struct ExpectedAnswer {
    ChessMove move;
    std::wstring text;
    int points;
};

struct QuestionCase {
    const wchar_t* comment;
    bool hasQuestion;
    std::wstring question;
    std::wstring firstHint;
    std::wstring secondHint;
    std::vector<ExpectedAnswer> answers;
};

// Squares are file * 8 + rank.
constexpr int e2 = 33, e4 = 35, d2 = 25, d4 = 27, g1 = 48, f3 = 42, e7 = 38, e8 = 39;

// Reads one comment as if it stood at the start of a game. The position serves to resolve answers
// such as "Nf3" and ends with the call; what the comment yielded is in the returned list.
CAnnotationList ApplyInStartPosition(const std::wstring& comment)
{
    CPosition position;
    CAnnotationList list;
    ApplyCommentText(comment, position, list, true);
    return list;
}

// Builds a question whose texts hold what the command syntax itself uses: commas, quotes,
// brackets, "[%" and outer blanks. AddAnswer takes no label, so each label is set on back() right
// after its answer is added. The last answer is empty but for 3 points, a value other than the
// default 10, so a lost number would show.
CTrainingQuestion SampleChoiceQuestion()
{
    CTrainingQuestion question;
    question.m_kind = TrainingChoiceQuestion;
    question.m_question = CTrainingText(L"Which plan, \"really\"?");
    question.m_firstHint = CTrainingText(L"Look at [%the] centre");
    question.m_secondHint = CTrainingText(L" spaced ");
    question.AddAnswer(ChessMove(), L"Attack, at once", 10);
    question.m_answers.back().label = CTrainingText(L"A");
    question.AddAnswer(ChessMove(), L"\"", 0);
    question.m_answers.back().label = CTrainingText(L"B]");
    question.AddAnswer(ChessMove(), L"", 3);
    question.m_answers.back().label = CTrainingText(L"");
    return question;
}

} // namespace

TEST(PgnQuestionCommands, MoveQuestionArguments)
{
    const QuestionCase cases[] = {
        {L"[%tqu \"Best?\",Hint one,Hint two,e2e4,Main,10]",
         true,
         L"Best?",
         L"Hint one",
         L"Hint two",
         {{{e2, e4}, L"Main", 10}}},
        // A move in short algebraic notation is read in the position.
        {L"[%tqu Q,,,Nf3,,5]", true, L"Q", L"", L"", {{{g1, f3}, L"", 5}}},
        // A move that reads as nothing is skipped; the next argument starts the answer.
        {L"[%tqu Q,,,Qh5,e4,good,7]", true, L"Q", L"", L"", {{{e2, e4}, L"good", 7}}},
        // No number: 10 points, and the argument starts the next answer.
        {L"[%tqu Q,,,e2e4,a,d2d4,b]", true, L"Q", L"", L"", {{{e2, e4}, L"a", 10}, {{d2, d4}, L"b", 10}}},
        {L"[%tqu Q,,,e2e4,a,0-0]", true, L"Q", L"", L"", {{{e2, e4}, L"a", 10}}},
        {L"[%tqu Q,,,e2e4,a,-5,d4,,+3]", true, L"Q", L"", L"", {{{e2, e4}, L"a", 0}, {{d2, d4}, L"", 3}}},
        // A coordinate answer is taken as written, legal or not.
        {L"[%tqu Q,,,e7e8q,promote,4]", true, L"Q", L"", L"", {{{e7, e8, kQueen}, L"promote", 4}}},
        {L"[%tqu Only the question]", true, L"Only the question", L"", L"", {}},
    };
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::string(c.comment, c.comment + wcslen(c.comment)));
        CAnnotationList list = ApplyInStartPosition(c.comment);
        EXPECT_FALSE(list.HasTextAfter());
        const CTrainingQuestion* question = GetTrainingQuestion(list);
        ASSERT_EQ(question != nullptr, c.hasQuestion);
        if (!question) continue;
        EXPECT_EQ(question->m_kind, TrainingMoveQuestion);
        EXPECT_EQ(question->m_question.GetPreferredText().text, c.question);
        EXPECT_EQ(question->m_firstHint.GetPreferredText().text, c.firstHint);
        EXPECT_EQ(question->m_secondHint.GetPreferredText().text, c.secondHint);
        EXPECT_TRUE(question->m_secondText.IsEmpty());
        ASSERT_EQ(question->m_answers.size(), c.answers.size());
        for (size_t i = 0; i < c.answers.size(); ++i) {
            const CTrainingAnswer& answer = question->m_answers[i];
            EXPECT_EQ(answer.move, c.answers[i].move) << i;
            EXPECT_EQ(answer.text.GetPreferredText().text, c.answers[i].text) << i;
            EXPECT_EQ(answer.points, c.answers[i].points) << i;
        }
    }
}

TEST(PgnQuestionCommands, ChoiceQuestionsReadBack)
{
    CAnnotationList read = ApplyInStartPosition(L"[%tch Which?,h1,h2,A,First,10,B,Second,-2,C,Third] rest");
    EXPECT_EQ(read.GetTextAfter(), L"rest");
    const CTrainingQuestion* question = GetTrainingQuestion(read);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->m_kind, TrainingChoiceQuestion);
    EXPECT_EQ(question->m_question.GetPreferredText().text, L"Which?");
    EXPECT_EQ(question->m_secondHint.GetPreferredText().text, L"h2");
    ASSERT_EQ(question->m_answers.size(), 3u);
    EXPECT_EQ(question->m_answers[0].label.GetPreferredText().text, L"A");
    EXPECT_EQ(question->m_answers[0].text.GetPreferredText().text, L"First");
    EXPECT_EQ(question->m_answers[0].points, 10);
    // The "-2" of answer B is raised to 0, while C ends without a number and gets 10.
    EXPECT_EQ(question->m_answers[1].points, 0);
    EXPECT_EQ(question->m_answers[2].label.GetPreferredText().text, L"C");
    EXPECT_EQ(question->m_answers[2].points, 10);
    EXPECT_EQ(question->m_answers[2].move, ChessMove());

    // Written and read again, the question keeps every text, whatever quotes,
    // commas, brackets and "[%" they hold.
    CAnnotationList list;
    SetTrainingQuestion(list, SampleChoiceQuestion());
    std::wstring comment;
    WriteCommentCommands(comment, list);
    // A text with a comma, quote, bracket or outer blank is quoted, and a quote inside is doubled:
    // the answer text of one single quote becomes four. Plain "A" stays bare, and the empty label
    // and text leave the bare commas before 3.
    EXPECT_EQ(comment,
              L"[%tch \"Which plan, \"\"really\"\"?\",\"Look at [%the] centre\",\" spaced \","
              L"A,\"Attack, at once\",10,\"B]\",\"\"\"\",0,,,3]");
    CAnnotationList back = ApplyInStartPosition(comment + L"after");
    EXPECT_EQ(back.GetTextAfter(), L"after");
    ASSERT_TRUE(back.HasTrainingQuestion());
    EXPECT_TRUE(GetTrainingQuestion(back)->HasSameContent(SampleChoiceQuestion()));
}

TEST(PgnQuestionCommands, MoveQuestionsWriteInCoordinates)
{
    CTrainingQuestion question;
    question.m_question = CTrainingText(L"Play?");
    question.AddAnswer(ChessMove(g1, f3), L"develops", 10);
    // The writer gets no position, so it gives squares and a promotion letter without asking
    // whether e7e8 is legal. The -1 goes out unchanged, though reading a negative number gives 0,
    // so this answer would not read back the same.
    question.AddAnswer(ChessMove(e7, e8, kQueen), L"", -1);
    CAnnotationList list;
    SetTrainingQuestion(list, question);
    std::wstring comment;
    WriteCommentCommands(comment, list);
    // Empty hints are empty arguments; the points are written as held.
    EXPECT_EQ(comment, L"[%tqu Play?,,,g1f3,develops,10,e7e8q,,-1]");

    // Only move and choice questions have a command.
    GetTrainingQuestion(list)->m_kind = 3;
    // The first write's text has to go, so that an empty string below means that nothing was
    // written.
    comment.clear();
    WriteCommentCommands(comment, list);
    EXPECT_EQ(comment, L"");
}

} // namespace talvorn
