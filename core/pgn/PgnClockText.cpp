/*
 * Turns clock texts into numbers and back. One reader accepts any text and gives seconds, the
 * other gives milliseconds or nothing. Both fold the parts from the left in base 60, so 2:05 goes
 * 2, then 125. The writer's texts are in the form the strict reader accepts.
 */
#include "core/pgn/PgnClockText.h"

#include "core/util/ParseInt.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwchar>

namespace talvorn {

int ParseClockText(std::wstring_view text)
{
    int64_t value = 0;
    size_t pos = 0;
    for (;;) {
        size_t colon = text.find(L':', pos);
        std::wstring_view part =
            text.substr(pos, colon == std::wstring_view::npos ? std::wstring_view::npos : colon - pos);
        const int64_t number = ParseInt32Saturating(part);
        // Clamping after each part keeps the next value * 60 + number within 64 bits, however many
        // parts follow.
        value = std::min<int64_t>(std::max<int64_t>(value * 60 + number, INT_MIN), INT_MAX);
        if (colon == std::wstring_view::npos) break;
        pos = colon + 1;
    }
    return static_cast<int>(value);
}

std::optional<int> ReadClockMilliseconds(std::wstring_view text)
{
    constexpr int64_t kLimit = INT_MAX;
    int64_t seconds = 0;
    int64_t fraction = 0;
    size_t pos = 0;
    for (;;) {
        const size_t start = pos;
        int64_t part = 0;
        while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
            part = part * 10 + (text[pos] - L'0');
            // Checked at each digit, so a long run of digits cannot overflow the 64-bit part.
            if (part > kLimit) return std::nullopt;
            ++pos;
        }
        if (pos == start) return std::nullopt;
        seconds = seconds * 60 + part;
        if (seconds > kLimit / 1000) return std::nullopt;
        if (pos == text.size()) break;
        if (text[pos] == L':') {
            ++pos;
            continue;
        }
        if (text[pos] != L'.') return std::nullopt;
        const size_t digits = ++pos;
        int64_t scale = 100;
        while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
            // For .25 this adds 200, then 50; after three digits the scale is 0 and further digits
            // add nothing.
            fraction += (text[pos] - L'0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == digits || pos != text.size()) return std::nullopt;
        break;
    }
    const int64_t milliseconds = seconds * 1000 + fraction;
    // Needed besides the check on seconds: 2147483 passes that one, but with .648 added it exceeds
    // INT_MAX by one.
    if (milliseconds > kLimit) return std::nullopt;
    return static_cast<int>(milliseconds);
}

std::wstring FormatClockText(int milliseconds)
{
    const int64_t total = std::max(milliseconds, 0);
    const int64_t seconds = total / 1000;
    const int64_t hours = (seconds / 3600) % 1000;
    wchar_t buffer[40];
    swprintf(buffer, 40, L"%02d:%02d:%02d", static_cast<int>(hours), static_cast<int>(seconds / 60 % 60),
             static_cast<int>(seconds % 60));
    std::wstring text = buffer;
    if (const int64_t fraction = total % 1000; fraction != 0) {
        swprintf(buffer, 40, L".%03d", static_cast<int>(fraction));
        std::wstring digits = buffer;
        // The fraction is not zero, so a nonzero digit stops the loop before the point: .900
        // becomes .9.
        while (digits.back() == L'0')
            digits.pop_back();
        text += digits;
    }
    return text;
}

} // namespace talvorn
