/*
 * Cuts the filter text into tokens that alternate between description and pattern list, and looks
 * the patterns up again by index.
 */
#include "widgets/FilterList.h"

namespace talvorn {

namespace {

// The next token after skipping separators; empty at the end.
std::wstring_view NextToken(std::wstring_view text, size_t& pos)
{
    while (pos < text.size() && text[pos] == L'|')
        ++pos;
    const size_t start = pos;
    while (pos < text.size() && text[pos] != L'|')
        ++pos;
    return text.substr(start, pos - start);
}

} // namespace

void ParseFilterString(std::wstring_view text, std::vector<CFilterPair>& filters)
{
    size_t pos = 0;
    for (;;) {
        // "A|*.a||B|*.b||" gives (*.a, A) and (*.b, B); the empty token at the end stops the loop.
        const std::wstring_view description = NextToken(text, pos);
        if (description.empty()) return;
        const std::wstring_view pattern = NextToken(text, pos);
        if (pattern.empty()) return;
        // The struct holds the pattern first, the reverse of the order in the text.
        filters.push_back({std::wstring(pattern), std::wstring(description)});
    }
}

std::wstring FilterPatternAt(const std::vector<CFilterPair>& filters, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= filters.size()) return L"*.*";
    return filters[static_cast<size_t>(index)].m_pattern;
}

} // namespace talvorn
