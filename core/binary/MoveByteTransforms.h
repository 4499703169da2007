#pragma once
// The byte transforms of the stored move codes: the native game records'
// keyed substitution and the online game records' offset substitution. The
// substitution tables are constants of those formats.

#include <cstddef>
#include <cstdint>

namespace talvorn {

// Signature of a coder's byte transform: (byte, user value, running key).
using MoveByteTransform = uint8_t (*)(uint8_t byte, intptr_t userValue, uint8_t key);

uint8_t NativeEncodeMoveByte(uint8_t byte, intptr_t userValue, uint8_t key);
uint8_t NativeDecodeMoveByte(uint8_t stored, intptr_t userValue, uint8_t key);
uint8_t IdentityMoveByte(uint8_t byte, intptr_t userValue, uint8_t key);

// The byte at `offset` (1 for the byte after the leading 0) of an online game
// record, and its inverse for writing such records.
uint8_t OnlineUnscrambleByte(uint8_t stored, size_t offset);
uint8_t OnlineScrambleByte(uint8_t byte, size_t offset);

} // namespace talvorn
