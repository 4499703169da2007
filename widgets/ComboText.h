#pragma once
// Texts of combo boxes that hold numbers.

#include <string>
#include <string_view>

namespace talvorn {

// "%d" of value; the given text instead when value is 0 and a text is given.
std::wstring ComboTextForInt(int value, const wchar_t* zeroText);
// The leading decimal number of the text (an optional sign first), 0 when
// there is none.
int ComboTextAsInt(std::wstring_view text);

} // namespace talvorn
