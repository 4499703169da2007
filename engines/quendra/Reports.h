// The search's reports to the host, each a call of one callback of the record
// the host handed over.
#pragma once

#include <cstdint>

#include "engines/quendra/EngineTypes.h"

namespace quendra {

void SendDepth(int depth, int selectiveDepth);
void SendCurrentMove(int number, EngineMove move);
void SendBestMove(EngineMove best, EngineMove ponder);
void SendSearchStarted();
// pvMoves[0] is not part of the line; the moves start at pvMoves[1] and end
// at the first 0 (or after `capacity` words).
void ReportPv(const uint16_t* pvMoves, int capacity, int pvIndex, int score, int depth, int selectiveDepth);

// Host units of a score: mate plies for |score| beyond the mate bound, else
// centipawns. Returns true for a mate.
bool ScoreToHostUnits(int score, int* value);

} // namespace quendra
