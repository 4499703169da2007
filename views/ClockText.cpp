/*
 * Cuts the milliseconds down to whole minutes, seconds and tenths without rounding up.
 */
#include "views/ClockText.h"

#include <cstdio>

namespace talvorn {

std::wstring FormatClockTime(int milliseconds, bool blinkOff, bool tenthsUnderAMinute)
{
    // The remainder keeps the minutes to three digits at most.
    const int minutes = (milliseconds / 60000) % 1000;
    const int seconds = (milliseconds / 1000) % 60;
    wchar_t text[24];
    std::swprintf(text, 24, L"%02d%lc%02d", minutes, static_cast<wint_t>(blinkOff ? L' ' : L':'), seconds);
    std::wstring shown = text;
    if (tenthsUnderAMinute && ClockShowsTenths(milliseconds)) {
        shown += L'.';
        // 41780 leaves 780, which gives the digit 7.
        shown += static_cast<wchar_t>(L'0' + milliseconds % 1000 / 100);
    }
    return shown;
}

} // namespace talvorn
