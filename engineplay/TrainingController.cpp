/*
 * Runs a scored tactics session. StartSession copies the problem into `m_training` and shows the
 * frame's game only as far as the first open question. Board moves and choices both end in
 * EvaluateAnswer, which scores the answer, opens the dialog when needed and, once the question is
 * solved, lets AdvanceAfterSolved copy the next stretch of the problem into the frame's game. When
 * no question remains, FinishSession stores the statistics and posts the command for the result.
 * `m_game` points at the caller's game, which must stay alive until EndSession or the next start.
 */
#include "engineplay/TrainingController.h"

#include "core/binary/GameTraining.h"
#include "core/binary/TrainingAnnotation.h"
#include "core/chess/MoveNode.h"
#include "core/util/StringTable.h"
#include "engineplay/TrainingStats.h"

#include <algorithm>
#include <mutex>

namespace talvorn {

namespace {

// The fallback text is registered once, and only when the string table has none, so a text from
// the resources wins.
const std::wstring& ProblemSolvedText()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (LoadResourceString(IDS_PROBLEM_SOLVED).empty())
            RegisterString(IDS_PROBLEM_SOLVED, L"Problem solved. Anything else?");
    });
    return LoadResourceString(IDS_PROBLEM_SOLVED);
}

// One move of the way to a question; `passed` is the line's own move where
// the way turns into one of its variations.
struct PathStep {
    const CMoveNode* played;
    const CMoveNode* passed;
};

// Searches `line` from `first` in order (each move, then its variations) for
// the first move that carries an unanswered question; the way there goes to
// `path`.
bool FindOpenQuestion(const CMoveLine& line, int first, std::vector<PathStep>& path)
{
    // A failed search cuts the path back to this length, so the caller's own steps survive and its
    // pop_back removes the step it pushed.
    const size_t entry = path.size();
    for (int i = first; i < line.GetSize(); ++i) {
        const CMoveNode& node = line[i];
        path.push_back({&node, nullptr});
        if (HasTrainingQuestion(node, true)) return true;
        path.pop_back();
        for (int v = 0; v < node.GetVariationCount(); ++v) {
            const CMoveLine& variation = *node.GetVariation(v);
            if (variation.IsEmpty()) continue;
            // For a line e4 e5 with the question on a variation c5 beside e5, the path ends as
            // {e4, null}, {c5, e5}.
            path.push_back({&variation[0], &node});
            if (HasTrainingQuestion(variation[0], true) || FindOpenQuestion(variation, 1, path)) return true;
            path.pop_back();
        }
        // No question was found beside this move either, so the way to the later moves leads
        // through it.
        path.push_back({&node, nullptr});
    }
    path.resize(entry);
    return false;
}

int ClampHintLevel(int level, const CTrainingQuestion& question)
{
    return std::clamp(level, 0, question.GetHintCount());
}

} // namespace

CTrainingController::CTrainingController(CMessageTargetHandle frame, IPlayPrompt& prompt, std::wstring statisticsPath)
    : m_frame(frame), m_prompt(prompt), m_statisticsPath(std::move(statisticsPath))
{
    OnUpdate(ID_ANALYSE, [](CCmdUI& ui) { ui.Enable(false); });
    OnUpdate(ID_SHOW_THREAT, [](CCmdUI& ui) { ui.Enable(false); });
    OnCommand(ID_GIVE_HINT, [this](unsigned) { OnGiveHint(); });
    OnUpdate(ID_GIVE_HINT, [this](CCmdUI& ui) {
        const CTrainingQuestion* question = CurrentQuestion();
        ui.Enable(question != nullptr && question->GetHintCount() > 0);
    });
}

// `m_finished` starts out true, so the commands pass on before the first session as well.
bool CTrainingController::OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe)
{
    // After the session these commands belong to the next target again.
    if (m_finished && (id == ID_ANALYSE || id == ID_SHOW_THREAT || id == ID_GIVE_HINT)) return false;
    return CCmdTarget::OnCmdMsg(id, code, ui, probe);
}

