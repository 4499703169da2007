// Move-ordering memory of the search: history values by piece and square and
// the killer moves by ply.
#pragma once

#include <cstdint>

#include "engines/quendra/EngineTypes.h"

namespace quendra {

struct MoveOrderingTables {
    uint8_t cutRatio[12][64];   // 256 * cut-offs / tries, clamped to 255
    uint16_t history[12][64];   // quiet-move history value
    uint16_t tries[12][64];
    uint16_t cutoffs[12][64];
    EngineMove killer[2][64];
};

extern MoveOrderingTables g_ordering;

void ClearMoveOrderingTables();

} // namespace quendra
