// The engine's memory: the hash split, store and probe, learned entries,
// generations, clearing, resizing with retries and release.
#include <gtest/gtest.h>

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/PositionSetUp.h"
#include "engines/quendra/tests/HostMemory.h"

using namespace quendra;

namespace {

// Runs the engine's hash tables against a host allocator, so table sizes, refusals and leaks can
// be read from what the engine asked for. SetUp hooks the host in before the engine takes its
// memory; TearDown gives the memory back through that same host and then expects no block
// outstanding. The tests store and probe through the global board, whose hash keys and side to
// move pick the bucket and table, so a test that plays another position changes the keys and puts
// them back. Generation and search flags are shared global state too.
class HashTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_engine.callbacks = &host.callbacks;
        g_engine.searchFlags = kDefaultEngineFlags;
        ASSERT_EQ(InitEngineMemory(1), 1);
        NewGameRecord();
    }
    void TearDown() override
    {
        ReleaseEngineMemory(1);
        EXPECT_TRUE(host.outstanding.empty());
        g_engine.callbacks = nullptr;
    }
    quendra_test::TestHost host;
};

TEST_F(HashTableTest, SplitsSizesAndFoldsIndices)
{
    // A third of 3072 KB goes to the evaluation cache. The remaining 2048 KB hold 32 entries per
    // KB in each of the two tables, one table per side to move.
    ASSERT_EQ(ResizeHashTables(3072), 3072);
    EXPECT_EQ(EvalCacheKBFor(3072), 1024);
    EXPECT_EQ(g_hash.ttKB, 2048);
    EXPECT_EQ(g_hash.entryCount, 2048u * 32);

    ASSERT_EQ(ResizeHashTables(5120), 5120);
    EXPECT_EQ(EvalCacheKBFor(5120), 2048);
    EXPECT_EQ(g_hash.ttKB, 3072);
    EXPECT_EQ(g_hash.entryCount, 98304u);
    EXPECT_EQ(g_hash.indexMask, 131071u & ~3u);
    // 98304 entries are no power of two, so the mask spans the next one, 131072, and an index past
    // the end has 65536 taken off: 98304 lands on 32768 and 131068 on 65532.
    EXPECT_EQ(g_hash.foldStep, 65536u);
    // Keys past the table fold back into it, buckets stay whole.
    for (uint32_t key : {0u, 98303u, 98304u, 131071u, 0xFFFFFFFFu, 0x12345678u}) {
        const uint32_t index = BucketIndex(key);
        EXPECT_LE(index + 4, g_hash.entryCount) << key;
        EXPECT_EQ(index % 4, 0u);
    }
    EXPECT_EQ(BucketIndex(100000u), (100000u & ~3u) - 65536u);
}

TEST_F(HashTableTest, SixtyFourKilobytes)
{
    // The log also holds the requests of SetUp, so only the last four belong to this resize.
    ASSERT_EQ(ResizeHashTables(64), 64);
    EXPECT_EQ(g_hash.ttKB, 32);
    // Evaluation cache 2 x 16 KB, transposition tables 2 x 16 KB.
    const std::vector<size_t> tail(host.requests.end() - 4, host.requests.end());
    EXPECT_EQ(tail, (std::vector<size_t>{16384, 16384, 16384, 16384}));
}

TEST_F(HashTableTest, RefusedBlocksRetrySmallerSizes)
{
    host.refuseAbove = 100 * 1024;
    host.requests.clear();
    // A block above 102400 bytes is refused. At 1024, 768 and 512 KB the first cache block already
    // fails; at 384 KB both cache blocks of 65536 fit but a transposition table of 131072 does
    // not; at 256 KB all four blocks are 65536.
    EXPECT_EQ(ResizeHashTables(1024), 256);
    // Attempts 1024, 768, 512, 384 and 256 KB: cache tables first, then the
    // two transposition tables.
    EXPECT_EQ(host.requests,
              (std::vector<size_t>{262144, 131072, 131072, 65536, 65536, 131072, 65536, 65536, 65536, 65536}));
    // A limit of 0 refuses every block, so the retries run out and the engine is left without
    // tables.
    host.refuseAbove = 0;
    EXPECT_EQ(ResizeHashTables(64), 0);
    EXPECT_EQ(g_hash.sizeKB, 0);
    // Without tables nothing is stored or found.
    StoreHashEntry(kHashExact | g_hash.generation, 10, 5, 1, 0);
    int score = 0, depth = 0;
    EngineMove move = 0;
    EXPECT_EQ(ProbeHashEntry(&score, &depth, 1, &move), 0);
    ClearHashTables(1);
}

TEST_F(HashTableTest, MateScoresAreStoredRelativeToThePosition)
{
    ASSERT_EQ(ResizeHashTables(64), 64);
    // The score is 8192 - 10 = 8182 at ply 5. Seen from the position itself the mate is 5 plies
    // off, 8187, so a probe at ply 2 must read 8187 - 2 = 8185.
    const int mateAtPly5 = 8192 - 5 - 5; // mate in 3 moves found 5 plies from the root
    StoreHashEntry(kHashExact | g_hash.generation, mateAtPly5, 10, 5, 0);
    int score = 0, depth = 0;
    // Starts at 1 so that the 0 expected below must have been written by the probe.
    EngineMove move = 1;
    EXPECT_EQ(ProbeHashEntry(&score, &depth, 2, &move), kHashExact);
    EXPECT_EQ(score, mateAtPly5 + 3);
    EXPECT_EQ(depth, 62); // a mate from the table is trusted at any depth
    EXPECT_EQ(move, 0);

    StoreHashEntry(kHashUpper | g_hash.generation, -mateAtPly5, 10, 5, 0);
    ProbeHashEntry(&score, &depth, 2, &move);
    EXPECT_EQ(score, mateAtPly5 + 3); // the exact entry stays: its flags word is higher
}

