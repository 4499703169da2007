#pragma once
// The main frame as the play and training controllers reach it: messages to
// its message target. These messages of the frame are declared here, their
// owner; app/FrameMessages.h holds the frame's other ones.

#include "core/chess/ChessMove.h"
#include "core/chess/Game.h"
#include "platform/MessageTarget.h"

#include <vector>

namespace talvorn {

// The coach's blunder alert: wParam the engine's packed refutation; the
// frame hands it to CAIGameController::OnCoachAlert.
inline constexpr unsigned kCoachAlertMessage = kAppMessageBase + 0x01;
// A move to mark (wParam the packed move): green for a hint, red for a threat
// or a refutation.
inline constexpr unsigned kMarkMoveGreenMessage = kAppMessageBase + 0x03;
inline constexpr unsigned kMarkMoveRedMessage = kAppMessageBase + 0x04;
// Moves to mark on the board; the payload holds a std::vector<ChessMove>.
inline constexpr unsigned kMarkMovesMessage = kAppMessageBase + 0x10;
// A command for the frame to run; wParam the command number.
inline constexpr unsigned kFrameCommandMessage = 0x0111;

// The game holder: the frame's editing target that owns the current game and
// enters moves by its move-entry rules (it may ask where the move goes).
class IGameMoveHolder {
public:
    virtual CGame* GetGame() const = 0;
    // False when the move was refused or the question cancelled.
    virtual bool EnterMove(const ChessMove& move) = 0;

protected:
    ~IGameMoveHolder() = default;
};

} // namespace talvorn
