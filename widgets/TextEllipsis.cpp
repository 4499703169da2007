#include "widgets/TextEllipsis.h"

namespace talvorn {

std::wstring EllipsizeMiddle(std::wstring_view text, const std::function<bool(std::wstring_view)>& fits)
{
    if (text.size() <= 3 || fits(text)) return std::wstring(text);
    // Kept characters from the longest form down: the first that fits wins
    // (the end keeps the extra character of an odd count).
    std::wstring shortened;
    for (size_t kept = text.size() - 1; kept >= 2; --kept) {
        const size_t head = kept / 2;
        const size_t tail = kept - head;
        shortened = std::wstring(text.substr(0, head)) + L'\u2026' + std::wstring(text.substr(text.size() - tail));
        if (fits(shortened)) break;
    }
    return shortened;
}

} // namespace talvorn
