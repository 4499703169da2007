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

} // namespace talvorn