// The problem is copied before `frameGame` is written, so both may be the same game.
// `m_unsavedStatistics` is not reset: records of earlier sessions wait there until they are
// written.
void CTrainingController::StartSession(const CGame& problem, CGame& frameGame)
{
    m_training = problem;
    m_earned = 0;
    m_possibleSoFar = 0;
    m_signature = 0;
    m_possible = CountTrainingQuestions(m_training, m_questions);
    m_remaining = m_questions;
    m_finished = false;
    m_game = &frameGame;
    CGame first;
    GetFirstProblemGame(first);
    frameGame = first;
}

// Stores no record and leaves the score counters at their last values. With `m_game` null, moves
// and choices are ignored until the next start.
void CTrainingController::EndSession()
{
    m_finished = true;
    m_game = nullptr;
    m_training = CGame();
}

void CTrainingController::GetFirstProblemGame(CGame& game) const
{
    CGame built(m_training.GetStartPosition());
    built.SetHeader(m_training.GetHeader());
    built.GetRootNode().m_annotations = m_training.GetRootNode().m_annotations;
    std::vector<PathStep> path;
    // An empty path, from a question on the root or from none found at all, leaves the game at its
    // start position without moves.
    if (!HasTrainingQuestion(m_training.GetRootNode(), true)) FindOpenQuestion(m_training.GetMainLine(), 0, path);
    for (const PathStep& step : path) {
        // The line's own move is entered first and taken back, so that the played move joins it as
        // a variation, as in the problem.
        if (step.passed != nullptr) {
            built.EnterMove(step.passed->GetMove());
            built.SetCurrentMoveAnnotations(step.passed->m_annotations);
            built.GoBack();
        }
        built.EnterMove(step.played->GetMove());
        built.SetCurrentMoveAnnotations(step.played->m_annotations);
    }
    game = built;
}

CTrainingQuestion* CTrainingController::CurrentQuestion() const
{
    if (m_game == nullptr) return nullptr;
    return GetTrainingQuestion(m_game->GetCurrentMove().m_annotations);
}

bool CTrainingController::OnTrainingMove(const ChessMove& move)
{
    if (m_game == nullptr) return false;
    // A move the frame's game already holds only steps forward, without scoring, and does so after
    // the session's end too.
    if (!m_game->IsAtLineEnd()) {
        const CMoveNode& next = m_game->GetNextMove();
        if (next.GetMove() == move || next.FindVariation(move) >= 0) return m_game->GoForwardWithMove(move);
    }
    if (m_finished) return false;
    CTrainingQuestion* question = CurrentQuestion();
    if (question != nullptr && !question->m_answered && question->m_kind != TrainingChoiceQuestion)
        EvaluateAnswer(question->FindAnswer(move), *question, move);
    // The board takes the move back: a solved question plays it on itself.
    return false;
}

void CTrainingController::OnAnswerChosen(CMoveLine* line, int index, int answer)
{
    if (m_game == nullptr) return;
    CMoveLine& target = line != nullptr ? *line : m_game->GetMainLine();
    const CMoveNode& node = index < 0 ? m_game->GetRootNode() : target[index];
    CTrainingQuestion* question = GetTrainingQuestion(node.m_annotations);
    if (question == nullptr || question->m_answered || question->m_kind != TrainingChoiceQuestion) return;
    // The game has to stand on the question first, because EvaluateAnswer hashes the current
    // position and advances from it. The node at `index` is reached after index + 1 moves.
    if (index < 0)
        m_game->GoToNode(m_game->GetMainLine(), 0);
    else
        m_game->GoToNode(target, index + 1);
    // A number out of range becomes a null answer, which scores nothing and counts as wrong. The
    // null move makes AdvanceAfterSolved follow the line.
    const bool valid = answer >= 0 && answer < static_cast<int>(question->m_answers.size());
    EvaluateAnswer(valid ? &question->m_answers[static_cast<size_t>(answer)] : nullptr, *question, ChessMove());
}

