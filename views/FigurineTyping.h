#pragma once
// Typing into a comment that mixes ordinary text and figurine characters
// (U+E000 upward, drawn with the figurine font). The edit control keeps the
// font of the neighbouring text for a typed character; when the typed
// character's kind differs from a neighbour's, the whole text is set again so
// that each run gets its font.

#include <string>
#include <string_view>

namespace talvorn {

constexpr bool IsFigurineChar(wchar_t c) { return c >= 0xE000; }

// Whether typing `c` over the selection [start, end) of `text` needs the text
// set again; false means the control's own typing is right. `hasFigurines`:
// the text last set held a figurine character. An end below 0 means the end
// of the text.
bool TypingNeedsReset(std::wstring_view text, int start, int end, wchar_t c, bool hasFigurines);

// The text with the selection replaced by `c` (an end below 0 or beyond the
// text means the end of the text).
std::wstring ReplaceSelection(std::wstring_view text, int start, int end, wchar_t c);

} // namespace talvorn
