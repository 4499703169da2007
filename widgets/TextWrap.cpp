#include "widgets/TextWrap.h"

#include "core/util/WordWrap.h"

#include <utility>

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

std::vector<std::wstring> WrapTextWithin(std::wstring_view text, int width,
                                         const std::function<int(std::wstring_view)>& measure)
{
    // The paragraphs as WrapText sees them, each on its own line (nothing
    // is measured for that).
    std::vector<std::wstring> lines;
    const auto unmeasured = [](std::wstring_view) { return 0; };
    for (const std::wstring& paragraph : WrapText(text, 0, unmeasured)) {
        std::wstring row;
        size_t pos = 0;
        while (pos < paragraph.size()) {
            std::wstring_view word = NextWord(paragraph, pos);
            if (word.empty()) break;
            const std::wstring candidate = row.empty() ? std::wstring(word) : row + L' ' + std::wstring(word);
            if (measure(candidate) <= width) {
                row = candidate;
                continue;
            }
            if (!row.empty()) lines.push_back(std::exchange(row, std::wstring()));
            while (word.size() > 1 && measure(word) > width) {
                // The longest start of the word that fits (one letter at
                // least), then back to a break after a separator within it.
                size_t fits = 1;
                while (fits < word.size() && measure(word.substr(0, fits + 1)) <= width)
                    ++fits;
                const size_t separator = word.substr(0, fits).find_last_of(L"/\\-_.");
                const size_t cut = separator != std::wstring_view::npos && separator > 0 ? separator + 1 : fits;
                lines.emplace_back(word.substr(0, cut));
                word.remove_prefix(cut);
            }
            row = word;
        }
        lines.push_back(std::move(row));
    }
    return lines;
}

} // namespace talvorn
