#pragma once
// Bit primitives on 64-bit square sets.

#include "engines/skarrow/Types.h"

#include <bit>

namespace skarrow {

// Index of the lowest / highest set bit of a 16-bit value; entry 0 holds 16
// (lowest) and 64 (highest) so that an empty 64-bit set scans as 64.
extern uint8_t g_lowestBit16[65536];
extern uint8_t g_highestBit16[65536];

inline int BitCount(Bitboard set) { return std::popcount(set); }

inline int LowestBit(Bitboard set)
{
    if (set & 0xFFFF) return g_lowestBit16[set & 0xFFFF];
    if (set & 0xFFFF0000ull) return g_lowestBit16[(set >> 16) & 0xFFFF] + 16;
    if (set & 0xFFFF00000000ull) return g_lowestBit16[(set >> 32) & 0xFFFF] + 32;
    return g_lowestBit16[set >> 48] + 48;
}

inline int HighestBit(Bitboard set)
{
    if (set >> 48) return g_highestBit16[set >> 48] + 48;
    if (set >> 32) return g_highestBit16[set >> 32] + 32;
    if (set >> 16) return g_highestBit16[set >> 16] + 16;
    return g_highestBit16[set];
}

// The next square of a set in a side's generation order (White from the
// highest square down, Black from the lowest up), removed from the set.
inline int PopSquare(Bitboard& set, int side)
{
    const int square = side == kWhite ? HighestBit(set) : LowestBit(set);
    set ^= Bitboard{1} << square;
    return square;
}

} // namespace skarrow
