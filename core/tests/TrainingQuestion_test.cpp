/*
 * Checks training questions as data: texts by language, answers and points, hints, the binary
 * payload, and their storage as annotations in a move tree. RichQuestion supplies a well-filled
 * question and RoundTrip sends one through a memory file, so most payload tests compare what went
 * in with what came out. The later tests cover out-of-range fields, damaged payloads, and finding
 * and counting questions across variations.
 */
#include "core/binary/TrainingAnnotation.h"
#include "core/binary/TrainingQuestion.h"
#include "core/chess/AnnotationList.h"
#include "core/chess/MoveLine.h"
#include "platform/MemFile.h"
#include "core/tests/ChessTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvorn {

namespace {

// Writes the payload, reads it back and checks that the reader stops exactly at the payload's end.
// The check is a non-fatal one, so the question read is returned even when it fails.
CTrainingQuestion RoundTrip(const CTrainingQuestion& question)
{
    CMemFile file;
    question.WritePayload(file);
    const int length = static_cast<int>(file.GetLength());
    // Two bytes behind the payload give an overlong read something to consume. Without them the
    // file would end there and the position could not show the overrun.
    const uint16_t trailer = 0x5A5A;
    file.Write(&trailer, 2);
    // Writing leaves the position at the end, so the file has to be rewound before reading.
    file.SeekToBegin();
    CTrainingQuestion read;
    read.ReadPayload(file, length);
    EXPECT_EQ(file.GetPosition(), static_cast<uint64_t>(length));
    return read;
}

// Builds a question with two languages, an arrow, a coloured square, both hints and negative
// numbers, so that a lost sign or a skipped field shows up in a comparison. The kind decides
// whether the answers carry moves or labels.
CTrainingQuestion RichQuestion(int kind)
{
    CTrainingQuestion question;
    question.m_kind = kind;
    question.m_question.SetText(L"Find the best move", 0);
    question.m_question.SetText(L"Finde den besten Zug", 3);
    question.m_question.m_arrows = {{Mv("e2", "e4"), ColourGreen}};
    question.m_question.m_squares = {{ColourRed, Sq("f7")}};
    question.m_secondText = CTrainingText(L"second");
    question.m_firstHint = CTrainingText(L"hint one");
    question.m_secondHint = CTrainingText(L"hint two");
    question.m_valueA = -123456;
    question.m_valueB = -300;
    if (kind == TrainingMoveQuestion) {
        question.AddAnswer(Mv("e2", "e4"), L"good", 10);
        // The extra piece code has to survive the round trip along with the two squares.
        question.AddAnswer(Mv("b2", "a1", kKnight | kBlack), L"odd", -5);
    } else {
        // Choices carry a label and no move.
        question.AddAnswer(ChessMove(), L"right", 10);
        question.AddAnswer(ChessMove(), L"wrong", -5);
        question.m_answers[0].label = CTrainingText(L"A");
        question.m_answers[1].label = CTrainingText(L"B");
    }
    return question;
}

} // namespace

// The fallback order is the language asked for, then language 0, then another text that is there.
// Without any text the result is an empty entry, not a failure.
TEST(TrainingText, PreferredText)
{
    CTrainingText text;
    EXPECT_EQ(text.GetPreferredText(1).text, L"");
    text.SetText(L"three", 3);
    text.SetText(L"zero", 0);
    EXPECT_EQ(text.GetPreferredText(1).text, L"zero");
    EXPECT_EQ(text.GetPreferredText(3).text, L"three");
    CTrainingText other;
    other.SetText(L"three", 3);
    other.SetText(L"four", 4);
    EXPECT_EQ(other.GetPreferredText(1).text, L"three");
}

