#pragma once
// The interfaces around the AI kernel: its listeners, the chess clock it
// reads and stops, and the asynchronous book queries it makes.

#include "core/chess/ChessMove.h"
#include "core/chess/Position.h"

#include <memory>

namespace talvorn {

class CAIKernel;
class CAnalysisLines;
class CGame;
class COpeningBook;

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

class IBookSourceListener {
public:
    // The answer to RequestBestMove `request`; the empty move when the book
    // has none. Delivered on the user-interface thread.
    virtual void OnBookBestMove(int request, ChessMove move) = 0;

protected:
    ~IBookSourceListener() = default;
};

// Asynchronous queries over one opening book. The source shares ownership of
// the book it is given, so a book that is replaced stays alive until every
// query on it has answered.
class IBookSource {
public:
    virtual ~IBookSource() = default;
    virtual void SetListener(IBookSourceListener* listener) = 0;
    virtual void SetBook(std::shared_ptr<COpeningBook> book) = 0;
    // Returns the request's number.
    virtual int RequestBestMove(const CPosition& position) = 0;
};

} // namespace talvorn
