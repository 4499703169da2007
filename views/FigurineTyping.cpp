/*
 * Decides whether a typed character would take the wrong font from its neighbours, and builds the
 * replaced text for setting it again.
 */
#include "views/FigurineTyping.h"

#include <algorithm>

namespace talvorn {

bool TypingNeedsReset(std::wstring_view text, int start, int end, wchar_t c, bool hasFigurines)
{
    const bool figurine = IsFigurineChar(c);
    if (!figurine && !hasFigurines) return false;
    const int length = static_cast<int>(text.size());
    start = std::clamp(start, 0, length);
    const bool before = start > 0 && IsFigurineChar(text[static_cast<size_t>(start - 1)]);
    // At the end of the text nothing follows, so the character before counts for both sides.
    const bool after = end >= 0 && end < length ? IsFigurineChar(text[static_cast<size_t>(end)]) : before;
    return figurine != after || figurine != before;
}

std::wstring ReplaceSelection(std::wstring_view text, int start, int end, wchar_t c)
{
    const int length = static_cast<int>(text.size());
    start = std::clamp(start, 0, length);
    // An end before the start becomes a plain insertion. "abcd" with 1, 3 and x gives "axd".
    end = end < 0 || end > length ? length : std::max(end, start);
    std::wstring result(text.substr(0, static_cast<size_t>(start)));
    result += c;
    result += text.substr(static_cast<size_t>(end));
    return result;
}

} // namespace talvorn
