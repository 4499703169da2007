/*
 * Keeps the transposition table and allocates the pawn table beside it, both sized to the same
 * power of two. A bucket has a first slot, which holds on to deeper results of the current age,
 * and two always-replace slots selected by a key bit. Probes and stores look at the first slot and
 * the one chosen by that bit. ResizeHashTables must succeed before anything is kept; until then
 * probes miss and stores do nothing.
 */
#include "engines/skarrow/TranspositionTable.h"

#include <cstring>
#include <initializer_list>

namespace skarrow {

HashTables g_hash;

namespace {

void* AlignTo16(void* block)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    return reinterpret_cast<void*>((address + 15) & ~uintptr_t{15});
}

// The always-replace slot a key uses: 1 + the first key bit above the index bits.
int ReplaceSlot(uint64_t key) { return 1 + static_cast<int>((key >> g_hash.indexBits) & 1); }

// The check word is key XOR data, so two words from different writes yield some other key and the
// entry misses.
bool Matches(const TtEntry& entry, uint64_t key) { return (entry.check ^ entry.data) == key; }

void Write(TtEntry& entry, uint64_t key, uint64_t data)
{
    entry.data = data;
    entry.check = key ^ data;
}

} // namespace

// Rounds down to a power of two, but never below 1024: 1024 kilobytes give 13107 raw entries and
// thus 8192.
uint64_t HashEntriesForKilobytes(uint64_t kilobytes)
{
    const uint64_t raw = kilobytes * 1024 / 80;
    uint64_t n = 1024;
    while (n * 2 <= raw)
        n *= 2;
    return n;
}

void FreeHashTables(const HostMemory& memory)
{
    memory.Release(g_hash.ttBlock);
    memory.Release(g_hash.pawnBlock);
    const int age = g_hash.age;
    g_hash = HashTables{};
    g_hash.age = age;
}

bool ResizeHashTables(const HostMemory& memory, uint64_t kilobytes)
{
    FreeHashTables(memory);
    // Sizes above what a 64-bit product can hold are taken as the largest.
    if (kilobytes > (uint64_t{1} << 40)) kilobytes = uint64_t{1} << 40;
    // Halves the size until both tables fit; a lone first block is released before the next try.
    // The raw pointers are kept for release, the aligned ones for use.
    for (uint64_t n = HashEntriesForKilobytes(kilobytes); n >= 1024; n /= 2) {
        void* tt = memory.Allocate(n * sizeof(TtBucket) + 15);
        void* pawns = tt ? memory.Allocate(n * sizeof(PawnHashEntry) + 15) : nullptr;
        if (!tt || !pawns) {
            memory.Release(tt);
            continue;
        }
        g_hash.ttBlock = tt;
        g_hash.pawnBlock = pawns;
        g_hash.buckets = static_cast<TtBucket*>(AlignTo16(tt));
        g_hash.pawnEntries = static_cast<PawnHashEntry*>(AlignTo16(pawns));
        g_hash.bucketCount = g_hash.pawnCount = n;
        g_hash.indexBits = 0;
        while ((uint64_t{1} << g_hash.indexBits) < n)
            ++g_hash.indexBits;
        g_hash.indexMask = g_hash.pawnMask = n - 1;
        ResetHashTables();
        return true;
    }
    return false;
}

void ResetHashTables()
{
    if (g_hash.buckets) std::memset(static_cast<void*>(g_hash.buckets), 0, g_hash.bucketCount * sizeof(TtBucket));
    if (g_hash.pawnEntries)
        std::memset(static_cast<void*>(g_hash.pawnEntries), 0, g_hash.pawnCount * sizeof(PawnHashEntry));
    g_hash.age = 0;
}

// Sets hashMove[ply] even when the stored depth is too small for a cutoff. On an exact hit the
// value comes back through alpha.
int TtProbe(SearchBlock& block, int ply, int depth, int side, int& alpha, int beta)
{
    block.hashMove[ply] = 0;
    // Without a table (after a failed sizing) every probe misses.
    if (!g_hash.buckets) return kTtMiss;
    const uint64_t key = TtKey(block, side);
    TtBucket& bucket = g_hash.buckets[key & g_hash.indexMask];
    int result = kTtMiss;
    for (int slot : {0, ReplaceSlot(key)}) {
        TtEntry& entry = bucket.slot[slot];
        if (!Matches(entry, key)) continue;
        // A hit renews the entry's age, so TtStore goes on protecting it from shallower results.
        const uint64_t data = (entry.data & ~(uint64_t{7} << 61)) | (static_cast<uint64_t>(g_hash.age) << 61);
        Write(entry, key, data);
        if (block.hashMove[ply] == 0) block.hashMove[ply] = TtMove(data);
        int value = TtValue(data);
        const int stored = TtDepth(data);
        const int type = TtType(data);
        if ((type == kTtUpper || type == kTtExact) && stored >= depth - 4 && value < beta) result = kTtNullFails;
        if (stored >= depth) {
            // Mate values are stored relative to their node and converted to the current ply here.
            // A value V stored at ply 5 is kept as V + 4 and read at ply 3 as V + 2.
            if (value > kMateThreshold)
                value = value - ply + 1;
            else if (value < -kMateThreshold)
                value = value + ply - 1;
            if (type == kTtLower && value >= beta) return kTtCutLower;
            if (type == kTtUpper && value <= alpha) return kTtCutUpper;
            if (type == kTtExact) {
                alpha = value;
                return kTtExactHit;
            }
        }
    }
    return result;
}

void TtStore(const SearchBlock& block, int ply, int depth, int side, int type, int value, SearchMove move)
{
    if (!g_hash.buckets) return;
    if (value > kMateThreshold)
        value += ply - 1;
    else if (value < -kMateThreshold)
        value -= ply - 1;
    const uint64_t key = TtKey(block, side);
    const uint64_t data = TtData(value, depth, move, type, g_hash.age);
    TtBucket& bucket = g_hash.buckets[key & g_hash.indexMask];
    TtEntry& first = bucket.slot[0];
    // A first entry of depth 9 and current age sends a new depth 6 result to the replace slot;
    // equal depth takes the first slot.
    if (TtAge(first.data) == g_hash.age && TtDepth(first.data) > depth) {
        Write(bucket.slot[ReplaceSlot(key)], key, data);
        return;
    }
    if (!Matches(first, key)) {
        // The displaced entry goes to the slot of its own key, which may differ from the new
        // key's; elsewhere a probe would not find it.
        const uint64_t oldKey = first.check ^ first.data;
        bucket.slot[ReplaceSlot(oldKey)] = first;
    }
    Write(first, key, data);
}

void TtStorePv(const SearchBlock& block, int side, SearchMove move)
{
    if (!g_hash.buckets) return;
    const uint64_t key = TtKey(block, side);
    TtBucket& bucket = g_hash.buckets[key & g_hash.indexMask];
    constexpr uint64_t kMoveField = static_cast<uint64_t>(kMoveBits) << 32;
    for (int slot : {0, ReplaceSlot(key)}) {
        TtEntry& entry = bucket.slot[slot];
        if (Matches(entry, key)) {
            Write(entry, key, (entry.data & ~kMoveField) | (static_cast<uint64_t>(move & kMoveBits) << 32));
            return;
        }
    }
    // With no entry to update, the move goes in at depth 0 under a type that TtProbe never turns
    // into a cutoff.
    Write(bucket.slot[ReplaceSlot(key)], key, TtData(0, 0, move, kTtMoveOnly, g_hash.age));
}

} // namespace skarrow
