/*
 * Builds the key tables at compile time from one fixed-seed generator and hands out a reference to
 * that single constant copy.
 */
#include "core/chess/HashKeys.h"

#include "engines/common/SplitMix64.h"

namespace talvorn {

namespace hash_keys {

namespace {

constexpr Tables BuildKeys()
{
    Tables t{};
    engine_common::SplitMix64 random(0x5EEDC0DE2026ull);
    for (int sq = 0; sq < 64; ++sq)
        for (int p = 0; p < 15; ++p) {
            // Each entry takes two draws; adding, removing or reordering one changes the keys that
            // follow.
            t.piece32[sq][p] = static_cast<uint32_t>(random.Next() >> 32);
            t.piece64[sq][p] = random.Next();
        }
    for (auto& key : t.castling)
        key = random.Next();
    for (auto& key : t.enPassant)
        key = random.Next();
    return t;
}

constexpr Tables kKeys = BuildKeys();

} // namespace

const Tables& Keys() { return kKeys; }

} // namespace hash_keys

} // namespace talvorn
