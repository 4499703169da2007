#include "core/chess/TimeControl.h"

#include "platform/Exception.h"

namespace talvorn {

namespace {

const TimeControlPeriod* PeriodOrNone(const CTimeControl& timeControl, int index)
{
    if (timeControl.IsEmpty()) return nullptr;
    if (index < 0 || index >= timeControl.GetSize()) throw CInvalidArgException(L"time-control period index");
    return &timeControl.m_periods[static_cast<size_t>(index)];
}

} // namespace

int CTimeControl::GetPeriodMinutes(int index) const
{
    const TimeControlPeriod* period = PeriodOrNone(*this, index);
    return period != nullptr ? period->time / 60000 : 0;
}

int CTimeControl::GetPeriodIncrementSeconds(int index) const
{
    const TimeControlPeriod* period = PeriodOrNone(*this, index);
    return period != nullptr ? period->increment / 1000 : 0;
}

int FindPeriodForMove(const CTimeControl& timeControl, int moveIndex, int& movesLeft)
{
    movesLeft = 0;
    if (timeControl.IsEmpty()) return -1;
    const int64_t m = moveIndex;
    int64_t total = 0;
    const int count = timeControl.GetSize();
    for (int i = 0; i < count; ++i) {
        const int64_t moves = timeControl.GetAt(i).moves;
        // A period without a positive length is in force from here on; a
        // negative length would otherwise never advance the search.
        if (moves <= 0) return i;
        total += moves;
        if (total > m) {
            movesLeft = static_cast<int>(total - m);
            return i;
        }
    }
    // The last period repeats: the first repetition that passes move m.
    const int64_t length = timeControl.GetAt(count - 1).moves;
    const int64_t repetitions = (m - total) / length + 1;
    total += repetitions * length;
    movesLeft = static_cast<int>(total - m);
    return count - 1;
}

} // namespace talvorn
