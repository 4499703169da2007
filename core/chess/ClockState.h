#pragma once
// The two chess clocks along a game: set up from the game's header and start
// position, then charged move by move.

#include "core/chess/TimeControl.h"

#include <cstdint>
#include <vector>

namespace talvorn {

class CGameHeader;
class CMoveNode;
class CPosition;

class CClockState {
public:
    // Charges the side to move with the time used (milliseconds) and passes
    // the move to the other side. Without a time control the clocks count
    // the time used.
    void ApplyMove(int timeUsed);
    // Applies the time stored at the move, then the remaining clock time
    // stored at it, when there is one.
    void ReplayMove(const CMoveNode& node);
    // Sets the state up from a game's header and start position and replays
    // the first n moves of the path (n negative: all of them).
    void SetFromGame(const CGameHeader& header, const CPosition& start, const std::vector<const CMoveNode*>& path,
                     int n);

    CTimeControl m_timeControl;
    int32_t m_remaining[2] = {0, 0}; // White, Black
    int32_t m_sideToMove = 0;
    int32_t m_periodIndex = 0;
    int32_t m_movesLeft = 0;
};

} // namespace talvorn
