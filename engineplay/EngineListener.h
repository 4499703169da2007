#pragma once
// The listener of an engine library host. Every search report is delivered on
// the engine worker thread; listeners never touch windows, they post messages.

#include "engineplay/EngineChess.h"

#include <cstdint>

namespace talvorn {

class IEngineListener {
public:
    virtual void OnDepth(int depth, int selectiveDepth, int64_t nodes, int64_t nodesPerSecond) = 0;
    virtual void OnCurrentMove(ChessMove move, int moveNumber, int legalMoveCount) = 0;
    // A best move that was not legal in the searched position arrives as the
    // empty move; a ponder move that is not legal after it as well.
    virtual void OnBestMove(ChessMove best, ChessMove ponder) = 0;
    // `moves` holds `count` moves, all legal in turn from `position`.
    virtual void OnPV(const CPosition& position, int depth, int multiPvIndex, int score, int count,
                      const ChessMove* moves) = 0;
    virtual ~IEngineListener() = default;
    // The engine stopped answering within the host's time-out; it is not used
    // again. Called on the thread that met the time-out.
    virtual void OnEngineFailed() { }
};

} // namespace talvorn
