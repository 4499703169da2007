#include "core/chess/AnnotationList.h"
#include "core/chess/EvalValue.h"
#include "core/chess/GameHeader.h"
#include "core/chess/Position.h"
#include "core/pgn/PgnCommentCommands.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace talvorn {

namespace {

CAnnotationList Apply(const std::wstring& text, bool after = true)
{
    CPosition position;
    CAnnotationList list;
    ApplyCommentText(text, position, list, after);
    return list;
}

} // namespace

TEST(PgnCommentCommands, CommandsBecomeAnnotations)
{
    CAnnotationList a = Apply(L"[%emt 0:00:05]");
    EXPECT_EQ(a.GetMoveTime(), 5000);
    EXPECT_FALSE(a.HasTextAfter());

    // A clock reading is the time left, not the time the move took.
    EXPECT_EQ(Apply(L"[%clk 1:30:00]").GetClockTime(), 5400000);
    EXPECT_FALSE(Apply(L"[%clk 1:30:00]").HasMoveTime());

    CAnnotationList eval = Apply(L"[%eval 35,12]");
    ASSERT_TRUE(eval.GetEval());
    EXPECT_EQ(eval.GetEval()->score, 35);
    EXPECT_EQ(eval.GetEval()->depth, 12);
    EXPECT_FALSE(Apply(L"[%eval 35,0]").HasEval());
    EXPECT_EQ(Apply(L"[%eval 99999999999,3]").GetEval()->score, INT_MAX);

    CAnnotationList dia = Apply(L"[%dia] word");
    EXPECT_TRUE(dia.HasDiagram());
    EXPECT_EQ(dia.GetTextAfter(), L"word");

    CAnnotationList squares = Apply(L"[%csl Ge4, Xx9 ,Rd5][%cal Ge2e4,Q]");
    ASSERT_TRUE(squares.GetColouredSquares());
    EXPECT_EQ(squares.GetColouredSquares()->size(), 2u);
    ASSERT_TRUE(squares.GetArrows());
    EXPECT_EQ(squares.GetArrows()->size(), 1u);

    // Unknown commands are removed and ignored.
    CAnnotationList unknown = Apply(L"a [%foo 1,2] b [%Tqu \"Which?\",,,e2e4,y,10]");
    EXPECT_EQ(unknown.GetTextAfter(), L"a  b");
    EXPECT_FALSE(unknown.HasTrainingQuestion());
}

TEST(PgnCommentCommands, NumbersAndIncompleteCommands)
{
    EXPECT_EQ(Apply(L"12").GetMoveTime(), 12000);
    EXPECT_FALSE(Apply(L"12").HasTextAfter());
    CAnnotationList before = Apply(L"12", false);
    EXPECT_FALSE(before.HasMoveTime());
    EXPECT_EQ(before.GetTextBefore(), L"12");
    // Numbers too large for a time, negative ones and mixed text stay text.
    EXPECT_EQ(Apply(L"99999999999").GetTextAfter(), L"99999999999");
    EXPECT_EQ(Apply(L"-3").GetTextAfter(), L"-3");
    EXPECT_EQ(Apply(L"3 moves").GetTextAfter(), L"3 moves");
    // A very long clock saturates.
    EXPECT_EQ(Apply(L"[%emt 99999999:00:00]").GetMoveTime(), INT_MAX);

    // "[%" that starts no complete command stays in the text exactly.
    EXPECT_EQ(Apply(L"see [%emt 5").GetTextAfter(), L"see [%emt 5");
    EXPECT_EQ(Apply(L"[%] x").GetTextAfter(), L"[%] x");
    EXPECT_EQ(Apply(L"[%emt 5,").GetMoveTime(), 5000);
}

TEST(PgnCommentCommands, OnlineEvaluationsAreScoresInPawns)
{
    struct Case {
        const wchar_t* comment;
        std::optional<int> score; // centipawns, or a mate score; none: nothing stored
        const wchar_t* written;
    };
    const Case cases[] = {
        {L"[%eval 0.31]", 31, L"[%eval 0.31]"},
        {L"[%eval -1.5]", -150, L"[%eval -1.50]"},
        {L"[%eval +2]", 200, L"[%eval 2.00]"},
        {L"[%eval -0.05]", -5, L"[%eval -0.05]"},
        {L"[%eval 0.125]", 13, L"[%eval 0.13]"},
        {L"[%eval 35]", 3500, L"[%eval 35.00]"},
        {L"[%eval 999999]", kMateScoreThreshold, L"[%eval 320.00]"},
        {L"[%eval #3]", ScoreFromMateMoves(3), L"[%eval #3]"},
        {L"[%eval #-2]", ScoreFromMateMoves(-2), L"[%eval #-2]"},
        {L"[%eval abc]", std::nullopt, L""},
        {L"[%eval 1.2.3]", std::nullopt, L""},
        {L"[%eval #1.5]", std::nullopt, L""},
        {L"[%eval -]", std::nullopt, L""},
    };
    for (const Case& c : cases) {
        const CAnnotationList list = Apply(c.comment);
        ASSERT_EQ(list.HasEval(), c.score.has_value()) << c.comment;
        std::wstring written;
        WriteEvalCommand(written, list);
        EXPECT_EQ(written, c.written) << c.comment;
        if (!c.score) continue;
        EXPECT_EQ(list.GetEval()->score, *c.score) << c.comment;
        EXPECT_EQ(list.GetEval()->depth, 0) << c.comment;
        // What is written reads back as the same score.
        EXPECT_EQ(Apply(written).GetEval()->score, *c.score) << c.comment;
    }
    // The program's own form keeps its depth.
    std::wstring own;
    WriteEvalCommand(own, Apply(L"[%eval 35,12]"));
    EXPECT_EQ(own, L"[%eval 35,12]");
}

TEST(PgnCommentCommands, MedalsCommand)
{
    CAnnotationList list;
    CPosition position;
    ApplyCommentText(L"[%tag attack,endgame]", position, list, true);
    EXPECT_EQ(list.GetMedals(), static_cast<uint32_t>(ParseMedalKeywords(L"attack endgame")));
    ApplyCommentText(L"[%tag nothing]", position, list, true);
    EXPECT_FALSE(list.HasMedals());
}

TEST(PgnCommentCommands, ArgumentsRoundTripThroughTheBuilder)
{
    std::wstring out;
    {
        CommentCommandBuilder command(out, L"x");
        command.AddArgument(L"a, b", true);
        command.AddArgument(L"c]d", true);
        command.AddArgument(L"plain", true);
        command.AddClock(3723000);
    }
    EXPECT_EQ(out, L"[%x \"a, b\",\"c]d\",plain,01:02:03]");
    std::vector<CommentCommand> commands;
    ExtractCommentCommands(out, commands);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].arguments, (std::vector<std::wstring>{L"a, b", L"c]d", L"plain", L"01:02:03"}));
    EXPECT_TRUE(out.empty());

    EXPECT_EQ(ParseClockText(L"1:30:00"), 5400);
    EXPECT_EQ(ParseClockText(L"1:30"), 90);
    EXPECT_EQ(ParseClockText(L"x:30"), 30);
    EXPECT_EQ(FormatClockText(360000000), L"100:00:00");
}

} // namespace talvorn
