#pragma once
// A tactics-training session on the main frame's current game. The problem
// (the training game) holds training questions at some of its moves; the
// frame's game shows the problem only up to the question being asked. The
// user answers by playing a move on the board (or choosing an answer of a
// choice question), is scored, may ask for hints and sees the solution played
// on. The last question appends the session to the training statistics and
// asks the frame to show the result.

#include "core/binary/TrainingQuestion.h"
#include "core/chess/Game.h"
#include "engineplay/BoardPlayState.h"
#include "engineplay/FrameLink.h"
#include "engineplay/PlayPrompt.h"
#include "engineplay/TrainingStats.h"
#include "platform/CmdTarget.h"
#include "platform/CommandTable.h"

#include <string>
#include <vector>

namespace talvorn {

inline constexpr unsigned IDS_PROBLEM_SOLVED = 278;

// Colours of the score bar parts (0x00BBGGRR).
inline constexpr uint32_t kScoreEarnedBefore = 0xD000;
inline constexpr uint32_t kScoreEarned = 0xFF00;
inline constexpr uint32_t kScoreLost = 0xFF;
inline constexpr uint32_t kScoreLostBefore = 0xC0;
inline constexpr uint32_t kScoreOpen = 0xA0A0A0;
inline constexpr uint32_t kWhiteText = 0xFFFFFF;

class CTrainingController : public CCmdTarget, public CBoardMoveSink {
public:
    CTrainingController(CMessageTargetHandle frame, IPlayPrompt& prompt, std::wstring statisticsPath);

    bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe = false) override;

    // Starts a session on `problem`; `frameGame` becomes the first problem
    // game and is the game the session plays on until the next start.
    void StartSession(const CGame& problem, CGame& frameGame);
    // Leaves a running session unscored: the frame has made another game current.
    void EndSession();
    // The problem's header and start position with its moves up to and
    // including the first move that carries an unanswered question,
    // positioned there (at the root when the root carries it).
    void GetFirstProblemGame(CGame& game) const;

    bool OnBoardMove(const ChessMove& move) override { return OnTrainingMove(move); }
    bool OnTrainingMove(const ChessMove& move);
    // A choice of a choice question, at `index` of `line` in the frame's game
    // (index -1 for the root).
    void OnAnswerChosen(CMoveLine* line, int index, int answer);
    void EvaluateAnswer(const CTrainingAnswer* answer, CTrainingQuestion& question, const ChessMove& move);
    void AdvanceAfterSolved(const ChessMove& move);
    void OnGiveHint();
    bool ShowSessionResult();
    // Writes the statistics of sessions that could not be written when they
    // ended (a full disk), oldest first; why, while one still cannot be,
    // else empty. The frame tries once more as it closes.
    std::wstring SaveUnsavedStatistics();
    const std::wstring& GetStatisticsPath() const { return m_statisticsPath; }

    bool IsFinished() const { return m_finished; }
    int GetPointsEarned() const { return m_earned; }
    int GetPointsPossible() const { return m_possible; }
    int GetPointsPossibleSoFar() const { return m_possibleSoFar; }
    int GetQuestionCount() const { return m_questions; }
    int GetQuestionsRemaining() const { return m_remaining; }
    uint32_t GetSignature() const { return m_signature; }

private:
    // The question of the frame game's current move (the root at the start).
    CTrainingQuestion* CurrentQuestion() const;
    std::optional<CTacticsAnswer> ShowQuestionDialog(CTacticsDialogRequest& request, CTrainingQuestion& question);
    void FinishSession();

    CMessageTargetHandle m_frame;
    IPlayPrompt& m_prompt;
    std::wstring m_statisticsPath;
    CGame m_training;
    CGame* m_game = nullptr;
    bool m_finished = true;
    int m_earned = 0;
    int m_possible = 0;
    int m_questions = 0;
    int m_remaining = 0;
    int m_possibleSoFar = 0;
    uint32_t m_signature = 0;
    // Ended sessions whose statistics are not in the file yet.
    std::vector<CTrainingStatRecord> m_unsavedStatistics;
};

} // namespace talvorn
