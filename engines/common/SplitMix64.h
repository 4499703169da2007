// The one fixed-seed generator of the tree (splitmix64): the engines' and the
// program's position hash keys, and the online protocol's tables, are drawn
// from it, so they come out the same in every build and at compile time.
// Header-only and free of dependencies, so that both the engines (which use
// nothing of the program but engines/common/) and the program can use it.
#pragma once

#include <cstdint>

namespace engine_common {

// One step: advances `state` and returns the next value.
constexpr uint64_t SplitMix64Step(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The generator seeded once, for tables drawn in a fixed order.
class SplitMix64 {
public:
    constexpr explicit SplitMix64(uint64_t seed) : state_(seed) { }
    constexpr uint64_t Next() { return SplitMix64Step(state_); }

private:
    uint64_t state_;
};

} // namespace engine_common
