#pragma once
// The engine's lines as the lines area shows them in a width: each line
// broken between its moves (at its blanks) into rows that fit, the rows
// after its first indented, so a long line reads whole without scrolling
// sideways. A single move wider than the width keeps a row of its own.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

struct CWrappedLines {
    std::vector<std::wstring> m_rows;
    // The row each line starts at.
    std::vector<int> m_firstRow;
};

CWrappedLines WrapEngineLines(const std::vector<std::wstring>& lines, int width,
                              const std::function<int(std::wstring_view)>& measure, std::wstring_view indent = L"    ");

} // namespace talvorn
