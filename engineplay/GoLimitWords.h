#pragma once
// The words of EngineGoParams for limits a host was given. The interface
// reads a time or depth of 0 as "no limit", so a limit given as zero or less
// (no time left, nothing to search) would make the engine search for ever.
// Such a limit asks for an answer at once and is sent as the smallest limit
// the interface carries (1 ms, depth 1), which every engine answers at once
// with its book move or the first move it searched.

#include <algorithm>
#include <cstdint>

namespace talvorn {

inline constexpr int64_t kLargestGoTimeMs = 0x7FFFFFFF;
inline constexpr int64_t kLargestGoDepth = 1000;

// A given move time or clock time in milliseconds.
constexpr intptr_t GoTimeWord(int64_t milliseconds)
{
    return static_cast<intptr_t>(std::clamp<int64_t>(milliseconds, 1, kLargestGoTimeMs));
}

// A given depth in plies.
constexpr intptr_t GoDepthWord(int64_t plies)
{
    return static_cast<intptr_t>(std::clamp<int64_t>(plies, 1, kLargestGoDepth));
}

// An increment or a move count: below zero means none.
constexpr intptr_t GoCountWord(int64_t value, int64_t largest)
{
    return static_cast<intptr_t>(std::clamp<int64_t>(value, 0, largest));
}

} // namespace talvorn
