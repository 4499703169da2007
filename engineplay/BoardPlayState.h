#pragma once
// What the controllers of play and training need of the board window: which
// colours the user may move, which colour stands at the bottom, and the sink
// that receives the legal moves the user enters. The board window implements
// it; the controllers change it from the user-interface thread only.

#include "core/chess/ChessMove.h"

namespace talvorn {

// Receives a legal move entered on the board. Returns true when the move was
// accepted; otherwise the board restores the position it showed before.
class CBoardMoveSink {
public:
    virtual ~CBoardMoveSink() = default;
    virtual bool OnBoardMove(const ChessMove& move) = 0;
};

class IBoardPlayState {
public:
    // Colours are 0 White, 1 Black.
    virtual bool CanUserMove(int colour) const = 0;
    virtual void SetUserMayMove(bool white, bool black) = 0;
    virtual int GetBottomSide() const = 0;
    virtual void SetBottomSide(int colour) = 0;
    // The legal-move sink; null for none. Not owned.
    virtual CBoardMoveSink* GetMoveSink() const = 0;
    virtual void SetMoveSink(CBoardMoveSink* sink) = 0;
    // Redraws after the flags or the bottom side changed.
    virtual void UpdateBoard() = 0;

protected:
    ~IBoardPlayState() = default;
};

} // namespace talvorn
