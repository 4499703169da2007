/*
 * Plays training sessions through the controller with scripted dialogs in place of real ones.
 * MakeProblem builds a game with three questions, and Start hands it to the controller, which puts
 * into m_game only the moves shown so far. The tests then enter moves, ask for hints or choose
 * answers, so Start has to come first. Results are read from the game, the recorded dialog
 * requests, the points, the statistics file and the posted messages, which arrive only when the
 * queue is pumped.
 */
#include "engineplay/TrainingController.h"

#include "core/binary/TrainingAnnotation.h"
#include "core/chess/MoveNode.h"
#include "engineplay/EngineChess.h"
#include "engineplay/TrainingStats.h"
#include "engineplay/tests/EngineReportRecorder.h"
#include "platform/WriteFailure.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace talvorn;
using namespace talvorn::enginetest;

namespace {

namespace fs = std::filesystem;

// One scripted close of a tactics dialog: its answer (none when closed by
// Escape or the close button) and the hint level reached in it.
struct ScriptedTactics {
    std::optional<CTacticsAnswer> answer;
    int hintLevel = 0;
};

// Answers the dialogs from a script: each tactics dialog takes the next
// answer, OK keeping the level when the script is empty.
class ScriptedDialogs : public IPlayPrompt {
public:
    std::optional<CCoachRemarkAnswer> AskCoachRemark(const CMoveNode&, int) override { return CCoachRemarkAnswer{}; }
    // Every request is recorded, also when the script has run out. The entry is copied before
    // pop_front, which would leave a reference dangling.
    std::optional<CTacticsAnswer> AskTactics(const CTacticsDialogRequest& request, int& hintLevel) override
    {
        requests.push_back(request);
        if (script.empty()) return CTacticsAnswer{};
        const ScriptedTactics next = script.front();
        script.pop_front();
        hintLevel = next.hintLevel;
        return next.answer;
    }
    bool AskTrainingResult(const std::wstring& text, const std::vector<CScorePart>& score) override
    {
        resultText = text;
        resultScore = score;
        return true;
    }
    std::deque<ScriptedTactics> script;
    std::vector<CTacticsDialogRequest> requests;
    std::wstring resultText;
    std::vector<CScorePart> resultScore;
};

// 1.e4 e5 2.Nf3 Nc6 3.Bb5 a6: after 1...e5 a move question (Nf3 7 points,
// Nc3 4 with a remark, two hints), after 2...Nc6 one worth 5 with one hint,
// after 3...a6 a choice question worth 3.
CGame MakeProblem()
{
    // Node i of the main line is the position after ply i + 1, so the questions sit at 1, 3 and 5,
    // each after a black move with White to answer. Together they are worth 7 + 5 + 3 = 15 points.
    CGame problem;
    for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6"})
        problem.EnterMove(Move(move));
    CTrainingQuestion first;
    first.AddAnswer(Move("g1f3"), L"", 7);
    first.AddAnswer(Move("b1c3"), L"Too slow", 4);
    first.m_firstHint = CTrainingText(L"A knight");
    first.m_secondHint = CTrainingText(L"Attack e5");
    SetTrainingQuestion(problem.GetMainLine()[1].m_annotations, first);
    CTrainingQuestion second;
    second.AddAnswer(Move("f1b5"), L"", 5);
    second.m_firstHint = CTrainingText(L"Pin");
    SetTrainingQuestion(problem.GetMainLine()[3].m_annotations, second);
    CTrainingQuestion choice;
    choice.m_kind = TrainingChoiceQuestion;
    // Answers to a choice question carry no move; they are told apart by their order, so 0 earns 2
    // points and 1 earns 3.
    choice.AddAnswer(ChessMove(), L"", 2);
    choice.AddAnswer(ChessMove(), L"", 3);
    SetTrainingQuestion(problem.GetMainLine()[5].m_annotations, choice);
    problem.GoToNode(problem.GetMainLine(), 0);
    return problem;
}

class TrainingControllerTest : public ::testing::Test {
protected:
    ~TrainingControllerTest() override { fs::remove_all(m_folder); }

