#pragma once
// Globally unique identifiers: 16 bytes from the system's random source,
// marked as random (version 4, variant 1).

#include <array>
#include <cstdint>

namespace talvorn {

using CGuid = std::array<uint8_t, 16>;

CGuid CreateGuid();

} // namespace talvorn
