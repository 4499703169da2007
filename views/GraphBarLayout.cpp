/*
 * Turns segment values into adjoining places: a first pass sums the values and finds the last
 * non-zero one, a second walks up to it with a running x.
 */
#include "views/GraphBarLayout.h"

#include <cstdio>

namespace talvorn {

std::vector<CGraphSegmentPlace> LayoutGraphBar(const std::vector<CGraphSegment>& segments, int width, bool showValues)
{
    double total = 0;
    int last = -1;
    for (size_t k = 0; k < segments.size(); ++k) {
        total += segments[k].m_value;
        if (segments[k].m_value != 0) last = static_cast<int>(k);
    }
    std::vector<CGraphSegmentPlace> places;
    // Values of opposite sign can cancel out, and the shares below divide by this total.
    if (last < 0 || total == 0) return places;
    int x = 0;
    for (int k = 0; k <= last; ++k) {
        const CGraphSegment& segment = segments[static_cast<size_t>(k)];
        const double share = segment.m_value / total;
        CGraphSegmentPlace place;
        place.m_x = x;
        // The cast drops fractions, so the last place takes the remainder: values 1, 1, 1 over
        // width 100 give 33, 33 and 34.
        place.m_width = k == last ? width - x : static_cast<int>(share * width);
        char label[32];
        if (showValues)
            std::snprintf(label, sizeof label, "%d", segment.m_value);
        else
            std::snprintf(label, sizeof label, "%0.0lf%%", share * 100);
        place.m_label.assign(label, label + std::char_traits<char>::length(label));
        x += place.m_width;
        places.push_back(std::move(place));
    }
    return places;
}

} // namespace talvorn
