// Playing strength: the Elo range measured by the speed calibration, the
// target node rate of a chosen rating, and the settings of the strength
// options.
#pragma once

#include <cstdint>

namespace quendra {

inline constexpr int kEloBySpeed[28] = {750,  860,  970,  1080, 1190, 1300, 1700, 1900, 2050, 2200,
                                        2330, 2450, 2560, 2660, 2750, 2830, 2900, 2965, 3025, 3080,
                                        3130, 3180, 3230, 3280, 3330, 3380, 3430, 3480};

struct StrengthState {
    uint32_t measuredNodeRate = 0;
    int minElo = 750;
    int maxElo = 2500;
    int strengthElo = 1800;
    uint32_t targetNodeRate = 0;
};

extern StrengthState g_strength;

// Elo reached at `rate` nodes per second.
int NodeRateToElo(uint32_t rate);
uint32_t EloToNodeRate(int elo);
// From the nodes of the 100 ms calibration search.
void SetEloRangeFromSpeed(uint64_t calibrationNodes);
void SetStrengthElo(int elo);
void LimitStrengthOn();
void LimitStrengthOff();
void ResetStrengthDefaults();

// The ply from which a search at a limited rating evaluates nodes as leaves,
// for the iteration at `iterationDepth`.
int StrengthPlyHorizon(int elo, int iterationDepth);
// Below 1400 Elo, after the iterations: may swap a weaker root move into first
// place (reported as the new line). `lastMoveTarget` is the destination of the
// move that led to the root, -1 when none. Returns the chosen entry's former
// index, 0 when the best stays.
int ChooseWeakerRootMove(int elo, int lastMoveTarget);

} // namespace quendra
