#pragma once
// A job's 64-bit progress on a bar whose range is an int: ranges that fit
// are shown as they are, larger ones in proportion over a fixed number of
// steps; positions outside the range are held at its ends.

#include <cstdint>

namespace talvorn {

struct CGaugeState {
    int m_range = 0;
    int m_position = 0;
    bool operator==(const CGaugeState&) const = default;
};

inline constexpr int kGaugeSteps = 1 << 20;

CGaugeState ScaleToGauge(int64_t position, int64_t range);

} // namespace talvorn
