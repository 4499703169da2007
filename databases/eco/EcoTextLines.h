#pragma once
// The lines of the ECO data's UTF-8 text files, without their line ends
// ("\n" or "\r\n").

#include <functional>
#include <string_view>

namespace talvorn {

inline void ForEachEcoTextLine(std::string_view text, const std::function<void(std::string_view line)>& visit)
{
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        visit(line);
    }
}

} // namespace talvorn
