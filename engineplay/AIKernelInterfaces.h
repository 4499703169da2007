#pragma once
// The interfaces around the AI kernel: its listeners, the chess clock it
// reads and stops.

#include "core/chess/ChessMove.h"
#include "core/chess/Position.h"

namespace talvorn {

class CAIKernel;
class CAnalysisLines;
class CGame;

class IAIKernelStateListener {
public:
    virtual void OnKernelChanged(CAIKernel& kernel) = 0;

protected:
    ~IAIKernelStateListener() = default;
};

class IAIKernelPonderListener {
public:
    // `position` is the one before the expected move.
    virtual void OnPonderStarted(CAIKernel& kernel, const CPosition& position, ChessMove expected) = 0;
    // The user played the expected move.
    virtual void OnPonderEnded(CAIKernel& kernel) = 0;

protected:
    ~IAIKernelPonderListener() = default;
};

class IAIKernelLinesListener {
public:
    // The analysis lines changed (user-interface thread).
    virtual void OnLinesChanged(CAIKernel& kernel, const CAnalysisLines& lines) = 0;
    // A book move was shown as a line.
    virtual void OnBookMove(ChessMove move, ChessMove ponder) = 0;
    // The position searched is no longer on the board: what was shown of its
    // search belongs to no position now.
    virtual void OnOutputCleared(CAIKernel&) { }

protected:
    ~IAIKernelLinesListener() = default;
};

class IAIKernelBookListener {
public:
    virtual void OnBookChanged(CAIKernel& kernel) = 0;

protected:
    ~IAIKernelBookListener() = default;
};

// Receives the answer of a hint (kind 1) or threat (kind 2) request. Called
// on the engine's worker thread for engine answers (post, do not draw) and on
// the user-interface thread for book hints. A receiver that goes away first
// calls CAIKernel::CancelRequest.
class IEngineMoveReceiver {
public:
    static constexpr int kHint = 1;
    static constexpr int kThreat = 2;
    virtual void OnEngineMove(ChessMove move, int kind) = 0;

protected:
    ~IEngineMoveReceiver() = default;
};

// The chess clock of the main frame, in milliseconds. The kernel, the game
// controller and the frame start and stop it and read the times for the
// engine.
class IChessClock {
public:
    virtual int GetWhiteTime() const = 0;
    virtual int GetBlackTime() const = 0;
    // The increment of the current period (the same for both sides).
    virtual int GetWhiteIncrement() const = 0;
    virtual int GetBlackIncrement() const = 0;
    virtual void SetWhiteTime(int milliseconds) = 0;
    virtual void SetBlackTime(int milliseconds) = 0;
    // Moves left in the current period, 0 when it lasts to the end.
    virtual int GetMovesToGo() const = 0;
    virtual bool IsRunning() const = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // The clocks as the game's header and stored move times give them.
    virtual void ResetFromGame(const CGame& game) = 0;
    // Books the time the side to move used since the last move; returns it.
    virtual int MoveMade() = 0;
    // Books a given used time for the side to move.
    virtual void ApplyMoveTime(int milliseconds) = 0;

protected:
    ~IChessClock() = default;
};

} // namespace talvorn
