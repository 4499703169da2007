#pragma once
// The notifier of one AI kernel: the only registration with the kernel's
// engine host and with the kernel's state, ponder, lines and book lists. It
// passes what it hears on to the windows subscribed to it:
//  - the engine's depth, current root move and best move arrive on the
//    engine's worker thread and are posted to the user-interface queue as
//    owned values (the principal variations are ignored: the lines come
//    through the kernel's line store);
//  - a depth or current-move report of a search that was stopped or
//    followed by another before the report came out of the queue (a new
//    game, a new position) is dropped;
//  - the current root move is throttled: moves 1 to 3 of a search pass at
//    once, later ones only when more than a second passed since the last post;
//  - the kernel's own calls come on the user-interface thread and pass on at
//    once, in subscription order, except the start and end of pondering,
//    which are posted behind the best move that started it.
// The destructor ends every registration; nothing posted is delivered after.

#include "engineplay/AIKernelInterfaces.h"
#include "engineplay/EngineListener.h"
#include "core/chess/MoveLine.h"
#include "core/chess/MoveNode.h"
#include "platform/Notifier.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace talvorn {

class CAIKernel;
class CAnalysisLines;

struct CEngineDepthReport {
    int m_depth = 0;
    int m_selectiveDepth = 0;
    int64_t m_nodes = 0;
    int64_t m_nodesPerSecond = 0;
};

struct CEngineCurrentMoveReport {
    ChessMove m_move;
    int m_moveNumber = 0;
    int m_legalMoveCount = 0;
};

// What a window hears of the engine; each call on the user-interface thread.
class IEngineOutputListener {
public:
    virtual void OnEngineDepth(const CEngineDepthReport&) { }
    virtual void OnEngineCurrentMove(const CEngineCurrentMoveReport&) { }
    virtual void OnEngineBestMove(ChessMove /*best*/, ChessMove /*ponder*/) { }
    virtual void OnKernelChanged(CAIKernel&) { }
    // `expected`, the move pondered on from `before`, carries its notation
    // flags (check, mate), completed on a copy of the position.
    virtual void OnPonderStarted(CAIKernel&, const CPosition& /*before*/, const CMoveNode& /*expected*/) { }
    virtual void OnPonderEnded(CAIKernel&) { }
    virtual void OnLinesChanged(CAIKernel&, const CAnalysisLines&) { }
    virtual void OnBookMove(ChessMove /*move*/, ChessMove /*ponder*/) { }
    virtual void OnBookChanged(CAIKernel&) { }
    virtual void OnOutputCleared(CAIKernel&) { }

protected:
    ~IEngineOutputListener() = default;
};

class CEngineNotifier final : IEngineListener,
                              IAIKernelStateListener,
                              IAIKernelPonderListener,
                              IAIKernelLinesListener,
                              IAIKernelBookListener {
public:
    using Clock = std::function<uint32_t()>;
    // The current-move throttle's interval and the moves that always pass.
    static constexpr uint32_t kCurrentMoveInterval = 1000;
    static constexpr int kUnthrottledMoves = 3;

    // `clock` gives milliseconds (the steady clock by default).
    explicit CEngineNotifier(CAIKernel& kernel, CMessageQueue& queue = CMessageQueue::Main(), Clock clock = {});
    ~CEngineNotifier() override;
    CEngineNotifier(const CEngineNotifier&) = delete;
    CEngineNotifier& operator=(const CEngineNotifier&) = delete;

    CAIKernel& GetKernel() const { return m_kernel; }
    [[nodiscard]] CSubscription Subscribe(IEngineOutputListener& listener) { return m_notifier.Subscribe(listener); }
    size_t GetSubscriberCount() const { return m_notifier.GetCount(); }

private:
    void OnDepth(int depth, int selectiveDepth, int64_t nodes, int64_t nodesPerSecond) override;
    void OnCurrentMove(ChessMove move, int moveNumber, int legalMoveCount) override;
    void OnBestMove(ChessMove best, ChessMove ponder) override;
    void OnPV(const CPosition&, int, int, int, int, const ChessMove*) override { }

    void OnKernelChanged(CAIKernel& kernel) override;
    void OnPonderStarted(CAIKernel& kernel, const CPosition& position, ChessMove expected) override;
    void OnPonderEnded(CAIKernel& kernel) override;
    void OnLinesChanged(CAIKernel& kernel, const CAnalysisLines& lines) override;
    void OnBookMove(ChessMove move, ChessMove ponder) override;
    void OnOutputCleared(CAIKernel& kernel) override;
    void OnBookChanged(CAIKernel& kernel) override;
    // Posts a report of the engine's current search; delivered only while
    // that search has not been stopped.
    template <class Report, class Deliver>
    void PostReport(Report report, Deliver deliver);

    CAIKernel& m_kernel;
    Clock m_clock;
    // The time of the last posted current move; touched only by the worker.
    std::atomic<uint32_t> m_lastCurrentMove{0};
    std::atomic<bool> m_currentMovePosted{false};
    // Last: destroyed first, dropping what is still queued.
    CNotifier<IEngineOutputListener> m_notifier;
};

// The move played on a copy of `before` to complete its notation flags.
CMoveNode CompleteMoveNode(const CPosition& before, ChessMove move);

} // namespace talvorn
