/*
 * Turns a time in seconds into minutes and seconds text; negative times count as zero, and 3725
 * seconds gives 62:05.
 */
#include "views/media/MediaTimeText.h"

#include <cstdio>

namespace talvorn::media {

std::wstring FormatMediaTime(int seconds)
{
    if (seconds < 0) seconds = 0;
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"%02d:%02d", seconds / 60 % 1000, seconds % 60);
    return text;
}

std::wstring FormatMediaTimes(int position, int duration)
{
    return FormatMediaTime(position) + L"/" + FormatMediaTime(duration);
}

} // namespace talvorn::media
