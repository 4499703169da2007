/*
 * Converts between an int and the text of an edit, never failing on bad input.
 */
#include "dialogs/NumberText.h"

#include <cwchar>

namespace talvorn {

std::wstring NumberToEditText(int value) { return value == 0 ? std::wstring() : std::to_wstring(value); }

int NumberFromEditText(std::wstring_view text)
{
    const std::wstring copy(text);
    wchar_t* end = nullptr;
    const long value = std::wcstol(copy.c_str(), &end, 10);
    // Nothing was read. Trailing text is ignored, so "12x" gives 12.
    if (end == copy.c_str()) return 0;
    // Larger numbers are clamped, not wrapped.
    if (value > 0x7FFFFFFFL) return 0x7FFFFFFF;
    if (value < -0x7FFFFFFFL) return -0x7FFFFFFF;
    return static_cast<int>(value);
}

} // namespace talvorn
