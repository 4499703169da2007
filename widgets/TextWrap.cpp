#include "widgets/TextWrap.h"

namespace talvorn {

namespace {

void WrapParagraph(std::wstring_view paragraph, int width, const std::function<int(std::wstring_view)>& measure,
                   std::vector<std::wstring>& lines)
{
    std::wstring line;
    size_t pos = 0;
    while (pos < paragraph.size()) {
        while (pos < paragraph.size() && paragraph[pos] == L' ')
            ++pos;
        const size_t start = pos;
        while (pos < paragraph.size() && paragraph[pos] != L' ')
            ++pos;
        if (start == pos) break;
        const std::wstring_view word = paragraph.substr(start, pos - start);
        std::wstring candidate = line.empty() ? std::wstring(word) : line + L' ' + std::wstring(word);
        if (line.empty() || measure(candidate) <= width) {
            line = std::move(candidate);
        } else {
            lines.push_back(std::move(line));
            line = std::wstring(word);
        }
    }
    lines.push_back(std::move(line));
}

} // namespace

std::vector<std::wstring> WrapText(std::wstring_view text, int width,
                                   const std::function<int(std::wstring_view)>& measure)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(L'\n', start);
        std::wstring_view paragraph = text.substr(start, end == std::wstring_view::npos ? text.npos : end - start);
        if (!paragraph.empty() && paragraph.back() == L'\r') paragraph.remove_suffix(1);
        WrapParagraph(paragraph, width, measure, lines);
        if (end == std::wstring_view::npos) break;
        start = end + 1;
    }
    // A text ending in a line break has no further empty line.
    if (lines.size() > 1 && lines.back().empty() && !text.empty() && text.back() == L'\n') lines.pop_back();
    return lines;
}

} // namespace talvorn
