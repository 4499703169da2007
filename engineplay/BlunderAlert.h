#pragma once
// The coach's blunder alert: a second engine listener, registered before the
// kernel, that watches the engine's score while it searches its reply to the
// user's move. When the score rises by more than the margin over the end of
// the previous search, the user's move was a blunder and the sink gets the
// engine's refutation. A forced reply is searched only briefly: it is judged
// once its search ends, whatever the time it took, so a check that hangs a
// piece is warned of like any other blunder. It runs on the engine's worker
// thread.

#include "engineplay/EngineListener.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace talvorn {

// What the alert asks of the kernel that owns it.
class IBlunderAlertHost {
public:
    // Analysis is on, or a hint or threat search is pending.
    virtual bool IsAlertQuiet() const = 0;
    // The engine searches its own move (not pondering).
    virtual bool IsThinking() const = 0;
    // The millisecond clock and the time the current search started on it.
    virtual uint32_t GetMilliseconds() const = 0;
    virtual uint32_t GetSearchStart() const = 0;

protected:
    ~IBlunderAlertHost() = default;
};

class CBlunderAlert : public IEngineListener {
public:
    // The measure of a position no search has scored yet: the material of
    // `side` less the other side's, in centipawns (pawn 100, knight and
    // bishop 300, rook 500, queen 900).
    static int MaterialScore(const CPosition& position, int side);

    static constexpr uint32_t kMinimumTime = 1000;
    static constexpr int kMargin = 100;
    static constexpr int kLostScore = -500;

    explicit CBlunderAlert(IBlunderAlertHost& host) : m_host(host) { }

    // Receives the refutation; called on the worker thread.
    void SetSink(std::function<void(ChessMove)> sink) { m_sink = std::move(sink); }
    void Arm(int previousScore);
    void Disarm() { m_armed = false; }
    // The search about to start is of the engine's only legal reply.
    void ExpectForcedReply() { m_forcedReply = true; }
    void Enable(bool on) { m_enabled = on; }
    bool IsEnabled() const { return m_enabled.load(); }
    bool IsArmed() const { return m_armed.load(); }

    void OnDepth(int, int, int64_t, int64_t) override { }
    void OnCurrentMove(ChessMove, int, int) override { }
    void OnBestMove(ChessMove best, ChessMove ponder) override;
    void OnPV(const CPosition& position, int depth, int multiPvIndex, int score, int count,
              const ChessMove* moves) override;

private:
    bool RanMinimumTime() const;
    bool IsBlunderScore(int score) const;
    void Raise(ChessMove refutation);

    IBlunderAlertHost& m_host;
    std::function<void(ChessMove)> m_sink;
    std::atomic<int> m_previousScore{0};
    std::atomic<int> m_lastScore{0};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_enabled{true};
    std::atomic<bool> m_forcedReply{false};
};

} // namespace talvorn
