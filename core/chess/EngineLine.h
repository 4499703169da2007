#pragma once
// The report of one engine line as the notation reads it: a book flag, the
// score (centipawns from the side to move of the analysed position; mate
// scores as in EvalValue) and the line's moves from the analysed position.

#include "core/chess/MoveNode.h"

#include <vector>

namespace talvorn {

struct CEngineLine {
    bool m_book = false;
    int m_score = 0;
    std::vector<CMoveNode> m_moves; // at least one
};

} // namespace talvorn
