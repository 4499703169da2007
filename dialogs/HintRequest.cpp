/*
 * Takes one hint or threat request from its posted start to a single reported outcome. The start
 * and the engine's answer both come in through OnMessage, and every ending goes through Finish.
 * Once m_outcome has left Waiting, later messages and further endings are ignored.
 */
#include "dialogs/HintRequest.h"

#include "engineplay/AIGameController.h"

namespace talvorn {

CHintRequest::CHintRequest(CAIGameController& owner, int kind, CMessageQueue& queue)
    : m_owner(owner), m_kernel(owner.GetKernel()), m_kind(kind),
      m_target(queue, [this](CMessage& message) { OnMessage(message); })
{
    m_kernel.AddStateListener(this);
}

CHintRequest::~CHintRequest()
{
    // The listener goes first, so a state change during the cancel can't call into an object being
    // destroyed.
    m_kernel.RemoveStateListener(this);
    m_kernel.CancelRequest(this);
}

void CHintRequest::Start() { m_target.PostMessage(kStartMessage); }

void CHintRequest::Cancel() { Finish(Outcome::Cancelled); }

void CHintRequest::OnTimeout() { Finish(Outcome::NoAnswer); }

std::chrono::milliseconds CHintRequest::GetTimeout() const
{
    return std::chrono::milliseconds(CAIKernel::kRequestMoveTime) + m_kernel.GetEngine().GetWaitTimeout();
}

void CHintRequest::OnEngineMove(ChessMove move, int kind)
{
    m_target.PostMessage(kAnswerMessage, CAIKernel::Pack(move), kind);
}

void CHintRequest::OnKernelChanged(CAIKernel& kernel)
{
    // A failed engine never answers.
    if (m_asked && kernel.GetEngine().IsFailed()) Finish(Outcome::NoAnswer);
}

void CHintRequest::OnMessage(CMessage& message)
{
    if (m_outcome != Outcome::Waiting) return;
    if (message.m_id == kStartMessage) {
        Ask();
    } else if (message.m_id == kAnswerMessage) {
        const ChessMove move = CAIKernel::Unpack(static_cast<uint32_t>(message.m_wParam));
        if (move.IsNull()) {
            Finish(Outcome::NoAnswer);
            return;
        }
        // The controller gets the move before Finish, so the end handler runs with the answer
        // already handed over.
        m_owner.OnEngineMove(move, static_cast<int>(message.m_lParam));
        Finish(Outcome::Answered);
    }
}

void CHintRequest::Ask()
{
    if (m_asked) return;
    // Set before the request, because OnKernelChanged ignores an engine failure until it is true,
    // even one reported during the call below.
    m_asked = true;
    const bool started = m_kind == kThreat ? m_kernel.RequestThreat(this) : m_kernel.RequestHint(this);
    if (!started) Finish(Outcome::NoAnswer);
}

void CHintRequest::Finish(Outcome outcome)
{
    if (m_outcome != Outcome::Waiting) return;
    // Set before the cancel and the handler, so a nested Finish from either returns at the check
    // above and the handler runs once.
    m_outcome = outcome;
    m_kernel.CancelRequest(this);
    if (m_onEnd) m_onEnd(outcome);
}

} // namespace talvorn
