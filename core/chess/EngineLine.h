#pragma once
// The report of one engine line as the notation reads it: a book flag, the
// score (centipawns from the side to move of the analysed position; mate
// scores as in EvalValue) and the line's moves from the analysed position.
// An engine's line also carries its place among several lines (1-based
// index), its depth, the search time so far and the analysed position's
// identity (hash key and move number), so that a line that arrives for an
// earlier position is told apart.

#include "core/chess/MoveNode.h"

#include <cstdint>
#include <vector>

namespace talvorn {

struct CEngineLine {
    bool m_book = false;
    int m_score = 0;
    std::vector<CMoveNode> m_moves; // at least one
    int m_index = 1;
    int m_depth = 0;
    int64_t m_elapsed = 0; // milliseconds
    int m_moveNumber = 0;
    uint32_t m_positionKey = 0;
};

} // namespace talvorn
