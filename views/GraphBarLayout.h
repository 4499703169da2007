#pragma once
// Where the segments of a graph bar lie: each takes its share of the width,
// the last non-zero one ends at the right edge, and each carries its label
// (its percentage, or its value).

#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

struct CGraphSegment {
    int m_value = 0;
    uint32_t m_fill = 0;  // 0x00BBGGRR
    uint32_t m_label = 0; // text colour
};

struct CGraphSegmentPlace {
    int m_x = 0;
    int m_width = 0;
    std::wstring m_label;
};

// One place per segment up to the last non-zero one; empty when there is no
// non-zero value.
std::vector<CGraphSegmentPlace> LayoutGraphBar(const std::vector<CGraphSegment>& segments, int width, bool showValues);

} // namespace talvorn
