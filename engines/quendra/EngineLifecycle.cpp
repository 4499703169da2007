/*
 * Takes the engine from start-up through searches to shutdown by filling shared globals that the
 * search, clock, hash and learning code work on. EngineIsReady has to come before a real search;
 * options set earlier wait in pending fields until InitEngine applies them. GoSearch translates
 * the host's parameters, runs the search in the calling thread and books the played move.
 * RequestStop and RequestPonderHit only set flags and wake a waiting search, so they can be called
 * while GoSearch is still running. QuitEngineNow puts the globals back to their defaults but keeps
 * the host's callbacks.
 */
#include "engines/quendra/EngineLifecycle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/Learning.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveText.h"
#include "engines/quendra/OpeningBook.h"
#include "engines/quendra/PositionSetUp.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/SearchWait.h"
#include "engines/quendra/Strength.h"
#include "engines/quendra/TimeManagement.h"

namespace quendra {

namespace {

constexpr int kDefaultHashKB = 64;
constexpr int kCalibrationMs = kRules.calibrationMs;

} // namespace

bool ApplyPositionLearning(bool on)
{
    // Switching learning on loads the file; switching it off saves what was
    // learned first.
    const bool wasOn = (g_engine.engineFlags & kFlagPositionLearning) != 0;
    if (on) {
        g_engine.engineFlags |= kFlagPositionLearning;
        g_engine.searchFlags |= kFlagPositionLearning;
        // Only a change from off to on reads the file; repeating "on" leaves the tables as they
        // are.
        if (!wasOn) {
            // What a failed save left unsaved is still in the tables: the
            // next save writes it.
            const bool unsaved = g_learning.learningChanged;
            LoadLearningFile();
            g_learning.learningChanged = g_learning.learningChanged || unsaved;
        }
        return true;
    }
    // The save comes before the flags are cleared, and they are cleared even when it fails, so
    // false means that learning is off but the file was not written.
    const bool saved = !(wasOn && g_learning.learningChanged) || SaveLearningFile();
    g_engine.engineFlags &= ~kFlagPositionLearning;
    g_engine.searchFlags &= ~kFlagPositionLearning;
    return saved;
}

bool SaveWhatWasLearned()
{
    // With learning off nothing is written and the answer is true, even if changes are still
    // marked as unsaved.
    const bool on = (g_engine.engineFlags & kFlagPositionLearning) != 0;
    return !(on && g_learning.learningChanged) || SaveLearningFile();
}

void InitEngineDefaults()
{
    g_engine.engineFlags = kDefaultEngineFlags;
    // The bits under kKeptSearchFlagsMask survive; the others are taken from the defaults.
    g_engine.searchFlags =
        (g_engine.searchFlags & kKeptSearchFlagsMask) | (kDefaultEngineFlags & ~kKeptSearchFlagsMask);
    SetOwnBook(true);
    g_engine.timeLimitMs = kNoTimeLimit;
    g_engine.depthLimit = kMaxDepthLimit;
    g_engine.selectiveDepthLimit = kMaxDepthLimit;
    const int parameters[5] = {0, -5, 160, 4, 0};
    std::copy(parameters, parameters + 5, g_engine.searchParameters);
    ResetStrengthDefaults();
    ClearTimeControl();
}

uint32_t ReferenceRateOf(uint64_t nodes, uint32_t elapsedMs)
{
    // The added millisecond prevents a division by zero: 50000 nodes in 999 ms give 50000 per
    // second and a result of 500000.
    const uint64_t perSecond = nodes * 1000 / (uint64_t(elapsedMs) + 1);
    return static_cast<uint32_t>(std::min<uint64_t>(perSecond * 10, 0xFFFFFFFFu));
}

void SetHostCallbacks(EngineCallbacks* callbacks) { g_engine.callbacks = callbacks; }

int EngineIsReady()
{
    // A failed start is remembered as well, so calling again does not retry it.
    if (g_engine.ready) return g_engine.readyResult ? 1 : 0;
    g_searchMode.store(kModeNone);
    const int result = InitEngine();
    g_engine.reportSwitch = 2;
    g_engine.ready = true;
    // 12.1 needs its hash tables; 13 can run without them.
    g_engine.readyResult = kVariant121 ? result > 0 : result >= 0;
    return g_engine.readyResult ? 1 : 0;
}

int InitEngine()
{
    // A restarted engine (the host may quit and ready a library it keeps
    // loaded) starts as a newly loaded one: the hash generation, which
    // breaks ties in the table's replacement, and the time statistics of the
    // earlier run do not carry over into its searches.
    g_hash.generation = 0;
    g_time = TimeState{};
    // Setting the lowest bit keeps the argument from being 0. Both failure codes, 0 for 12.1 and
    // -1 for 13, make EngineIsReady answer 0.
    if (InitEngineMemory(TickCount() | 1) != 1) return kVariant121 ? 0 : -1;
    if (!AllocateBookBuffer()) return kVariant121 ? 0 : -1;
    InitEngineDefaults();
    // A negative pending value means the host chose nothing. These lines must follow
    // InitEngineDefaults, which would otherwise overwrite the host's choices.
    if (g_engine.pendingPositionLearning >= 0) ApplyPositionLearning(g_engine.pendingPositionLearning != 0);
    if (g_engine.pendingOwnBook >= 0) SetOwnBook(g_engine.pendingOwnBook != 0);
    const int hash = ResizeHashTables(g_engine.pendingHashKB ? g_engine.pendingHashKB : kDefaultHashKB);
    if (kVariant121 && hash <= 0) return 0;
    NewGameRecord();
    // The calibration runs a real search, so it needs the memory, tables and record set up above.
    // It leaves cleared tables and a new game record behind.
    CalibrateSpeed();
    OpenBookFile(kBookFileName);
    return hash;
}

void CalibrateSpeed()
{
    // The search below runs with its own limits, one line and default strength, so the measurement
    // does not depend on the host's options. The copies bring those options back afterwards.
    const EngineGlobals saved = g_engine;
    const StrengthState savedStrength = g_strength;
    ResetStrengthDefaults();
    g_engine.reportSwitch = 0;
    g_engine.timeLimitMs = kCalibrationMs;
    g_engine.depthLimit = kMaxDepthLimit;
    g_engine.multiPv = 1;
    g_hostStop.store(false);
    NewGameRecord();
    RestartMoveTimer();
    if constexpr (kVariant121)
        g_engine.searchFlags =
            (g_engine.searchFlags & kKeptSearchFlagsMask) | (kDefaultEngineFlags & ~kKeptSearchFlagsMask);
    RunSearch(kModeCalibration);
    const uint64_t nodes = g_board.nodeCount;
    const uint32_t elapsed = ElapsedMs();
    // The random value left by the search outlives the restore, so later use goes on from there
    // instead of from the earlier value.
    const uint32_t random = g_engine.random;
    g_engine = saved;
    g_engine.random = random;
    g_strength = savedStrength;
    // The measured speed is stored after g_strength is restored; stored earlier, it would be
    // overwritten.
    if constexpr (kVariant121)
        g_strength.measuredNodeRate = ReferenceRateOf(nodes, elapsed);
    else
        SetEloRangeFromSpeed(nodes);
    ClearHashTables(0);
    NewGameRecord();
}

int GoSearch(const EngineGoParams* params)
{
    // Requests left from an earlier search are dropped here, so they cannot end this one.
    g_hostStop.store(false);
    g_ponderHit.store(false);
    g_stopCode.store(0);
    if (!g_engine.ready || !params) {
        // Without memory nothing can be searched; the host still gets its one best move.
        g_searchMode.store(kModeNormal);
        EngineCallbacks* cb = const_cast<EngineCallbacks*>(g_engine.callbacks);
        if (cb && cb->searchStartedCallback) cb->searchStartedCallback(cb->context);
        if (cb && cb->bestMoveCallback) cb->bestMoveCallback(cb->context, "        ", nullptr);
        g_searchMode.store(kModeNone);
        return 0;
    }
    // The limits of the previous call must not carry over, so they are opened before the
    // parameters narrow them again.
    g_engine.timeLimitMs = kNoTimeLimit;
    g_engine.depthLimit = kMaxDepthLimit;
    g_engine.selectiveDepthLimit = kMaxDepthLimit;
    int mode = params->ponder ? kModePonder : kModeNormal;
    const auto noClock = [] {
        g_engine.timeControlMode = kTimeModeNoClock;
        RestartClocks();
    };
    // 0 means "no limit"; a negative time or depth asks for a move at once
    // and is read as the smallest limit.
    if (params->depth != 0) {
        noClock();
        g_engine.depthLimit = static_cast<int>(std::clamp<intptr_t>(params->depth, 1, kMaxDepthLimit));
    }
    // Depth and move time may be given together; both limits then stay set. A moveTime of -5
    // becomes 1 ms.
    if (params->moveTime != 0) {
        noClock();
        g_engine.timeLimitMs = static_cast<int>(std::clamp<intptr_t>(params->moveTime, 1, kNoTimeLimit));
    }
    if (params->infinite) {
        noClock();
        mode = kModeInfinite;
    }
    // A negative node count is read like 0.
    g_engine.nodeLimit = params->nodes > 0 ? static_cast<uint64_t>(params->nodes) : 0;
    g_engine.searchMoveCount = 0;
    // Words are split at blanks, and those that do not parse or validate are skipped without
    // notice. ValidateMove gets the move's address, so the move is stored as that call leaves it.
    if (params->searchMoves) {
        const char* p = params->searchMoves;
        while (*p && g_engine.searchMoveCount < kMaxSearchMoves) {
            while (*p == ' ')
                ++p;
            const char* start = p;
            while (*p && *p != ' ')
                ++p;
            // Reached when only trailing blanks were left.
            if (p == start) break;
            EngineMove move = ParseMoveText(start, static_cast<int>(p - start));
            if (move && ValidateMove(&move)) g_engine.searchMoves[g_engine.searchMoveCount++] = move;
        }
    }
    const int side = g_board.sideToMove;
    const intptr_t clock = side == kWhite ? params->whiteTime : params->blackTime;
    const intptr_t increment = side == kWhite ? params->whiteIncrement : params->blackIncrement;
    // A negative clock still counts as a clock and is raised to 1 ms. SetTimeControl runs after
    // any noClock call above, so with depth 8 and 60000 ms the clock is set up and the depth limit
    // of 8 remains.
    const bool clocked = clock != 0;
    if (clocked) {
        SetTimeControl(static_cast<int>(std::clamp<intptr_t>(params->movesToGo, 0, 30000)),
                       static_cast<int>(std::clamp<intptr_t>(clock, 1, kNoTimeLimit)),
                       static_cast<int>(std::clamp<intptr_t>(increment, 0, kNoTimeLimit)));
    } else if (!params->depth && !params->moveTime && !params->infinite) {
        noClock();
    }
    // 13 reports several lines only in searches without a clock, 12.1 in all.
    const int savedLines = g_engine.multiPv;
    // The host's number of lines is put back after the search, so this lasts for one search only.
    if (clocked && !kVariant121) g_engine.multiPv = 1;
    g_time.ponderTime = 0;
    g_time.ponderHit = false;
    RestartMoveTimer();
    const int ply = g_board.plyCount;
    const int result = RunSearch(mode);
    g_engine.multiPv = savedLines;
    // A move played in a game is booked with its time on the game record.
    if ((result & kResultMovePlayed) && g_searchMode.load() == kModeNone && mode != kModeInfinite &&
        g_search.rootCount > 0 && ply + 1 < kGameRecordLength && (mode != kModePonder || g_time.ponderHit)) {
        GameHistoryEntry& next = g_board.gameRecord[ply + 1];
        next.move = g_search.root[0].move;
        next.mover = static_cast<uint8_t>(side);
        RecordGameMoveTime(side, ply + 1, g_search.root[0].score, g_board.nodeCount, g_search.completedDepth,
                           16 | (g_search.root[0].flags & kRootBookMove));
    }
    LoadLastMoveInfo(g_board.plyCount);
    return result;
}

void RequestStop()
{
    const int mode = g_searchMode.load();
    // A stop without a running search is ignored and leaves no flag behind. The stop code is
    // stored before g_hostStop, so a search that sees the flag also finds the reason.
    if (mode >= kModeNormal && mode <= kModeCalibration) {
        g_stopCode.store(kStopByHost);
        g_hostStop.store(true);
        const int state = g_stateByte.load();
        if (state == kStateParsing || state == 4) g_stateByte.store(kStateStoppedWhileBusy);
        WakeSearchWaiter();
    }
}

void RequestPonderHit()
{
    // The mode itself stays kModePonder here; the flag alone carries the news to the search.
    if (g_searchMode.load() != kModePonder) return;
    g_ponderHit.store(true);
    WakeSearchWaiter();
}

void NewGameRequest()
{
    // Only the hash tables are cleared; the board and the game record stay until a position is
    // set.
    if (g_engine.ready) ClearHashTables(0);
}

void SetStartPosition(const char* moves)
{
    NewGameRecord();
    ApplyMoveList(moves);
#ifndef NDEBUG
    // 12.1's trace of a new game, for debugging only; standard output carries
    // the host protocol of the command-line tools.
    if constexpr (kVariant121) std::fputs("start position set up\n", stderr);
#endif
}

void SetPosition(const char* text, const char* moves)
{
    g_stateByte.store(kStateParsing);
    // A null text skips the parsing, so the moves are played from the position already on the
    // board.
    if (text) ParsePositionText(text);
    g_stateByte.store(kStateIdle);
    ApplyMoveList(moves);
}

void QuitEngineNow()
{
    FreeBookBuffer();
    ReleaseEngineMemory(1);
    CloseEngineFiles();
    // This drops the mark for unsaved changes, so what was learned has to be saved before this
    // call.
    g_learning = LearningState{};
    // The host's callbacks are carried across the reset, so a restarted engine can still report to
    // it.
    const EngineCallbacks* callbacks = g_engine.callbacks;
    g_engine = EngineGlobals{};
    g_engine.callbacks = callbacks;
    g_strength = StrengthState{};
    // Comes last because it writes its defaults into the structures just reset.
    InitEngineDefaults();
}

} // namespace quendra
