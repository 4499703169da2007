/*
 * Owns the transposition tables and the engine's other large buffers, and stores and probes search
 * results. There is one table for each side to move, split into buckets of four entries; a
 * position is looked up by both hash words within its bucket. Entries carry a generation number,
 * which lets results of earlier searches be ignored and replaced first, while learned entries are
 * spared where possible. InitEngineMemory sets up the buffers that outlive a resize,
 * ResizeHashTables the tables and the evaluation cache. Storing and probing do nothing until the
 * tables exist.
 */
#include "engines/quendra/HashTable.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/Evaluation.h"
#include "engines/quendra/Learning.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveOrdering.h"

namespace quendra {

HashState g_hash;

namespace {

// Scores beyond this bound either way are mate scores, which depend on the distance from the root
// and are shifted on store and probe.
constexpr int kMateBound = 7800;

int LargestPowerOfTwoAtMost(int n)
{
    int p = 1;
    while (p * 2 <= n)
        p *= 2;
    return p;
}

int SmallestPowerOfTwoAtLeast(int n)
{
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}

void FreeTranspositionTables()
{
    // Taken by reference so that the pointers themselves become null and TablesExist turns false.
    for (HashEntry*& t : g_hash.table) {
        HostFree(t);
        t = nullptr;
    }
}

void FreeAllTables()
{
    FreeTranspositionTables();
    FreeEvalCache();
    g_hash.sizeKB = 0;
    g_hash.ttKB = 0;
    g_hash.entryCount = 0;
    g_hash.indexMask = 0;
    g_hash.foldStep = 0;
}

bool TablesExist() { return g_hash.table[0] && g_hash.table[1] && g_hash.entryCount; }

// Compares keys only, so an emptied entry is still found; callers must check its flags.
HashEntry* FindEntry(HashEntry* bucket, uint32_t key0, uint32_t key1)
{
    for (int i = 0; i < 4; ++i)
        if (bucket[i].key0 == key0 && bucket[i].key1 == key1) return &bucket[i];
    return nullptr;
}

// Live generations run from 1 to 7; 0 is left for emptied entries.
int Generation(uint16_t flags) { return flags & 7; }

// Move, score, flags and extra word lie next to each other in both layouts,
// so an entry's contents are one 64-bit word, flags in its third quarter.
constexpr size_t kContentsOffset = offsetof(HashEntry, move);
static_assert(offsetof(HashEntry, score) == kContentsOffset + 2 && offsetof(HashEntry, flags) == kContentsOffset + 4 &&
              offsetof(HashEntry, extra) == kContentsOffset + 6);
// Only in little-endian order does the flags field at byte 4 begin at bit 32 of the word.
static_assert(std::endian::native == std::endian::little);
constexpr int kContentsLearnedBit = 32 + std::countr_zero(kHashLearned);

uint64_t ContentsOf(const HashEntry& e)
{
    uint64_t contents;
    std::memcpy(&contents, reinterpret_cast<const unsigned char*>(&e) + kContentsOffset, sizeof contents);
    return contents;
}

void SetContents(HashEntry& e, uint64_t contents)
{
    std::memcpy(reinterpret_cast<unsigned char*>(&e) + kContentsOffset, &contents, sizeof contents);
}

constexpr uint64_t kContentsLearned = uint64_t{1} << kContentsLearnedBit;

void EmptyUnlessLearned(HashEntry& e)
{
    const uint64_t contents = ContentsOf(e);
    // The learned bit becomes a mask without a branch: 1 gives all ones and keeps the contents, 0
    // gives zero and clears them.
    SetContents(e, contents & (0 - ((contents >> kContentsLearnedBit) & 1)));
}

// Out of line and cold: the groups holding a learned entry are rare, and the
// plain groups' stores stay apart from these.
[[gnu::noinline, gnu::cold]] void EmptyUnlessLearned(HashEntry* first, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        EmptyUnlessLearned(first[i]);
}

// Empties the entries' contents (learned ones too unless told to keep them)
// and leaves the keys: a later store of the same position finds its old slot.
// Learned entries are few, so groups of entries are first tested for one as
// a whole, and a group without one is emptied outright.
void ClearEntryContents(HashEntry* table, uint32_t count, bool keepLearned)
{
    constexpr uint32_t kGroup = 8;
    uint32_t i = 0;
    for (; i + kGroup <= count; i += kGroup) {
        HashEntry* group = table + i;
        if (keepLearned) {
            uint64_t any = 0;
            for (uint32_t j = 0; j < kGroup; ++j)
                any |= ContentsOf(group[j]);
            // The OR of eight entries shows the learned bit if at least one of them has it.
            if (any & kContentsLearned) {
                EmptyUnlessLearned(group, kGroup);
                continue;
            }
        }
        for (uint32_t j = 0; j < kGroup; ++j)
            SetContents(group[j], 0);
    }
    if (keepLearned)
        EmptyUnlessLearned(table + i, count - i);
    else
        for (; i < count; ++i)
            SetContents(table[i], 0);
}

} // namespace

// The cache gets half the largest power of two that fits: 100 KB gives 32 for the cache and leaves
// 68 for the tables. A size of 1 gives 0, which AllocateHashTables refuses.
int EvalCacheKBFor(int sizeKB) { return sizeKB > 0 ? LargestPowerOfTwoAtMost(sizeKB) / 2 : 0; }

uint16_t* RootPvBuffer(int entry)
{
    if (!g_hash.pvBuffers || entry < 0 || entry >= kRootMoveEntries) return nullptr;
    return g_hash.pvBuffers + entry * kPvBufferMoves;
}

int InitEngineMemory(uint32_t seed)
{
    // 12.1 reports a failed allocation as 0, 13 as -1.
    constexpr int kFailed = kVariant121 ? 0 : -1;
    g_hash.pvBuffers = static_cast<uint16_t*>(HostAllocateZeroed(kRootMoveEntries, kPvBufferBytes));
    if (!g_hash.pvBuffers) return kFailed;
    g_hash.learningTable = static_cast<uint8_t*>(HostAllocateZeroed(1, kLearningTableBytes));
    if (!g_hash.learningTable) {
        // Either both buffers exist after this call or neither does.
        HostFree(g_hash.pvBuffers);
        g_hash.pvBuffers = nullptr;
        return kFailed;
    }
    if (seed) g_engine.random = seed;
    ClearMoveOrderingTables();
    return 1;
}

int AllocateHashTables(int sizeKB)
{
    // Stays 0 until everything is allocated, so a failed attempt never shows a size.
    g_hash.sizeKB = 0;
    const int cacheKB = EvalCacheKBFor(sizeKB);
    const int ttKB = sizeKB - cacheKB;
    if (cacheKB <= 0 || ResizeEvalCache(static_cast<uint32_t>(cacheKB)) == 0) return 0;
    // Each KB holds 32 entries of 16 bytes per table. With ttKB 68 there are 2176 entries, the
    // span is 128 * 32 = 4096, the mask 4092 (a multiple of four, the start of a bucket) and
    // foldStep 2048. Half the span is below the entry count, so an index past the end lands inside
    // when stepped back by foldStep.
    const uint32_t span = static_cast<uint32_t>(SmallestPowerOfTwoAtLeast(ttKB)) * 32;
    g_hash.indexMask = (span - 1) & ~3u;
    g_hash.foldStep = span / 2;
    g_hash.entryCount = static_cast<uint32_t>(ttKB) * 32;
    const size_t bytes = static_cast<size_t>(ttKB) * 512;
    g_hash.table[0] = static_cast<HashEntry*>(HostAllocateZeroed(1, bytes));
    if (!g_hash.table[0]) {
        g_hash.entryCount = 0;
        return 0;
    }
    g_hash.table[1] = static_cast<HashEntry*>(HostAllocateZeroed(1, bytes));
    if (!g_hash.table[1]) {
        FreeTranspositionTables();
        g_hash.entryCount = 0;
        return 0;
    }
    g_hash.sizeKB = sizeKB;
    g_hash.ttKB = ttKB;
    ClearHashTables(1);
    // Moves the generation off 0, which marks emptied entries.
    AdvanceHashGeneration();
    // Learned entries live in the tables, so new tables need them loaded again, once they are
    // ready.
    if (g_engine.engineFlags & kFlagPositionLearning) LoadLearningFile();
    return sizeKB;
}

// Tries smaller sizes until an allocation succeeds and returns the size obtained, or 0. After the
// request comes the power of two below it, then three quarters and one half in turn: 100, 64, 48,
// 32, 24, 16 and so on down to 2.
int ResizeHashTables(int sizeKB)
{
    if (sizeKB <= 0) return 0;
    const int p = LargestPowerOfTwoAtMost(sizeKB);
    int size = sizeKB;
    int quarter = 0;
    bool takeQuarter = true;
    while (size >= 2) {
        if (g_hash.sizeKB || g_hash.table[0] || g_hash.table[1]) FreeAllTables();
        if (AllocateHashTables(size)) return size;
        // A failed attempt may leave the evaluation cache allocated.
        FreeAllTables();
        if (size > p) {
            size = p;
        } else if (takeQuarter) {
            quarter = size / 4;
            if (quarter == 0) break;
            size -= quarter;
            takeQuarter = false;
        } else {
            // Size is three quarters here, so adding the quarter back and halving gives half of
            // the earlier power: (48 + 16) / 2 = 32.
            size = (size + quarter) / 2;
            takeQuarter = true;
        }
    }
    return 0;
}

void ClearHashTables(int all)
{
    ClearMoveOrderingTables();
    if (!TablesExist()) return;
    for (HashEntry* t : g_hash.table)
        ClearEntryContents(t, g_hash.entryCount, !all);
    ClearEvalCache();
}

void AdvanceHashGeneration()
{
    // Cycles through 1 to 7, with 7 followed by 1.
    g_hash.generation = g_hash.generation % 7 + 1;
    for (int i = 0; i < 8; ++i) {
        // The weight grows with age: at generation 3, entries of 3 get 512, of 2 get 768, and of
        // 4, the oldest, 2304.
        g_hash.ageTable[0][i] = 512 + 256 * ((g_hash.generation - i + 8) % 8);
        g_hash.ageTable[1][i] = 256;
    }
}

// The caller's flags must already hold the generation in their low three bits, as none is added
// here.
void StoreHashEntry(int flags, int score, int depth, int ply, EngineMove move)
{
    if (!TablesExist()) return;
    // Makes a mate score relative to this position instead of the root, so it holds at other
    // plies: 7990 at ply 5 is stored as 7994 and read at ply 3 as 7992.
    if (score > kMateBound)
        score += ply - 1;
    else if (score < -kMateBound)
        score -= ply - 1;
    // Depth lies above the low byte, so comparing whole words ranks a deeper result over a
    // shallower one when the bits above the depth are equal.
    const uint16_t word = static_cast<uint16_t>(flags | (depth << 8));
    const EngineBoard& b = g_board;
    HashEntry* bucket = g_hash.table[b.sideToMove] + BucketIndex(b.hashKey[1]);
    if (HashEntry* e = FindEntry(bucket, b.hashKey[0], b.hashKey[1])) {
        // For ordinary entries extra is the depth the move came from, so a move can be renewed
        // even when the score is not. Learned entries keep their weight there and must not be
        // touched.
        if (move && depth >= e->extra && !(e->flags & kHashLearned)) {
            e->move = move;
            e->extra = static_cast<uint16_t>(depth);
        }
        if (word >= e->flags) {
            e->score = static_cast<int16_t>(score);
            // A learned entry taking over a position's entry brings its own
            // move and learning weight, which the file keeps.
            if ((word & kHashLearned) && !(e->flags & kHashLearned)) {
                if (move) e->move = move;
                e->extra = g_hash.learningWeight;
            }
            e->flags = word;
        }
        return;
    }
    // The first pass takes the lowest word among entries that are neither current nor learned; an
    // emptied entry, with word 0, wins. If there is none, the lowest word of the whole bucket
    // goes, current and learned ones included.
    const int generation = g_hash.generation;
    HashEntry* victim = nullptr;
    for (int i = 0; i < 4; ++i) {
        HashEntry& e = bucket[i];
        if (Generation(e.flags) == generation || (e.flags & kHashLearned)) continue;
        if (!victim || e.flags < victim->flags) victim = &e;
    }
    if (!victim) {
        victim = &bucket[0];
        for (int i = 1; i < 4; ++i)
            if (bucket[i].flags < victim->flags) victim = &bucket[i];
    }
    victim->key0 = b.hashKey[0];
    victim->key1 = b.hashKey[1];
    victim->move = move;
    victim->score = static_cast<int16_t>(score);
    victim->flags = word;
    if (word & kHashLearned)
        victim->extra = g_hash.learningWeight;
    else
        victim->extra = move ? static_cast<uint16_t>(depth) : 0;
}

int ProbeHashEntry(int* scoreOut, int* depthOut, int ply, EngineMove* moveOut)
{
    if (!TablesExist()) return 0;
    const EngineBoard& b = g_board;
    HashEntry* bucket = g_hash.table[b.sideToMove] + BucketIndex(b.hashKey[1]);
    HashEntry* e = FindEntry(bucket, b.hashKey[0], b.hashKey[1]);
    if (!e || e->flags == 0) return 0;
    const bool otherGeneration = Generation(e->flags) != g_hash.generation;
    // Results of earlier searches count only if learned or if the search flags allow them.
    if (otherGeneration && !(e->flags & kHashLearned) && !(g_engine.searchFlags & kFlagUseOldEntries)) return 0;
    EngineMove move = e->move;
    if (move) {
        // A move that does not fit the board means the entry belongs to another position, so all
        // of it is rejected.
        if (!ValidateMove(&move)) return 0;
    }
    *moveOut = move;
    *depthOut = (e->flags >> 8) & 63;
    // Marking a used entry as current protects it from the first replacement pass.
    if (otherGeneration) e->flags = static_cast<uint16_t>((e->flags & ~7) | g_hash.generation);
    int score = e->score;
    if (score < -kMateBound)
        score += ply - 1;
    else if (score > kMateBound)
        score -= ply - 1;
    // A mate score is reported as depth 62, so it passes for a very deep result, unless the root
    // flag is set.
    if ((score > kMateBound || score < -kMateBound) && !(g_engine.rootResultFlags & 2)) *depthOut = 62;
    *scoreOut = score;
    return e->flags & kHashProbeMask;
}

int ReleaseEngineMemory(int quitting)
{
    if (quitting) {
        // Saving must come before the tables holding the learned entries are freed.
        if ((g_engine.engineFlags & kFlagPositionLearning) && g_learning.learningChanged) SaveLearningFile();
        HostFree(g_hash.pvBuffers);
        g_hash.pvBuffers = nullptr;
        HostFree(g_hash.learningTable);
        g_hash.learningTable = nullptr;
    }
    FreeAllTables();
    return 1;
}

} // namespace quendra