    // The process id keeps test programs running side by side out of each other's files. A folder
    // left under the same id is emptied first, because the statistics file grows by appending.
    static fs::path MakeFolder()
    {
        const fs::path folder = fs::temp_directory_path() / ("talvorn-training-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        return folder;
    }

    void Start(const CGame& problem = MakeProblem()) { m_controller.StartSession(problem, m_game); }
    // Lists the moves up to the current position, not to the end of the line, so it gets shorter
    // after GoBack.
    std::string Moves()
    {
        std::string text;
        for (int ply = 0; ply < m_game.GetCurrentPly(); ++ply)
            text += (ply ? " " : "") + Text(m_game.GetMoveAt(ply).GetMove());
        return text;
    }
    // Delivers the waiting messages and hands them over. Moving the vector out leaves it empty, so
    // each call returns only what was posted since the last one.
    std::vector<CMessage> Posted()
    {
        m_queue.PumpPending();
        return std::move(m_posted);
    }
    CTrainingQuestion* Question() { return GetTrainingQuestion(m_game.GetCurrentMove().m_annotations); }

    fs::path m_folder = MakeFolder();
    CMessageQueue m_queue;
    std::vector<CMessage> m_posted;
    CMessageTarget m_frame{m_queue, [this](CMessage& message) { m_posted.push_back(std::move(message)); }};
    ScriptedDialogs m_dialogs;
    CGame m_game;
    // Declared last because its constructor takes the frame's handle, the dialogs and the folder,
    // which must exist by then. It is also destroyed first.
    CTrainingController m_controller{m_frame.GetHandle(), m_dialogs, (m_folder / "trn.stat").wstring()};
};

TEST_F(TrainingControllerTest, SessionStartsAtTheFirstOpenQuestion)
{
    Start();
    EXPECT_EQ(Moves(), "e2e4 e7e5");
    // The line ends at the question: the moves that would give the answer away are not in the
    // trainee's game yet.
    EXPECT_TRUE(m_game.IsAtLineEnd());
    EXPECT_EQ(m_controller.GetQuestionCount(), 3);
    EXPECT_EQ(m_controller.GetPointsPossible(), 15);
    EXPECT_EQ(m_controller.GetQuestionsRemaining(), 3);

    // A question at the root: nothing is shown of the moves.
    CGame rooted = MakeProblem();
    CTrainingQuestion root;
    root.AddAnswer(Move("e2e4"), L"", 1);
    SetTrainingQuestion(rooted.GetRootNode().m_annotations, root);
    Start(rooted);
    EXPECT_EQ(m_game.GetCurrentPly(), 0);
    EXPECT_TRUE(m_game.GetMainLine().IsEmpty());
    EXPECT_EQ(m_controller.GetQuestionCount(), 4);
    // The result is false although the answer is right: the controller has played the move itself,
    // with the reply e7e5, and stops at the next question.
    EXPECT_FALSE(m_controller.OnTrainingMove(Move("e2e4")));
    EXPECT_EQ(Moves(), "e2e4 e7e5");
}

// A hint seen costs its fifth however its box was closed: OK, Escape or the
// close button (both give no answer).
TEST_F(TrainingControllerTest, HintsCostAFifthEachInIntegerDivision)
{
    // The product comes before the division: one hint gives 4 * 7 / 5 = 28 / 5 = 5, two give 21 /
    // 5 = 4. Dividing first would give 4 and 3.
    const struct {
        int hints;
        bool closedWithoutAnswer;
        int earned;
    } cases[] = {{0, false, 7}, {1, false, 5}, {2, false, 4}, {1, true, 5}, {2, true, 4}}; // 7, 4 * 7 / 5, 3 * 7 / 5
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hints) + (c.closedWithoutAnswer ? " closed" : " OK"));
        Start();
        for (int level = 1; level <= c.hints; ++level) {
            m_dialogs.script.push_back(
                {c.closedWithoutAnswer ? std::nullopt : std::optional<CTacticsAnswer>(CTacticsAnswer{}), level});
            m_controller.OnGiveHint();
            // The dialog opens at the level already reached, 0 for the first hint and 1 for the
            // second. The controller thus has to remember the level between two dialogs, also when
            // the first was closed without an answer.
            EXPECT_EQ(m_dialogs.requests.back().openHint, level - 1);
        }
        // The hint dialogs are forgotten here, so the check after the move is about the answer
        // alone.
        m_dialogs.requests.clear();
        EXPECT_FALSE(m_controller.OnTrainingMove(Move("g1f3")));
        EXPECT_TRUE(m_dialogs.requests.empty()) << "a correct answer without a remark shows nothing";
        EXPECT_EQ(m_controller.GetPointsEarned(), c.earned);
        // Solved: the answer and the reply are played, up to the next question.
        EXPECT_EQ(Moves(), "e2e4 e7e5 g1f3 b8c6");
        EXPECT_EQ(m_controller.GetQuestionsRemaining(), 2);
    }
}

