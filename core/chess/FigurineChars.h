#pragma once
// Chess symbols of the figurine font are private-use characters from U+E000 in
// memory; stored comments carry ordinary characters of the text's code page in
// their place, by one fixed table for every code page.

#include <string>

namespace talvorn {

// Replaces every figurine character that has a stored form (only when the text
// holds a character from U+E000).
void EncodeFigurineChars(std::wstring& text, int language);
// Replaces every stored character by its figurine character (a stored
// character two entries share becomes the first entry's figurine).
void DecodeFigurineChars(std::wstring& text, int language);
bool HasFigurineChars(const std::wstring& text);

} // namespace talvorn
