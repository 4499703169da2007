// Position hash keys: two 32-bit words per (kind, colour, square) and one word
// per square for castling rook squares and en-passant squares. Fixed values
// from a private generator with a fixed seed; book and learning files store
// positions by these keys, so they never change.
#pragma once

#include <cstdint>

#include "engines/common/SplitMix64.h"

namespace quendra {

struct HashKeyTables {
    uint32_t piece[7][2][64][2];
    uint32_t square[64];
};

namespace hash_detail {
constexpr HashKeyTables BuildHashKeys()
{
    HashKeyTables t{};
    engine_common::SplitMix64 random(0x51E7D0A3C4B2F1ULL);
    for (int kind = 1; kind < 7; ++kind)
        for (int colour = 0; colour < 2; ++colour)
            for (int sq = 0; sq < 64; ++sq) {
                uint64_t v = random.Next();
                t.piece[kind][colour][sq][0] = static_cast<uint32_t>(v);
                t.piece[kind][colour][sq][1] = static_cast<uint32_t>(v >> 32);
            }
    for (int sq = 0; sq < 64; ++sq)
        t.square[sq] = static_cast<uint32_t>(random.Next());
    return t;
}
} // namespace hash_detail

inline constexpr HashKeyTables kHashKeys = hash_detail::BuildHashKeys();

} // namespace quendra
