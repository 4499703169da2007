// The search: iterative deepening over the root moves, alpha-beta with a
// quiescence search below, and the reports and waits around it.
#pragma once

#include <cstdint>

#include "engines/quendra/EngineTypes.h"

namespace quendra {

inline constexpr int kMateScore = 8192;
inline constexpr int kMateBound = 7800;
inline constexpr int kInfinity = 8193;
inline constexpr int kMaxRootMoves = 128;

// Stop codes with their result bits.
inline constexpr int kStopAllTerminal = 4;
inline constexpr int kStopMateFound = 9;
inline constexpr int kStopSingleMove = 10;
inline constexpr int kResultMovePlayed = 32;

struct RootMove {
    EngineMove move;
    int score;
    bool exact;  // the score is exact in this iteration (not a bound)
    uint16_t* pv;  // word 0 unused, the line from word 1 to the first 0
};

struct SearchState {
    RootMove root[kMaxRootMoves];
    int rootCount = 0;
    int rootGamePly = 0;
    int iterationDepth = 0;
    int completedDepth = 0;
    int selectiveDepth = 0;
    int lines = 1;
    bool aborted = false;
    int pollCountdown = 0;
    uint32_t softTimeLimitMs = 0;  // no new iteration after this much time
};

extern SearchState g_search;

// Runs a whole search in the given mode (4 normal, 5 infinite, 6 ponder,
// 7 calibration) from the current board position; reports through the host's
// callbacks and ends with one best move. Returns the stop code.
int RunSearch(int mode);

// Score of a repeated or fifty-move position for the side to move.
int DrawScore(int ply);

// 1 when the current position (at `ply` from the root) repeats an earlier one
// of the same side since the last irreversible move.
int IsRepetition(int ply);

} // namespace quendra
