#include "views/EngineLineWrap.h"

#include <algorithm>

namespace talvorn {

namespace {

void WrapLine(std::wstring_view line, int width, const std::function<int(std::wstring_view)>& measure,
              std::wstring_view indent, std::vector<std::wstring>& rows)
{
    // The blanks that lead a row (the list form's "  (0.35) ...") stay.
    const size_t lead = std::min(line.find_first_not_of(L' '), line.size());
    std::wstring row(line.substr(0, lead));
    bool rowHasWord = false;
    size_t pos = lead;
    while (pos < line.size()) {
        const size_t start = pos;
        pos = std::min(line.find(L' ', start), line.size());
        const std::wstring_view word = line.substr(start, pos - start);
        pos = std::min(line.find_first_not_of(L' ', pos), line.size());
        if (word.empty()) continue;
        std::wstring candidate = row;
        if (rowHasWord) candidate += L' ';
        candidate += word;
        if (rowHasWord && measure(candidate) > width) {
            rows.push_back(std::move(row));
            row = std::wstring(indent);
            row += word;
        } else {
            row = std::move(candidate);
        }
        rowHasWord = true;
    }
    rows.push_back(std::move(row));
}

} // namespace

CWrappedLines WrapEngineLines(const std::vector<std::wstring>& lines, int width,
                              const std::function<int(std::wstring_view)>& measure, std::wstring_view indent)
{
    CWrappedLines wrapped;
    for (const std::wstring& line : lines) {
        wrapped.m_firstRow.push_back(static_cast<int>(wrapped.m_rows.size()));
        if (measure(line) <= width)
            wrapped.m_rows.push_back(line);
        else
            WrapLine(line, width, measure, indent, wrapped.m_rows);
    }
    return wrapped;
}

} // namespace talvorn
