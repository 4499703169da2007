// Playing strength: the Elo range from the calibration speed, target node
// rates and the strength options.
#include <gtest/gtest.h>

#include <set>

#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/Strength.h"

using namespace quendra;

namespace {

class StrengthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No host listens: reports go nowhere, whatever earlier tests installed.
        SetHostCallbacks(nullptr);
        InitEngineDefaults();
        g_strength = StrengthState{};
    }
    static void SetOption(const char16_t* name, const char16_t* value) { EXPECT_EQ(SetEngineOption(name, value), 1); }
};

TEST_F(StrengthTest, EloRangeFromCalibrationNodes)
{
    SetEloRangeFromSpeed(5000);
    EXPECT_EQ(g_strength.measuredNodeRate, 50000u);
    EXPECT_EQ(g_strength.minElo, 750);
    EXPECT_EQ(g_strength.maxElo, 2866);
    EXPECT_EQ(g_strength.strengthElo, 1800); // the announced default, not 2330

    SetEloRangeFromSpeed(100);
    EXPECT_EQ(g_strength.maxElo, 2323);
    SetOption(u"UCI_Elo", u"2330");
    EXPECT_EQ(g_strength.strengthElo, 1800);
    SetOption(u"UCI_Elo", u"2323");
    EXPECT_EQ(g_strength.strengthElo, 2323);

    // A slow device keeps the default inside its range.
    SetEloRangeFromSpeed(5);
    EXPECT_LE(g_strength.strengthElo, g_strength.maxElo);
}

TEST_F(StrengthTest, InterpolationTable)
{
    struct Case {
        uint32_t rate;
        int elo;
    };
    for (const Case& c : {Case{1, 750}, Case{2, 860}, Case{3, 915}, Case{1024, 2330}, Case{1536, 2390},
                          Case{1u << 27, 3480}, Case{(1u << 27) + 1, 3480}, Case{0xFFFFFFFFu, 6579}})
        EXPECT_EQ(NodeRateToElo(c.rate), c.elo) << c.rate;
}

TEST_F(StrengthTest, NodeRatesOfRatings)
{
    EXPECT_EQ(EloToNodeRate(1800), 96u);
    EXPECT_EQ(EloToNodeRate(1000), 24u);
    EXPECT_EQ(EloToNodeRate(750), 14u);
    EXPECT_EQ(EloToNodeRate(1400), 40u); // below 2^6's rating the floor of 40 holds
    EXPECT_EQ(EloToNodeRate(2330), 1024u);
    EXPECT_EQ(EloToNodeRate(2866), 49620u);
}

TEST_F(StrengthTest, LimitStrengthOptions)
{
    SetEloRangeFromSpeed(5000);
    SetOption(u"UCI_LimitStrength", u"true");
    EXPECT_TRUE(g_engine.engineFlags & kFlagStrengthLimited);
    EXPECT_TRUE(g_engine.searchFlags & kFlagStrengthLimited);
    SetOption(u"UCI_Elo", u"1800");
    EXPECT_EQ(g_strength.targetNodeRate, 96u);
    SetOption(u"UCI_Elo", u"1000");
    EXPECT_EQ(g_strength.targetNodeRate, 24u);
    SetOption(u"UCI_LimitStrength", u"maybe");
    EXPECT_EQ(g_strength.targetNodeRate, 24u);
    SetOption(u"UCI_LimitStrength", u"false");
    EXPECT_EQ(g_strength.targetNodeRate, 0u);
    EXPECT_EQ(g_strength.strengthElo, 1000);
    EXPECT_FALSE(g_engine.engineFlags & kFlagStrengthLimited);
    // Without the limit a rating only changes the chosen Elo.
    SetOption(u"UCI_Elo", u"2000");
    EXPECT_EQ(g_strength.targetNodeRate, 0u);
    EXPECT_EQ(g_strength.strengthElo, 2000);
}