TEST_F(TrainingControllerTest, WrongAnswerShowsTheScoreAndASecondAttemptEarnsNothing)
{
    Start();
    EXPECT_FALSE(m_controller.OnTrainingMove(Move("b1c3")));
    ASSERT_EQ(m_dialogs.requests.size(), 1u);
    const CTacticsDialogRequest& shown = m_dialogs.requests[0];
    EXPECT_EQ(shown.text, L"Too slow");
    EXPECT_EQ(shown.command, kSolutionCommand);
    // The parts add up to the 15 points of the session: 4 earned by Nc3, 3 lost of the question's
    // 7, and 8 = 5 + 3 in the questions to come. The other two are still 0 at the first question.
    const std::vector<CScorePart> expected = {{0, 0xD000, 0},
                                              {4, 0xFF00, 0},
                                              {3, 0xFF, 0xFFFFFF},
                                              {0, 0xC0, 0xFFFFFF},
                                              {8, 0xA0A0A0, 0}};
    EXPECT_EQ(shown.score, expected);
    EXPECT_EQ(Moves(), "e2e4 e7e5");
    EXPECT_EQ(m_controller.GetPointsEarned(), 4);
    EXPECT_EQ(m_controller.GetPointsPossibleSoFar(), 7);

    // The right move now solves the question and play goes on, but the first attempt has fixed the
    // points: they stay at 4 of 7.
    EXPECT_FALSE(m_controller.OnTrainingMove(Move("g1f3")));
    EXPECT_EQ(m_controller.GetPointsEarned(), 4);
    EXPECT_EQ(m_controller.GetPointsPossibleSoFar(), 7);
    EXPECT_EQ(m_controller.GetQuestionsRemaining(), 2);
    EXPECT_EQ(Moves(), "e2e4 e7e5 g1f3 b8c6");

    // A move already in the tree is played, not evaluated.
    m_game.GoBack();
    // Two steps back from ply 4 lead to the question again, now with g1f3 in the tree. The result
    // true tells this case from an evaluated answer.
    m_game.GoBack();
    EXPECT_TRUE(m_controller.OnTrainingMove(Move("g1f3")));
    EXPECT_EQ(Moves(), "e2e4 e7e5 g1f3");
    EXPECT_EQ(m_controller.GetPointsEarned(), 4);
    EXPECT_EQ(m_dialogs.requests.size(), 1u);
}

TEST_F(TrainingControllerTest, SolutionPostsTheBestAnswers)
{
    Start();
    m_dialogs.script.push_back({CTacticsAnswer{kSolutionCommand}, 0});
    // d2d4 is not among the answers, so it earns nothing and opens the dialog, where the script
    // asks for the solution.
    EXPECT_FALSE(m_controller.OnTrainingMove(Move("d2d4")));
    const std::vector<CMessage> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].m_id, kMarkMovesMessage);
    const auto* moves = posted[0].PayloadValue<std::vector<ChessMove>>();
    ASSERT_NE(moves, nullptr);
    // Only the answer with the most points is marked: Nf3 with 7, not Nc3 with 4. The move is
    // shown but not played, so the position stays.
    EXPECT_EQ(*moves, std::vector<ChessMove>{Move("g1f3")});
    EXPECT_EQ(Moves(), "e2e4 e7e5");
    EXPECT_EQ(m_controller.GetPointsEarned(), 0);
}

