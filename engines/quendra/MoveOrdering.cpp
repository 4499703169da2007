#include "engines/quendra/MoveOrdering.h"

#include <cstring>

namespace quendra {

MoveOrderingTables g_ordering;

void ClearMoveOrderingTables() {
    std::memset(&g_ordering, 0, sizeof g_ordering);
    for (auto& row : g_ordering.tries)
        for (uint16_t& t : row) t = 1;
}

} // namespace quendra
