// The engine-wide state of the library: the host's callback record, the flag
// words, the search limits and mode, the stop and ponder-hit flags that other
// host threads write, and the move timer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engines/common/EngineInterface.h"
#include "engines/quendra/Variant.h"

namespace quendra {

// EngineFlags / SearchFlags bits.
inline constexpr uint32_t kFlagStyleMask = 0x300;
inline constexpr int kFlagStyleShift = 8;
inline constexpr uint32_t kFlagUseOldEntries = 1u << 10;
inline constexpr uint32_t kFlagStrengthLimited = 1u << 20;
inline constexpr uint32_t kFlagKeepRootDrawishBalance = 1u << 25;
inline constexpr uint32_t kFlagCustomCastling = 1u << 26;
inline constexpr uint32_t kFlagLearnedBookWeights = 1u << 28;
inline constexpr uint32_t kFlagPositionLearning = 1u << 29;
inline constexpr uint32_t kFlagCombinations = 1u << 30;
inline constexpr uint32_t kFlagSelectivityMask = 0x7000;
inline constexpr int kFlagSelectivityShift = 12;
inline constexpr uint32_t kFlagExtendSearch = 1u << 24;
inline constexpr uint32_t kDefaultEngineFlags = kRules.defaultEngineFlags;
inline constexpr uint32_t kKeptSearchFlagsMask = kRules.keptSearchFlagsMask;
static_assert(!kVariant121 || (kDefaultEngineFlags & kFlagExtendSearch));
inline constexpr uint32_t kDefaultSearchOptions = 0x83;

// Search modes.
inline constexpr int kModeNone = 0;
inline constexpr int kModeNormal = 4;
inline constexpr int kModeInfinite = 5;
inline constexpr int kModePonder = 6;
inline constexpr int kModeCalibration = 7;

// Stop codes.
inline constexpr int kStopByHost = 64;

// Engine state byte.
inline constexpr int kStateIdle = 9;
inline constexpr int kStateParsing = 7;
inline constexpr int kStateStoppedWhileBusy = 10;

// searchParameters[2]: the base of the pruning margin (12.1's "Pruning" sets it).
inline constexpr int kPruningBaseParameter = 2;

inline constexpr int kNoTimeLimit = 2000000000;
inline constexpr int kMaxDepthLimit = 62;
inline constexpr int kMaxSearchMoves = 128;

struct EngineGlobals {
    const EngineCallbacks* callbacks = nullptr;
    bool ready = false;
    bool readyResult = false;
    uint32_t engineFlags = 0;
    uint32_t searchFlags = 0;
    uint32_t searchOptions = kDefaultSearchOptions;
    int reportSwitch = 0;
    int timeLimitMs = kNoTimeLimit;
    int depthLimit = kMaxDepthLimit;
    int selectiveDepthLimit = kMaxDepthLimit;
    int searchParameters[5] = {0, -5, 160, 4, 0};
    int multiPv = 1;
    int timeControlMode = 3;
    // Root moves the host restricted the search to (0-terminated count).
    uint16_t searchMoves[kMaxSearchMoves] = {};
    int searchMoveCount = 0;
    // The host's node limit for the running search; 0 = none.
    uint64_t nodeLimit = 0;
    // Result flags of the running search's root (bit 1: mates from the table
    // are not trusted at any depth).
    uint32_t rootResultFlags = 0;
    // "Hash", "Position Learning" and "OwnBook" given before IsReady take
    // effect there.
    int pendingHashKB = 0;
    int pendingPositionLearning = -1;
    int pendingOwnBook = -1;
    // The 32-bit generator shared by book, strength exit and root choice.
    uint32_t random = 1;
};

extern EngineGlobals g_engine;

// Written by host threads while a search runs, read by the search.
extern std::atomic<int> g_searchMode;
extern std::atomic<int> g_stopCode;
// The host's own stop: set by StopEngine, cleared only by the next GoA, so the
// search writing its own stop code never loses it.
extern std::atomic<bool> g_hostStop;
extern std::atomic<bool> g_ponderHit;
extern std::atomic<int> g_stateByte;

// Milliseconds since the move timer was started.
uint32_t ElapsedMs();
void RestartMoveTimer();
uint32_t TickCount();

// Host memory: a block of count * size bytes, zero-filled; null when refused.
void* HostAllocateZeroed(size_t count, size_t size);
void HostFree(void* block);

// x = x * 328474821 + 1.
uint32_t NextRandom();

} // namespace quendra
