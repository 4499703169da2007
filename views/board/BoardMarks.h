#pragma once
// What the board shows besides the pieces: the square colours (threatened
// squares, then the current move's coloured squares) and the arrows (the
// last move, then the current move's annotated arrows), at most 32.

#include "core/chess/ChessMove.h"
#include "views/board/BoardInput.h"

#include <array>
#include <cstdint>

namespace talvorn {

class CGame;

inline constexpr int kMaxBoardArrows = 32;
inline constexpr uint32_t kLastMoveArrowColour = 0x00FFFF;

struct CBoardMarks {
    std::array<uint32_t, 64> m_squareColours{};
    std::array<ChessMove, kMaxBoardArrows> m_arrows{};
    std::array<uint32_t, kMaxBoardArrows> m_arrowColours{};
    int m_arrowCount = 0;

    // Appends up to the room left; returns the number taken.
    int AppendArrows(const ChessMove* moves, const uint32_t* colours, int n);
};

// The last move's arrow shows the opponent's move, and every last move when
// the user moves both colours.
CBoardMarks ComputeBoardMarks(const CGame& game, const CBoardOptions& options, const bool mayMove[2]);

} // namespace talvorn
