/*
 * Free functions over wide strings that keep no state between calls. The editing helpers rewrite
 * the caller's string, the splitters clear the caller's vector before filling it with copies, and
 * the trimmer returns a new string. Comparison without case goes through FoldCase one character at
 * a time, so folding never changes a length.
 */
#include "core/util/TextUtilities.h"

#include <algorithm>
#include <cstdint>

namespace talvorn {

namespace {

bool IsCollapsible(wchar_t ch) { return ch == L' ' || ch == L'\r' || ch == L'\n'; }

// The range runs over code points 9 to 13, so tab counts as white here but not in IsCollapsible.
bool IsWhite(wchar_t ch) { return ch == L' ' || (ch >= L'\t' && ch <= L'\r'); }

} // namespace

void CollapseWhitespace(std::wstring& text)
{
    std::wstring result;
    result.reserve(text.size());
    bool pendingBlank = false;
    for (const wchar_t ch : text) {
        if (IsCollapsible(ch)) {
            // A blank is only owed until another character follows, so runs at the start or end
            // write nothing: " a \r\n b " becomes "a b".
            pendingBlank = !result.empty();
            continue;
        }
        if (pendingBlank) result.push_back(L' ');
        pendingBlank = false;
        result.push_back(ch);
    }
    text = std::move(result);
}

void SplitAtCommas(std::wstring_view text, std::vector<std::wstring>& pieces)
{
    pieces.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(L',', start);
        if (comma == std::wstring_view::npos) {
            pieces.emplace_back(text.substr(start));
            return;
        }
        pieces.emplace_back(text.substr(start, comma - start));
        // After a trailing comma start equals text.size(), which substr still accepts: "a," gives
        // "a" and an empty piece.
        start = comma + 1;
    }
}

void SplitIntoTokens(std::wstring_view text, std::wstring_view delimiters, std::vector<std::wstring>& tokens)
{
    tokens.clear();
    size_t start = text.find_first_not_of(delimiters);
    while (start != std::wstring_view::npos) {
        const size_t end = text.find_first_of(delimiters, start);
        tokens.emplace_back(text.substr(start, end == std::wstring_view::npos ? end : end - start));
        // With no delimiter left, npos carries over into start and ends the loop.
        start = end == std::wstring_view::npos ? end : text.find_first_not_of(delimiters, end);
    }
}

bool ContainsFigurineChars(std::wstring_view text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t ch) { return ch >= kFirstFigurineChar; });
}

void RemoveFigurineChars(std::wstring& text)
{
    std::erase_if(text, [](wchar_t ch) { return ch >= kFirstFigurineChar; });
}

std::wstring TrimWhitespace(std::wstring_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsWhite(text[begin]))
        ++begin;
    while (end > begin && IsWhite(text[end - 1]))
        --end;
    return std::wstring(text.substr(begin, end - begin));
}

wchar_t FoldCase(wchar_t ch)
{
    const auto c = static_cast<uint32_t>(ch);
    // 0xD7 (the multiplication sign) and 0x3A2 (unassigned) lie inside these ranges but are no
    // capitals.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return static_cast<wchar_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F) return static_cast<wchar_t>(c + 0x50);
    // The neighbour of 0x130 is the dotless i, a different letter, so the pair rule below must not
    // see it.
    if (c == 0x130) return L'i';
    if (c == 0x178) return static_cast<wchar_t>(0xFF);
    // Latin Extended-A pairs capitals and small letters side by side; the
    // pairs start on even code points except in 0x139-0x148 and 0x179-0x17E.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // 0x100 is even and gives 0x101; 0x139 is odd inside an odd range and gives 0x13A. Small
        // letters fail the test and stay.
        if ((c % 2 == 0) != oddPairs) return static_cast<wchar_t>(c + 1);
    }
    return ch;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b)
{
    // The sizes must be compared first, because std::equal reads as many characters from b as a
    // has.
    return a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return FoldCase(x) == FoldCase(y); });
}

} // namespace talvorn
