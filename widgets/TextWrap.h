#pragma once
// Word wrapping of window texts: line breaks ("\n", "\r\n") end lines, blanks
// separate words, and a line takes as many words as fit the width. A word
// wider than the width stands alone on its line (the drawing code ends it
// with an ellipsis).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

std::vector<std::wstring> WrapText(std::wstring_view text, int width,
                                   const std::function<int(std::wstring_view)>& measure);

// As WrapText, but a word wider than the width (a path, an address) is broken
// over lines: after the last slash, backslash, hyphen, underscore or stop that
// keeps the line within the width, else after the last letter that does. No
// line is wider than the width unless one letter is.
std::vector<std::wstring> WrapTextWithin(std::wstring_view text, int width,
                                         const std::function<int(std::wstring_view)>& measure);

} // namespace talvorn
