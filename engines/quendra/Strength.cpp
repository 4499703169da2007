/*
 * Converts between search speed and Elo by straight-line interpolation in kEloBySpeed, whose entry
 * k is the rating at 2^k nodes per second. The calibration sets the rating range, and a chosen
 * rating becomes targetNodeRate, which CheckTime enforces by sleeping while the limit flag is set.
 * A target of 0 means no limit.
 */
#include "engines/quendra/Strength.h"

#include "engines/quendra/EngineState.h"

namespace quendra {

StrengthState g_strength;

namespace {
constexpr int kDefaultElo = 1800;
}

int NodeRateToElo(uint32_t rate)
{
    if (rate < 1) rate = 1;
    int k = 0;
    if (rate > 2) {
        while (k < 31 && (uint64_t(1) << (k + 1)) < rate)
            ++k;
    }
    // Past the table's end the last step's slope would read beyond it.
    if (k > 26) k = 26;
    // For a rate of 3000, k is 11 and base 2048, so the result is 2450 + 110 * 952 / 2048 = 2501
    // Elo.
    const uint32_t base = 1u << k;
    const uint32_t step = static_cast<uint32_t>(kEloBySpeed[k + 1] - kEloBySpeed[k]);
    const uint64_t over = rate > base ? uint64_t(rate - base) : 0;
    uint64_t elo = uint64_t(kEloBySpeed[k]) + uint64_t(step) * over / base;
    return elo > uint64_t(kEloBySpeed[27]) + 10000 ? kEloBySpeed[27] + 10000 : static_cast<int>(elo);
}

uint32_t EloToNodeRate(int elo)
{
    if (elo < 1400) {
        // One node per second less for each 25 Elo: 1000 gives 40 - 16 = 24.
        const int rate = 40 - (1400 - elo) / 25;
        return rate > 1 ? static_cast<uint32_t>(rate) : 1u;
    }
    int k = 0;
    while (k < 26 && kEloBySpeed[k + 1] < elo)
        ++k;
    const uint64_t base = uint64_t(1) << k;
    // For 1800, k is 6 and base 64, so the rate is 64 + 100 * 64 / 200 = 96.
    const uint64_t rate = base + uint64_t(elo - kEloBySpeed[k]) * base / uint64_t(kEloBySpeed[k + 1] - kEloBySpeed[k]);
    return rate < 40 ? 40u : static_cast<uint32_t>(rate);
}

void SetEloRangeFromSpeed(uint64_t calibrationNodes)
{
    const uint64_t rate = calibrationNodes * 10;
    g_strength.measuredNodeRate = rate > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(rate);
    g_strength.minElo = 750;
    g_strength.maxElo = NodeRateToElo(g_strength.measuredNodeRate);
    // The announced default rating, kept inside the measured range.
    g_strength.strengthElo = kDefaultElo <= g_strength.maxElo ? kDefaultElo : g_strength.maxElo;
    if (g_engine.searchFlags & kFlagStrengthLimited) g_strength.targetNodeRate = EloToNodeRate(g_strength.strengthElo);
    g_engine.reportSwitch = 2;
}

void SetStrengthElo(int elo)
{
    // A rating outside the range is dropped and the old one stays. While the limit is off only
    // strengthElo changes, and LimitStrengthOn derives the rate later.
    if (elo < g_strength.minElo || elo > g_strength.maxElo) return;
    g_strength.strengthElo = elo;
    if (g_engine.engineFlags & kFlagStrengthLimited) g_strength.targetNodeRate = EloToNodeRate(elo);
}

void LimitStrengthOn()
{
    g_engine.engineFlags |= kFlagStrengthLimited;
    g_engine.searchFlags |= kFlagStrengthLimited;
    g_strength.targetNodeRate = EloToNodeRate(g_strength.strengthElo);
}

void LimitStrengthOff()
{
    g_engine.engineFlags &= ~kFlagStrengthLimited;
    g_engine.searchFlags &= ~kFlagStrengthLimited;
    g_strength.targetNodeRate = 0;
}

void ResetStrengthDefaults()
{
    g_strength.targetNodeRate = 0;
    g_engine.engineFlags &= ~kFlagStrengthLimited;
    g_engine.searchFlags &= ~kFlagStrengthLimited;
}

} // namespace quendra
