// 12.1's options, start-up values and layout, on the engine's own state.
#include <gtest/gtest.h>

#include <cstddef>

#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/PositionSetUp.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/TimeManagement.h"

namespace quendra {

namespace {

uint32_t Selectivity() { return (g_engine.engineFlags & kFlagSelectivityMask) >> kFlagSelectivityShift; }
int PruningBase() { return g_engine.searchParameters[kPruningBaseParameter]; }
uint32_t Style() { return (g_engine.engineFlags & kFlagStyleMask) >> kFlagStyleShift; }

// The two flag words differ in one bit, 0x01000000. The pruning base of 160 is the default option
// value 10 times 16.
TEST(Variant121OptionsTest, DefaultsHaveExtendSearchOn)
{
    InitEngineDefaults();
    EXPECT_EQ(g_engine.engineFlags, 0xB325FC03u);
    // The bits under the kept mask are left out, since they are not part of what this test pins
    // down.
    EXPECT_EQ(g_engine.searchFlags & ~kKeptSearchFlagsMask, 0xB225FC03u);
    EXPECT_EQ(Selectivity(), 7u);
    EXPECT_EQ(PruningBase(), 160);
    EXPECT_STREQ(kEngineName, "Quendra 12.1");
}

// An ignored name or value still returns 1, so the test has to look at the state to tell the
// difference. Numbers may have a leading blank or trailing text: "5x" counts as 5. Out of range
// values are dropped, not clamped: Pruning 17 leaves 160, while 16 gives 16 * 16 = 256. Names are
// case-sensitive.
TEST(Variant121OptionsTest, ValuesAcceptedAndIgnored)
{
    struct Case {
        const char16_t* name;
        const char16_t* value;
        uint32_t selectivity;
        int pruningBase;
        uint32_t style;
    };
    // Each case starts from the defaults: selectivity 7, base 160, Active.
    const Case cases[] = {
        {u"Selectivity", u"-1", 7, 160, 0},   {u"Selectivity", u"8", 7, 160, 0},
        {u"Selectivity", u"3", 3, 160, 0},    {u"Selectivity", u"5x", 5, 160, 0},
        {u"Selectivity", u" 0", 0, 160, 0},   {u"Pruning", u"0", 7, 0, 0},
        {u"Pruning", u"16", 7, 256, 0},       {u"Pruning", u"17", 7, 160, 0},
        {u"Pruning", u"-2", 7, 160, 0},       {u"Play Style", u"active", 7, 160, 0},
        {u"Play Style", u"Solid", 7, 160, 2}, {u"Play Style", u"Aggressive", 7, 160, 1},
        {u"UCI_Elo", u"1500", 7, 160, 0},     {u"selectivity", u"1", 7, 160, 0},
    };
    for (const Case& c : cases) {
        // Resetting before each case keeps one accepted value from hiding that the next was
        // ignored.
        InitEngineDefaults();
        const uint32_t before = g_engine.engineFlags;
        EXPECT_EQ(SetEngineOption(c.name, c.value), 1);
        EXPECT_EQ(Selectivity(), c.selectivity) << static_cast<int>(c.value[0]);
        EXPECT_EQ(PruningBase(), c.pruningBase);
        EXPECT_EQ(Style(), c.style);
        // Outside the selectivity and style fields no flag may move, whichever option was set.
        EXPECT_EQ(g_engine.engineFlags & ~(kFlagSelectivityMask | kFlagStyleMask),
                  before & ~(kFlagSelectivityMask | kFlagStyleMask));
    }
    // A text too long for the conversion is refused.
    EXPECT_EQ(SetEngineOption(u"Pruning", std::u16string(100, u'1').c_str()), 0);
}

// Each check option must change its own bit and leave its neighbours alone. "yes" does not count
// as true.
TEST(Variant121OptionsTest, CheckOptionsKeepTheirOwnBits)
{
    InitEngineDefaults();
    g_engine.ready = true;
    SetEngineOption(u"Combinations", u"true");
    EXPECT_TRUE(g_engine.engineFlags & kFlagCombinations);
    SetEngineOption(u"Extend Search", u"false");
    EXPECT_FALSE(g_engine.engineFlags & kFlagExtendSearch);
    SetEngineOption(u"Extend Search", u"yes");
    EXPECT_FALSE(g_engine.engineFlags & kFlagExtendSearch);
    SetEngineOption(u"Extend Search", u"true");
    // The second pass switches off what is already off; a toggle would turn it on again.
    for (int i = 0; i < 2; ++i) {
        SetEngineOption(u"Position Learning", u"false");
        EXPECT_FALSE(g_engine.engineFlags & kFlagPositionLearning);
        EXPECT_TRUE(g_engine.engineFlags & kFlagExtendSearch);
    }
    SetEngineOption(u"Position Learning", u"true");
    EXPECT_TRUE(g_engine.engineFlags & kFlagPositionLearning);
    // The engine state is global, so the ready mark set above is taken back for later tests.
    g_engine.ready = false;
}

// The product of rate and target moves a base of 160 by 16 either way: 300000 * 100 gives 144,
// 256000 * 51200 leaves 160 and 2000000 * 30000 gives 176. The end values 0 and 256 stay as they
// are; 256 holds even for a product of 10000.
TEST(Variant121OptionsTest, PruningMarginBySpeed)
{
    struct Case {
        int base;
        int64_t rate;
        int64_t target;
        int margin;
    };
    const Case cases[] = {
        {0, 1000000, 10000, 0},
        {256, 100, 100, 256},
        {160, 100, 10000, 144},  // slow machine
        {160, 300000, 100, 144}, // short target
        {160, 256 * 1000, 256 * 200, 160},
        {160, 2000000, 30000, 176},
        // A reference rate of 10 x 40 million nodes per second with a long
        // target: the product passes 2^31 and still counts as fast.
        {160, 400000000, 3600000, 176},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PruningMargin(c.base, c.rate, c.target), c.margin) << c.base << " " << c.rate << " " << c.target;
}

// The expected value counts the elapsed milliseconds plus one: 200000 nodes in 199 + 1 ms are a
// million per second, times ten. No nodes give 0, and a result too large for 32 bits stops at the
// maximum instead of wrapping.
TEST(Variant121OptionsTest, ReferenceRateIsTenTimesTheNodesPerSecond)
{
    EXPECT_EQ(ReferenceRateOf(200000, 199), 10000000u);
    EXPECT_EQ(ReferenceRateOf(0, 200), 0u);
    EXPECT_EQ(ReferenceRateOf(uint64_t(1) << 40, 199), 0xFFFFFFFFu);
}

// Learning records hold key1 right after key0 and the weight before the flags, so a record cannot
// be copied into an entry as one block.
TEST(Variant121OptionsTest, HashEntryKeepsTheSecondKeyLast)
{
    EXPECT_EQ(offsetof(HashEntry, key0), 0u);
    EXPECT_EQ(offsetof(HashEntry, move), 4u);
    EXPECT_EQ(offsetof(HashEntry, score), 6u);
    EXPECT_EQ(offsetof(HashEntry, flags), 8u);
    EXPECT_EQ(offsetof(HashEntry, extra), 10u);
    EXPECT_EQ(offsetof(HashEntry, key1), 12u);
}

// The mode, root score and result flags are dirtied first, so the zeros afterwards prove that the
// set-up cleared them.
TEST(Variant121OptionsTest, PositionSetUpClearsTheLastSearch)
{
    g_searchMode.store(kModeNormal);
    g_search.root[0].score = 345;
    g_engine.rootResultFlags = 3;
    ASSERT_EQ(ParsePositionText("4k3/8/8/8/8/8/8/4K2R w K - 0 1"), 1);
    EXPECT_EQ(g_searchMode.load(), kModeNone);
    EXPECT_EQ(g_search.root[0].score, 0);
    EXPECT_EQ(g_engine.rootResultFlags, 0u);
}

} // namespace

} // namespace quendra
