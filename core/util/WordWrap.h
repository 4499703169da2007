#pragma once
// Breaks one paragraph at its blanks into rows no wider than a width, as
// measured by the caller. The first row starts with `firstPrefix`, the
// others with `nextPrefix` (an indent); a word wider than the width keeps a
// row of its own.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

// The next word of a paragraph at or after `pos` (text between blanks), with
// `pos` moved past it; empty when only blanks are left.
std::wstring_view NextWord(std::wstring_view paragraph, size_t& pos);

void WrapWords(std::wstring_view paragraph, int width, const std::function<int(std::wstring_view)>& measure,
               std::wstring_view firstPrefix, std::wstring_view nextPrefix, std::vector<std::wstring>& rows);

} // namespace talvorn