TEST(TrainingQuestion, Answers)
{
    CTrainingQuestion question;
    EXPECT_EQ(question.GetBestAnswer(), nullptr);
    // With no answers there are no points to gain, so the question counts as solved.
    EXPECT_TRUE(question.IsFullySolved());
    // Starts with one stale entry, to tell a list left alone from one that was cleared.
    std::vector<const CTrainingAnswer*> best{nullptr};
    question.GetBestAnswers(best);
    EXPECT_EQ(best.size(), 1u) << "left unchanged without answers";

    question.AddAnswer(Mv("e2", "e4"), L"", 10);
    question.AddAnswer(Mv("d2", "d4"), L"", 5);
    question.AddAnswer(Mv("c2", "c4"), L"", 10);
    EXPECT_EQ(question.GetBestAnswer(), &question.m_answers[0]);
    question.GetBestAnswers(best);
    // Both answers with the top 10 points are listed in their order, and the stale entry is gone.
    // The pointers lead into m_answers, while GetBestAnswer gives just the first of the tied
    // answers.
    EXPECT_EQ(best, (std::vector<const CTrainingAnswer*>{&question.m_answers[0], &question.m_answers[2]}));
    std::vector<ChessMove> moves{Mv("a2", "a3")};
    question.GetBestAnswerMoves(moves);
    EXPECT_EQ(moves, (std::vector<ChessMove>{Mv("e2", "e4"), Mv("c2", "c4")}));
    EXPECT_EQ(question.FindAnswer(Mv("d2", "d4")), &question.m_answers[1]);
    EXPECT_EQ(question.FindAnswer(Mv("h2", "h4")), nullptr);
    EXPECT_FALSE(question.IsFullySolved());
    // Reaching the best answer's 10 points is enough; the points of the other answers are not
    // added up.
    question.m_pointsScored = 10;
    EXPECT_TRUE(question.IsFullySolved());
    EXPECT_EQ(question.GetHintCount(), 0);
    question.m_secondHint = CTrainingText(L"x");
    // The second hint counts even though the first is empty.
    EXPECT_EQ(question.GetHintCount(), 1);
}

// Runs both kinds because their answers are filled differently: moves in one, labels in the other.
TEST(TrainingQuestion, PayloadRoundTrips)
{
    for (int kind : {TrainingMoveQuestion, TrainingChoiceQuestion}) {
        const CTrainingQuestion question = RichQuestion(kind);
        const CTrainingQuestion read = RoundTrip(question);
        EXPECT_TRUE(read.HasSameContent(question)) << kind;
        // A copy of what was read keeps the second text and writes it again.
        const CTrainingQuestion copy = read;
        EXPECT_TRUE(RoundTrip(copy).HasSameContent(question)) << kind;
    }
}

TEST(TrainingQuestion, FieldsBeyondTheirWidthsAreCappedOnWriting)
{
    CTrainingQuestion question;
    // Each answer is worth its own index, so the check on index 126 shows that the first 127 of
    // the 130 were kept in order. The modulo keeps the squares within 0 to 63.
    for (int i = 0; i < 130; ++i)
        question.AddAnswer(ChessMove(i % 64, (i + 1) % 64), L"", i);
    question.m_answers[0].points = 500;
    question.m_answers[1].points = -500;
    question.m_valueB = 100000;
    question.m_question.SetText(L"zero", 0);
    question.m_question.SetText(L"nine", 9);
    question.m_kind = 300;

    const CTrainingQuestion read = RoundTrip(question);
    // Fatal on a mismatch, because the lines below index up to 126.
    ASSERT_EQ(read.m_answers.size(), 127u);
    // Values are held at the limit, not cut to their low bits: 500 cut to 8 bits would read as
    // -12, and 100000 cut to 16 bits as -31072.
    EXPECT_EQ(read.m_answers[0].points, 127);
    EXPECT_EQ(read.m_answers[1].points, -128);
    EXPECT_EQ(read.m_answers[126].points, 126);
    EXPECT_EQ(read.m_valueB, 32767);
    // The text for language 9 is not written; language 0 remains.
    EXPECT_EQ(read.m_question.m_texts, (std::vector<LanguageText>{{L"zero", 0}}));
    EXPECT_EQ(read.m_kind, TrainingChoiceQuestion);
    // What was read writes the same bytes again.
    CMemFile first, second;
    read.WritePayload(first);
    RoundTrip(read).WritePayload(second);
    EXPECT_EQ(first.Bytes(), second.Bytes());
}

