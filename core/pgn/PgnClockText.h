#pragma once
// Clock texts of PGN: "1:30:00", "0:02:59.9", "12" (hours, minutes and
// seconds, as many parts as are written, the last one with an optional
// fraction of a second).

#include <optional>
#include <string>
#include <string_view>

namespace talvorn {

// Seconds of a clock text: numbers separated by ":", each step value * 60 +
// number (1:30:00 is 5400); a part that is no number counts as 0, a fraction
// is dropped. Saturates instead of overflowing.
int ParseClockText(std::wstring_view text);

// Milliseconds of a clock text that is one: parts of digits separated by
// ":", the last one with an optional fraction ("59.9"; digits after the
// third are dropped). Nothing for any other text, a negative one, or one
// beyond what an int holds in milliseconds.
std::optional<int> ReadClockMilliseconds(std::wstring_view text);

// hh:mm:ss of milliseconds, hours modulo 1000 with at least two digits; a
// fraction of a second follows with as many digits as it needs
// (00:02:59.9, 00:00:01.25). A negative time is written 00:00:00.
std::wstring FormatClockText(int milliseconds);

} // namespace talvorn
