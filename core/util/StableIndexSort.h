#pragma once
// Stable sorting of records by a comparison that returns <0, 0 or >0:
// records the comparison finds equal keep their earlier order.

#include <algorithm>
#include <span>

namespace talvorn {

template <typename Record, typename Compare>
void StableIndexSort(std::span<Record> records, Compare compare)
{
    std::stable_sort(records.begin(), records.end(),
                     [&compare](const Record& a, const Record& b) { return compare(a, b) < 0; });
}

} // namespace talvorn
