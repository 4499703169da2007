/*
 * Rows are filled greedily: WrapWords draws words through NextWord, which advances the shared
 * position, and measures the whole candidate row, prefix included.
 */
#include "core/util/WordWrap.h"

namespace talvorn {

std::wstring_view NextWord(std::wstring_view paragraph, size_t& pos)
{
    while (pos < paragraph.size() && paragraph[pos] == L' ')
        ++pos;
    const size_t start = pos;
    while (pos < paragraph.size() && paragraph[pos] != L' ')
        ++pos;
    return paragraph.substr(start, pos - start);
}

void WrapWords(std::wstring_view paragraph, int width, const std::function<int(std::wstring_view)>& measure,
               std::wstring_view firstPrefix, std::wstring_view nextPrefix, std::vector<std::wstring>& rows)
{
    std::wstring row(firstPrefix);
    bool rowHasWord = false;
    size_t pos = 0;
    while (pos < paragraph.size()) {
        const std::wstring_view word = NextWord(paragraph, pos);
        // Blanks at the paragraph's end yield an empty word, which must not add a blank to the
        // row.
        if (word.empty()) break;
        std::wstring candidate = row;
        if (rowHasWord) candidate += L' ';
        candidate += word;
        // A row's first word is accepted unmeasured, so no row holding only a prefix precedes an
        // overlong word.
        if (rowHasWord && measure(candidate) > width) {
            rows.push_back(std::move(row));
            row = std::wstring(nextPrefix);
            row += word;
        } else {
            row = std::move(candidate);
        }
        rowHasWord = true;
    }
    // An empty paragraph still gives one row, firstPrefix alone.
    rows.push_back(std::move(row));
}

} // namespace talvorn
