/*
 * Checks how "[%...]" commands inside PGN comments turn into annotations, and how annotations and
 * leftover text turn back into a comment. Most tests send a string through ApplyCommentText and
 * inspect the list it fills; the round-trip tests then write the commands first and the text after
 * them, and some read the result again. Input that cannot be understood has to survive as text,
 * character for character. Times in annotations are milliseconds and scores are centipawns.
 */
#include "core/chess/AnnotationList.h"
#include "core/chess/EvalValue.h"
#include "core/chess/GameHeader.h"
#include "core/chess/Position.h"
#include "core/pgn/PgnCommentCommands.h"

#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <optional>

namespace talvorn {

namespace {

// Reads one comment into a new list on a default position, so no annotation carries over from one
// call to the next. With after set to false the text is taken as standing before the move.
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
    // A depth of 0 is not accepted in the form with a comma, so no evaluation is stored.
    EXPECT_FALSE(Apply(L"[%eval 35,0]").HasEval());
    // A score too large for an int is held at the limit instead of wrapping around.
    EXPECT_EQ(Apply(L"[%eval 99999999999,3]").GetEval()->score, INT_MAX);

    CAnnotationList dia = Apply(L"[%dia] word");
    EXPECT_TRUE(dia.HasDiagram());
    EXPECT_EQ(dia.GetTextAfter(), L"word");

    // Bad entries are dropped one by one without spoiling the command: "Xx9" goes and two squares
    // remain, "Q" goes and one arrow remains. Spaces around the commas do no harm.
    CAnnotationList squares = Apply(L"[%csl Ge4, Xx9 ,Rd5][%cal Ge2e4,Q]");
    ASSERT_TRUE(squares.GetColouredSquares());
    EXPECT_EQ(squares.GetColouredSquares()->size(), 2u);
    ASSERT_TRUE(squares.GetArrows());
    EXPECT_EQ(squares.GetArrows()->size(), 1u);

