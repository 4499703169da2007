#include "engines/skarrow/Driver.h"
#include "engines/skarrow/EngineGlobals.h"

#include <algorithm>
#include <chrono>

namespace skarrow {

int64_t NowMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TimeAllocation AllocateTime(const EngThinkRecord& think)
{
    TimeAllocation time{};
    const int64_t seconds = think.seconds;
    time.clock = static_cast<int>(std::clamp<int64_t>(seconds * 100 - 100, 50, 0x3FFFFFFF));
    time.increment = static_cast<int>(std::min<int64_t>(int64_t{think.increment} * 100, 0x3FFFFFFF));
    const int movesToGo = think.movesToGo;
    if (movesToGo == 32767) {
        if (time.increment > 0) {
            time.target = time.clock / 30 + time.increment;
            if (time.clock < 1500)
                time.target = time.increment / 2;
            else if (time.clock < 3000)
                time.target = time.increment;
            time.absolute = time.clock / 2;
        } else {
            time.target = time.clock / 35;
            time.absolute = std::min(6 * time.target, time.clock / 2);
        }
    } else {
        time.target = movesToGo == 0 ? time.clock : time.clock / movesToGo;
        time.absolute = static_cast<int>(std::min<int64_t>(int64_t{6} * time.target, time.clock / 2));
    }
    if (think.searchMode == 2 || think.searchMode == 3) {
        time.depthLimit = think.depth;
        time.target = time.absolute = 0x40000000;
    }
    return time;
}

int CheckTime(int softAnswer)
{
    const SearchState& s = g_search;
    const int64_t elapsed = NowMilliseconds() / 10 - s.searchStartCs;
    const int64_t target = s.time.target;
    int picked = 0;
    for (int i = 0; i < s.rootMoveCount; ++i)
        if (s.rootMoves[i].flags & kPickedMove) ++picked;
    const int soft = picked == 1 ? 1 : softAnswer;
    const bool firstFailedLow = s.rootMoveCount > 0 && (s.rootMoves[0].flags & kFailLowMarks);
    if (g_iterationDepth <= 2 || s.ponderActive) return 0;
    if (elapsed > s.time.absolute) return 1;
    if (s.easyMove && target > 100 && elapsed >= target / 3) return 1;
    if (elapsed < target) return 0;
    if (s.bestRootScore == s.aspirationLow && !firstFailedLow && picked == 1) return 1;
    const int p = s.previousIterationScore;
    const int score = s.bestRootScore;
    if ((score >= p - 24 && !firstFailedLow) || (score > 350 && score >= p - 50))
        return elapsed <= 2 * target ? soft : 1;
    if (elapsed * 2 < 5 * target && elapsed + 500 < s.time.clock) return 0;
    if ((score >= p - 67 && !firstFailedLow) || score > 550) return soft;
    if (elapsed >= 7 * target) return 1;
    if (elapsed + 500 < s.time.clock) return 0;
    return 1;
}

} // namespace skarrow
