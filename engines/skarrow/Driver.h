#pragma once
// The think: time allocation, iterative deepening with one line or several,
// the root search and its move list, the clock polls and the reports.

#include "engines/skarrow/HostMemory.h"
#include "engines/skarrow/Records.h"
#include "engines/skarrow/SearchBlock.h"

#include <atomic>

namespace skarrow {

struct RootMoveSlot {
    uint64_t nodes;
    SearchMove move;
    uint32_t flags;
};

// Root move flags.
constexpr uint32_t kFailLowMarks = 0x7;
constexpr uint32_t kFailHighMarks = 0x38;
constexpr uint32_t kHeavyMove = 0x40;
constexpr uint32_t kLateMove = 0x80;
constexpr uint32_t kPickedMove = 0x100;

constexpr int kMaxRootMoves = 256;
constexpr int kMaxLines = 64;

struct MultiPvLine {
    int moveCount;
    EngMove moves[32];
    int depth;
    int score; // engine score
    uint32_t seconds;
    int reportedScore;
    int scoreKind;
    SearchMove rootMove;
};

// Times in milliseconds.
struct TimeAllocation {
    int64_t clock; // the time to spend from: the clock or move time less the reserve
    int64_t increment;
    int64_t target;
    int64_t absolute;
    int depthLimit; // 0: none
    bool fixedTime; // a move time, searched to the absolute limit
};

// The time of a think in milliseconds: the move time (moves to go 0) or the
// clock of the side to move, its increment, and a depth limit that holds
// beside the time (0: none). The record's own fields give whole seconds
// only; the common interface passes the host's milliseconds.
struct ThinkClock {
    int64_t timeMs = 0;
    int64_t incrementMs = 0;
    int depthLimit = 0;
};
ThinkClock RecordClock(const EngThinkRecord& think);

// The limits of a think (pure functions).
TimeAllocation AllocateTime(const EngThinkRecord& think, const ThinkClock& clock);
TimeAllocation AllocateTime(const EngThinkRecord& think);

// The two options of the engine: futility pruning and contempt.
struct EngineOptions {
    int futility = 1;
    int contempt = 0;
    bool futilityChanged = false;
    bool contemptChanged = false;
};

struct SearchState {
    TimeAllocation time{};
    bool suddenDeath = false;
    std::atomic<bool> ponderActive{false};
    std::atomic<bool> timedSearch{false};
    std::atomic<bool> ponderHit{false};
    int timeUp = 0;
    int64_t searchStartMs = 0;
    int64_t thinkStartMs = 0;
    int bestRootScore = 0;
    int previousIterationScore = 0;
    int aspirationLow = 0;
    int aspirationHigh = 0;
    bool easyMove = false;
    int nodesPerSecond = 25000;
    bool previousSacrificePattern = false;
    PvPath savedPv{};
    RootMoveSlot rootMoves[kMaxRootMoves]{};
    int rootMoveCount = 0;
    // Whether rootMoves was built for the running think.
    bool rootListBuilt = false;
    // The root moves the host restricted the search to; none: all.
    EngMove searchMoves[kMaxRootMoves]{};
    int searchMoveCount = 0;
    int rootScores[kMaxRootMoves]{};
    MultiPvLine lines[kMaxLines]{};
    int lineCount = 0;
    int shownCount = 0;
    int linesWanted = 1;
    int lowestShown = 0;
    int highestShown = 0;
    int depthReport = 0;
    SearchMove lastGameMove = 0;
    int contempt = 0;
    bool futilityOn = true;
    int64_t lastPvChangeMs = 0;
    EngineOptions options;
    bool defaultsInForce = false;
    int clockWords[2] = {180000, 180000};
};

extern SearchState g_search;

// Where reports go: code 340-344 with the record they concern.
using ReportSink = void (*)(int code, void* record);
extern ReportSink g_reportSink;

// The records reports are written into (engine-owned ones unless a host registered its own).
struct ReportRecords {
    EngPvRecord* pv;
    EngCurrentMoveRecord* currentMove;
    EngDepthRecord* depth;
    EngNodesRecord* nodes;
};
extern ReportRecords g_records;
void UseOwnReportRecords();

// Engine memory: the main block, 64 further blocks and the hash tables.
bool PrepareEngine(const HostMemory& memory, uint64_t hashKilobytes);
void FreeEngineMemory();
bool EnginePrepared();
SearchBlock& MainBlock();
const HostMemory& EngineMemory();
// Sets up the main block from a think record (legal moves of the list only)
// and returns the side to move of the position reached (also kept in g_importedSide).
int ImportPosition(const EngThinkRecord& think);
extern int g_importedSide;

// Puts the option values in force.
void ApplyOptionValues();
// One think over the main block: import, limits, options, search start report, search.
void RunThink(const EngThinkRecord& think, const ThinkClock& clock);
void RunThink(const EngThinkRecord& think);
void MarkPonderHit();

int64_t NowMilliseconds();

// Parts of the driver, open to tests.
int CheckTime(int softAnswer);
void BuildRootMoveList(SearchBlock& block, int side);
// The root move list of the imported position, scored and ordered as a search
// begins with it.
void OrderRootMoves(SearchBlock& block, int side);
// The move of a think that reported no line (stopped, or out of nodes, before
// its first): the first of the ordered root move list; 0 when there is no
// legal move.
SearchMove FirstOrderedRootMove();
int PickNextRootMove(SearchBlock& block, int side);
int AlphaBetaRoot(SearchBlock& block, int alpha, int beta, int side, int depth);
void RootPvUpdate(SearchBlock& block, int value, int beta);
void ExtendPvFromTt(SearchBlock& block, int side, PvPath& path);
// Appends to a path whose moves are played the hash moves of the positions
// that follow (plausible, legal, not repeating a move of the path) up to
// lastPly, leaving them played; returns how many were appended. `mover` is
// the side to move after the path and advances with each move.
int AppendTableMoves(SearchBlock& block, PvPath& path, int& mover, int lastPly);
int AlphaBeta(SearchBlock& block, int alpha, int beta, int side, int depth, int ply, bool allowNull);
int ExtendOrReduce(SearchBlock& block, int side, int ply, int depth);
void PreAnalyseRoot(SearchBlock& block, int side);
// Sets the aspiration bounds from the first root move's marks: lower bound
// -100, -200 or open for fail-low marks 1, 2, 4; upper likewise for 8, 16, 32.
void WidenWindow(uint32_t flags);
int IterateSingleLine(SearchBlock& block, int side);
int IterateMultiPv(SearchBlock& block, int side);

void ReportPrincipalVariation(const SearchMove* moves, int count, int score, uint64_t nodes);
void ReportMultiPvLine(SearchBlock& block, int side, int score, int depth, uint64_t nodes, bool failedHigh);
void ReportCurrentMove(SearchMove move, int number, int count);
void ReportNodes(uint64_t nodes);

// Conversions at the host boundary.
EngMove ToEngMove(SearchMove move);
// Score kind (1 centipawns, 2 mate in moves) and reported value of a score.
void ConvertScore(int score, int& reported, int& kind);

} // namespace skarrow
