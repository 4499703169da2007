#include "widgets/TextWrap.h"

#include "core/util/WordWrap.h"

namespace talvorn {

std::vector<std::wstring> WrapText(std::wstring_view text, int width,
                                   const std::function<int(std::wstring_view)>& measure)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(L'\n', start);
        std::wstring_view paragraph = text.substr(start, end == std::wstring_view::npos ? text.npos : end - start);
        if (!paragraph.empty() && paragraph.back() == L'\r') paragraph.remove_suffix(1);
        WrapWords(paragraph, width, measure, {}, {}, lines);
        if (end == std::wstring_view::npos) break;
        start = end + 1;
    }
    // A text ending in a line break has no further empty line.
    if (lines.size() > 1 && lines.back().empty() && !text.empty() && text.back() == L'\n') lines.pop_back();
    return lines;
}

} // namespace talvorn
