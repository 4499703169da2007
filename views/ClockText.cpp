#include "views/ClockText.h"

#include <cstdio>

namespace talvorn {

std::wstring FormatClockTime(int milliseconds, bool blinkOff)
{
    const int minutes = (milliseconds / 60000) % 1000;
    const int seconds = (milliseconds / 1000) % 60;
    wchar_t text[16];
    std::swprintf(text, 16, L"%02d%lc%02d", minutes, static_cast<wint_t>(blinkOff ? L' ' : L':'), seconds);
    return text;
}

} // namespace talvorn
