#pragma once
// A clock time packed into 32 bits: hours (signed) in bits 24-31, minutes in
// 16-23, seconds in 8-15, centiseconds in 0-7.

#include <cstdint>

namespace talvorn {

uint32_t MillisecondsToPackedTime(int32_t milliseconds);
int32_t PackedTimeToMilliseconds(uint32_t packed);
// The milliseconds are reduced modulo 1000 and truncated to centiseconds.
uint32_t PackTime(int hours, int minutes, int seconds, int milliseconds);
void UnpackTime(uint32_t packed, int& hours, int& minutes, int& seconds, int& milliseconds);

} // namespace talvorn
