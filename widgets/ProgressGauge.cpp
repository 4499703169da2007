/*
 * Fits 64-bit progress into int values; a range of zero or less gives an empty gauge.
 */
#include "widgets/ProgressGauge.h"

#include <algorithm>
#include <limits>

namespace talvorn {

CGaugeState ScaleToGauge(int64_t position, int64_t range)
{
    if (range <= 0) return {};
    position = std::clamp<int64_t>(position, 0, range);
    if (range <= std::numeric_limits<int>::max()) return {static_cast<int>(range), static_cast<int>(position)};
    // The product can exceed 64 bits, hence the wider type. Half of a 2^40 range gives step
    // 524288.
    const auto scaled = static_cast<__int128>(position) * kGaugeSteps / range;
    return {kGaugeSteps, static_cast<int>(scaled)};
}

} // namespace talvorn
