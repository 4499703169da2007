// The wait of a ponder or infinite search for the host's stop or ponder hit:
// it blocks on a condition variable that StopEngine and PonderHit wake.
#pragma once

namespace quendra {

// Returns at once unless the search mode is ponder or infinite; then returns
// when the host stops the search or (ponder) the ponder hit arrives.
void WaitForHostRelease();
// Wakes a waiting search after a flag was set.
void WakeSearchWaiter();

} // namespace quendra
