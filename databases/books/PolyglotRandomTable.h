#pragma once
// The random numbers from which Polyglot position keys are built.

#include <cstddef>
#include <cstdint>

namespace talvorn {

inline constexpr size_t kPolyglotRandomCount = 781;
inline constexpr size_t kPolyglotCastleOffset = 768;
inline constexpr size_t kPolyglotEnPassantOffset = 772;
inline constexpr size_t kPolyglotTurnOffset = 780;

extern const uint64_t kPolyglotRandom[kPolyglotRandomCount];

} // namespace talvorn
