#pragma once
// Engine-wide values in static storage (one engine per loaded library).

#include <atomic>
#include <cstdint>

namespace skarrow {

// Deepest ply reached by PlayMove in the current search (below 65).
extern int g_selectiveDepth;
// Plies played from the imported position.
extern int g_gamePly;

// Set by a stop request or a time-out: every search routine returns 0 when it sees it.
extern std::atomic<bool> g_abortSearch;
// Nodes until the next time poll, and the interval it is reloaded with.
extern int g_pollCountdown;
extern int g_nodesBetweenPolls;
// Depth of the running iteration.
extern int g_iterationDepth;
// Draw score by side to move (0 Black, 1 White): the root side gets the contempt value.
extern int g_drawScore[2];
// Set by the root pre-analysis when a sacrifice pattern is on the board.
extern bool g_sacrificePattern;
// Side to move at the root.
extern int g_rootSide;
// The host's node limit of the running search; 0 = none.
extern uint64_t g_nodeLimit;

// Whether the search has used up the host's node limit. The scoring of the
// root list (before the first iteration) always runs to its end.
inline bool NodeLimitReached(uint64_t nodes)
{
    return g_nodeLimit != 0 && nodes >= g_nodeLimit && g_iterationDepth > 0;
}

} // namespace skarrow
