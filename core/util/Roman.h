#pragma once

#include <string>

namespace talvorn {

// Appends n in Roman numerals ("M" for each thousand, so 4000 is "MMMM");
// nothing for 0 or less.
void AppendRomanNumber(std::wstring& text, int n);

} // namespace talvorn
