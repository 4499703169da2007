/*
 * Builds, copies, compares and stores playing levels as a tagged value: m_type decides which one
 * of the depth, move time and time control fields counts. The factories start from the default
 * level and set one field. ToBlob and FromBlob share one layout and must change together, and
 * FromBlob rebuilds the level through the same factories.
 */
#include "engineplay/AIMode.h"

namespace talvorn {

namespace {

void PutInt(std::vector<uint8_t>& out, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(bits >> shift));
}

bool GetInt(std::span<const uint8_t>& in, int32_t& value)
{
    // A short input leaves both the span and the value untouched.
    if (in.size() < 4) return false;
    // The top byte is made unsigned before the shift, because a byte of 128 or more moved up 24
    // bits would not fit a signed int. Bytes 136, 19, 0, 0 give 136 + 19 * 256 = 5000.
    value = static_cast<int32_t>(in[0] | in[1] << 8 | in[2] << 16 | static_cast<uint32_t>(in[3]) << 24);
    in = in.subspan(4);
    return true;
}

} // namespace

CAIMode CAIMode::Depth(int32_t depth)
{
    CAIMode mode;
    mode.m_type = kFixedDepth;
    mode.m_depth = depth;
    return mode;
}

CAIMode CAIMode::MoveTime(int32_t milliseconds)
{
    CAIMode mode;
    mode.m_moveTime = milliseconds;
    return mode;
}

CAIMode CAIMode::Control(const CTimeControl& timeControl)
{
    CAIMode mode;
    mode.m_type = kTimeControl;
    mode.m_timeControl = timeControl;
    return mode;
}

CAIMode& CAIMode::operator=(const CAIMode& other)
{
    if (this == &other) return *this;
    // Assignment leaves the fields of other types as they were in the target, so read only the
    // field that m_type selects.
    m_type = other.m_type;
    switch (m_type) {
    case kFixedDepth: m_depth = other.m_depth; break;
    case kTimePerMove: m_moveTime = other.m_moveTime; break;
    case kTimeControl: m_timeControl = other.m_timeControl; break;
    default: break;
    }
    return *this;
}

bool operator==(const CAIMode& a, const CAIMode& b)
{
    if (a.m_type != b.m_type) return false;
    switch (a.m_type) {
    case CAIMode::kFixedDepth: return a.m_depth == b.m_depth;
    case CAIMode::kTimePerMove: return a.m_moveTime == b.m_moveTime;
    case CAIMode::kTimeControl: return a.m_timeControl == b.m_timeControl;
    default: return true;
    }
}

std::vector<uint8_t> CAIMode::ToBlob() const
{
    std::vector<uint8_t> out{static_cast<uint8_t>(m_type)};
    if (m_type == kFixedDepth) {
        PutInt(out, m_depth);
    } else if (m_type == kTimePerMove) {
        PutInt(out, m_moveTime);
    } else if (m_type == kTimeControl) {
        PutInt(out, m_timeControl.GetSize());
        for (const TimeControlPeriod& period : m_timeControl.m_periods) {
            PutInt(out, period.time);
            PutInt(out, period.increment);
            PutInt(out, period.moves);
        }
    }
    return out;
}

CAIMode CAIMode::FromBlob(std::span<const uint8_t> blob)
{
    if (blob.empty()) return CAIMode();
    const int type = blob[0];
    blob = blob.subspan(1);
    int32_t value = 0;
    if (type == kFixedDepth && GetInt(blob, value)) return Depth(value);
    if (type == kTimePerMove && GetInt(blob, value)) return MoveTime(value);
    // GetInt has already moved past the count here, so the size is that of the periods alone, 12
    // bytes each: 30 bytes left allow a count of 2. Dividing the size avoids the overflow that
    // multiplying a huge count could cause.
    if (type == kTimeControl && GetInt(blob, value) && value >= 0 && static_cast<size_t>(value) <= blob.size() / 12) {
        CTimeControl control;
        for (int32_t i = 0; i < value; ++i) {
            TimeControlPeriod period;
            // The results can be ignored, since the count check guarantees 12 bytes for each
            // period.
            GetInt(blob, period.time);
            GetInt(blob, period.increment);
            GetInt(blob, period.moves);
            control.Add(period);
        }
        return Control(control);
    }
    return CAIMode();
}

} // namespace talvorn
