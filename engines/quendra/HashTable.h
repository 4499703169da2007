// The engine's memory from the host: PV buffers, the learning table, and the
// hash split between the evaluation cache and the two transposition tables
// (one per side to move), with store, probe, generations, clearing, resizing
// with retries and release.
#pragma once

#include <cstdint>

#include "engines/quendra/EngineTypes.h"

namespace quendra {

// The fields are addressed by name only, so the two builds can order them
// differently: 12.1 keeps the second key word last.
struct HashEntry {
#if defined(QUENDRA_VARIANT_121)
    uint32_t key0;
    uint16_t move;
    int16_t score;
    uint16_t flags; // 0-2 generation, 3-7 bound bits, 8-13 depth, 15 learned
    uint16_t extra; // depth the move was stored at; learning weight when learned
    uint32_t key1;
#else
    uint32_t key0;
    uint32_t key1;
    uint16_t move;
    int16_t score;
    uint16_t flags; // 0-2 generation, 3-7 bound bits, 8-13 depth, 15 learned
    uint16_t extra; // depth the move was stored at; learning weight when learned
#endif
};
static_assert(sizeof(HashEntry) == 16);

inline constexpr uint16_t kHashExact = 192;
inline constexpr uint16_t kHashLower = 128;
inline constexpr uint16_t kHashUpper = 64;
inline constexpr uint16_t kHashSingleReply = 32;
inline constexpr uint16_t kHashLearned = 0x8000;
inline constexpr uint16_t kHashProbeMask = 0x80F8;
// What a node's new entry keeps of the entry it probed: the single-reply
// threat and the learned mark.
inline constexpr uint16_t kHashKeptBits = kHashLearned | kHashSingleReply;

inline constexpr int kRootMoveEntries = 128;
inline constexpr int kPvBufferBytes = 192;
inline constexpr int kPvBufferMoves = kPvBufferBytes / 2;
inline constexpr int kLearningTableBytes = 65536;

struct HashState {
    HashEntry* table[2] = {nullptr, nullptr};
    uint32_t entryCount = 0;
    uint32_t indexMask = 0;
    uint32_t foldStep = 0;
    int sizeKB = 0; // current hash size; 0 = no tables
    int ttKB = 0;
    int generation = 0;
    int ageTable[2][8] = {};
    uint16_t learningWeight = 0;   // weight written into learned entries
    uint16_t* pvBuffers = nullptr; // kRootMoveEntries buffers of kPvBufferMoves moves
    uint8_t* learningTable = nullptr;
};

extern HashState g_hash;

// Sizes of the split for a hash of sizeKB kilobytes.
int EvalCacheKBFor(int sizeKB);
// First entry of the position's bucket in the table of its side to move.
inline uint32_t BucketIndex(uint32_t key1)
{
    uint32_t index = key1 & g_hash.indexMask;
    if (index >= g_hash.entryCount) index -= g_hash.foldStep;
    return index;
}

int InitEngineMemory(uint32_t seed);
int AllocateHashTables(int sizeKB);
int ResizeHashTables(int sizeKB);
void ClearHashTables(int all);
void StoreHashEntry(int flags, int score, int depth, int ply, EngineMove move);
int ProbeHashEntry(int* scoreOut, int* depthOut, int ply, EngineMove* moveOut);
void AdvanceHashGeneration();
int ReleaseEngineMemory(int quitting);

// Root move entry's PV buffer (0..127).
uint16_t* RootPvBuffer(int entry);

} // namespace quendra
