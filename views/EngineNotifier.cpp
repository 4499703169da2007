/*
 * Stands between one kernel and the windows, registering itself on construction and passing each
 * call on in one of two ways. Calls that may come from the engine's thread, and the two ponder
 * calls, are posted with their values copied. The other kernel calls are handed on at once, by
 * reference. Depth and current-move reports also carry the id of their search, which is tested
 * when they leave the queue.
 */
#include "views/EngineNotifier.h"

#include "core/chess/Position.h"
#include "engineplay/AIKernel.h"
#include "engineplay/EngineChess.h"

#include <chrono>

namespace talvorn {

namespace {

// The cast keeps the low 32 bits, so the count wraps after about 49.7 days; it serves for
// differences, not as a time of day.
uint32_t SteadyMilliseconds()
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace

// The order matters: the move's details are completed on the position before it, and the result
// flags are read from the position after it. A null move comes back as it is, with nothing played.
CMoveNode CompleteMoveNode(const CPosition& before, ChessMove move)
{
    CMoveNode node(move);
    if (move.IsNull()) return node;
    CPosition copy = before;
    node.CompleteMoveInfo(copy);
    PlayMove(copy, move);
    node.SetResultFlags(copy, true);
    return node;
}

CEngineNotifier::CEngineNotifier(CAIKernel& kernel, CMessageQueue& queue, Clock clock)
    : m_kernel(kernel), m_clock(clock ? std::move(clock) : Clock(&SteadyMilliseconds)), m_notifier(queue)
{
    m_kernel.GetEngine().AddListener(this);
    m_kernel.AddStateListener(this);
    m_kernel.AddPonderListener(this);
    m_kernel.AddLinesListener(this);
    m_kernel.AddBookListener(this);
}

CEngineNotifier::~CEngineNotifier()
{
    // Once RemoveListener returns, the worker calls this notifier no more.
    m_kernel.GetEngine().RemoveListener(this);
    m_kernel.RemoveStateListener(this);
    m_kernel.RemovePonderListener(this);
    m_kernel.RemoveLinesListener(this);
    m_kernel.RemoveBookListener(this);
}

template <class Report, class Deliver>
void CEngineNotifier::PostReport(Report report, Deliver deliver)
{
    // The report waits in the queue; by the time it comes out the kernel may
    // have stopped its search for a new game or position.
    const CEngineLibrary& engine = m_kernel.GetEngine();
    // Read when the report is posted, not when it is delivered, so the id names the search that
    // made the report even if another has begun since.
    const uint64_t search = engine.GetSearchId();
    m_notifier.Post(std::move(report),
                    [&engine, search, deliver](IEngineOutputListener& listener, const Report& value) {
                        if (!engine.IsSearchStopped(search)) deliver(listener, value);
                    });
}

void CEngineNotifier::OnDepth(int depth, int selectiveDepth, int64_t nodes, int64_t nodesPerSecond)
{
    PostReport(
        CEngineDepthReport{depth, selectiveDepth, nodes, nodesPerSecond},
        [](IEngineOutputListener& listener, const CEngineDepthReport& report) { listener.OnEngineDepth(report); });
}

void CEngineNotifier::OnCurrentMove(ChessMove move, int moveNumber, int legalMoveCount)
{
    const uint32_t now = m_clock();
    // With the last post at 5000, move 7 is dropped at 5900 and still at 6000, and passes at 6001.
    // Move 2 passes at any time and moves the stamp on too.
    const bool early = moveNumber >= 1 && moveNumber <= kUnthrottledMoves;
    // Unsigned difference: the millisecond count may wrap.
    if (!early && m_currentMovePosted.load() && now - m_lastCurrentMove.load() <= kCurrentMoveInterval) return;
    m_lastCurrentMove = now;
    // Tells a real stamp from the initial 0, which would hold back a first report made while the
    // clock still reads 1000 or less.
    m_currentMovePosted = true;
    PostReport(CEngineCurrentMoveReport{move, moveNumber, legalMoveCount},
               [](IEngineOutputListener& listener, const CEngineCurrentMoveReport& report) {
                   listener.OnEngineCurrentMove(report);
               });
}

void CEngineNotifier::OnBestMove(ChessMove best, ChessMove ponder)
{
    // Posted without the search test that PostReport adds, so a best move is delivered even when
    // its search has been stopped since.
    m_notifier.Post(std::pair(best, ponder),
                    [](IEngineOutputListener& listener, const std::pair<ChessMove, ChessMove>& moves) {
                        listener.OnEngineBestMove(moves.first, moves.second);
                    });
}

void CEngineNotifier::OnKernelChanged(CAIKernel& kernel)
{
    // The references captured here are good only during this call, which is enough because Notify
    // does not queue.
    m_notifier.Notify([&](IEngineOutputListener& listener) { listener.OnKernelChanged(kernel); });
}

void CEngineNotifier::OnPonderStarted(CAIKernel& kernel, const CPosition& position, ChessMove expected)
{
    // Posted behind the best move that led to it, which the engine's thread
    // posted before the kernel played that move: the pane hears them in the
    // order they happened.
    m_notifier.Post(std::pair(position, CompleteMoveNode(position, expected)),
                    [&kernel](IEngineOutputListener& listener, const std::pair<CPosition, CMoveNode>& pondered) {
                        listener.OnPonderStarted(kernel, pondered.first, pondered.second);
                    });
}

void CEngineNotifier::OnPonderEnded(CAIKernel& kernel)
{
    // Queued like the start of pondering, so the end cannot overtake a start that still waits. The
    // 0 is a payload that the delivery ignores.
    m_notifier.Post(0, [&kernel](IEngineOutputListener& listener, int) { listener.OnPonderEnded(kernel); });
}

void CEngineNotifier::OnLinesChanged(CAIKernel& kernel, const CAnalysisLines& lines)
{
    m_notifier.Notify([&](IEngineOutputListener& listener) { listener.OnLinesChanged(kernel, lines); });
}

void CEngineNotifier::OnOutputCleared(CAIKernel& kernel)
{
    m_notifier.Notify([&](IEngineOutputListener& listener) { listener.OnOutputCleared(kernel); });
}

void CEngineNotifier::OnBookMove(ChessMove move, ChessMove ponder)
{
    m_notifier.Notify([&](IEngineOutputListener& listener) { listener.OnBookMove(move, ponder); });
}

void CEngineNotifier::OnBookChanged(CAIKernel& kernel)
{
    m_notifier.Notify([&](IEngineOutputListener& listener) { listener.OnBookChanged(kernel); });
}

} // namespace talvorn