TEST_F(StrengthTest, StyleAndCombinations)
{
    struct Case {
        const char16_t* value;
        uint32_t style;
    };
    for (const Case& c :
         {Case{u"Solid", 2}, Case{u"solid", 2}, Case{u"Aggressive", 1}, Case{u"Active", 0}, Case{u"", 0}}) {
        SetOption(u"Play Style", c.value);
        EXPECT_EQ((g_engine.engineFlags & kFlagStyleMask) >> kFlagStyleShift, c.style);
        EXPECT_EQ((g_engine.searchFlags & kFlagStyleMask) >> kFlagStyleShift, c.style);
    }
    EXPECT_FALSE(g_engine.engineFlags & kFlagCombinations);
    SetOption(u"Combinations", u"true");
    EXPECT_TRUE(g_engine.engineFlags & kFlagCombinations);
    SetOption(u"Combinations", u"false");
    EXPECT_FALSE(g_engine.engineFlags & kFlagCombinations);
    // Texts that do not fit into 80 bytes are refused.
    const std::u16string longValue(80, u'x');
    EXPECT_EQ(SetEngineOption(u"Play Style", longValue.c_str()), 0);
    EXPECT_EQ(SetEngineOption(u"No Such Option", u"1"), 1);
}

TEST_F(StrengthTest, PlyHorizonByRatingAndIteration)
{
    struct Case {
        int elo, depth, horizon;
    } cases[] = {
        {2000, 1, 4}, {2000, 2, 6}, {2000, 4, 10},  {2000, 5, 18}, // 13 plies beyond the iteration
        {1000, 1, 2}, {1449, 3, 4},                                // below 1450 one ply beyond
        {1450, 1, 3}, {1500, 1, 4}, {3000, 55, 62},                // never past the last ply
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrengthPlyHorizon(c.elo, c.depth), c.horizon) << c.elo << " at " << c.depth;
}

// Fills the root list with `count` quiet moves, the best scoring 0 and the
// others `gap` below it.
void FillRootList(int count, int gap)
{
    static uint16_t lines[kMaxRootMoves][4];
    g_search.rootCount = count;
    for (int i = 0; i < count; ++i) {
        RootMoveEntry& r = g_search.root[i];
        r = RootMoveEntry{};
        r.move = static_cast<EngineMove>((8 + i) << 6 | (16 + i)); // a pawn-rank square one rank up
        r.score = i == 0 ? 0 : -gap;
        r.line = lines[i];
        r.line[1] = r.move;
        r.line[2] = 0;
    }
}

TEST_F(StrengthTest, WeakerRootMoveAtElo1000)
{
    // 450/4096 per candidate, at most 9 candidates, a bonus of 81 to 648.
    struct Case {
        int elo, gap, count;
        int lowestChoices, highestChoices; // of 2000 seeded tries
        int highestIndex;
    } cases[] = {
        {1000, 50, 12, 1000, 1600, 9}, // within every bonus: about 65% choose
        {1000, 600, 12, 100, 400, 9},  // only the largest bonus, 648, reaches
        {1000, 700, 12, 0, 0, 0},      // beyond any bonus
        {1000, 50, 3, 300, 700, 2},    // fewer moves than candidates
        {1400, 0, 12, 1, 100, 1},      // one candidate at 50/4096
        {1450, 0, 12, 0, 0, 0},        // no choice from 1450 on
    };
    for (const Case& c : cases) {
        int choices = 0, highest = 0;
        for (uint32_t seed = 1; seed <= 2000; ++seed) {
            FillRootList(c.count, c.gap);
            const EngineMove best = g_search.root[0].move;
            g_engine.random = seed * 7919u;
            const int index = ChooseWeakerRootMove(c.elo, -1);
            if (index) {
                ++choices;
                highest = std::max(highest, index);
                EXPECT_NE(g_search.root[0].move, best);
                EXPECT_EQ(g_search.root[index].move, best);
            }
        }
        EXPECT_GE(choices, c.lowestChoices) << c.elo << " gap " << c.gap;
        EXPECT_LE(choices, c.highestChoices) << c.elo << " gap " << c.gap;
        EXPECT_EQ(highest, c.highestIndex) << c.elo << " gap " << c.gap;
    }
}

TEST_F(StrengthTest, WeakerChoiceSparesARecaptureMostly)
{
    // A recapture at entry 2 usually becomes the limit: the choice then
    // stays among entries 1 and 2.
    int beyond = 0, within = 0;
    for (uint32_t seed = 1; seed <= 2000; ++seed) {
        FillRootList(12, 50);
        const int target = MoveTo(g_search.root[2].move);
        g_engine.random = seed * 7919u;
        const int index = ChooseWeakerRootMove(1000, target);
        if (index > 2) ++beyond;
        if (index == 1 || index == 2) ++within;
    }
    EXPECT_GT(within, 3 * beyond);
}

} // namespace
