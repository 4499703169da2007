/*
 * Turns each engine line into one or more rows and records where it starts, measuring widths
 * through the caller's function.
 */
#include "views/EngineLineWrap.h"

#include "core/util/WordWrap.h"

#include <algorithm>

namespace talvorn {

CWrappedLines WrapEngineLines(const std::vector<std::wstring>& lines, int width,
                              const std::function<int(std::wstring_view)>& measure, std::wstring_view indent)
{
    CWrappedLines wrapped;
    for (const std::wstring& line : lines) {
        wrapped.m_firstRow.push_back(static_cast<int>(wrapped.m_rows.size()));
        if (measure(line) <= width) {
            wrapped.m_rows.push_back(line);
            continue;
        }
        // The blanks that lead a row (the list form's "  (0.35) ...") stay.
        const std::wstring_view text(line);
        // A line of blanks finds no other character; the minimum then takes its whole length, so
        // both substrings stay in range.
        const size_t lead = std::min(text.find_first_not_of(L' '), text.size());
        WrapWords(text.substr(lead), width, measure, text.substr(0, lead), indent, wrapped.m_rows);
    }
    return wrapped;
}

} // namespace talvorn
