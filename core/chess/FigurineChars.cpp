/*
 * Swaps figurine and stored characters in place, one for one, so the text length never changes.
 */
#include "core/chess/FigurineChars.h"

#include <algorithm>
#include <array>
#include <utility>

namespace talvorn {

namespace {

wchar_t StoredOf(wchar_t c)
{
    for (const auto& [figurine, stored] : kFigurineCharMap)
        if (figurine == c) return stored;
    // A character without an entry, such as U+E005, stays as it is.
    return c;
}

// The first entry wins, so U+00AA decodes to U+E004.
wchar_t FigurineOf(wchar_t c)
{
    // U+E004 and U+E01B share U+00AA, so an encoded U+E01B comes back as U+E004.
    for (const auto& [figurine, stored] : kFigurineCharMap)
        if (stored == c) return figurine;
    return c;
}

} // namespace

bool HasFigurineChars(const std::wstring& text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0xE000; });
}

void EncodeFigurineChars(std::wstring& text, int)
{
    if (!HasFigurineChars(text)) return;
    for (wchar_t& c : text)
        if (c >= 0xE000) c = StoredOf(c);
}

void DecodeFigurineChars(std::wstring& text, int)
{
    for (wchar_t& c : text)
        if (c >= 0x00AA) c = FigurineOf(c);
}

} // namespace talvorn
