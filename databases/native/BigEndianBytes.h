#pragma once
// Big-endian fields in byte buffers, for the record layouts of the native
// database.

#include <cstdint>

namespace talvorn {

inline uint32_t GetBigEndian(const uint8_t* bytes, int width)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// A 24-bit field as a signed number.
inline int32_t GetBigEndianSigned24(const uint8_t* bytes)
{
    const uint32_t value = GetBigEndian(bytes, 3);
    return static_cast<int32_t>(value ^ 0x800000u) - 0x800000;
}

inline void PutBigEndian(uint8_t* bytes, uint32_t value, int width)
{
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        bytes[i] = static_cast<uint8_t>(value);
}

} // namespace talvorn
