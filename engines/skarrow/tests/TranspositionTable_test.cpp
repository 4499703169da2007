// Bucket replacement, probe codes, mate scores across plies and table sizing.
#include <gtest/gtest.h>

#include "engines/skarrow/TranspositionTable.h"
#include "engines/skarrow/tests/SkarrowTestSupport.h"

#include <cstdlib>

namespace skarrow::transposition_table_test {
namespace {

using namespace skarrow::testing;

// Each test gets freshly sized tables and a start position of its own. The tables live in the
// global g_hash, so TearDown frees them before the next test resizes them.
class SkarrowTt : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ResizeHashTables(MallocMemory(), 0));
        block = NewBlock();
        LoadFen(*block, "startpos");
    }
    void TearDown() override { FreeHashTables(MallocMemory()); }

    // Keys of one bucket: the same index bits, chosen bit k.
    void SetKey(uint64_t index, int highBit, uint64_t extra)
    {
        // With indexBits at 13, SetKey(7, 1, 2) gives 7 | 1 << 13 | 2 << 20: bucket 7, bit k set,
        // and a distinct key through extra. This holds only while indexBits stays below 20, or
        // extra would run into the index.
        block->hashKey = index | (static_cast<uint64_t>(highBit) << g_hash.indexBits) | (extra << 20);
    }
    const TtBucket& Bucket(uint64_t index) const { return g_hash.buckets[index]; }

    std::unique_ptr<SearchBlock> block;
};

TEST_F(SkarrowTt, SidesUseComplementaryKeys)
{
    // Stored for White only. The same position probed for Black has to miss although hashKey has
    // not changed, and the White probe then raises alpha from -100 to the stored 42.
    TtStore(*block, 1, 5, kWhite, kTtExact, 42, 0);
    int alpha = -100;
    EXPECT_EQ(TtProbe(*block, 1, 5, kBlack, alpha, 100), kTtMiss);
    EXPECT_EQ(TtProbe(*block, 1, 5, kWhite, alpha, 100), kTtExactHit);
    EXPECT_EQ(alpha, 42);
}

TEST_F(SkarrowTt, ReplacementKeepsDeepCurrentEntriesAndMovesOldOnes)
{
    const SearchMove move = MakeSearchMove(12, 28, kPawn);
    SetKey(7, 0, 1);
    // Kept for the comparisons below: check is the key XORed with data, so check ^ data gives the
    // key back and shows which position sits in a slot.
    const uint64_t deepKey = block->hashKey;
    TtStore(*block, 1, 9, kWhite, kTtLower, 50, move);
    SetKey(7, 1, 2);
    const uint64_t shallowKey = block->hashKey;
    TtStore(*block, 1, 3, kWhite, kTtUpper, -20, 0);
    // Slot 0 stays; the shallower key went to its always-replace slot 1 + bit k = 2.
    EXPECT_EQ(Bucket(7).slot[0].check ^ Bucket(7).slot[0].data, deepKey);
    EXPECT_EQ(Bucket(7).slot[2].check ^ Bucket(7).slot[2].data, shallowKey);

    // An older age no longer protects slot 0: the old entry moves to its own slot (1).
    g_hash.age = (g_hash.age + 1) & 7;
    SetKey(7, 1, 3);
    const uint64_t newKey = block->hashKey;
    // Depth 2 is well below the stored 9, so only the difference in age lets this entry take slot
    // 0. deepKey was built with bit k = 0, hence its move to slot 1 + 0.
    TtStore(*block, 1, 2, kWhite, kTtExact, 5, 0);
    EXPECT_EQ(Bucket(7).slot[0].check ^ Bucket(7).slot[0].data, newKey);
    EXPECT_EQ(Bucket(7).slot[1].check ^ Bucket(7).slot[1].data, deepKey);
    EXPECT_EQ(TtMove(Bucket(7).slot[1].data), move);

    // The moved entry is still found, with its move, and its age refreshed.
    block->hashKey = deepKey;
    int alpha = 0;
    // The lower bound 50 reaches beta 40 at equal depth, so the probe cuts. It is made at ply 3,
    // and the move is expected under that ply.
    EXPECT_EQ(TtProbe(*block, 3, 9, kWhite, alpha, 40), kTtCutLower);
    EXPECT_EQ(block->hashMove[3], move);
    EXPECT_EQ(TtAge(Bucket(7).slot[1].data), g_hash.age);
}

TEST_F(SkarrowTt, MateScoresAreNodeRelative)
{
    // Stored at ply 5, a mate 10 plies from the root is 5 plies from this node. Probed at ply 9,
    // the same mate lies 9 + 5 = 14 plies from the root.
    TtStore(*block, 5, 4, kWhite, kTtExact, kMateValue - 10, 0);
    int alpha = -kMateValue;
    ASSERT_EQ(TtProbe(*block, 9, 4, kWhite, alpha, kMateValue), kTtExactHit);
    EXPECT_EQ(alpha, kMateValue - 14);
    // The same key at the same depth has to overwrite the first score. Being mated mirrors the
    // sign, and alpha is reset because the probe above wrote to it.
    TtStore(*block, 5, 4, kWhite, kTtExact, -(kMateValue - 10), 0);
    alpha = -kMateValue;
    ASSERT_EQ(TtProbe(*block, 9, 4, kWhite, alpha, kMateValue), kTtExactHit);
    EXPECT_EQ(alpha, -(kMateValue - 14));
}

