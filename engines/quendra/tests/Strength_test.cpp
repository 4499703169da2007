// Playing strength: the Elo range from the calibration speed, target node
// rates and the strength options.
#include <gtest/gtest.h>

#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/Strength.h"

using namespace quendra;

namespace {

class StrengthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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

} // namespace