TEST_F(HashTableTest, LearnedEntrySurvivesStoresAndClearing)
{
    ASSERT_EQ(ResizeHashTables(64), 64);
    const uint32_t key1 = g_board.hashKey[1];
    StoreHashEntry(kHashLearned | kHashExact | g_hash.generation, 77, 20, 1, 0);
    // Four other positions of the same bucket, each stored at several depths.
    const uint32_t saved0 = g_board.hashKey[0];
    // Only the first key word changes, and the bucket comes from the second, so these positions
    // compete for the same four places as the learned entry.
    for (int other = 1; other <= 5; ++other) {
        g_board.hashKey[0] = saved0 + other;
        g_board.hashKey[1] = key1;
        for (int depth = 1; depth <= 5; ++depth)
            StoreHashEntry(kHashLower | g_hash.generation, depth, depth, 1, 0);
    }
    // A position whose entries lie apart from any learned one.
    const uint32_t distantKey1 = key1 ^ 0x40u;
    // Flipping bit 6 moves the index by 64 entries, well outside the learned entry's group of
    // eight.
    ASSERT_NE(BucketIndex(distantKey1) / 8, BucketIndex(key1) / 8);
    g_board.hashKey[1] = distantKey1;
    StoreHashEntry(kHashLower | g_hash.generation, 5, 5, 1, 0);
    // The probes further down look up the board's own keys, so the learned position must be back
    // in place.
    g_board.hashKey[0] = saved0;
    g_board.hashKey[1] = key1;
    // With 0 the clearing spares learned entries; the call with 1 near the end removes them as
    // well.
    ClearHashTables(0);
    // The other positions' entries are emptied and keep their keys.
    const auto expectEmptied = [](const HashEntry& e, uint32_t keyWord1) {
        EXPECT_EQ(e.key1, keyWord1);
        EXPECT_EQ(e.move | e.flags | e.extra | static_cast<uint16_t>(e.score), 0);
    };
    const HashEntry* bucket = g_hash.table[g_board.sideToMove] + BucketIndex(key1);
    for (int i = 0; i < 4; ++i)
        if (!(bucket[i].flags & kHashLearned)) expectEmptied(bucket[i], key1);
    const HashEntry* distant = g_hash.table[g_board.sideToMove] + BucketIndex(distantKey1);
    // Counted so that the loop cannot pass without having met the entry.
    int distantEntries = 0;
    for (int i = 0; i < 4; ++i)
        if (distant[i].key1 == distantKey1) {
            expectEmptied(distant[i], distantKey1);
            ++distantEntries;
        }
    EXPECT_EQ(distantEntries, 1);
    AdvanceHashGeneration();
    // An ordinary entry of an earlier generation would now be ignored; the learned one must still
    // answer.
    g_engine.searchFlags &= ~kFlagUseOldEntries;
    int score = 0, depth = 0;
    EngineMove move = 0;
    EXPECT_EQ(ProbeHashEntry(&score, &depth, 1, &move), kHashLearned | kHashExact);
    EXPECT_EQ(score, 77);
    EXPECT_EQ(depth, 20);
    ClearHashTables(1);
    EXPECT_EQ(ProbeHashEntry(&score, &depth, 1, &move), 0);
}

TEST_F(HashTableTest, OldGenerationsNeedTheFlagAndInvalidMovesReadAsNoEntry)
{
    ASSERT_EQ(ResizeHashTables(64), 64);
    const EngineMove e2e4 = static_cast<EngineMove>(MakeEngineMove(12, 28, kMoveQuiet));
    StoreHashEntry(kHashLower | g_hash.generation, 40, 6, 1, e2e4);
    int score = 0, depth = 0;
    EngineMove move = 0;
    EXPECT_EQ(ProbeHashEntry(&score, &depth, 1, &move), kHashLower);
    // Only the two squares, six bits each, are compared.
    EXPECT_EQ(move & 0xFFF, e2e4 & 0xFFF);
    AdvanceHashGeneration();
    g_engine.searchFlags &= ~kFlagUseOldEntries;
    EXPECT_EQ(ProbeHashEntry(&score, &depth, 1, &move), 0);
    // The entry was passed over, not deleted: with the flag back the same probe finds it.
    g_engine.searchFlags |= kFlagUseOldEntries;
    EXPECT_EQ(ProbeHashEntry(&score, &depth, 1, &move), kHashLower);

    const EngineMove nonsense = static_cast<EngineMove>(MakeEngineMove(20, 36, kMoveQuiet)); // e3e5: no piece
    // Exact and deeper than the entry before it, and of the current generation, so only its
    // impossible move can make the probe answer 0.
    StoreHashEntry(kHashExact | g_hash.generation, 1, 60, 1, nonsense);
    EXPECT_EQ(ProbeHashEntry(&score, &depth, 1, &move), 0);
}

TEST_F(HashTableTest, GenerationsCycleOneToSeven)
{
    g_hash.generation = 6;
    AdvanceHashGeneration();
    EXPECT_EQ(g_hash.generation, 7);
    AdvanceHashGeneration();
    EXPECT_EQ(g_hash.generation, 1);
    EXPECT_EQ(g_hash.ageTable[0][1], 512);
    // Age counts backwards modulo 8 from generation 1: generation 0 is one step old and adds 256,
    // generation 2 is (1 - 2) mod 8 = 7 steps old and adds 7 x 256.
    EXPECT_EQ(g_hash.ageTable[0][0], 512 + 256);
    EXPECT_EQ(g_hash.ageTable[0][2], 512 + 256 * 7);
}

} // namespace
