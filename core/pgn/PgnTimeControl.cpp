/*
 * Converts between period lists held in milliseconds and text in whole seconds, so writing drops
 * fractions of a second and reading caps values too large for 32 bits.
 */
#include "core/pgn/PgnTimeControl.h"

#include "core/util/ParseInt.h"

#include <climits>
#include <cstdlib>

namespace talvorn {

namespace {

// Reads a decimal integer (its absolute value) at pos; false when none.
bool ReadNumber(std::wstring_view text, size_t& pos, int32_t& value)
{
    size_t consumed = 0;
    const int32_t number = ParseInt32Saturating(text.substr(pos), &consumed);
    if (consumed == 0) return false;
    pos += consumed;
    // INT32_MIN has no positive counterpart in 32 bits, so std::abs on it would overflow.
    value = number == INT32_MIN ? INT32_MAX : std::abs(number);
    return true;
}

// Up to 2147483 seconds are multiplied; from 2147484 on the result is INT32_MAX.
int32_t SecondsToMilliseconds(int32_t seconds) { return seconds > INT32_MAX / 1000 ? INT32_MAX : seconds * 1000; }

} // namespace

std::wstring FormatTimeControlText(const CTimeControl& timeControl)
{
    if (timeControl.IsEmpty()) return L"-";
    std::wstring text;
    for (const TimeControlPeriod& period : timeControl.m_periods) {
        if (!text.empty()) text += L':';
        if (period.moves != 0) text += std::to_wstring(period.moves) + L'/';
        text += std::to_wstring(period.time / 1000);
        // An increment below 1000 ms is left out rather than written as "+0".
        if (period.increment / 1000 != 0) text += L'+' + std::to_wstring(period.increment / 1000);
    }
    return text;
}

void ParseTimeControlText(CTimeControl& timeControl, std::wstring_view text)
{
    timeControl.RemoveAll();
    if (text.starts_with(L'*') || text == L"?" || text == L"-") return;
    size_t pos = 0;
    while (pos < text.size()) {
        int32_t first = 0;
        // Stopping at unreadable text keeps the periods already added: "40/7200:x" leaves one.
        if (!ReadNumber(text, pos, first)) return;
        TimeControlPeriod period;
        // Only a following "/" turns the first number into a move count: "40/7200+30" gives 40
        // moves, 7200000 ms and 30000 ms.
        int32_t seconds = first;
        if (pos < text.size() && text[pos] == L'/') {
            ++pos;
            period.moves = first;
            if (!ReadNumber(text, pos, seconds)) return;
        }
        int32_t increment = 0;
        if (pos < text.size() && text[pos] == L'+') {
            ++pos;
            if (!ReadNumber(text, pos, increment)) return;
        }
        period.time = SecondsToMilliseconds(seconds);
        period.increment = SecondsToMilliseconds(increment);
        timeControl.Add(period);
        // ReadNumber has advanced pos by now, so the loop ends even without a colon.
        if (pos < text.size() && text[pos] == L':') ++pos;
    }
}

} // namespace talvorn
