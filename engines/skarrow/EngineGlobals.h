#pragma once
// Engine-wide values in static storage (one engine per loaded library).

namespace skarrow {

// Deepest ply reached by PlayMove in the current search (below 65).
extern int g_selectiveDepth;
// Plies played from the imported position.
extern int g_gamePly;

}  // namespace skarrow
