// How a limited playing strength shapes the search: a shallower evaluation
// horizon the weaker the rating, and below 1400 an occasional weaker root
// move chosen in place of the best.
#include <algorithm>

#include "engines/quendra/EngineState.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/Reports.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/Strength.h"

namespace quendra {

int StrengthPlyHorizon(int elo, int iterationDepth)
{
    const int extra = elo >= 1450 ? (elo - 1350) / 50 : 1;
    // The first iterations of a strong rating keep a short horizon, so they
    // stay quick.
    constexpr int kEarlyHorizon[5] = {1, 4, 6, 8, 10};
    const int horizon = iterationDepth < 5 && extra > kEarlyHorizon[iterationDepth] ? kEarlyHorizon[iterationDepth]
                                                                                    : iterationDepth + extra;
    return std::min(horizon, kPlyHorizon);
}

int ChooseWeakerRootMove(int elo, int lastMoveTarget)
{
    SearchState& s = g_search;
    const uint32_t d = static_cast<uint32_t>(std::max(1450 - elo, 0));
    const int k = static_cast<int>(d / 50);
    int n = std::min(k, s.rootCount - 1);
    if (n <= 0) return 0;
    // Recaptures and other captures narrow the candidates to the moves above
    // them: a weak player still sees what hangs most of the time.
    for (int i = n; i >= 1; --i) {
        const EngineMove move = s.root[i].move;
        if (MoveTo(move) == lastMoveTarget && (NextRandom() & 16383) > d) {
            n = i;
            continue;
        }
        if (MoveKindOf(move) >= kMoveCapture && (NextRandom() & 2047) > d) n = i;
    }
    const int best = s.root[0].score;
    for (int i = n; i >= 1; --i) {
        if ((NextRandom() & 4095) >= d) continue;
        const uint32_t r = NextRandom();
        if (best < s.root[i].score + static_cast<int>((r & 7) + 1) * k * k) {
            std::swap(s.root[0], s.root[i]);
            const RootMoveEntry& chosen = s.root[0];
            ReportPv(chosen.line, kPvBufferMoves, 0, chosen.score, s.completedDepth,
                     std::max(s.selectiveDepth - 1, s.completedDepth));
            return i;
        }
    }
    return 0;
}

} // namespace quendra
