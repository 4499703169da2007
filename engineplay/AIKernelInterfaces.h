#pragma once
// The interfaces around the AI kernel: its listeners, the chess clock it
// reads and stops.

#include "core/chess/ChessMove.h"
#include "core/chess/Position.h"

namespace talvorn {

class CAIKernel;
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

// The chess clock of the main frame, in milliseconds.
class IChessClock {
public:
    virtual int GetWhiteTime() const = 0;
    virtual int GetBlackTime() const = 0;
    virtual int GetWhiteIncrement() const = 0;
    virtual int GetBlackIncrement() const = 0;
    virtual int GetMovesToGo() const = 0;
    virtual void Stop() = 0;
    virtual void ResetFromGame(const CGame& game) = 0;

protected:
    ~IChessClock() = default;
};

} // namespace talvorn
