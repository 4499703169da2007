/*
 * Writes an int as combo box text and reads the number at the start of a text, passing over
 * leading blanks and ignoring what follows the digits.
 */
#include "widgets/ComboText.h"

#include <algorithm>
#include <climits>

namespace talvorn {

std::wstring ComboTextForInt(int value, const wchar_t* zeroText)
{
    if (value == 0 && zeroText != nullptr) return zeroText;
    return std::to_wstring(value);
}

int ComboTextAsInt(std::wstring_view text)
{
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == L' ' || text[pos] == L'\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == L'-' || text[pos] == L'+')) negative = text[pos++] == L'-';
    long long value = 0;
    // Holding the value at INT_MAX + 1 keeps a long run of digits from overflowing, yet still lets
    // -2147483648 through.
    for (; pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9'; ++pos)
        value = std::min<long long>(value * 10 + (text[pos] - L'0'), static_cast<long long>(INT_MAX) + 1);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace talvorn