    // Commands the reader does not know stay in the text as written.
    CAnnotationList unknown = Apply(L"a [%foo 1,2] b [%Tqu \"Which?\",,,e2e4,y,10]");
    EXPECT_EQ(unknown.GetTextAfter(), L"a [%foo 1,2] b [%Tqu \"Which?\",,,e2e4,y,10]");
    EXPECT_FALSE(unknown.HasTrainingQuestion());
}

TEST(PgnCommentCommands, NumbersAndIncompleteCommands)
{
    // A bare number after a move counts as seconds spent, so 12 becomes 12000 ms and leaves no
    // text. Before a move the same number stays text, as the next lines show.
    EXPECT_EQ(Apply(L"12").GetMoveTime(), 12000);
    EXPECT_FALSE(Apply(L"12").HasTextAfter());
    CAnnotationList before = Apply(L"12", false);
    EXPECT_FALSE(before.HasMoveTime());
    EXPECT_EQ(before.GetTextBefore(), L"12");
    // Numbers too large for a time, negative ones and mixed text stay text.
    EXPECT_EQ(Apply(L"99999999999").GetTextAfter(), L"99999999999");
    EXPECT_EQ(Apply(L"-3").GetTextAfter(), L"-3");
    EXPECT_EQ(Apply(L"3 moves").GetTextAfter(), L"3 moves");

    // "[%" that starts no complete command stays in the text exactly.
    EXPECT_EQ(Apply(L"see [%emt 5").GetTextAfter(), L"see [%emt 5");
    EXPECT_EQ(Apply(L"[%] x").GetTextAfter(), L"[%] x");
    // Unlike "[%emt 5" above, an argument ended by a comma is accepted even though the bracket
    // never closes.
    EXPECT_EQ(Apply(L"[%emt 5,").GetMoveTime(), 5000);
}

TEST(PgnCommentCommands, ClocksKeepTheirFractionsAndTextThatIsNoClockStays)
{
    struct Case {
        const wchar_t* clock;
        std::optional<int> milliseconds; // none: no clock, the command stays as text
        const wchar_t* written;
    };
    // The largest time is INT_MAX milliseconds: 596 h 31 min 23.647 s is 2147483647, and one
    // millisecond more is refused. Digits past the third decimal are cut, not rounded, so 1.2345 s
    // gives 1234. A single number is seconds, and a fraction is accepted on the last field alone.
    const Case cases[] = {
        {L"0:02:59.9", 179900, L"00:02:59.9"},
        {L"0:00:00.4", 400, L"00:00:00.4"},
        {L"1:30:00", 5400000, L"01:30:00"},
        {L"0:00:01.25", 1250, L"00:00:01.25"},
        {L"0:00:01.2345", 1234, L"00:00:01.234"},
        {L"90", 90000, L"00:01:30"},
        {L"596:31:23.647", INT_MAX, L"596:31:23.647"},
        {L"596:31:23.648", std::nullopt, nullptr},
        {L"99999999:00:00", std::nullopt, nullptr},
        {L"99999999999999999999", std::nullopt, nullptr},
        {L"-3000000", std::nullopt, nullptr},
        {L"-0:00:01", std::nullopt, nullptr},
        {L"0:-1:00", std::nullopt, nullptr},
        {L"1:30:", std::nullopt, nullptr},
        {L"0:00:01.", std::nullopt, nullptr},
        {L"1.5:00", std::nullopt, nullptr},
        {L"abc", std::nullopt, nullptr},
        {L"", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        // Narrows the text one character at a time for the failure message, which works because
        // the table holds plain ASCII.
        SCOPED_TRACE(::testing::Message() << std::string(c.clock, c.clock + wcslen(c.clock)));
        EXPECT_EQ(ReadClockMilliseconds(c.clock), c.milliseconds);
        // Both commands share the clock syntax but fill different annotations, so each row runs
        // once for either name.
        for (const wchar_t* name : {L"clk", L"emt"}) {
            const std::wstring command = L"[%" + std::wstring(name) + L" " + c.clock + L"]";
            const CAnnotationList list = Apply(command);
            if (!c.milliseconds) {
                // A refused clock must leave neither time behind, and the whole command has to
                // come back unchanged from reading and from writing.
                EXPECT_FALSE(list.HasClockTime() || list.HasMoveTime());
                EXPECT_EQ(list.GetTextAfter(), command);
                std::wstring written;
                AppendCommentText(written, list.GetTextAfter());
                EXPECT_EQ(written, command);
                continue;
            }
            // The name is compared as a wstring because two wchar_t pointers would be compared by
            // address.
            EXPECT_EQ(name == std::wstring(L"clk") ? list.GetClockTime() : list.GetMoveTime(), *c.milliseconds);
            std::wstring written;
            WriteCommentCommands(written, list);
            EXPECT_EQ(written, L"[%" + std::wstring(name) + L" " + c.written + L"]");
        }
    }
    // The lenient seconds of the clock tags never overflow either.
    EXPECT_EQ(ParseClockText(L"-99999999999:00"), INT_MIN);
    // ParseClockText returns seconds and stops at the int limits, unlike ReadClockMilliseconds,
    // which refuses such a value.
    EXPECT_EQ(ParseClockText(L"99999999999:00"), INT_MAX);
    EXPECT_EQ(FormatClockText(-5), L"00:00:00");
}

TEST(PgnCommentCommands, CommandsTheReaderKeepsAsTextAreWrittenBackAsRead)
{
    // Each comment reads into annotations and text, is written, and reads
    // back the same; commands kept as text are written as they stand, and a
    // "[%" the reader would take is written "[%%".
    struct Case {
        const wchar_t* comment;
        const wchar_t* text; // the text after the move
        const wchar_t* written;
    };
    // Reading takes one percent sign off "[%%", and writing puts one back where the text would
    // otherwise be read as a command: "[%%%x" is held as "[%%x" and written as "[%%%x". A command
    // inside a quoted argument, as in the "foo" row, is not carried out.
    const Case cases[] = {
        {L"[%clk 0:02:59.9] [%timestamp 12]", L"[%timestamp 12]", L"[%clk 00:02:59.9][%timestamp 12]"},
        {L"[%evp 0.2,0.3] [%mdl 8192] fine", L"[%evp 0.2,0.3] [%mdl 8192] fine", L"[%evp 0.2,0.3] [%mdl 8192] fine"},
        {L"[%eval 35,0]", L"[%eval 35,0]", L"[%eval 35,0]"},
        {L"[%emt]", L"[%emt]", L"[%emt]"},
        {L"[%foo \"[%emt 5]\"] x", L"[%foo \"[%emt 5]\"] x", L"[%foo \"[%emt 5]\"] x"},
        {L"[%%emt 0:00:05] typed", L"[%emt 0:00:05] typed", L"[%%emt 0:00:05] typed"},
        {L"[%%%x", L"[%%x", L"[%%%x"},
        {L"open [%emt 5", L"open [%emt 5", L"open [%emt 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::string(c.comment, c.comment + wcslen(c.comment)));
        const CAnnotationList list = Apply(c.comment);
        EXPECT_EQ(list.GetTextAfter(), c.text);
        std::wstring written;
        // Commands go out before the text, which is why the space between the clock and
        // "[%timestamp 12]" is gone from the written form.
        WriteCommentCommands(written, list);
        AppendCommentText(written, list.GetTextAfter());
        EXPECT_EQ(written, c.written);
        const CAnnotationList back = Apply(written);
        EXPECT_EQ(back.GetTextAfter(), list.GetTextAfter());
        EXPECT_EQ(back.GetClockTime(), list.GetClockTime());
        EXPECT_EQ(back.GetMoveTime(), list.GetMoveTime());
    }
}

TEST(PgnCommentCommands, ManyMarksThatStartNoCommandAreReadOnce)
{
    // No "[%" here starts a complete command: each would read the rest of
    // the text, in a quote left open or in a name that never ends.
    for (const wchar_t* mark : {L"[%a \"", L"[%"}) {
        std::wstring text;
        for (int i = 0; i < 20000; ++i)
            text += mark;
        text += L"[%emt 5";
        EXPECT_EQ(Apply(text).GetTextAfter(), text);
        std::wstring written;
        AppendCommentText(written, text);
        EXPECT_EQ(written, text);
    }
}

TEST(PgnCommentCommands, OnlineEvaluationsAreScoresInPawns)
{
    struct Case {
        const wchar_t* comment;
        std::optional<int> score; // centipawns, or a mate score; none: kept as text
        int depth;
        const wchar_t* written;
    };
    // The depth and the decimal point decide the unit. "35" alone is 35 pawns, or 3500, while
    // "35,12" is 35 centipawns at depth 12; a point makes it pawns even before a depth, so "2.,7"
    // is 200. Half a centipawn rounds away from zero here (0.125 gives 13), and a huge score is
    // held at kMateScoreThreshold, so it cannot pass for a mate.
    const Case cases[] = {
        {L"[%eval 0.31]", 31, 0, L"[%eval 0.31]"},
        {L"[%eval -1.5]", -150, 0, L"[%eval -1.50]"},
        {L"[%eval +2]", 200, 0, L"[%eval 2.00]"},
        {L"[%eval -0.05]", -5, 0, L"[%eval -0.05]"},
        {L"[%eval 0.125]", 13, 0, L"[%eval 0.13]"},
        {L"[%eval 35]", 3500, 0, L"[%eval 35.00]"},
        {L"[%eval 999999]", kMateScoreThreshold, 0, L"[%eval 320.00]"},
        {L"[%eval #3]", ScoreFromMateMoves(3), 0, L"[%eval #3]"},
        {L"[%eval #-2]", ScoreFromMateMoves(-2), 0, L"[%eval #-2]"},
        {L"[%eval abc]", std::nullopt, 0, L"[%eval abc]"},
        {L"[%eval 1.2.3]", std::nullopt, 0, L"[%eval 1.2.3]"},
        {L"[%eval #1.5]", std::nullopt, 0, L"[%eval #1.5]"},
        {L"[%eval -]", std::nullopt, 0, L"[%eval -]"},
        // A score in pawns before a depth, as some programs write it.
        {L"[%eval 0.17,20]", 17, 20, L"[%eval 0.17,20]"},
        {L"[%eval -1.5,18]", -150, 18, L"[%eval -1.50,18]"},
        {L"[%eval 2.,7]", 200, 7, L"[%eval 2.00,7]"},
        {L"[%eval #-4,30]", ScoreFromMateMoves(-4), 30, L"[%eval #-4,30]"},
        {L"[%eval 0.17,0]", std::nullopt, 0, L"[%eval 0.17,0]"},
        {L"[%eval 0.1.7,20]", std::nullopt, 0, L"[%eval 0.1.7,20]"},
        // The program's own form: centipawns and the depth.
        {L"[%eval 35,12]", 35, 12, L"[%eval 35,12]"},
        {L"[%eval -17,20]", -17, 20, L"[%eval -17,20]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::string(c.comment, c.comment + wcslen(c.comment)));
        const CAnnotationList list = Apply(c.comment);
        // Stops the test on a mismatch, because the code below dereferences the evaluation.
        ASSERT_EQ(list.HasEval(), c.score.has_value());
        std::wstring written;
        WriteCommentCommands(written, list);
        AppendCommentText(written, list.GetTextAfter());
        EXPECT_EQ(written, c.written);
        // Rows kept as text have been checked in full by the comparison above and hold no score to
        // read back.
        if (!c.score) continue;
        EXPECT_EQ(list.GetEval()->score, *c.score);
        EXPECT_EQ(list.GetEval()->depth, c.depth);
        // What is written reads back as the same score and depth.
        const std::optional<EvalValue> back = Apply(written).GetEval();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->score, *c.score);
        EXPECT_EQ(back->depth, c.depth);
    }
    // A score given anew (an engine's) is written in the program's form.
    CAnnotationList list = Apply(L"[%eval 0.17,20]");
    EvalValue eval = *list.GetEval();
    // Assigning even the same score and depth drops the pawn notation remembered from reading, so
    // 0.17 is now written as 17.
    eval.Assign(eval.score, eval.depth, {});
    list.SetEval(eval);
    std::wstring own;
    WriteEvalCommand(own, list);
    EXPECT_EQ(own, L"[%eval 17,20]");
}

TEST(PgnCommentCommands, MedalsCommand)
{
    CAnnotationList list;
    CPosition position;
    ApplyCommentText(L"[%tag attack,endgame]", position, list, true);
    EXPECT_EQ(list.GetMedals(), static_cast<uint32_t>(ParseMedalKeywords(L"attack endgame")));
    // The list still holds the medals from the first command. A later tag command replaces them
    // instead of adding to them, so an unknown keyword leaves none.
    ApplyCommentText(L"[%tag nothing]", position, list, true);
    EXPECT_FALSE(list.HasMedals());
}

TEST(PgnCommentCommands, ArgumentsRoundTripThroughTheBuilder)
{
    std::wstring out;
    {
        // The builder lives in its own block so that it is gone before out is compared; no call
        // here closes the bracket explicitly.
        CommentCommandBuilder command(out, L"x");
        // Quotes appear where an argument holds a comma or a closing bracket, which would
        // otherwise end it early; "plain" is written without them.
        command.AddArgument(L"a, b", true);
        command.AddArgument(L"c]d", true);
        command.AddArgument(L"plain", true);
        command.AddClock(3723000);
    }
    EXPECT_EQ(out, L"[%x \"a, b\",\"c]d\",plain,01:02:03]");
    std::vector<CommentCommand> commands;
    // Takes the commands out of the string, which leaves it empty, and removes the quotes from the
    // arguments.
    ExtractCommentCommands(out, commands);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].arguments, (std::vector<std::wstring>{L"a, b", L"c]d", L"plain", L"01:02:03"}));
    EXPECT_TRUE(out.empty());

    EXPECT_EQ(ParseClockText(L"1:30:00"), 5400);
    EXPECT_EQ(ParseClockText(L"1:30"), 90);
    // A field that is not a number counts as zero here instead of making the whole clock invalid.
    EXPECT_EQ(ParseClockText(L"x:30"), 30);
    // FormatClockText takes milliseconds although ParseClockText returns seconds. 360000000 ms is
    // 100 hours, which neither wraps at 24 nor is cut to two digits.
    EXPECT_EQ(FormatClockText(360000000), L"100:00:00");
}

} // namespace talvorn
