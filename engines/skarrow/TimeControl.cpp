#include "engines/skarrow/Driver.h"
#include "engines/skarrow/EngineGlobals.h"

#include <algorithm>
#include <chrono>

namespace skarrow {

namespace {

constexpr int64_t kNoTimeLimit = 0x40000000;
constexpr int64_t kLargestTimeMs = 0x7FFFFFFF;

// The time kept back from the clock for the host's own work and the way of
// the move to the board: a second, and a quarter of a clock shorter than
// four seconds, so that a short clock is never spent to its end.
int64_t Reserve(int64_t timeMs) { return std::min<int64_t>(1000, timeMs / 4); }

// Below this clock the allocation lives on the increment: `increments`
// increments, or that many seconds for an increment of a second or more.
int64_t ShortClockMark(int64_t increments, int64_t incrementMs)
{
    return std::max<int64_t>(std::min(increments * 1000, increments * incrementMs), 1000);
}

// A fixed time per move is searched to its end less this margin, in which the
// last clock poll falls and the answer reaches the host.
int64_t MoveTimeMargin(int64_t moveTimeMs) { return std::min<int64_t>(50, moveTimeMs / 16); }

} // namespace

int64_t NowMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ThinkClock RecordClock(const EngThinkRecord& think)
{
    return ThinkClock{int64_t{think.seconds} * 1000, int64_t{think.increment} * 1000, 0};
}

TimeAllocation AllocateTime(const EngThinkRecord& think) { return AllocateTime(think, RecordClock(think)); }

TimeAllocation AllocateTime(const EngThinkRecord& think, const ThinkClock& clock)
{
    TimeAllocation time{};
    const int64_t timeMs = std::clamp<int64_t>(clock.timeMs, 0, kLargestTimeMs);
    time.clock = timeMs - Reserve(timeMs);
    time.increment = std::clamp<int64_t>(clock.incrementMs, 0, kLargestTimeMs);
    const int movesToGo = think.movesToGo;
    if (movesToGo == 0) {
        // A move time: no later move needs any of it.
        time.clock = timeMs - MoveTimeMargin(timeMs);
        time.target = time.absolute = time.clock;
        time.fixedTime = true;
    } else if (movesToGo == 32767) {
        if (time.increment > 0) {
            // A short clock lives on the increment: below 30 s the increment
            // alone, below 15 s half of it. An increment under a second
            // moves those marks down to 30 and 15 increments, so that a
            // clock of a few seconds holding many increments is still spent,
            // but never below a second: a clock that short keeps what it has.
            time.target = time.clock / 30 + time.increment;
            if (time.clock < ShortClockMark(15, time.increment))
                time.target = time.increment / 2;
            else if (time.clock < ShortClockMark(30, time.increment))
                time.target = time.increment;
            time.absolute = time.clock / 2;
        } else {
            time.target = time.clock / 35;
            time.absolute = std::min(6 * time.target, time.clock / 2);
        }
    } else {
        time.target = time.clock / movesToGo;
        time.absolute = std::min(6 * time.target, time.clock / 2);
    }
    time.depthLimit = std::max(clock.depthLimit, 0);
    if (think.searchMode == 2 || think.searchMode == 3) {
        time.depthLimit = think.depth;
        time.target = time.absolute = kNoTimeLimit;
        time.fixedTime = false;
    }
    return time;
}

int CheckTime(int softAnswer)
{
    const SearchState& s = g_search;
    const int64_t elapsed = NowMilliseconds() - s.searchStartMs;
    const int64_t target = s.time.target;
    int picked = 0;
    for (int i = 0; i < s.rootMoveCount; ++i)
        if (s.rootMoves[i].flags & kPickedMove) ++picked;
    const int soft = picked == 1 ? 1 : softAnswer;
    const bool firstFailedLow = s.rootMoveCount > 0 && (s.rootMoves[0].flags & kFailLowMarks);
    // The first iteration always ends, so that a searched move stands; from
    // the second on the absolute limit holds.
    if (g_iterationDepth <= 1 || s.ponderActive) return 0;
    if (elapsed > s.time.absolute) return 1;
    if (g_iterationDepth <= 2 || s.time.fixedTime) return 0;
    if (s.easyMove && target > 1000 && elapsed >= target / 3) return 1;
    if (elapsed < target) return 0;
    if (s.bestRootScore == s.aspirationLow && !firstFailedLow && picked == 1) return 1;
    const int p = s.previousIterationScore;
    const int score = s.bestRootScore;
    if ((score >= p - 24 && !firstFailedLow) || (score > 350 && score >= p - 50))
        return elapsed <= 2 * target ? soft : 1;
    if (elapsed * 2 < 5 * target && elapsed + 5000 < s.time.clock) return 0;
    if ((score >= p - 67 && !firstFailedLow) || score > 550) return soft;
    if (elapsed >= 7 * target) return 1;
    if (elapsed + 5000 < s.time.clock) return 0;
    return 1;
}

} // namespace skarrow