TEST_F(SkarrowTt, ProbeCodes)
{
    struct Case {
        int type, value, storedDepth, depth, alpha, beta, code;
    };
    // The reduced-depth cases turn on depth - 4: storing at 1 for a probe at 5 is just enough, 0
    // is not. Exact 70 at depth 2 for a probe at 6 is deep enough but fails on its value.
    const Case cases[] = {
        {kTtLower, 60, 5, 5, 0, 50, kTtCutLower},  {kTtLower, 40, 5, 5, 0, 50, kTtMiss},
        {kTtUpper, -10, 5, 5, 0, 50, kTtCutUpper}, {kTtUpper, 10, 1, 5, 0, 50, kTtNullFails}, // depth - 4, below beta
        {kTtUpper, 10, 0, 5, 0, 50, kTtMiss}, // too shallow even for that
        {kTtExact, 70, 2, 6, 0, 50, kTtMiss}, // value not below beta
        {kTtMoveOnly, 0, 0, 1, 0, 50, kTtMiss},
    };
    for (const Case& c : cases) {
        // The cases share one key, so an entry left by the previous case could answer for this
        // one.
        ResetHashTables();
        TtStore(*block, 1, c.storedDepth, kWhite, c.type, c.value, 0);
        int alpha = c.alpha;
        EXPECT_EQ(TtProbe(*block, 1, c.depth, kWhite, alpha, c.beta), c.code) << c.type << " " << c.value;
    }
}

TEST_F(SkarrowTt, PvMovesAreWrittenWithoutTouchingOtherKeys)
{
    const SearchMove move = MakeSearchMove(6, 21, kKnight);
    SetKey(3, 0, 1);
    TtStore(*block, 1, 7, kWhite, kTtExact, 30, 0);
    // A copy, not a reference, so the comparison below would notice a change to slot 0.
    const TtEntry first = Bucket(3).slot[0];
    SetKey(3, 1, 5);
    // Slot 0 holds another key, so the move goes to slot 1 + bit k = 2 as an entry without a
    // usable score.
    TtStorePv(*block, kWhite, move);
    EXPECT_EQ(Bucket(3).slot[0].data, first.data);
    EXPECT_EQ(TtType(Bucket(3).slot[2].data), kTtMoveOnly);
    EXPECT_EQ(TtMove(Bucket(3).slot[2].data), move);
    // In slot 0 only the move bits change.
    SetKey(3, 0, 1);
    TtStorePv(*block, kWhite, move);
    EXPECT_EQ(TtMove(Bucket(3).slot[0].data), move);
    EXPECT_EQ(TtValue(Bucket(3).slot[0].data), 30);
    EXPECT_EQ(TtDepth(Bucket(3).slot[0].data), 7);
}

TEST(SkarrowHashSizing, PowersOfTwoHalvingOnFailure)
{
    // These sizes work out at 128 bytes an entry: 1024 KB / 128 = 8192 and 131072 KB / 128 =
    // 1048576. 100 KB would give 800, but 1024 is the result there, as it is for 0.
    EXPECT_EQ(HashEntriesForKilobytes(1024), 8192u);
    EXPECT_EQ(HashEntriesForKilobytes(0), 1024u);
    EXPECT_EQ(HashEntriesForKilobytes(100), 1024u);
    EXPECT_EQ(HashEntriesForKilobytes(131072), 1048576u);

    const HostMemory memory = MallocMemory();
    ASSERT_TRUE(ResizeHashTables(memory, 1024));
    EXPECT_EQ(g_hash.bucketCount, 8192u);
    EXPECT_EQ(g_hash.pawnCount, 8192u);
    // 2 to the 13th is 8192, so indexBits has to follow bucketCount.
    EXPECT_EQ(g_hash.indexBits, 13);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(g_hash.buckets) % 16, 0u);

    // An allocator that refuses blocks above 200 KB: 8192 buckets fail, 4096 fit.
    struct Limited {
        static void* Allocate(void*, size_t bytes) { return bytes > 200 * 1024 ? nullptr : std::malloc(bytes); }
        static void Release(void*, void* block) { std::free(block); }
    };
    HostMemory limited{nullptr, &Limited::Allocate, &Limited::Release};
    // A smaller table than requested still counts as success, so the real size has to be read from
    // bucketCount.
    ASSERT_TRUE(ResizeHashTables(limited, 1024));
    EXPECT_EQ(g_hash.bucketCount, 4096u);

    // Here no size can succeed. The halving has to end, report false and leave buckets null
    // instead of pointing at the previous table.
    HostMemory none{nullptr, [](void*, size_t) -> void* { return nullptr; }, &Limited::Release};
    EXPECT_FALSE(ResizeHashTables(none, 1024));
    EXPECT_EQ(g_hash.buckets, nullptr);
    // Without tables every probe misses and nothing is stored.
    auto block = NewBlock();
    LoadFen(*block, "startpos");
    TtStore(*block, 1, 5, kWhite, kTtExact, 1, 0);
    TtStorePv(*block, kWhite, 1);
    int alpha = 0;
    EXPECT_EQ(TtProbe(*block, 1, 5, kWhite, alpha, 10), kTtMiss);
    FreeHashTables(memory);
}

} // namespace
} // namespace skarrow::transposition_table_test
