#include "core/chess/HashKeys.h"

namespace talvorn {

namespace hash_keys {

namespace {

constexpr uint64_t NextRandom(uint64_t& state)
{
    // splitmix64
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr Tables BuildKeys()
{
    Tables t{};
    uint64_t state = 0x5EEDC0DE2026ull;
    for (int sq = 0; sq < 64; ++sq)
        for (int p = 0; p < 15; ++p) {
            t.piece32[sq][p] = static_cast<uint32_t>(NextRandom(state) >> 32);
            t.piece64[sq][p] = NextRandom(state);
        }
    for (auto& key : t.castling)
        key = NextRandom(state);
    for (auto& key : t.enPassant)
        key = NextRandom(state);
    return t;
}

constexpr Tables kKeys = BuildKeys();

} // namespace

const Tables& Keys() { return kKeys; }

} // namespace hash_keys

} // namespace talvorn
