// Bit counts of small masks by table: the generic x86-64 target has no
// population-count instruction, so the builtin becomes a library call.
#pragma once

#include <array>
#include <cstdint>

namespace quendra {

// Number of set bits of each byte value.
inline constexpr std::array<uint8_t, 256> kByteBitCount = [] {
    std::array<uint8_t, 256> counts{};
    for (int i = 1; i < 256; ++i)
        counts[i] = static_cast<uint8_t>(counts[i >> 1] + (i & 1));
    return counts;
}();

static_assert([] {
    for (unsigned i = 0; i < 256; ++i)
        if (kByteBitCount[i] != __builtin_popcount(i)) return false;
    return true;
}());

inline int BitCount8(unsigned mask) { return kByteBitCount[mask & 0xFFu]; }
inline int BitCount16(unsigned mask) { return kByteBitCount[mask & 0xFFu] + kByteBitCount[(mask >> 8) & 0xFFu]; }

} // namespace quendra
