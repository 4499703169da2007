/*
 * Converts between milliseconds and a 32-bit word with one byte each for hours, minutes, seconds
 * and centiseconds, dropping anything below 10 ms when packing.
 */
#include "core/chess/PackedTime.h"

namespace talvorn {

uint32_t PackTime(int hours, int minutes, int seconds, int milliseconds)
{
    const int centiseconds = (milliseconds % 1000) / 10;
    return (static_cast<uint32_t>(hours & 0xFF) << 24) | (static_cast<uint32_t>(minutes & 0xFF) << 16) |
        (static_cast<uint32_t>(seconds & 0xFF) << 8) | static_cast<uint32_t>(centiseconds & 0xFF);
}

void UnpackTime(uint32_t packed, int& hours, int& minutes, int& seconds, int& milliseconds)
{
    // The signed cast brings back negative hours: a byte of 0xFF reads as -1.
    hours = static_cast<int8_t>(packed >> 24);
    minutes = static_cast<int>((packed >> 16) & 0xFF);
    seconds = static_cast<int>((packed >> 8) & 0xFF);
    milliseconds = static_cast<int>(packed & 0xFF) * 10;
}

uint32_t MillisecondsToPackedTime(int32_t milliseconds)
{
    // 3723450 splits into 1 h, 2 min, 3 s and 450 ms and packs to 0x0102032D. Hours above 127 do
    // not fit the signed byte, so callers must stay below that.
    const int hours = milliseconds / 3600000;
    const int rest = milliseconds % 3600000;
    return PackTime(hours, rest / 60000, rest % 60000 / 1000, rest % 1000);
}

int32_t PackedTimeToMilliseconds(uint32_t packed)
{
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    UnpackTime(packed, hours, minutes, seconds, milliseconds);
    return hours * 3600000 + minutes * 60000 + seconds * 1000 + milliseconds;
}

} // namespace talvorn