TEST_F(TrainingControllerTest, ChoiceQuestionAndTheLastQuestionRecordsTheSession)
{
    Start();
    EXPECT_TRUE(IsCommandEnabled(m_controller, ID_GIVE_HINT));
    CCmdUIProbe analyse(ID_ANALYSE);
    // During a session the controller handles the analysis command itself, and does so to disable
    // it.
    EXPECT_TRUE(m_controller.OnCmdMsg(ID_ANALYSE, CN_UPDATE_COMMAND_UI, &analyse));
    EXPECT_FALSE(analyse.m_enabled);

    m_controller.OnTrainingMove(Move("g1f3"));
    m_controller.OnTrainingMove(Move("f1b5"));
    EXPECT_EQ(Moves(), "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6");
    // A choice question takes no moves.
    EXPECT_FALSE(m_controller.OnTrainingMove(Move("b5a4")));
    EXPECT_FALSE(Question()->m_answered);
    EXPECT_TRUE(Posted().empty());

    m_dialogs.requests.clear();
    // Answer 0 is worth 2 of the 3 points, which makes 7 + 5 + 2 = 14 in all and finishes the
    // session.
    m_controller.OnAnswerChosen(&m_game.GetMainLine(), 5, 0);
    ASSERT_EQ(m_dialogs.requests.size(), 1u) << "a choice short of the best is explained";
    EXPECT_EQ(m_controller.GetPointsEarned(), 14);
    EXPECT_TRUE(m_controller.IsFinished());
    const std::vector<CMessage> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].m_id, kFrameCommandMessage);
    EXPECT_EQ(posted[0].m_wParam, kShowTrainingResultCommand);

    CPosition position = StartPosition();
    uint32_t signature = 0;
    for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6"}) {
        PlayMove(position, Move(move));
        // The signature combines the hash keys of every second position, three of the six here.
        // The start position is left out because the test comes after the move.
        if (position.GetSideToMove() == 0) signature ^= position.GetHashKey();
    }
    EXPECT_EQ(m_controller.GetSignature(), signature);
    ASSERT_EQ(fs::file_size(m_folder / "trn.stat"), kTrainingStatRecordSize);
    CTrainingAggregate all;
    ReadTrainingStats((m_folder / "trn.stat").wstring(), &all, 1);
    EXPECT_EQ(all.questions, 3);
    EXPECT_EQ(all.possible, 15);
    EXPECT_EQ(all.earned, 14);

    // After the session moves, hints and the analysis commands are refused
    // or passed on.
    EXPECT_FALSE(m_controller.OnTrainingMove(Move("b5a4")));
    // This would have been the better choice, but the session is over: the file size below shows
    // that no second record is written.
    m_controller.OnAnswerChosen(&m_game.GetMainLine(), 5, 1);
    EXPECT_FALSE(m_controller.OnCmdMsg(ID_ANALYSE, CN_UPDATE_COMMAND_UI, &analyse));
    EXPECT_FALSE(m_controller.OnCmdMsg(ID_GIVE_HINT, CN_COMMAND, nullptr));
    EXPECT_EQ(fs::file_size(m_folder / "trn.stat"), kTrainingStatRecordSize);

    m_controller.ShowSessionResult();
    EXPECT_EQ(m_dialogs.resultText, L"Problem solved. Anything else?");
    EXPECT_EQ(m_controller.SaveUnsavedStatistics(), L"") << "nothing left to write";
    // The final bar has 14 points earned, 1 lost and nothing left to ask.
    const std::vector<CScorePart> bar = {{14, 0xFF00, 0}, {1, 0xFF, 0xFFFFFF}, {0, 0xA0A0A0, 0}};
    EXPECT_EQ(m_dialogs.resultScore, bar);
}

// A session that ends on a full disk keeps its record until there is room:
// it goes into the file once, ahead of the next session's.
TEST_F(TrainingControllerTest, ASessionEndedOnAFullDiskIsWrittenOnceThereIsRoom)
{
    const auto finish = [this] {
        Start();
        m_controller.OnTrainingMove(Move("g1f3"));
        m_controller.OnTrainingMove(Move("f1b5"));
        m_controller.OnAnswerChosen(&m_game.GetMainLine(), 5, 0);
        ASSERT_TRUE(m_controller.IsFinished());
    };
    const fs::path file = m_folder / "trn.stat";
    {
        ScopedWriteFailure full(0);
        finish();
        // Still inside the block, so this second attempt fails too. The record stays in memory and
        // the caller gets the system's error text.
        EXPECT_EQ(m_controller.SaveUnsavedStatistics(), L"No space left on device");
    }
    EXPECT_EQ(fs::file_size(file), 0u);
    finish();
    // The second session's end writes two records: the one kept from the first and its own. The
    // save after it must find nothing more to add.
    EXPECT_EQ(fs::file_size(file), 2 * kTrainingStatRecordSize);
    EXPECT_EQ(m_controller.SaveUnsavedStatistics(), L"");
    EXPECT_EQ(fs::file_size(file), 2 * kTrainingStatRecordSize);
}

} // namespace
