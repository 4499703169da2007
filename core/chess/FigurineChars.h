#pragma once
// Chess symbols of the figurine font are private-use characters from U+E000 in
// memory; stored comments carry ordinary characters of the text's code page in
// their place, by one fixed table for every code page.

#include <array>
#include <string>
#include <utility>

namespace talvorn {

// (figurine, stored) in table order; entries without a stored character
// (U+E005, U+E011, U+E014-E016, U+E022, U+E02A-E02C, U+203C) take part in no
// replacement and are left out.
inline constexpr std::array<std::pair<wchar_t, wchar_t>, 38> kFigurineCharMap{{
    {0xE000, 0x00B0}, {0xE001, 0x00AD}, {0xE002, 0x00AE}, {0xE003, 0x00AF}, {0xE004, 0x00AA}, {0xE007, 0x00DE},
    {0xE008, 0x00FE}, {0xE009, 0x00F7}, {0xE00A, 0x00B1}, {0xE00B, 0x2039}, {0xE00C, 0x203A}, {0xE00D, 0x2026},
    {0xE00E, 0x00AB}, {0xE00F, 0x00BB}, {0xE010, 0x00EB}, {0xE012, 0x0192}, {0xE013, 0x201A}, {0xE017, 0x201E},
    {0xE018, 0x2018}, {0xE019, 0x2019}, {0xE01A, 0x00B5}, {0xE01B, 0x00AA}, {0xE01C, 0x201C}, {0xE01D, 0x2021},
    {0xE01E, 0x201D}, {0xE01F, 0x00AC}, {0xE020, 0x00B9}, {0xE021, 0x2122}, {0xE023, 0x2020}, {0xE024, 0x00A2},
    {0xE025, 0x00A3}, {0xE026, 0x00A6}, {0xE027, 0x00A5}, {0xE028, 0x00A4}, {0xE029, 0x00A7}, {0xE02D, 0x2030},
    {0xE02E, 0x00B3}, {0xE02F, 0x00B2},
}};

// Replaces every figurine character that has a stored form (only when the text
// holds a character from U+E000).
void EncodeFigurineChars(std::wstring& text, int language);
// Replaces every stored character by its figurine character (a stored
// character two entries share becomes the first entry's figurine).
void DecodeFigurineChars(std::wstring& text, int language);
bool HasFigurineChars(const std::wstring& text);

} // namespace talvorn
