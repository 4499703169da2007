// The clock poll of the searches: refills the poll countdown, applies a
// ponder hit, and turns the host's stop or the end of the time into the
// search's stop code.
#pragma once

#include <cstdint>

namespace quendra {

inline constexpr int kPollInterval = 1024;

void CheckTime();
// Milliseconds since the move timer started.
uint32_t ElapsedSearchMs();
// Applies a pending ponder hit: the search becomes a normal timed search.
void ApplyPonderHit();

} // namespace quendra
