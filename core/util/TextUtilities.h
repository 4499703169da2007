#pragma once
// Small text helpers: whitespace collapse, splitting, and the figurine
// characters of the program's chess font (private-use code points from
// U+E000 up).

#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

// Removes blanks, carriage returns and line feeds at the start and end and
// replaces every run of them inside by one blank. Tabs are kept.
void CollapseWhitespace(std::wstring& text);

// Empties pieces, then appends each piece between commas: empty pieces count
// and the piece after the last comma is always appended ("" gives one piece).
void SplitAtCommas(std::wstring_view text, std::vector<std::wstring>& pieces);

// Empties tokens, then appends each token between any of the delimiter
// characters; runs of delimiters give no empty tokens.
void SplitIntoTokens(std::wstring_view text, std::wstring_view delimiters, std::vector<std::wstring>& tokens);

constexpr wchar_t kFirstFigurineChar = 0xE000;
bool ContainsFigurineChars(std::wstring_view text);
void RemoveFigurineChars(std::wstring& text);

// The lower-case form of a letter, independent of the process locale: ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic capitals fold; anything else
// stays. Used for comparisons without case (file names, keys).
wchar_t FoldCase(wchar_t ch);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

// Removes white space (blank, tab, carriage return, line feed, vertical tab,
// form feed) at both ends.
std::wstring TrimWhitespace(std::wstring_view text);

} // namespace talvorn
