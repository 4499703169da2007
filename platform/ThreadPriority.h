#pragma once
// Scheduling priority of the calling thread.

namespace talvorn {

// Lowers the calling thread's priority by steps niceness levels (at most to
// the lowest); nothing happens when the system refuses.
void LowerCurrentThreadPriority(int steps);

} // namespace talvorn
