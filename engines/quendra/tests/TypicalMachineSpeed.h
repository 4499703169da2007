// The engine's pruning margin follows the node rate that its start-up
// calibration measures, a 100 ms search whose count swings with the load of
// the machine: a busy machine can measure a slow one. Tests that expect a
// particular tree, move or game set the measure of a typical machine after
// the start-up, so they see the same search however loaded the machine is.
#pragma once

#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/Strength.h"

namespace quendra {

// Nodes of the 100 ms calibration on a typical machine; any count from 547
// on gives the margin every ordinary machine gets.
inline constexpr uint64_t kTypicalCalibrationNodes = 20000;

inline void AssumeTypicalMachineSpeed() { SetEloRangeFromSpeed(kTypicalCalibrationNodes); }

// After start-up: the typical machine's speed, and no positions read from or
// written to the learning file, which other tests and runs write.
inline void PrepareRepeatableSearches()
{
    AssumeTypicalMachineSpeed();
    ApplyPositionLearning(false);
}

} // namespace quendra
