#pragma once
// The text of one chess clock: minutes with at least two digits (three from
// 100), a separator, seconds with two digits.

#include <string>

namespace talvorn {

// `blinkOff`: a blank stands in place of the colon (the running clock's colon
// blinks once a second).
std::wstring FormatClockTime(int milliseconds, bool blinkOff);

// Whether the running clock's colon is off at this time (odd seconds).
constexpr bool ClockColonOff(int milliseconds) { return (milliseconds / 1000) % 2 != 0; }

} // namespace talvorn
