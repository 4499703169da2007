/*
 * Checks the training questions that are generated from a main line: their wording, the accepted
 * answers with points, and the two hints. The first test lets CollectTrainingQuestions annotate a
 * whole line and then calls BuildTrainingQuestion for single moves; the second asks
 * MakeTrainingHint for hint texts directly. A move is named by its index in the line, and the
 * position it is played from comes from replaying the moves before it.
 */
#include "core/binary/TrainingAnnotation.h"
#include "core/binary/TrainingQuestionBuilder.h"
#include "core/chess/AnnotationList.h"
#include "core/chess/MoveLine.h"
#include "core/chess/Position.h"
#include "core/tests/ChessTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace talvorn {

namespace { } // namespace

TEST(TrainingQuestionBuilder, MateLine)
{
    // 1.Rh7 Kb8 2.Rh8#, where 2.Rg8# mates as well.
    const CPosition start(std::wstring_view(L"k7/8/1K6/8/8/8/6R1/7R w - - 0 1"));
    CMoveLine main;
    for (const ChessMove& move : {Mv("h1", "h7"), Mv("a8", "b8"), Mv("h7", "h8")})
        main.AppendNode(CMoveNode(move));
    CAnnotationList root;
    // A question is stored in front of the move it asks for: the one about main[0] in the root
    // list, the one about main[2] on main[1]. The line is a White win, so Black's reply main[1]
    // gets no question and main[0] stays without one.
    CollectTrainingQuestions(start, main, root, GameResult::WhiteWins);

    const CTrainingQuestion* first = GetTrainingQuestion(root);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_question.GetPreferredText(0).text, L"Find the mate in 2");
    ASSERT_EQ(first->m_answers.size(), 1u);
    EXPECT_EQ(first->m_answers[0].move, Mv("h1", "h7"));
    EXPECT_EQ(first->m_answers[0].points, 10);
    EXPECT_EQ(first->m_firstHint.GetPreferredText(0).text, L"Test all rook moves.");
    // h8 is the target of the last move of the line, not of the move asked for.
    EXPECT_EQ(first->m_secondHint.GetPreferredText(0).text, L"The mating square is h8.");

    EXPECT_EQ(GetTrainingQuestion(main[0].m_annotations), nullptr);
    const CTrainingQuestion* second = GetTrainingQuestion(main[1].m_annotations);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_question.GetPreferredText(0).text, L"How would you play?");
    ASSERT_EQ(second->m_answers.size(), 2u);
    EXPECT_EQ(second->m_answers[0].move, Mv("h7", "h8"));
    // The other mating move is accepted too, for 5 points, after the move of the line.
    EXPECT_EQ(second->m_answers[1].move, Mv("g2", "g8"));
    EXPECT_EQ(second->m_answers[1].points, 5);

    // One mating move: mate in 1, no further answers at index 0.
    const CPosition oneMove(std::wstring_view(L"k7/8/1K6/8/8/8/6R1/7R w - - 0 1"));
    CMoveLine single;
    single.AppendNode(CMoveNode(Mv("h1", "h8")));
    // g2-g8 would mate here as well, yet only the move of the line is an answer.
    const CTrainingQuestion mateInOne = BuildTrainingQuestion(oneMove, single, 0, GameResult::WhiteWins);
    EXPECT_EQ(mateInOne.m_question.GetPreferredText(0).text, L"Find the mate in 1");
    EXPECT_EQ(mateInOne.m_answers.size(), 1u);

    // The same line with a drawn result is worded by the result instead of the mate.
    EXPECT_EQ(BuildTrainingQuestion(start, main, 0, GameResult::Draw).m_question.GetPreferredText(0).text, L"Draw");
}

TEST(TrainingQuestionBuilder, HintsComeFromThePositionBeforeTheMove)
{
    // The index counts single moves from the position in fen, so index 2 is White's second move.
    struct Case {
        const wchar_t* fen;
        std::vector<ChessMove> moves;
        int index;
        const wchar_t* firstHint;
        const wchar_t* secondHint;
    };
    const Case cases[] = {
        // 1.e4 d5 2.exd5: the pawn on d5 was in the way before the capture.
        {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {Mv("e2", "e4"), Mv("d7", "d5"), Mv("e4", "d5")},
         2,
         L"Test all pawn moves.",
         L"The opponent's pawn is in the way."},
        // Bxf7+ Kxf7: a bishop sacrifice with check.
        {L"r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/8/PPPP1PPP/RNBQK1NR w KQkq - 2 3",
         {Mv("c4", "f7"), Mv("e8", "f7")},
         0,
         L"Giving check is never a mistake!",
         L"Sacrifice a bishop."},
        {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {Mv("g1", "f3")},
         0,
         L"Test all knight moves.",
         L"The square f3 is interesting."},
    };
    for (const Case& c : cases) {
        const CPosition start{std::wstring_view(c.fen)};
        CMoveLine main;
        for (const ChessMove& move : c.moves)
            main.AppendNode(CMoveNode(move));
        // The last argument picks the hint. The first names the moving piece, or speaks of check
        // when the move gives one; the second says more about the move itself: the blocking piece,
        // the sacrifice or the target square.
        EXPECT_EQ(MakeTrainingHint(start, main, c.index, 1), c.firstHint);
        EXPECT_EQ(MakeTrainingHint(start, main, c.index, 2), c.secondHint);
    }
}

} // namespace talvorn
