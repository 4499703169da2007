#pragma once
// The text of one chess clock: minutes with at least two digits (three from
// 100), a separator, seconds with two digits; under a minute, when asked,
// a point and the tenths of a second, as online sites show a clock reading
// that holds them (00:41.7).

#include <string>

namespace talvorn {

// `blinkOff`: a blank stands in place of the colon (the running clock's colon
// blinks once a second).
std::wstring FormatClockTime(int milliseconds, bool blinkOff, bool tenthsUnderAMinute = false);

// Whether a time shows its tenths: under a minute and not a whole second (a
// clock reading of a game that holds its fractions).
constexpr bool ClockShowsTenths(int milliseconds)
{
    return milliseconds >= 0 && milliseconds < 60000 && milliseconds % 1000 != 0;
}

// Whether the running clock's colon is off at this time (odd seconds).
constexpr bool ClockColonOff(int milliseconds) { return (milliseconds / 1000) % 2 != 0; }

} // namespace talvorn
