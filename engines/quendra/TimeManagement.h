// How long the engine thinks: the game clocks from the time-control periods
// and the times booked on the game record, the allotment of a move, the hard
// limit of each iteration, the clock poll inside the search with the
// strength-limit slow-down, and the ponder hit.
#pragma once

#include <cstdint>

namespace quendra {

struct EngineTimePeriod {
    int32_t time;
    int32_t increment;
    int16_t moves;
    int16_t repeat; // n > 0: n times; 0: rest of the game; -1: for ever; -2: empty
};

inline constexpr int kPollInterval = 1024;
inline constexpr int16_t kPeriodRestOfGame = 0;
inline constexpr int16_t kPeriodForEver = -1;
inline constexpr int16_t kPeriodEmpty = -2;
inline constexpr int kTimeModeNoClock = 3;
inline constexpr int kTimeModeClock = 4;
inline constexpr uint32_t kFlagExtraTime = 1u << 21;

struct TimeState {
    EngineTimePeriod period[4];
    int remaining[2] = {0, 0};
    int movesToGo[2] = {0, 0};
    int increment = 0;
    int64_t base = 0;
    int64_t softLimit = 0;
    int64_t maximum = 0;
    int64_t extension = 0;
    int64_t ponderTime = 0;
    bool ponderHit = false; // the running search began as a ponder search and was hit
    int64_t hardLimit = 2000000000;
    int bookEndPly = -100; // game ply of the last book move
    // Iteration statistics.
    uint64_t lastIterationNodes = 0;
    uint64_t bestMoveNodes = 0;
    int completedIterations = 0;
    int bestMoveChanges = 0;
    int scoreAtIterationStart = 0;
    int scoreChange = 0;
    bool easyMove = false;
    int secondBestFirstIteration = -8192;
    int previousFinalScore = 0;
    int averageShare = 16;
    int pruningScale = 160;
};

extern TimeState g_time;

inline constexpr int kExtensionTable[64] = {
    2,   5,   8,   11,  15,  20,  26,  32,  37,  42,  47,  52,  56,  60,  64,  68,  72,  75,  78,  81,  84,  87,
    90,  93,  96,  99,  101, 103, 105, 107, 108, 109, 110, 111, 112, 113, 114, 115, 115, 116, 116, 117, 117, 118,
    118, 119, 119, 120, 120, 121, 121, 122, 122, 123, 123, 124, 124, 125, 125, 126, 126, 127, 127, 128};

// Moves the side has made in the game and the cumulative time it used.
int MovesMade(int side);
uint32_t TimeUsed(int side);

void ClearTimeControl();
void UpdateSideClock(int side);
void RestartClocks();
void BeginTimeControl();
// Period 1 from the host's clock: movesToGo 0 gives a final period of 30
// moves, otherwise a repeating one of movesToGo moves.
void SetTimeControl(int movesToGo, int time, int increment);
void RecordGameMoveTime(int side, int ply, int score, uint64_t nodes, int depth, int flags);

// The most of the clock one move may use: a sixteenth and 1.5 s stay back,
// or three quarters of a clock under 2 s, so that the answer reaches the host
// before the clock runs out however short it is.
int64_t ClockReserve(int64_t timeLeft);
// The most one of movesToGo moves may take of the reserve: all of it for the
// last move before a control, 3/32 of it with 30 or more moves (or the rest
// of the game) to go. A clock with an increment and more moves to go is spent
// so down to a floor that a stalled moment of a busy machine (an answer 100
// to 200 ms late) cannot empty; at the floor a move takes at most half the
// increment, so that the clock grows back above it.
inline constexpr int64_t kClockFloorMs = 150;
int64_t MoveShareCap(int64_t reserve, int movesToGo, int64_t timeLeft, int64_t increment);
void AllocateMoveTime(int movesToGo, int timeLeft, int increment);
// The history-ratio threshold of the pruning: the base, moved by 16 down on a
// slow machine or short target and up on a fast one.
int PruningMargin(int base, int64_t referenceRate, int64_t targetMs);
uint32_t SetHardTimeLimit(bool initialPoll);
uint32_t CheckTime(bool initial = false);
// 3: run the next iteration; 5: stop.
int StartIteration(int nextDepth);
// After the root entry at `index` got a new score: moves it into its place
// (the first of the wanted lines it beats) and recomputes the hard limit.
int UpdateIterationTimeLimit(int index);
// Elapsed time of the search including the time pondered before a hit.
uint32_t ElapsedSearchMs();
void ApplyPonderHit();

// Strength-limit slow-down: with `nodes` searched in `elapsed` ms at the
// target rate, the time to sleep to (0 when none) and the step of each sleep.
struct SleepPlan {
    int64_t until;
    int64_t step;
};
SleepPlan StrengthSleepPlan(uint64_t nodes, uint32_t targetRate, int64_t ponderTime, int64_t elapsed);

} // namespace quendra
