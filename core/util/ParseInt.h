#pragma once
// Decimal text to a 32-bit integer, read the way the C library's text-to-long
// reads it (leading white space, an optional sign, then digits up to the first
// non-digit) but saturating at the 32-bit limits instead of overflowing.
// Every reader of decimal numbers in text uses these.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talvorn {

// *consumed (when given) receives the number of characters up to the end of
// the digits, or 0 when there are no digits (and the result is 0).
int32_t ParseInt32Saturating(std::wstring_view text, size_t* consumed = nullptr);
int32_t ParseInt32Saturating(std::string_view text, size_t* consumed = nullptr);

} // namespace talvorn