// Stores the hint level even when the dialog was cancelled, clamped to the hints the question has,
// since EvaluateAnswer lowers the points by it.
std::optional<CTacticsAnswer> CTrainingController::ShowQuestionDialog(CTacticsDialogRequest& request,
                                                                      CTrainingQuestion& question)
{
    request.question = &question;
    int hintLevel = question.m_hintsUsed;
    const std::optional<CTacticsAnswer> answer = m_prompt.AskTactics(request, hintLevel);
    question.m_hintsUsed = ClampHintLevel(hintLevel, question);
    return answer;
}

// Points are booked before the dialog opens, so cancelling it takes none back. The dialog's answer
// decides only whether the solution is marked or the question is closed and the game moves on.
void CTrainingController::EvaluateAnswer(const CTrainingAnswer* answer, CTrainingQuestion& question,
                                         const ChessMove& move)
{
    const CTrainingAnswer* best = question.GetBestAnswer();
    const int bestPoints = best != nullptr ? best->points : 0;
    const bool firstAttempt = question.m_secondFlag == 0;
    // Only the first attempt changes the counters, so `m_remaining` can reach 0 while the last
    // question is still unsolved. XOR makes the signature independent of the order in which the
    // questions are met.
    if (firstAttempt) {
        question.m_secondFlag = 1;
        m_possibleSoFar += bestPoints;
        --m_remaining;
        m_signature ^= m_game->GetCurrentPosition().GetHashKey();
    }
    int points = answer != nullptr && firstAttempt ? answer->points : 0;
    if (!question.m_answered) {
        // Each hint costs a fifth, rounded down after multiplying: 10 points become 8 with one
        // hint and 6 with two, 3 points with one hint become 2.
        if (question.m_hintsUsed > 0) points = (5 - question.m_hintsUsed) * points / 5;
        if (question.m_pointsScored == 0) question.m_pointsScored = points;
    }
    m_earned += points;

    // Compares the answer's full points, so hints lower the score without making the answer wrong,
    // and each answer sharing the top points is right.
    const bool correct = answer != nullptr && answer->points == bestPoints;
    // Without a dialog the answer stands as if confirmed with OK.
    std::optional<CTacticsAnswer> result = CTacticsAnswer{};
    if (!correct || (answer != nullptr && !answer->text.GetPreferredText().text.empty())) {
        const int shortfall = bestPoints - question.m_pointsScored;
        CTacticsDialogRequest request;
        if (answer != nullptr) request.text = answer->text.GetPreferredText().text;
        // The five parts add up to `m_possible`. With 30 possible, 20 so far, 5 earned before and
        // 8 of 10 now, they are 5, 8, 2, 5 and 10.
        request.score = {
            {m_earned - points, kScoreEarnedBefore, 0},
            {points, kScoreEarned, 0},
            {shortfall, kScoreLost, kWhiteText},
            {m_possibleSoFar - m_earned - shortfall, kScoreLostBefore, kWhiteText},
            {m_possible - m_possibleSoFar, kScoreOpen, 0},
        };
        request.command = correct ? kHintCommand : kSolutionCommand;
        result = ShowQuestionDialog(request, question);
    }
    // The question stays open here: the frame gets the best moves to mark, and the user still has
    // to answer, now for 0 points.
    if (result && result->command == kSolutionCommand) {
        std::vector<ChessMove> moves;
        question.GetBestAnswerMoves(moves);
        m_frame.PostMessage(kMarkMovesMessage, 0, 0, MakePayload(std::move(moves)));
        return;
    }
    // A choice question closes on OK even after a wrong answer; a wrong move leaves its question
    // open for another try.
    const bool confirmed = result && !result->command;
    if (!confirmed || !(correct || question.m_kind == TrainingChoiceQuestion)) return;
    question.m_answered = 1;
    AdvanceAfterSolved(move);
    if (m_remaining <= 0) FinishSession();
}

