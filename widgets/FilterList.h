#pragma once
// File-type filters of the file dialog: a text of descriptions and pattern
// lists, each followed by "|" ("Documents (*.krhtm)|*.krhtm||"), read into
// (pattern list, description) pairs.

#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

struct CFilterPair {
    std::wstring m_pattern;
    std::wstring m_description;
    friend bool operator==(const CFilterPair&, const CFilterPair&) = default;
};

// Appends the text's pairs. Consecutive separators count as one; a
// description without a pattern list ends the reading.
void ParseFilterString(std::wstring_view text, std::vector<CFilterPair>& filters);
// The pattern list of the pair at index; "*.*" for a negative or unknown index.
std::wstring FilterPatternAt(const std::vector<CFilterPair>& filters, int index);

} // namespace talvorn
