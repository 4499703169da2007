// The engine pane's status texts and lines, the information panel's texts
// and the engine notifier, without windows.
#include "core/chess/Game.h"
#include "core/chess/MoveLine.h"
#include "engineplay/AIKernel.h"
#include "engineplay/tests/EngineReportRecorder.h"
#include "engineplay/tests/FakeEngineDriver.h"
#include "platform/CommandTable.h"
#include "platform/Utf8.h"
#include "views/EngineNotifier.h"
#include "views/EnginePane.h"
#include "views/EngineLineWrap.h"
#include "views/EngineTextFormat.h"
#include "views/InfoPanelModel.h"
#include "core/binary/TrainingAnnotation.h"
#include "core/binary/TrainingQuestion.h"
#include "views/MoveLinesRows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

using namespace talvorn;
using namespace talvorn::enginetest;
using namespace std::chrono_literals;

namespace {

// Returned by value, so the position outlives the temporary game it is taken from.
CPosition StartPosition() { return CGame().GetStartPosition(); }

// Builds a line as an engine report would carry it. The moves must be legal one after another from
// the given position. The score is in hundredths of a pawn, so the default shows as 0.35, and the
// elapsed time is in milliseconds.
std::unique_ptr<CEngineLine> MakeLine(const CPosition& from, std::initializer_list<const char*> moves, int index = 1,
                                      int score = 35, int64_t elapsed = 0)
{
    auto line = std::make_unique<CEngineLine>();
    line->m_index = index;
    line->m_depth = 12;
    line->m_score = score;
    line->m_elapsed = elapsed;
    // The key ties the line to the position it starts from, which is how a model can tell a line
    // after the expected move from one of another position.
    line->m_positionKey = from.GetHashKey();
    line->m_moveNumber = from.GetSetup().moveNumber;
    CPosition walk = from;
    for (const char* text : moves) {
        const ChessMove move = Move(text);
        // Completed before it is played, because the node is worked out from the position in which
        // the move is made. In the other order the notation would refer to the wrong position.
        line->m_moves.push_back(CompleteMoveNode(walk, move));
        PlayMove(walk, move);
    }
    return line;
}

TEST(EngineStatus, FormatsByWidth)
{
    struct Case {
        int w;
        const wchar_t* status;
        const wchar_t* depth;
        bool counter;
    };
    // The widths sit on both sides of the limits: 15 and 16 for the ponder move's place in the
    // status, 23 and 24 for the longer word, 31 and 32 for the speed, 41 and 42 for the second
    // depth and the move counter.
    const Case cases[] = {
        {15, L"%1 %3", L"D=%1", false},
        {16, L"%1 %2 %3", L"D=%1", false},
        {23, L"%1 %2 %3", L"D=%1", false},
        {24, L"%1 %2 %3", L"Depth=%1", false},
        {31, L"%1 %2 %3", L"Depth=%1", false},
        {32, L"%1 %2 %3", L"Depth=%1 %3kNs", false},
        {37, L"%1 %2 %3", L"Depth=%1 %3kNs", false},
        {41, L"%1 %2 %3", L"Depth=%1 %3kNs", false},
        {42, L"%1 %2 %3", L"Depth=%1%2 %3kNs", true},
    };
    const CPosition start = StartPosition();
    for (const Case& c : cases) {
        CEngineOutputModel model;
        model.SetWidthInChars(c.w);
        EXPECT_EQ(model.GetFormats().m_status, c.status) << c.w;
        EXPECT_EQ(model.GetFormats().m_depth, c.depth) << c.w;
        ASSERT_TRUE(model.OnCurrentMove(Move("e2e4"), 1, 20, start));
        // With the counter the text is filled from the left to twelve characters: three spaces,
        // "e4" and the seven of " (1/20)". A longer move takes fewer spaces, so the counter does
        // not shift as the moves change.
        EXPECT_EQ(model.GetCurrentMoveText(), c.counter ? L"   e4 (1/20)" : L"e4") << c.w;
    }
}

TEST(EngineStatus, DepthTextAndWhatNeedsNoRedraw)
{
    CEngineOutputModel model;
    model.SetWidthInChars(42);
    EXPECT_TRUE(model.OnDepth(12, 20, 1499, true));
    // The speed is shown in rounded thousands: 1499 gives 1, and 2500 below gives 3.
    EXPECT_EQ(model.GetDepthText(), L"Depth=12/20 1kNs");
    // The same depths and the same rounded thousands: nothing to draw.
    EXPECT_FALSE(model.OnDepth(12, 20, 1001, true));
    // A second depth of 0 counts as unknown, and its slash goes with it.
    EXPECT_TRUE(model.OnDepth(12, 0, 2500, true));
    EXPECT_EQ(model.GetDepthText(), L"Depth=12 3kNs");
    // The two spaces at the end come from the status format, whose places for the current move and
    // the ponder move are still empty.
    EXPECT_EQ(model.GetStatus(), L"Depth=12 3kNs  ");
    // All zeros mean that there is nothing to show, so the text is empty rather than a depth of 0.
    EXPECT_TRUE(model.OnDepth(0, 0, 0, true));
    EXPECT_EQ(model.GetDepthText(), L"");
    // With the engine off the display stays at zeros.
    EXPECT_FALSE(model.OnDepth(9, 9, 9000, false));
    model.SetWidthInChars(24);
    // At this width the format has room for the first depth alone, so neither the 3 nor the speed
    // appears.
    EXPECT_TRUE(model.OnDepth(7, 3, 0, true));
    EXPECT_EQ(model.GetDepthText(), L"Depth=7");
}

TEST(EngineStatus, CurrentMoveMustBeLegalInTheSearchedPositionAndTheReplyInBrackets)
{
    CEngineOutputModel model;
    model.SetWidthInChars(42);
    const CPosition start = StartPosition();
    // The move belongs to Black, but White is to move in the searched position. Such a report,
    // like the empty move after it, is refused and leaves the text unchanged.
    EXPECT_FALSE(model.OnCurrentMove(Move("e7e5"), 1, 20, start));
    EXPECT_FALSE(model.OnCurrentMove(ChessMove(), 1, 20, start));
    EXPECT_EQ(model.GetCurrentMoveText(), L"");
    EXPECT_TRUE(model.OnCurrentMove(Move("g1f3"), 4, 20, start));
    // The empty depth and its separator give the first space, and the padding to twelve characters
    // gives the other two. The space at the end stands before the missing ponder move.
    EXPECT_EQ(model.GetStatus(), L"   Nf3 (4/20) ");

    CPosition afterE4 = start;
    PlayMove(afterE4, Move("e2e4"));
    // The reply is completed in the position after 1.e4, where it is legal, not in the searched
    // one.
    const CMoveNode reply = CompleteMoveNode(afterE4, Move("e7e5"));
    EXPECT_FALSE(model.OnPonderStarted(reply, true)) << "ignored while analysing";
    EXPECT_TRUE(model.OnPonderStarted(reply, false));
    EXPECT_EQ(model.GetPonderText(), L"[e5]");

    // After the best move the next lines clear the reply, unless a new one
    // came since.
    model.OnBestMove();
    EXPECT_TRUE(model.TakeNewSearch());
    EXPECT_EQ(model.GetPonderText(), L"");
    EXPECT_FALSE(model.TakeNewSearch());
    model.OnBestMove();
    // This reply arrives after the best move and so belongs to the search to come. Taking the mark
    // must now leave it in place.
    model.OnPonderStarted(reply, false);
    EXPECT_TRUE(model.TakeNewSearch());
    EXPECT_EQ(model.GetPonderText(), L"[e5]");
    model.Clear();
    EXPECT_EQ(model.GetStatus(), L"  ");
}

TEST(EngineLines, TextFormWithElapsedTimeAndTheBookHead)
{
    const CPosition start = StartPosition();
    CLinesModel lines;
    // Switches from the list to the text form, which is allowed because one line is shown.
    ASSERT_TRUE(lines.ToggleListMode());
    EXPECT_FALSE(lines.IsListVisible());
    lines.ShowLine(*MakeLine(start, {"e2e4", "e7e5"}, 1, 35, 125000));
    // 125000 ms are 125 seconds, shown as 02:05. The score of 35 becomes 0.35.
    EXPECT_EQ(lines.GetText(), L"(0.35) 1.e4 e5 \nDepth 12  02:05");
    lines.ShowLine(*MakeLine(start, {"d2d4"}, 1, -20, 6000000));
    // 6000 seconds are 100 minutes. There is no hours field, so the minutes take a third digit.
    EXPECT_EQ(lines.GetText(), L"(-0.20) 1.d4 \nDepth 12  100:00");
    auto book = MakeLine(start, {"c2c4"});
    book->m_book = true;
    // A book line has no score of its own to show, so the letter takes its place in the brackets.
    EXPECT_EQ(lines.LineHead(*book), L"(B) ");
    // Parts of a second are cut off, not rounded: 59999 ms still read as 59 seconds.
    EXPECT_EQ(FormatElapsed(59999), L"00:59");
    // The minutes begin again at 1000, so 1000 minutes and one second show the same as one second.
    EXPECT_EQ(FormatElapsed(1000 * 60000 + 1000), L"00:01");
}

// Lines pondered after the expected move are led by it, in brackets, with
// its number; lines of any other position, and all lines once it is
// cleared, start from their own position.
TEST(EngineLines, TheExpectedMoveLeadsEachFormInBrackets)
{
    const CPosition start = StartPosition();
    // The lines below start from three different positions. The models must tell them apart by the
    // position, since the move number is 1 in two of them.
    CPosition afterE4 = start;
    PlayMove(afterE4, Move("e2e4"));
    CPosition afterE5 = afterE4;
    PlayMove(afterE5, Move("e7e5"));
    CPosition afterD4 = start;
    PlayMove(afterD4, Move("d2d4"));
    const CMoveNode e4 = CompleteMoveNode(start, Move("e2e4"));
    const CMoveNode e5 = CompleteMoveNode(afterE4, Move("e7e5"));

    CLinesModel list;
    // The position given is the one before the expected move. The line shown next starts after
    // that move, so the model has to play it to recognise the line.
    list.SetExpectedMove(start, e4);
    list.ShowLine(*MakeLine(afterE4, {"e7e5", "g1f3"}));
    EXPECT_EQ(list.GetRows().at(0), L"(1.e4) 1...e5 2.Nf3 ");
    // The same index and depth as the line before, but another first move, so it is listed as a
    // new report. Its two rows follow the first two, hence row 2.
    list.ShowLine(*MakeLine(afterD4, {"d7d5", "c2c4"}));
    EXPECT_EQ(list.GetRows().at(2), L"1...d5 2.c4 ") << "1.d4 was played, not the expected 1.e4";

    CLinesModel text;
    ASSERT_TRUE(text.ToggleListMode());
    text.SetExpectedMove(afterE4, e5);
    text.ShowLine(*MakeLine(afterE5, {"g1f3", "b8c6"}));
    // After an expected move by Black the line goes on with move 2. The bracket carries the move's
    // own number and dots.
    EXPECT_EQ(text.GetText(), L"(0.35) (1...e5) 2.Nf3 Nc6 \nDepth 12  00:00");
    text.ClearExpectedMove();
    text.ShowLine(*MakeLine(afterE5, {"g1f3", "b8c6"}));
    EXPECT_EQ(text.GetText(), L"(0.35) 2.Nf3 Nc6 \nDepth 12  00:00");

    CLinesModel several;
    several.m_linesShown = 2;
    several.SetExpectedMove(afterE4, e5);
    several.ShowLine(*MakeLine(afterE5, {"g1f3"}, 2));
    EXPECT_EQ(several.GetRows().at(1), L"(0.35) (1...e5) 2.Nf3 ");
}

// The list form adds two rows a report; a line the engine reports again at
// the same depth updates the entry listed last.
TEST(EngineLines, ListFormGrowsByTwoRowsAReportUpToTheCap)
{
    const CPosition start = StartPosition();
    CLinesModel lines;
    const auto best = MakeLine(start, {"e2e4", "e7e5"});
    lines.ShowLine(*best);
    ASSERT_EQ(lines.GetRows().size(), 2u);
    EXPECT_EQ(lines.GetRows()[0], L"1.e4 e5 ");
    EXPECT_EQ(lines.GetRows()[1], L"  (0.35) Depth 12  00:00");
    // The list follows its end: the top row asked for is the last one, so the newest report stays
    // in view.
    EXPECT_EQ(lines.GetTopRow(), 1);
    lines.ShowLine(*MakeLine(start, {"d2d4"}, 2)); // not line 1: no rows
    EXPECT_EQ(lines.GetRows().size(), 2u);

    // Showing the same line twice more leaves two rows. The last call replaces the score and the
    // time in place, since the depth and the moves are unchanged.
    lines.ShowLine(*best);
    lines.ShowLine(*MakeLine(start, {"e2e4", "e7e5"}, 1, -10, 2000));
    EXPECT_EQ(lines.GetRows(), (std::vector<std::wstring>{L"1.e4 e5 ", L"  (-0.10) Depth 12  00:02"}));
    // Another best line at the same depth is news: listed.
    lines.ShowLine(*MakeLine(start, {"d2d4", "d7d5"}, 1, 5, 3000));
    EXPECT_EQ(lines.GetRows().size(), 4u);
    EXPECT_EQ(lines.GetRows()[2], L"1.d4 d5 ");

    auto deeper = MakeLine(start, {"e2e4", "e7e5"});
    // The depth grows with every report, so none of them counts as an update and each adds its two
    // rows. The 600 new rows pass the cap, and the list must stop growing there.
    for (int i = 0; i < 300; ++i) {
        deeper->m_depth = 13 + i;
        lines.ShowLine(*deeper);
    }
    EXPECT_EQ(lines.GetRows().size(), CLinesModel::kMaxListRows);
    EXPECT_EQ(lines.GetTopRow(), static_cast<int>(CLinesModel::kMaxListRows) - 1);
}

TEST(EngineLines, SeveralLinesOneRowEachNarrowOrWide)
{
    const CPosition start = StartPosition();
    CLinesModel lines;
    lines.m_analysing = true;
    lines.SetLinesShown(3);
    // With several lines there is one row per line, and the choice between list and text does not
    // apply. The toggle must refuse as well as being disabled.
    EXPECT_FALSE(lines.CanToggleListMode());
    EXPECT_FALSE(lines.ToggleListMode());
    lines.ShowLine(*MakeLine(start, {"e2e4", "e7e5"}, 1));
    // Line 3 before line 2: an empty row first.
    lines.ShowLine(*MakeLine(start, {"g1f3"}, 3, 10));
    ASSERT_EQ(lines.GetRows().size(), 3u);
    EXPECT_EQ(lines.GetRows()[1], L"");
    EXPECT_EQ(lines.GetRows()[2], L"(0.10) 1.Nf3 ");
    lines.ShowLine(*MakeLine(start, {"d2d4"}, 4)); // beyond the lines shown
    EXPECT_EQ(lines.GetRows().size(), 3u);

    CAnalysisLines set(3);
    set.SetPosition(start, 3);
    set.MergeLine(MakeLine(start, {"e2e4", "e7e5"}, 1));
    set.MergeLine(MakeLine(start, {"d2d4", "d7d5"}, 2, 20));
    // After the reset the rows come from the analysis set instead of single reports, in the order
    // of its lines. Of its three places two are filled, so two rows appear.
    lines.Reset();
    lines.SetAnalysis(&set);
    EXPECT_EQ(lines.GetRows(), (std::vector<std::wstring>{L"(0.35) 1.e4 e5 ", L"(0.20) 1.d4 d5 "}));
    // At 16 characters the short form begins: the score without brackets and the first move alone.
    // The result says whether the form changed, so 10 returns false and 17 true.
    EXPECT_TRUE(lines.SetWidthInChars(16));
    EXPECT_EQ(lines.GetRows(), (std::vector<std::wstring>{L"0.35 e4", L"0.20 d4"}));
    EXPECT_FALSE(lines.SetWidthInChars(10));
    EXPECT_TRUE(lines.SetWidthInChars(17));
    EXPECT_EQ(lines.GetRows()[0], L"(0.35) 1.e4 e5 ");
    // Fewer lines: the surplus rows go.
    lines.SetLinesShown(2);
    lines.ShowLine(*MakeLine(start, {"c2c4"}, 3));
    EXPECT_EQ(lines.GetRows().size(), 2u);
}

TEST(EngineLines, LinesWiderThanTheAreaWrapBetweenMovesIntoIndentedRows)
{
    // The width is measured by a function the caller supplies. Counting characters here lets the
    // results be checked without a font.
    const auto characters = [](std::wstring_view text) { return static_cast<int>(text.size()); };
    // At width 16 the first row ends after "e5" with 14 characters, because " 2.Nf3" would make
    // 20. The next row starts with the indent and ends at 11, since " 3.Bb5" would make 17. Words
    // on a wrapped line are joined by single spaces, but a line that fits is kept as it is, with
    // its last space.
    const CWrappedLines wrapped = WrapEngineLines({L"(0.35) 1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 ", L"  (0.35) Depth 12  00:00",
                                                   L"", L"1.Nxe5!!-wider-than-the-area", L"1.d4 d5 "},
                                                  16, characters, L"  ");
    EXPECT_EQ(wrapped.m_rows,
              (std::vector<std::wstring>{L"(0.35) 1.e4 e5", L"  2.Nf3 Nc6", L"  3.Bb5 a6", L"  (0.35) Depth",
                                         L"  12 00:00", L"", L"1.Nxe5!!-wider-than-the-area", L"1.d4 d5 "}));
    // For each source line, the row it starts on: the first takes rows 0 to 2 and the second rows
    // 3 and 4. The empty line still has a row, so the numbering stays in step.
    EXPECT_EQ(wrapped.m_firstRow, (std::vector<int>{0, 3, 5, 6, 7}));
    for (const std::wstring& row : wrapped.m_rows)
        EXPECT_TRUE(characters(row) <= 16 || row.find(L' ') == std::wstring::npos) << "only a single move is wider";
}

TEST(InfoPanel, LevelTimeControlsAndTheLastMove)
{
    CTimeControl tournament;
    // A period holds its time and its increment in milliseconds and then its number of moves: 120
    // minutes for 40 moves. A move count of 0 means the rest of the game and is written "all".
    tournament.Add({120 * 60000, 0, 40});
    tournament.Add({30 * 60000, 30000, 0});
    EXPECT_EQ(FormatTimeControlPanelText(tournament), L"40/120',all/30'+30\"");
    CTimeControl blitz;
    blitz.Add({5 * 60000, 0, 0});
    EXPECT_EQ(FormatTimeControlPanelText(blitz), L"Blitz 5'");
    // A single period for the whole game is called Blitz here, and the increment follows in
    // seconds.
    blitz.m_periods[0].increment = 2000;
    EXPECT_EQ(FormatTimeControlPanelText(blitz), L"Blitz 5'+2\"");
    EXPECT_EQ(FormatLevelText(CAIMode::Depth(3)), L"Easy Level 3");
    EXPECT_EQ(FormatLevelText(CAIMode::MoveTime(7000)), L"7\"/Move");

    CInfoPanelModel panel;
    CGame game;
    // The queue is handed to the kernel and must outlive it, so it is declared first.
    CMessageQueue queue;
    CAIKernel kernel(queue);
    kernel.SetLevel(CAIMode::Depth(3));
    EXPECT_EQ(panel.GameText(game, &kernel), L"Easy Level 3");
    // No text at all differs from an empty one: the caller keeps what the panel already shows.
    EXPECT_EQ(panel.GameText(game, nullptr), std::nullopt) << "the text stays";
    CGameHeader header = game.GetHeader();
    // From here each addition must win over the one before: the time control over the level, then
    // the event's name over the time control, and at last the move played over the event.
    header.m_timeControl = tournament;
    game.SetHeader(header);
    EXPECT_EQ(panel.GameText(game, &kernel), L"40/120',all/30'+30\"");
    header.m_event.m_name = L"Open";
    game.SetHeader(header);
    EXPECT_EQ(panel.GameText(game, &kernel), L"Open");
    game.EnterMove(Move("e2e4"));
    // The event is still set, but once a move has been made the last move is shown instead.
    EXPECT_EQ(panel.GameText(game, &kernel), L"Last Move: 1.e4");
    game.EnterMove(Move("e7e5"));
    EXPECT_EQ(panel.GameText(game, &kernel), L"Last Move: 1...e5");

    // A game that starts with Black to move and has no last move yet. The panel then names the
    // side to move.
    CPosition setUp = StartPosition();
    PlayMove(setUp, Move("e2e4"));
    CGame fromSetUp(setUp);
    EXPECT_EQ(panel.GameText(fromSetUp, &kernel), L"Black To Move");
    fromSetUp.EnterMove(Move("c7c5"));
    // Back at the start there is no move behind the current position, although the game now
    // contains one. The text depends on where the game stands, not on its length.
    fromSetUp.GoBack();
    EXPECT_EQ(panel.GameText(fromSetUp, &kernel), L"Black To Move");

    // A tactics problem's open question, with the side that answers it.
    CTrainingQuestion question;
    question.m_kind = TrainingMoveQuestion;
    question.m_question = CTrainingText(L"Find the mate in 1");
    CGame problem(setUp);
    // The question is stored with the root node, the place where the problem begins, so the panel
    // finds it there while no move has been played.
    SetTrainingQuestion(problem.GetRootNode().m_annotations, question);
    EXPECT_EQ(panel.GameText(problem, &kernel), L"Black To Move: Find the mate in 1");
    // An answered question is no longer open. Its text goes and the side to move remains.
    question.m_answered = 1;
    SetTrainingQuestion(problem.GetRootNode().m_annotations, question);
    EXPECT_EQ(panel.GameText(problem, &kernel), L"Black To Move");
}

TEST(InfoPanel, EngineModeAndTheAutomaticSwitch)
{
    CInfoPanelModel panel;
    const CPosition start = StartPosition();
    CAnalysisLines set(1);
    set.SetPosition(start, 1);
    // An empty set still gives a score, so the panel has something to show before the first line
    // arrives.
    EXPECT_EQ(panel.LinesText(set), L"(0.00)");
    set.MergeLine(MakeLine(start, {"e2e4", "e7e5"}));
    EXPECT_EQ(panel.LinesText(set), L"(0.35) 1.e4 e5 ");

    // In game mode the panel refuses lines even while analysis runs; the mode has to be changed
    // first.
    EXPECT_FALSE(panel.TakesLines(true));
    panel.m_mode = CInfoPanelModel::kEngineMode;
    EXPECT_TRUE(panel.TakesLines(false));
    panel.m_automatic = true;
    EXPECT_FALSE(panel.TakesLines(false)) << "automatic mode ignores lines while analysis is off";
    // The result tells whether the mode changed, so the second call with the same state returns
    // false and needs no redraw.
    EXPECT_TRUE(panel.FollowAnalysis(false));
    EXPECT_EQ(panel.m_mode, CInfoPanelModel::kGameMode);
    EXPECT_TRUE(panel.IsCentred());
    EXPECT_FALSE(panel.FollowAnalysis(false));
    EXPECT_TRUE(panel.FollowAnalysis(true));
    // Game texts are centred and engine lines are not, so a change of mode also changes the
    // layout.
    EXPECT_FALSE(panel.IsCentred());
}

TEST(MoveLinesRows, TheLineAndEachVariationFiveMovesARow)
{
    CGame game;
    for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4"})
        game.EnterMove(Move(move));
    // Goes back to the position after two half-moves. The bishop move entered there differs from
    // 2.Nf3 and so becomes a variation beside it.
    game.GoToNode(game.GetMainLine(), 2);
    game.EnterMove(Move("f1c4"));
    CMoveTextFormatter formatter;
    // Starts at index 2, after 1.e4 e5. The remaining five half-moves of the main line fill one
    // row exactly, and the variation takes the second.
    CMoveLinesSource source{&game.GetMainLine(), 2, 2, 5};
    EXPECT_EQ(MoveLinesRowTexts(formatter, source),
              (std::vector<std::wstring>{L"2.Nf3 Nc6 3.Bb5 a6 4.Ba4 ", L"2.Bc4 "}));
    // Two rows exist, so index 2 lies beyond them and gives an empty text.
    EXPECT_EQ(FormatMoveLinesRow(formatter, source, 2), L"");
    // The line has seven half-moves, so starting at 7 leaves nothing to list. A missing line,
    // below, counts as no rows.
    source.m_startIndex = 7;
    EXPECT_TRUE(MoveLinesRowTexts(formatter, source).empty());
    source.m_line = nullptr;
    EXPECT_EQ(CountMoveLinesRows(source), 0);
}

// The pane with the fake engine: reports cross from the engine's thread by
// the queue.
class EnginePaneTest : public ::testing::Test {
protected:
    // The empty wide literal before the macro makes the joined path wide. The wait limit is set so
    // that an engine that does not answer ends in a failure instead of hanging the run.
    EnginePaneTest()
    {
        m_kernel.SelectEngine(L"" FAKE_ENGINE_PATH);
        m_kernel.GetEngine().SetWaitTimeout(5s);
        m_kernel.AttachGame(&m_game);
    }
    // The engine gets its release command before the analysis is switched off. The game is
    // detached last, so the kernel no longer refers to it when the members are destroyed.
    ~EnginePaneTest() override
    {
        m_engine.Command("release");
        m_kernel.SetAnalysis(false);
        m_kernel.AttachGame(nullptr);
    }
    // Runs the queued reports on this thread until the condition holds, for at most 500 rounds of
    // up to 10 ms, about five seconds. The condition is tested once more at the end, so false
    // means that the time ran out.
    template <class Done>
    bool PumpUntil(Done done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
            m_queue.WaitAndPump(10ms);
        return done();
    }

