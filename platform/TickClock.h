#pragma once
// Milliseconds since an arbitrary start, from the steady clock; tests put a
// hand-moved clock in its place.

#include <cstdint>
#include <functional>

namespace talvorn {

uint32_t GetTickCount();
// An empty function restores the steady clock.
void SetTickSource(std::function<uint32_t()> source);

} // namespace talvorn
