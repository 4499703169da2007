/*
 * The verdict of a poll goes into the shared stop code, where the host's stop wins over an expired
 * time limit.
 */
#include "engines/quendra/SearchClock.h"

#include "engines/quendra/EngineState.h"
#include "engines/quendra/Search.h"

namespace quendra {

uint32_t ElapsedSearchMs() { return ElapsedMs(); }

void ApplyPonderHit()
{
    if (!g_ponderHit.load()) return;
    g_ponderHit.store(false);
    if (g_searchMode.load() == kModePonder) {
        g_searchMode.store(kModeNormal);
        RestartMoveTimer();
    }
}

void CheckTime()
{
    SearchState& s = g_search;
    s.pollCountdown = kPollInterval;
    // Must come before the mode is read below, so that a ponder search just hit is already timed
    // in this poll.
    ApplyPonderHit();
    if (g_hostStop.load()) {
        s.stopCode = kStopByHost;
        return;
    }
    const int mode = g_searchMode.load();
    if ((mode == kModeNormal || mode == kModeCalibration) &&
        ElapsedMs() >= static_cast<uint32_t>(g_engine.timeLimitMs))
        s.stopCode = 1;
}

} // namespace quendra
