#pragma once
// The media window's time text: "MM:SS" with two-digit seconds and at least
// two minute digits (three from 100 minutes; minutes are taken modulo 1000).

#include <string>

namespace talvorn::media {

std::wstring FormatMediaTime(int seconds);
// Position and duration joined by "/".
std::wstring FormatMediaTimes(int position, int duration);

} // namespace talvorn::media
