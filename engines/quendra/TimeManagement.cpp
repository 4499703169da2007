/*
 * Decides how long a search may think and ends it by setting a stop code in g_search. The running
 * time totals of the game record and the periods in g_time give each side's clock;
 * AllocateMoveTime turns a clock into a base, a soft limit and a maximum, and the iteration
 * methods stretch or cut the base through the extension. A new extension counts only once
 * SetHardTimeLimit has run, which also polls CheckTime. CheckTime picks up a ponder hit, which
 * books the pondered time and restarts the move timer.
 */
#include "engines/quendra/TimeManagement.h"

#include <algorithm>

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/Reports.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/SearchWait.h"
#include "engines/quendra/Strength.h"
#include "engines/quendra/Variant.h"

namespace quendra {

TimeState g_time;

namespace {

constexpr int64_t kNoLimit = 2000000000;
constexpr uint32_t kCalibratedRateBefore = 3000;

uint32_t MeasuredRate() { return g_strength.measuredNodeRate ? g_strength.measuredNodeRate : kCalibratedRateBefore; }

// Nodes per second from the speed calibration: 12.1 keeps its reference rate
// at ten times that.
int64_t CalibratedNodesPerSecond() { return kVariant121 ? MeasuredRate() / 10 : MeasuredRate(); }

// Nodes until the next clock poll. Polls stay a few milliseconds of nodes
// apart at most: a search slower than the calibration (a busy machine) must
// not overrun its limit.
int PollSpacing(int64_t nodes)
{
    constexpr int64_t kMaxPollSpacing = 4096;
    return static_cast<int>(std::clamp<int64_t>(nodes, 1, kMaxPollSpacing));
}

void SetStop(int code)
{
    if (!g_search.stopCode) g_search.stopCode = code;
}

} // namespace

int MovesMade(int side)
{
    const EngineBoard& b = g_board;
    // With plyBase + plyCount at 8, side 0 has made 4 moves and side 1 has made 3; at 9 both have
    // made 4.
    return std::max(0, (b.plyBase - side + b.plyCount) / 2);
}

// The record keeps a running total per side, so the last two entries hold both totals: the current
// one if this side made that move, otherwise the one before.
uint32_t TimeUsed(int side)
{
    const EngineBoard& b = g_board;
    const GameHistoryEntry& current = b.gameRecord[b.plyCount];
    if (b.plyCount >= 1 && current.mover == side) return current.timeUsed;
    return b.plyCount >= 1 ? b.gameRecord[b.plyCount - 1].timeUsed : 0;
}

void ClearTimeControl()
{
    for (EngineTimePeriod& p : g_time.period)
        p = {0, 0, 0, kPeriodEmpty};
    g_engine.timeControlMode = kTimeModeNoClock;
    RestartClocks();
}

// Runs the side's moves and time through the periods in order; n and used shrink to what falls
// into the period reached, from which the clock is then set.
void UpdateSideClock(int side)
{
    if (g_engine.timeControlMode != kTimeModeClock) return;
    int64_t n = MovesMade(side);
    int64_t used = TimeUsed(side);
    for (int p = 0; p < 4; ++p) {
        const EngineTimePeriod& period = g_time.period[p];
        if (period.repeat == kPeriodEmpty) continue;
        if (period.repeat == kPeriodRestOfGame) {
            g_time.remaining[side] = static_cast<int>(period.time + int64_t(period.increment) * n - used);
            g_time.movesToGo[side] = 30;
            g_time.increment = period.increment;
            return;
        }
        if (period.repeat > 0 && n >= int64_t(period.moves) * period.repeat) {
            n -= int64_t(period.moves) * period.repeat;
            // The full allowance comes off, not the time spent, so time saved carries over to the
            // next period. A period of 0 moves with a positive repeat is passed at once.
            used -= (period.time + int64_t(period.moves) * period.increment) * period.repeat;
            continue;
        }
        const int64_t moves = std::max<int>(period.moves, 1);
        const int64_t q = n / moves, m = n % moves;
        g_time.movesToGo[side] = static_cast<int>(moves - m);
        // For 40 moves in 300000 ms without increment, 45 moves made give q = 1 and m = 5: 35
        // moves to go, and 600000 ms less the time used.
        g_time.remaining[side] = static_cast<int>(period.time * (q + 1) + int64_t(period.increment) * n - used);
        g_time.increment = period.increment;
        return;
    }
}

void RestartClocks()
{
    UpdateSideClock(kWhite);
    UpdateSideClock(kBlack);
    RestartMoveTimer();
}

void BeginTimeControl()
{
    EngineBoard& b = g_board;
    GameHistoryEntry& current = b.gameRecord[b.plyCount];
    GameHistoryEntry& previous = b.gameRecord[std::max(b.plyCount - 1, 0)];
    const uint32_t t = std::max(current.timeUsed, previous.timeUsed);
    // Both last records take the larger total. Period 0 is worth exactly that time, so once
    // UpdateSideClock has passed it, the new control starts with its full time.
    current.timeUsed = previous.timeUsed = t;
    g_time.period[0] = {static_cast<int32_t>(t), 0, static_cast<int16_t>(MovesMade(b.sideToMove)), 1};
}

void SetTimeControl(int movesToGo, int time, int increment)
{
    BeginTimeControl();
    g_time.period[1] = movesToGo > 0
        ? EngineTimePeriod{time, increment, static_cast<int16_t>(std::min(movesToGo, 30000)), kPeriodForEver}
        : EngineTimePeriod{time, increment, 30, kPeriodRestOfGame};
    g_time.period[2] = {0, 0, 0, kPeriodEmpty};
    g_time.period[3] = {0, 0, 0, kPeriodEmpty};
    g_engine.timeControlMode = kTimeModeClock;
    RestartClocks();
}

void RecordGameMoveTime(int side, int ply, int score, uint64_t nodes, int depth, int flags)
{
    EngineBoard& b = g_board;
    if (ply < 1 || ply >= kGameRecordLength) return;
    GameHistoryEntry& e = b.gameRecord[ply];
    const uint32_t elapsed = ElapsedMs();
    e.resultFlags = static_cast<uint16_t>(e.resultFlags | flags);
    // Two plies back is the same side's previous move, whose total grows by this one.
    // UpdateSideClock below reads the new total, so it has to come after this line.
    e.timeUsed = (ply >= 2 ? b.gameRecord[ply - 2].timeUsed : 0) + elapsed;
    if (score == -32768 && ply >= 2) {
        // A score of -32768 marks a move without one: it takes the previous ply's with the sign
        // turned. The clamp below keeps the marker out of the record.
        score = -b.gameRecord[ply - 1].score;
        if (depth == 0) depth = 1;
    }
    e.score = static_cast<int16_t>(std::clamp(score, -32767, 32767));
    e.notationWord = static_cast<uint16_t>(e.notationWord | (std::min(depth, 63) << 10));
    UpdateSideClock(side);
    (void)nodes;
    RestartMoveTimer();
}

// Returns the part of the clock that may be planned with, not the part held back: 60000 gives
// 60000 - 3750 - 1500 = 54750, and 1000 gives 1000 - 62 - 750 = 188. Below 2000 ms the last
// deduction is three quarters of the time, so the result stays at 0 or above.
int64_t ClockReserve(int64_t timeLeft)
{
    timeLeft = std::max<int64_t>(timeLeft, 0);
    return timeLeft - timeLeft / 16 - std::min<int64_t>(1500, timeLeft * 3 / 4);
}

int64_t MoveShareCap(int64_t reserve, int movesToGo, int64_t timeLeft, int64_t increment)
{
    const int64_t moves = std::clamp(movesToGo, 1, 30);
    const int64_t share = reserve * 3 / (moves + 2);
    // At or below the floor a move costs at most half the increment, so the clock gains the rest.
    if (moves > 1 && increment > 0 && timeLeft <= kClockFloorMs) return std::min(share, increment / 2);
    return share;
}

void AllocateMoveTime(int movesToGo, int timeLeft, int increment)
{
    g_time.extension = 0;
    g_time.ponderTime = 0;
    g_time.softLimit = kNoLimit;
    if (g_engine.timeControlMode == kTimeModeClock && g_searchMode.load() != kModeInfinite) {
        movesToGo = std::max(movesToGo, 1);
        const int64_t reserve = ClockReserve(timeLeft);
        // With 60000 ms, 30 moves and no increment or adjustments, total is 54750, per 1825 and
        // share 5132, so the base is 1825, the soft limit 1095 and the maximum 5132.
        const int64_t total = reserve + int64_t(movesToGo - 1) * (increment - increment / 16);
        int64_t per = total / std::min(movesToGo, 30);
        if ((g_engine.searchFlags & kFlagStrengthLimited) && g_strength.strengthElo < 1900) per -= per / 4;
        const int k = g_board.plyCount - g_time.bookEndPly - 1;
        if (k < 5 && k >= 0) per += (5 - k) * per / 16;
        if (g_engine.searchFlags & kFlagExtraTime) per += per / 4;
        const int64_t share = MoveShareCap(reserve, movesToGo, timeLeft, increment);
        g_time.base = std::min(per, share);
        g_time.softLimit = g_time.base * 6 / 10;
        // The extensions after a fail-low or a dropping score reach at most
        // the share, so that one hard move leaves time for the others.
        g_time.maximum = std::clamp(total / 2, g_time.base, share);
    } else {
        g_time.base = 238000000;
        g_time.maximum = 1524000000;
    }
    // 13 starts from a fixed base, 12.1 from its "Pruning" option.
    const int base = kVariant121 ? g_engine.searchParameters[kPruningBaseParameter] : g_time.pruningScale;
    const int threshold = PruningMargin(base, MeasuredRate(), g_time.base);
    g_search.pruningThreshold = threshold;
    // Cleared so that an old countdown cannot make CheckTime return before it sets the first poll
    // spacing.
    g_search.pollCountdown = 0;
    SetHardTimeLimit(true);
}

int PruningMargin(int base, int64_t referenceRate, int64_t targetMs)
{
    if (base < 16 || base > 240) return base;
    if (referenceRate < 256 || targetMs < 256) return base - 16;
    // In 64 bits: the calibrated rate of a fast machine passes 2^31 here.
    const int64_t speed = (referenceRate / 256) * std::min<int64_t>(targetMs / 256, 14400);
    // A rate of 512000 and 25600 ms give 2000 * 100 = 200000, which keeps the base; twice the time
    // gives 400000 and base + 16.
    if (speed < 153600) return base - 16;
    if (speed >= 307201) return base + 16;
    return base;
}

uint32_t SetHardTimeLimit(bool initialPoll)
{
    const int mode = g_searchMode.load();
    if (mode == kModeNormal) {
        if (g_search.iterationDepth > g_engine.depthLimit) SetStop(11);
        // Pondered time is charged to the base and extension, while the maximum counts from the
        // ponder hit, where the move timer restarts.
        g_time.hardLimit = std::min(
            {g_time.base + g_time.extension - g_time.ponderTime, g_time.maximum, int64_t(g_engine.timeLimitMs)});
    } else if (mode == kModeCalibration) {
        g_time.hardLimit = g_engine.timeLimitMs;
    } else {
        g_time.hardLimit = kNoLimit;
    }
    return CheckTime(initialPoll);
}

SleepPlan StrengthSleepPlan(uint64_t nodes, uint32_t targetRate, int64_t ponderTime, int64_t elapsed)
{
    if (!targetRate) return {0, 0};
    const int64_t t = static_cast<int64_t>(nodes * 1000 / targetRate);
    // At a target of 96 nodes per second, 24 nodes should take 250 ms. With 50 ms elapsed and no
    // pondering, 199 remain: sleep until 249 in steps of 24.
    const int64_t a = t - ponderTime - elapsed - 1;
    if (a <= 0) return {0, 0};
    return {t - ponderTime - 1, std::max<int64_t>(a / 8, 1)};
}

uint32_t ElapsedSearchMs() { return ElapsedMs(); }

uint32_t CheckTime(bool initial)
{
    SearchState& s = g_search;
    // Must precede the reading of the elapsed time: a hit restarts the timer, and the time
    // pondered would otherwise be measured against the new limit.
    ApplyPonderHit();
    if (g_hostStop.load()) SetStop(kStopByHost);
    int64_t elapsed = ElapsedMs();
    if (elapsed >= g_time.hardLimit) {
        SetStop(13);
        return static_cast<uint32_t>(elapsed);
    }
    if (s.pollCountdown > 0 && !(s.reportState & 2)) return static_cast<uint32_t>(elapsed);
    const uint64_t nodes = g_board.nodeCount;
    const uint32_t target = g_strength.targetNodeRate;
    const bool limited = target && (g_engine.searchFlags & kFlagStrengthLimited);
    // The initial poll takes the calibrated rate. Later ones add ponderTime to the divisor,
    // because the restarted timer no longer covers it; the 1 prevents a division by zero.
    int64_t rate = initial ? CalibratedNodesPerSecond()
                           : static_cast<int64_t>(nodes * 1000 / uint64_t(g_time.ponderTime + elapsed + 1));
    if (!limited) rate = std::max<int64_t>(rate, CalibratedNodesPerSecond() / 8);
    if (!limited) {
        const int64_t left = g_time.hardLimit - elapsed;
        if (left >= 2000) {
            const bool ponderShort = g_searchMode.load() == kModePonder && g_time.base < 2000;
            s.pollCountdown = PollSpacing(ponderShort ? rate / 32 : rate / 8);
        } else if (elapsed + (g_time.ponderTime + elapsed) / 64 >= g_time.hardLimit) {
            SetStop(13);
        } else {
            // Near the limit the next poll comes within a quarter of the time
            // left, so that even a limit of a few milliseconds holds.
            s.pollCountdown = PollSpacing(std::min(rate / 32, rate * left / 4000));
        }
        return static_cast<uint32_t>(elapsed);
    }
    // Strength limiting: sleep until the nodes searched fit the target rate.
    const SleepPlan plan = StrengthSleepPlan(nodes, target, g_time.ponderTime, elapsed);
    s.pollCountdown = static_cast<int>(std::max<uint32_t>(target / 8, 1));
    if (!plan.until) return static_cast<uint32_t>(elapsed);
    while (elapsed < plan.until && !s.stopCode) {
        const int64_t step = std::min(plan.step, plan.until - elapsed);
        if (SleepUnlessWoken(static_cast<uint32_t>(step))) {
            // This clears the flag, which would otherwise end each later sleep at once. The plan
            // is dropped as well, since a hit restarts the timer it was measured on.
            ApplyPonderHit();
            if (g_hostStop.load()) SetStop(kStopByHost);
            break;
        }
        elapsed = ElapsedMs();
        if (elapsed >= g_time.hardLimit) SetStop(13);
    }
    return static_cast<uint32_t>(plan.until);
}

int StartIteration(int nextDepth)
{
    TimeState& t = g_time;
    SearchState& s = g_search;
    const int share = static_cast<int>(t.bestMoveNodes * 100 / (t.lastIterationNodes + 1));
    const int mode = g_searchMode.load();
    if (nextDepth > g_engine.depthLimit && (mode == kModeNormal || nextDepth >= 63)) return 5;
    const int score = s.rootCount ? s.root[0].score : 0;
    if (nextDepth > 1) {
        if (t.completedIterations == nextDepth - 1 && s.failLowCounter == 0 && t.easyMove &&
            score > t.secondBestFirstIteration + 96) {
            // An easy move cuts the time: a base of 1825 gives -912, and a share of 77 or more
            // makes it -1368. A score well above previousFinalScore halves the cut, to -684.
            t.extension = -t.base / 2;
            if (share >= 17 - 8 + 68) t.extension -= t.base / 4;
            if (score > t.previousFinalScore + 64) t.extension /= 2;
        }
        const int64_t elapsed = ElapsedMs() + t.ponderTime;
        t.scoreChange = score - t.scoreAtIterationStart;
        t.scoreAtIterationStart = score;
        t.averageShare = (t.averageShare + std::max(share, 16)) / 2;
        if (mode == kModeNormal && !s.stopCode) {
            // Past the soft limit the next iteration is estimated at twice the time so far, scaled
            // by the average share: 1200 ms at 60 percent adds 1440, and 2640 exceeds a budget of
            // 1825.
            const int64_t budget = t.base + t.extension;
            if (elapsed > budget ||
                (elapsed > t.softLimit && s.failLowCounter == 0 && t.bestMoveChanges == 0 &&
                 elapsed + elapsed * 2 * t.averageShare / 100 > budget)) {
                SetStop(14);
                return 5;
            }
        }
        SetHardTimeLimit(false);
        t.bestMoveChanges = 0;
        return 3;
    }
    t.scoreAtIterationStart = score;
    t.scoreChange = 0;
    t.bestMoveChanges = 0;
    return 3;
}

int UpdateIterationTimeLimit(int index)
{
    TimeState& t = g_time;
    SearchState& s = g_search;
    int position = index;
    if (index > 0) {
        ++t.bestMoveChanges;
        t.completedIterations = 0;
        // Only the first `lines` places are ordered by score; with one line the move goes straight
        // to the front. With three lines scoring 50, 30 and 10, a move scoring 40 from index 5
        // lands at 1.
        const int limit = std::min(index, std::max(s.lines, 1) - 1);
        int j = limit;
        for (int p = 0; p < limit; ++p)
            if (s.root[p].score < s.root[index].score) {
                j = p;
                break;
            }
        const RootMoveEntry moved = s.root[index];
        for (int p = index; p > j; --p)
            s.root[p] = s.root[p - 1];
        s.root[j] = moved;
        position = j;
    }
    const int score = s.root[position].score;
    if (score < -7799 && !(g_engine.rootResultFlags & 1)) {
        t.extension = t.maximum;
    } else if (s.searchState == 2) {
        // SetHardTimeLimit caps this at the maximum: a base of 1825 asks for 16425 and gets 5132.
        t.extension = 8 * t.base;
    } else if (s.searchState == 4 || s.searchState == 5) {
        // A fall in the previous iteration counts on top: 30 to 10 after a change of -12 is -32.
        // With one best-move change and failLowCounter at 0, k is (8 + 32) / 8 = 5, and the table
        // entry counts sixteenths of the base.
        const int drop = score - t.scoreAtIterationStart + std::min(t.scoreChange, 0);
        if (drop < -3) {
            const int k = (8 * t.bestMoveChanges + 32 * s.failLowCounter - drop) / 8;
            t.extension = kExtensionTable[std::clamp(k, 0, 63)] * (t.base / 16);
        } else if (t.extension > 0 || t.bestMoveChanges) {
            // Withdraws extra time; the negative extension of an easy move stays unless the best
            // move changed.
            t.extension = 0;
        }
    } else if (s.searchState == 6) {
        t.extension = t.base;
    }
    SetHardTimeLimit(false);
    const int level = static_cast<int>(g_engine.searchOptions & 3);
    const int mode = g_searchMode.load();
    if (level && (s.reportState & 2) && mode - 3 <= level && mode != kModeCalibration) {
        const RootMoveEntry& entry = s.lines > 1 ? s.root[position] : s.root[0];
        ReportPv(entry.line, kPvLength, s.lines > 1 ? position + 1 : 0, entry.score, s.iterationDepth,
                 s.selectiveDepth);
    }
    return position;
}

namespace {

// The opponent played the move pondered on: the time spent pondering is its
// thinking time, booked on its move at the root, and its clock follows.
void BookPonderedMove(int64_t pondered)
{
    EngineBoard& b = g_board;
    const int ply = g_search.rootGamePly;
    if (ply < 1 || ply >= kGameRecordLength) return;
    GameHistoryEntry& e = b.gameRecord[ply];
    e.resultFlags = 0;
    e.timeUsed = (ply >= 2 ? b.gameRecord[ply - 2].timeUsed : 0) + static_cast<uint32_t>(pondered);
    e.score = static_cast<int16_t>(std::clamp(-b.gameRecord[ply - 1].score, -32767, 32767));
    UpdateSideClock(e.mover);
}

} // namespace

void ApplyPonderHit()
{
    if (!g_ponderHit.load()) return;
    // Cleared first because the limit update below polls CheckTime, which calls back here; the
    // nested call then returns at once. A hit outside ponder mode is dropped.
    g_ponderHit.store(false);
    if (g_searchMode.load() != kModePonder) return;
    // Read before the timer restarts below. The mode must also turn normal before the limits are
    // recomputed, since SetHardTimeLimit gives a pondering search no limit.
    g_time.ponderTime = ElapsedMs();
    g_time.ponderHit = true;
    BookPonderedMove(g_time.ponderTime);
    g_searchMode.store(kModeNormal);
    RestartMoveTimer();
    // A forced move pondered long enough is played at once, not after the
    // iteration under way.
    CheckForcedMoveStop();
    if (g_search.rootCount) UpdateIterationTimeLimit(0);
}

} // namespace quendra
