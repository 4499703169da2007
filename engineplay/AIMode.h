#pragma once
// The playing level of the engine: fixed depth, time per move or a time
// control, and its stored form (the "AIKernel:AIMode" blob): one type byte,
// then the type's value, integers little endian. The blob comes from the
// settings file, so a damaged one loads as the default level.

#include "core/chess/TimeControl.h"

#include <cstdint>
#include <span>
#include <vector>

namespace talvorn {

class CAIMode {
public:
    enum Type : int32_t { kFixedDepth = 1, kTimePerMove = 2, kTimeControl = 3 };
    static constexpr int32_t kDefaultMoveTime = 5000;

    CAIMode() = default;
    static CAIMode Depth(int32_t depth);
    static CAIMode MoveTime(int32_t milliseconds);
    static CAIMode Control(const CTimeControl& timeControl);

    // Copying keeps only the value of the type in force.
    CAIMode(const CAIMode& other) { *this = other; }
    CAIMode& operator=(const CAIMode& other);
    // Same type and the same value of that type.
    friend bool operator==(const CAIMode& a, const CAIMode& b);

    int32_t m_type = kTimePerMove;
    CTimeControl m_timeControl;
    int32_t m_depth = 0;
    int32_t m_moveTime = kDefaultMoveTime;

    std::vector<uint8_t> ToBlob() const;
    // A missing, short or unknown blob, type 0, or a period count past the
    // blob's bytes gives the default level (time per move, 5000 ms).
    static CAIMode FromBlob(std::span<const uint8_t> blob);
};

} // namespace talvorn
