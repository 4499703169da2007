#pragma once
// Time controls: a list of periods, each with a time, an increment per move
// and a number of full moves (0: the rest of the game). When the moves of all
// periods are used up, the last period repeats.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace talvorn {

struct TimeControlPeriod {
    int32_t time = 0;      // milliseconds added to both clocks when the period begins
    int32_t increment = 0; // milliseconds added after each move of a side
    int32_t moves = 0;     // full moves the period lasts; 0 (or less) for the rest of the game

    friend bool operator==(const TimeControlPeriod&, const TimeControlPeriod&) = default;
};

class CTimeControl {
public:
    bool IsEmpty() const { return m_periods.empty(); }
    int GetSize() const { return static_cast<int>(m_periods.size()); }
    const TimeControlPeriod& GetAt(int index) const { return m_periods.at(static_cast<size_t>(index)); }
    void Add(const TimeControlPeriod& period) { m_periods.push_back(period); }
    void RemoveAll() { m_periods.clear(); }

    // The period's time in whole minutes and its increment in whole seconds
    // (truncated); 0 without any period. An index past the last period throws
    // CInvalidArgException.
    int GetPeriodMinutes(int index) const;
    int GetPeriodIncrementSeconds(int index) const;

    friend bool operator==(const CTimeControl&, const CTimeControl&) = default;

    std::vector<TimeControlPeriod> m_periods;
};

// The index of the period in force at full move `moveIndex` (from 0 at the
// start of the game) and the moves left in it (0 when it lasts to the end);
// -1 and 0 for an empty time control. A period with a negative number of
// moves counts as lasting to the end of the game.
int FindPeriodForMove(const CTimeControl& timeControl, int moveIndex, int& movesLeft);

} // namespace talvorn
