#pragma once
// Characters as a reader sees them (grapheme clusters): a letter with its
// combining marks, a pair of regional indicators, by ICU's rules.

#include <cstddef>
#include <string_view>

namespace talvorn {

// The end of the character that starts at `start` (text.size() at the end).
size_t UserCharacterEnd(std::wstring_view text, size_t start);

} // namespace talvorn
