#pragma once
// The transposition table (three-slot buckets: a depth-preferred slot and two
// always-replace slots) and the sizing of both hash tables.

#include "engines/skarrow/HostMemory.h"
#include "engines/skarrow/SearchBlock.h"

namespace skarrow {

struct TtEntry {
    uint64_t data;
    uint64_t check; // key XOR data
};

struct TtBucket {
    TtEntry slot[3];
};
static_assert(sizeof(TtEntry) == 16 && sizeof(TtBucket) == 48);

enum TtBound : int { kTtMoveOnly = 0, kTtLower = 1, kTtUpper = 2, kTtExact = 3 };

enum TtProbeCode : int {
    kTtMiss = 0,
    kTtCutLower = 1,
    kTtCutUpper = 2,
    kTtExactHit = 3,
    kTtNullFails = 4,
};

struct HashTables {
    void* ttBlock = nullptr;
    void* pawnBlock = nullptr;
    TtBucket* buckets = nullptr;
    PawnHashEntry* pawnEntries = nullptr;
    uint64_t bucketCount = 0;
    int indexBits = 0;
    uint64_t indexMask = 0;
    uint64_t pawnCount = 0;
    uint64_t pawnMask = 0;
    int age = 0; // 3 bits
};

extern HashTables g_hash;

// Frees both tables and allocates them anew for a size in kilobytes: n =
// kilobytes * 1024 / 80 lowered to a power of two, at least 1024, halved while
// an allocation fails. Returns false (no tables) when even 1024 fails.
bool ResizeHashTables(const HostMemory& memory, uint64_t kilobytes);
void FreeHashTables(const HostMemory& memory);
// Zeroes every entry of both tables and the age.
void ResetHashTables();
// Bucket count n for a size in kilobytes (before any allocation failure).
uint64_t HashEntriesForKilobytes(uint64_t kilobytes);

// Key of the position with side to move: hashKey for White, its complement for Black.
inline uint64_t TtKey(const SearchBlock& block, int side) { return side == kWhite ? block.hashKey : ~block.hashKey; }

int TtProbe(SearchBlock& block, int ply, int depth, int side, int& alpha, int beta);
void TtStore(const SearchBlock& block, int ply, int depth, int side, int type, int value, SearchMove move);
void TtStorePv(const SearchBlock& block, int side, SearchMove move);

// Data word fields.
inline uint64_t TtData(int value, int depth, SearchMove move, int type, int age)
{
    return static_cast<uint64_t>(value + 65536) | (static_cast<uint64_t>(depth & 0x7FFF) << 17) |
        (static_cast<uint64_t>(move & kMoveBits) << 32) | (static_cast<uint64_t>(type & 3) << 59) |
        (static_cast<uint64_t>(age & 7) << 61);
}
inline int TtValue(uint64_t data) { return static_cast<int>(data & 0x1FFFF) - 65536; }
inline int TtDepth(uint64_t data) { return static_cast<int>((data >> 17) & 0x7FFF); }
inline SearchMove TtMove(uint64_t data) { return static_cast<SearchMove>((data >> 32) & kMoveBits); }
inline int TtType(uint64_t data) { return static_cast<int>((data >> 59) & 3); }
inline int TtAge(uint64_t data) { return static_cast<int>(data >> 61); }

} // namespace skarrow
