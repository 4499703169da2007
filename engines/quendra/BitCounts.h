// Bit counts without the builtin: the generic x86-64 target has no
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

// Number of set bits of any 32-bit mask: the bits summed in pairs, nibbles
// and bytes, and the four bytes added with one multiplication.
inline int SlotCount(unsigned mask)
{
    mask = mask - ((mask >> 1) & 0x55555555u);
    mask = (mask & 0x33333333u) + ((mask >> 2) & 0x33333333u);
    mask = (mask + (mask >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int>((mask * 0x01010101u) >> 24);
}

} // namespace quendra
