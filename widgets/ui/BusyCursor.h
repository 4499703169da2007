#pragma once
// The wait cursor around work that makes the user wait (database reads,
// writes and searches): shown for the work's length, also when it throws.

#include <functional>

namespace talvorn {

void RunWithBusyCursor(const std::function<void()>& work);

} // namespace talvorn
