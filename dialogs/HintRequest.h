#pragma once
// The coach's "Let me think a moment..." without windows: it asks the game
// controller's kernel for a hint or for the opponent's threat, hands the
// answer to the controller (which marks the move on the board) and tells the
// dialog how the wait ended. The kernel answers engine moves on the engine's
// worker thread, so the receiver only posts; everything else runs on the
// user-interface thread.
//
// The wait always ends: a request the kernel refuses or cannot start, an
// engine that fails, a null answer and a wait longer than the search time
// plus the engine host's wait time-out end it without an answer. Every way
// out, and the destructor, withdraws the request from the kernel, so no
// answer reaches a receiver that is gone.

#include "engineplay/AIKernelInterfaces.h"
#include "platform/MessageTarget.h"

#include <chrono>
#include <functional>

namespace talvorn {

class CAIGameController;

class CHintRequest : public IEngineMoveReceiver, private IAIKernelStateListener {
public:
    enum class Outcome { Waiting, Answered, NoAnswer, Cancelled };
    // Posted to itself: ask the kernel once the dialog is up; the answer.
    static constexpr unsigned kStartMessage = kAppMessageBase + 1;
    static constexpr unsigned kAnswerMessage = kAppMessageBase + 2;

    // `kind` is kHint or kThreat; `queue` is the user-interface thread's.
    CHintRequest(CAIGameController& owner, int kind, CMessageQueue& queue = CMessageQueue::Main());
    ~CHintRequest();
    CHintRequest(const CHintRequest&) = delete;
    CHintRequest& operator=(const CHintRequest&) = delete;

    // Called once when the wait ends, with how it ended.
    void SetEndHandler(std::function<void(Outcome)> handler) { m_onEnd = std::move(handler); }
    // Posts the start to itself; the kernel is asked when it is delivered.
    void Start();
    // The user closed the dialog.
    void Cancel();
    // The time-out passed without an answer.
    void OnTimeout();
    // How long to wait: the request's search time and the time the engine
    // host gives an engine to answer.
    std::chrono::milliseconds GetTimeout() const;

    Outcome GetOutcome() const { return m_outcome; }
    int GetKind() const { return m_kind; }

    // The kernel's answer (worker thread, or the user-interface thread for a
    // book hint): only posted on.
    void OnEngineMove(ChessMove move, int kind) override;

private:
    void OnKernelChanged(CAIKernel& kernel) override;
    void OnMessage(CMessage& message);
    void Ask();
    void Finish(Outcome outcome);

    CAIGameController& m_owner;
    CAIKernel& m_kernel;
    int m_kind;
    Outcome m_outcome = Outcome::Waiting;
    bool m_asked = false;
    std::function<void(Outcome)> m_onEnd;
    // Last: destroyed first, dropping an answer still queued.
    CMessageTarget m_target;
};

} // namespace talvorn