    // The kernel takes the queue at construction and is attached to the game, so both stand before
    // it and are destroyed after it.
    FakeEngine m_engine;
    CMessageQueue m_queue;
    CGame m_game;
    CAIKernel m_kernel{m_queue};
    CRegistry m_registry;
};

// A second listener beside the pane. It shows which reports came through the notifier, where the
// pane keeps just the latest text.
class CurrentMoveRecorder : public IEngineOutputListener {
public:
    void OnEngineCurrentMove(const CEngineCurrentMoveReport& report) override
    {
        numbers.push_back(report.m_moveNumber);
    }
    void OnEngineBestMove(ChessMove, ChessMove) override { ++bestMoves; }
    std::vector<int> numbers;
    int bestMoves = 0;
};

TEST_F(EnginePaneTest, ReportsReachThePaneByTheQueueThrottledAndNoneAfterItClosed)
{
    // The worker's clock: 600 ms a call.
    std::atomic<uint32_t> now{0};
    // The counter is atomic because the notifier reads this clock on the engine's thread.
    CEngineNotifier notifier(m_kernel, m_queue, [&now] { return now.fetch_add(600); });
    std::atomic<int> calls{0};
    // The first reading is 1000 and all later ones 3000, so the search seems to have run for 2000
    // ms whenever the line arrives. That is the 00:02 expected below.
    m_kernel.SetMillisecondClock([&calls] { return calls++ == 0 ? 1000u : 3000u; });
    CEnginePane pane(m_registry, nullptr);
    // At 42 characters the status uses its fullest form, with the second depth and the move
    // counter that the checks look for.
    pane.SetWidthInChars(42, 42);
    pane.Attach(&notifier);
    CurrentMoveRecorder recorder;
    CSubscription recording = notifier.Subscribe(recorder);

    // The script is given before the analysis starts, so the search finds it at once. It holds the
    // search open until it is stopped, and only then sends the best move.
    m_engine.Command("go started|depth 7 9 40000|current e2e4 1|current d2d4 4|current g1f3 5|current c2c4 6|"
                     "pv 7 1 20 e2e4 e7e5|waitstop|best e2e4 e7e5");
    m_kernel.SetAnalysis(true);
    EXPECT_TRUE(pane.AreButtonsVisible());
    ASSERT_TRUE(PumpUntil([&] { return !pane.Lines().GetRows().empty(); }));
    // Moves 1 to 3 pass; later ones a second after the last post.
    EXPECT_EQ(recorder.numbers, (std::vector<int>{1, 5}));
    EXPECT_EQ(pane.Status().GetCurrentMoveText(), L"  Nf3 (5/20)");
    EXPECT_NE(pane.Status().GetDepthText().find(L"Depth=7/9"), std::wstring::npos);
    EXPECT_EQ(pane.Lines().GetRows()[1], L"  (0.20) Depth 7  00:02") << "the search time arrives";

    // The old lines stay after the best move until the next search's first.
    m_engine.Command("go started|waitstop|best d2d4");
    // Running the command twice leaves the lock as it was, but the running search is stopped on
    // the way. Its best move then arrives.
    pane.ExecuteCommand(ID_LOCK_ENGINE);
    pane.ExecuteCommand(ID_LOCK_ENGINE);
    ASSERT_TRUE(PumpUntil([&] { return recorder.bestMoves > 0; }));
    EXPECT_EQ(pane.Lines().GetRows().size(), 2u);
    EXPECT_TRUE(pane.Status().IsNewSearchPending());

    // Closed: reports already queued reach nobody.
    recording = CSubscription();
    pane.Attach(nullptr);
    m_engine.Command("go started|depth 3 3 1000|current e2e4 1|waitstop|best e2e4");
    m_kernel.RestartAnalysis();
    ASSERT_TRUE(m_engine.WaitForLog("GoA infinite"));
    m_kernel.SetAnalysis(false);
    // Empties the queue with nobody listening. The unchanged count and the missing depth show that
    // nothing was delivered late.
    m_queue.PumpPending();
    EXPECT_EQ(recorder.numbers.size(), 2u);
    EXPECT_EQ(pane.Status().GetDepthText().find(L"Depth=3"), std::wstring::npos);
}

// Reports wait in the queue; a search the kernel left behind (new game, new
// position) must not write into the output that followed it.
TEST_F(EnginePaneTest, QueuedReportsOfAStoppedSearchAreDropped)
{
    CEngineNotifier notifier(m_kernel, m_queue);
    CEnginePane pane(m_registry, nullptr);
    pane.SetWidthInChars(42, 42);
    pane.Attach(&notifier);
    // Searches the whole status, so the checks do not depend on padding or on the other parts of
    // the strip.
    const auto shows = [&pane](const wchar_t* text) {
        return pane.Status().GetStatus().find(text) != std::wstring::npos;
    };

    // A search that ends on its own keeps its last reports.
    m_engine.Command("go started|depth 7 9 40000|best e2e4");
    m_kernel.StartEngineMove();
    ASSERT_TRUE(PumpUntil([&] { return m_game.GetCurrentPly() == 1; }));
    EXPECT_TRUE(shows(L"Depth=7/9"));

    // Analysis moved to a new position before its reports came out.
    m_engine.Command("go started|depth 5 6 1000|current d7d5 1|waitstop|best d7d5");
    m_kernel.SetAnalysis(true);
    // Once the engine has the position, the search reports before it ends.
    ASSERT_TRUE(m_engine.WaitForLog("SetStartPositionA [e2e4]"));
    // The script for the next search is set before the move is entered, because the move makes the
    // kernel start that search at once.
    m_engine.Command("go started|waitstop|best e2e4");
    m_game.EnterMove(Move("e7e5"));
    // The old search's reports are still queued at this point. Pumping them now must not write
    // them into the output of the new position.
    m_queue.PumpPending();
    EXPECT_FALSE(shows(L"Depth=5"));
    m_kernel.SetAnalysis(false);

    // The engine thinks when the game is replaced, the way the frame does it.
    m_engine.Command("reset");
    m_engine.Command("go started|depth 11 27 220000|current g1f3 1|waitstop|best g1f3");
    m_kernel.StartEngineMove();
    ASSERT_TRUE(m_engine.WaitForLog("GoA movetime"));
    // The same order as in the frame: stop the search, replace the game, clear the output. The
    // reports left in the queue come out after the clearing and must change nothing.
    m_kernel.StopEngine();
    m_game = CGame();
    pane.ClearOutput();
    const std::wstring cleared = pane.Status().GetStatus();
    m_queue.PumpPending();
    EXPECT_EQ(pane.Status().GetStatus(), cleared);

    // The next search shows again.
    m_engine.Command("go started|depth 3 4 1000|waitstop|best e2e4");
    // Shows that dropping old reports does not block the ones that follow.
    m_kernel.SetAnalysis(true);
    EXPECT_TRUE(PumpUntil([&] { return shows(L"Depth=3/4"); }));
}

// In play the lines follow the game: the engine's move keeps the line it
// found, the pondering's lines are led by the move it expects, the expected
// move played keeps them without it, and the user's other move clears them.
TEST_F(EnginePaneTest, PlayLinesFollowTheGameAndPonderLinesShowTheExpectedMoveFirst)
{
    CEngineNotifier notifier(m_kernel, m_queue);
    CEnginePane pane(m_registry, nullptr);
    pane.SetWidthInChars(42, 42);
    pane.Attach(&notifier);
    ASSERT_TRUE(pane.Lines().ToggleListMode()); // the text form
    // Looks for moves in the text form. The patterns that begin with the bracket closing the score
    // also check that nothing stands between the score and the first move.
    const auto shows = [&pane](const wchar_t* moves) {
        return pane.Lines().GetText().find(moves) != std::wstring::npos;
    };

    m_engine.Command("go started|pv 5 1 30 e2e4 e7e5|best e2e4 e7e5");
    m_kernel.StartEngineMove();
    // The best move takes effect when the queue is pumped, and the pondering starts after that.
    // Waiting here and setting the next script before the first pump makes sure the pondering
    // finds its script.
    ASSERT_TRUE(m_engine.WaitForLog("GoA returns"));
    m_engine.Command("go started|pv 6 1 25 g1f3 b8c6|waitstop|best g1f3");
    ASSERT_TRUE(PumpUntil([&] { return shows(L") (1...e5) 2.Nf3 Nc6 "); })) << WideToUtf8(pane.Lines().GetText());
    // The expected reply is shown but not played: the game still stands after the engine's own
    // move.
    EXPECT_EQ(m_game.GetCurrentPly(), 1);

    m_game.EnterMove(Move("e7e5"));
    // The game takes the move first and the kernel is told second. As it is the move pondered on,
    // the search goes on and its lines stay, now without the leading bracket.
    m_kernel.OnUserMove(Move("e7e5"));
    m_queue.PumpPending();
    EXPECT_TRUE(shows(L") 2.Nf3 Nc6 ")) << "the pondering found these lines for this position";
    EXPECT_FALSE(shows(L"1...e5"));

    // Stopping ends the held search, whose best move is then played as the third half-move. The
    // line found for it begins with that move and so is kept.
    m_kernel.StopEngine();
    ASSERT_TRUE(PumpUntil([&] { return m_game.GetCurrentPly() == 3; }));
    EXPECT_TRUE(shows(L") 2.Nf3 Nc6 ")) << "the engine's move heads the line it found";
    m_game.EnterMove(Move("g8f6"));
    EXPECT_TRUE(pane.Lines().GetText().empty()) << "the lines of the position before go";
}

// The user plays another move than the one pondered on: the search of the
// real position shows its lines without the expected move, and the status
// strip drops it.
TEST_F(EnginePaneTest, AfterAPonderMissTheLinesLoseTheExpectedMove)
{
    CEngineNotifier notifier(m_kernel, m_queue);
    CEnginePane pane(m_registry, nullptr);
    pane.SetWidthInChars(42, 42);
    pane.Attach(&notifier);
    ASSERT_TRUE(pane.Lines().ToggleListMode()); // the text form
    const auto shows = [&pane](const wchar_t* moves) {
        return pane.Lines().GetText().find(moves) != std::wstring::npos;
    };

    m_engine.Command("go started|pv 5 1 30 e2e4 e7e5|best e2e4 e7e5");
    m_kernel.StartEngineMove();
    ASSERT_TRUE(m_engine.WaitForLog("GoA returns"));
    m_engine.Command("go started|pv 6 1 25 g1f3 b8c6|waitstop|best g1f3");
    ASSERT_TRUE(PumpUntil([&] { return shows(L") (1...e5) 2.Nf3 Nc6 "); })) << WideToUtf8(pane.Lines().GetText());
    EXPECT_EQ(pane.Status().GetPonderText(), L"[e5]") << "the best move came before the pondering";

    // Set before the user's move, because the miss stops the pondering and starts a search of the
    // real position straight away.
    m_engine.Command("go started|pv 7 1 40 g1f3 d7d6|waitstop|best g1f3");
    m_game.EnterMove(Move("c7c5"));
    m_kernel.OnUserMove(Move("c7c5"));
    ASSERT_TRUE(PumpUntil([&] { return shows(L"2.Nf3 d6 "); })) << WideToUtf8(pane.Lines().GetText());
    // The new line contains no such square, so a plain search for it is enough to find a leftover
    // of the expected move.
    EXPECT_FALSE(shows(L"e5")) << WideToUtf8(pane.Lines().GetText());
    EXPECT_EQ(pane.Status().GetPonderText(), L"");
    m_kernel.StopEngine();
}

TEST_F(EnginePaneTest, MainLinesCommandsWhileAnalysing)
{
    CEngineNotifier notifier(m_kernel, m_queue);
    CEnginePane pane(m_registry, nullptr);
    pane.Attach(&notifier);
    // More lines can be asked for while analysing, whereas the choice of list or text is open from
    // the start with one line.
    EXPECT_FALSE(IsCommandEnabled(pane, ID_MORE_MAINLINES));
    EXPECT_TRUE(IsCommandEnabled(pane, ID_MAIN_LINES_AS_LIST));
    m_engine.Command("go started|waitstop|best e2e4");
    m_kernel.SetAnalysis(true);
    EXPECT_TRUE(IsCommandEnabled(pane, ID_MORE_MAINLINES));
    // "Less Mainlines" at one line does nothing.
    const int stops = m_engine.Count("StopEngine");
    pane.ExecuteCommand(ID_LESS_MAINLINES);
    EXPECT_EQ(m_kernel.GetMultiPV(), 1);
    EXPECT_EQ(m_engine.Count("StopEngine"), stops);

    pane.ExecuteCommand(ID_MORE_MAINLINES);
    EXPECT_EQ(m_kernel.GetMultiPV(), 2);
    // The pane's number of lines follows the kernel's, and with more than one line the list form
    // is in force.
    EXPECT_EQ(pane.Lines().m_linesShown, 2);
    EXPECT_TRUE(pane.Lines().IsListVisible());
    EXPECT_FALSE(IsCommandEnabled(pane, ID_MAIN_LINES_AS_LIST)) << "only with one line";
    // An engine that keeps its own limit: the count stays.
    m_engine.Command("setoption 0");
    pane.ExecuteCommand(ID_MORE_MAINLINES);
    EXPECT_EQ(m_kernel.GetMultiPV(), 2);
    m_engine.Command("setoption 1");
    pane.ExecuteCommand(ID_LESS_MAINLINES);
    EXPECT_EQ(m_kernel.GetMultiPV(), 1);

    // "Next Best" needs search moves and more than one of them.
    EXPECT_FALSE(IsCommandEnabled(pane, ID_NEXT_BEST)) << "the fake engine has no search-moves option";
    CCmdUIProbe threats(ID_CALCULATE_THREATS);
    // The item is available during analysis but unchecked, since the search of threats has not
    // been switched on.
    threats.DoUpdate(pane, true);
    EXPECT_TRUE(threats.m_enabled);
    EXPECT_EQ(threats.m_check, 0);

    // Switched off, the output is cleared.
    m_kernel.SetEngineOn(false);
    EXPECT_FALSE(pane.AreButtonsVisible());
    EXPECT_TRUE(pane.Lines().GetRows().empty());
    unsigned sent = 0;
    // Stands in for the frame and catches the command the pane passes on.
    pane.m_sendFrameCommand = [&sent](unsigned command) { sent = command; };
    EXPECT_FALSE(pane.HasCommandHandler(ID_SWITCH_OFF_ENGINE)) << "the frame's item keeps the frame's handling";
    // The pane's menu item is translated into the frame's switch command. The pane itself must not
    // claim the item, or the frame's own handling would no longer be reached.
    pane.MenuCommands().ExecuteCommand(ID_SWITCH_OFF_ENGINE);
    EXPECT_EQ(sent, ID_ENGINE_SWITCH);
}

} // namespace