// The record joins the queue before the write is tried, so a failed write keeps it for the next
// call of SaveUnsavedStatistics.
void CTrainingController::FinishSession()
{
    CDateRecord today;
    GetToday(today);
    m_unsavedStatistics.push_back({PackTrainingDate(today), m_questions, m_possible, m_earned, m_signature});
    SaveUnsavedStatistics();
    m_finished = true;
    m_frame.PostMessage(kFrameCommandMessage, kShowTrainingResultCommand);
}

// Stops at the first failure and keeps that record and those behind it, so the records reach the
// file in the order of their sessions.
std::wstring CTrainingController::SaveUnsavedStatistics()
{
    while (!m_unsavedStatistics.empty()) {
        const CTrainingStatRecord& record = m_unsavedStatistics.front();
        // The session's own date is handed on, because the write may happen on a later day.
        const CDateRecord date = UnpackTrainingDate(record.date);
        std::wstring failure = AppendTrainingStat(m_statisticsPath, record.questions, record.possible, record.earned,
                                                  record.signature, &date);
        if (!failure.empty()) return failure;
        m_unsavedStatistics.erase(m_unsavedStatistics.begin());
    }
    return {};
}

void CTrainingController::AdvanceAfterSolved(const ChessMove& move)
{
    // Finds the frame game's place in the problem and copies on from there up to and including the
    // next move with a question. With 3 moves played and that question at index 6, the nodes 3 to
    // 6 are added.
    const CGamePathEntry at = m_training.FindMoveSequence(*m_game);
    if (at.line != nullptr && m_game->IsAtLineEnd() && at.count < at.line->GetSize()) {
        CMoveLine moves;
        for (int i = at.count; i < at.line->GetSize(); ++i) {
            moves.AppendNode((*at.line)[i]);
            if (HasTrainingQuestion((*at.line)[i], false)) break;
        }
        m_game->AddVariationLine(m_game->GetCurrentLine(), m_game->GetCurrentCount(), moves);
        m_game->NotifyPositionChanged();
    }
    // Follows the user's move if the game holds it, else the line's own move.
    if (move.IsNull() || !m_game->GoForwardWithMove(move)) m_game->GoForward();
    // If that move has no open question, one further move is played, so a question two moves on is
    // reached without the user.
    if (!HasTrainingQuestion(m_game->GetCurrentMove(), true) && !m_game->IsAtLineEnd()) m_game->GoForward();
}

void CTrainingController::OnGiveHint()
{
    CTrainingQuestion* question = CurrentQuestion();
    if (m_finished || question == nullptr) return;
    CTacticsDialogRequest request;
    // Opens the first hint while none was used, then the second. With a single hint the upper
    // bound is 0, and the inner max keeps the bounds valid when there is none.
    request.openHint = std::clamp(question->m_hintsUsed == 0 ? 0 : 1, 0, std::max(question->GetHintCount() - 1, 0));
    request.score = {
        {m_earned, kScoreEarned, 0},
        {m_possibleSoFar - m_earned, kScoreLost, kWhiteText},
        {m_possible - m_possibleSoFar, kScoreOpen, 0},
    };
    // The returned answer is dropped: asking for a hint changes the stored hint level but never
    // scores or advances.
    ShowQuestionDialog(request, *question);
}

bool CTrainingController::ShowSessionResult()
{
    return m_prompt.AskTrainingResult(ProblemSolvedText(),
                                      {
                                          {m_earned, kScoreEarned, 0},
                                          {m_possibleSoFar - m_earned, kScoreLost, kWhiteText},
                                          {m_possible - m_possibleSoFar, kScoreOpen, 0},
                                      });
}

} // namespace talvorn
