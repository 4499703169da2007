/*
 * One template parses both narrow and wide text, building the value as a negative 64-bit number
 * and clamping it to the 32-bit range only at the end.
 */
#include "core/util/ParseInt.h"

#include <limits>

namespace talvorn {

namespace {

template <typename Char>
int32_t Parse(std::basic_string_view<Char> text, size_t* consumed)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t firstDigit = i;
    // Accumulated as a negative number so that the 32-bit minimum fits.
    int64_t value = 0;
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Once value reaches -limit, further digits are consumed but no longer added, so a digit
        // run of any length cannot overflow 64 bits.
        if (value > -limit) value = value * 10 - (text[i] - '0');
        ++i;
    }
    if (i == firstDigit) {
        if (consumed) *consumed = 0;
        return 0;
    }
    if (consumed) *consumed = i;
    if (value < -limit) value = -limit;
    if (negative) return static_cast<int32_t>(value);
    // "2147483648" gives exactly -limit, which has no positive 32-bit counterpart, so the maximum
    // 2147483647 is returned; "-2147483648" has already left unchanged above.
    return value <= -limit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(-value);
}

} // namespace

int32_t ParseInt32Saturating(std::wstring_view text, size_t* consumed) { return Parse(text, consumed); }

int32_t ParseInt32Saturating(std::string_view text, size_t* consumed) { return Parse(text, consumed); }

} // namespace talvorn
