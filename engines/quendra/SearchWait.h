// The wait of a ponder or infinite search for the host's stop or ponder hit:
// it blocks on a condition variable that StopEngine and PonderHit wake.
#pragma once

#include <cstdint>

namespace quendra {

// Returns at once unless the search mode is ponder or infinite; then returns
// when the host stops the search or (ponder) the ponder hit arrives.
void WaitForHostRelease();
// Sleeps up to `ms` milliseconds; returns true at once when the host stops
// the search or a ponder hit arrives.
bool SleepUnlessWoken(uint32_t ms);
// Wakes a waiting search after a flag was set.
void WakeSearchWaiter();

} // namespace quendra
