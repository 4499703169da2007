#include "core/chess/TimeControl.h"

namespace talvorn {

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
