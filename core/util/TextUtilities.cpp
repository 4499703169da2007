#include "core/util/TextUtilities.h"

#include <algorithm>

namespace {

bool IsCollapsible(wchar_t ch)
{
    return ch == L' ' || ch == L'\r' || ch == L'\n';
}

bool IsWhite(wchar_t ch)
{
    return ch == L' ' || (ch >= L'\t' && ch <= L'\r');
}

} // namespace

void CollapseWhitespace(std::wstring& text)
{
    std::wstring result;
    result.reserve(text.size());
    bool pendingBlank = false;
    for (const wchar_t ch : text) {
        if (IsCollapsible(ch)) {
            pendingBlank = !result.empty();
            continue;
        }
        if (pendingBlank)
            result.push_back(L' ');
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