TEST(TrainingQuestion, DamagedPayloadsReadWithinTheirLength)
{
    CMemFile file;
    RichQuestion(TrainingMoveQuestion).WritePayload(file);
    const std::vector<unsigned char> bytes = file.Bytes();
    // Every cut of the payload, and every single byte set to 0xFF, reads
    // within the payload without failing.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        CMemFile truncated(bytes.data(), cut);
        CTrainingQuestion question;
        // The length passed is that of the whole payload although the file is shorter, so the
        // reader has to cope with data that ends early. The last round uses the uncut payload.
        question.ReadPayload(truncated, static_cast<int>(bytes.size()));
        EXPECT_LE(truncated.GetPosition(), cut);
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::vector<unsigned char> damaged = bytes;
        damaged[i] = 0xFF;
        // One byte behind the payload makes an overrun visible. Whatever the damaged byte claims,
        // the position must end exactly at the given length.
        damaged.push_back(0x77);
        CMemFile damagedFile(damaged);
        CTrainingQuestion question;
        question.ReadPayload(damagedFile, static_cast<int>(bytes.size()));
        EXPECT_EQ(damagedFile.GetPosition(), bytes.size());
    }
}

TEST(TrainingQuestion, AnnotationRecordInAList)
{
    CAnnotationList list;
    SetTrainingQuestion(list, RichQuestion(TrainingMoveQuestion));
    CTrainingQuestion replacement;
    replacement.AddAnswer(Mv("g1", "f3"), L"", 3);
    // Setting a question again replaces the earlier one, so the list still holds a single record.
    SetTrainingQuestion(list, replacement);
    ASSERT_EQ(list.GetCount(), 1);
    CMemFile file;
    list.Write(file);
    file.SeekToBegin();
    CAnnotationList read;
    ASSERT_TRUE(read.Read(file));
    ASSERT_NE(GetTrainingQuestion(read), nullptr);
    EXPECT_TRUE(GetTrainingQuestion(read)->HasSameContent(replacement));
}

// The tree is 1.e4 e5 with the variation 1...c5. One question sits at the root and an answered one
// inside the variation, so finding both requires a walk into the variations.
TEST(TrainingQuestion, CountingOverTheTree)
{
    CAnnotationList root;
    CMoveLine main;
    main.AppendNode(CMoveNode(Mv("e2", "e4")));
    main.AppendNode(CMoveNode(Mv("e7", "e5")));
    CMoveLine* variation = main[1].AddVariation(&main, 1);
    variation->AppendNode(CMoveNode(Mv("c7", "c5")));
    EXPECT_FALSE(HasTrainingQuestions(root, main, false));

    CTrainingQuestion ten;
    ten.AddAnswer(Mv("e2", "e4"), L"", 10);
    ten.AddAnswer(Mv("d2", "d4"), L"", 4);
    SetTrainingQuestion(root, ten);
    CTrainingQuestion five;
    five.AddAnswer(Mv("c7", "c5"), L"", 5);
    five.m_answered = 1;
    SetTrainingQuestion((*variation)[0].m_annotations, five);

    int count = 0;
    // The sum takes the best answer of each question, 10 + 5; the 4 points for d2-d4 are not
    // included.
    EXPECT_EQ(CountTrainingQuestions(root, main, count), 15);
    EXPECT_EQ(count, 2);
    // With the last argument true only unanswered questions count, and the one at the root is
    // still open.
    EXPECT_TRUE(HasTrainingQuestions(root, main, true));
    CAnnotationList empty;
    EXPECT_TRUE(HasTrainingQuestions(empty, main, false));
    EXPECT_FALSE(HasTrainingQuestions(empty, main, true)) << "the variation's question is answered";
}

} // namespace talvorn
