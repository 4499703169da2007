/*
 * Start values of the engine-wide search state: no abort, no node limit, draws at 0, White at the
 * root.
 */
#include "engines/skarrow/EngineGlobals.h"

namespace skarrow {

std::atomic<bool> g_abortSearch{false};
int g_pollCountdown = 5000;
int g_nodesBetweenPolls = 5000;
int g_iterationDepth = 0;
int g_drawScore[2] = {0, 0};
bool g_sacrificePattern = false;
int g_rootSide = 1;
uint64_t g_nodeLimit = 0;

} // namespace skarrow
