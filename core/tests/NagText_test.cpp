/*
 * Pins down small chess text and time converters: picking the code of a pair that fits a side,
 * looking up a code's glyph or description, swapping figurine characters for stored ones, and
 * packing a time into four bytes. Each test compares exact results for fixed inputs, and the
 * lookup test registers the strings before it reads any.
 */
#include "core/chess/FigurineChars.h"
#include "core/chess/NagText.h"
#include "core/chess/PackedTime.h"

#include <gtest/gtest.h>

namespace talvorn {

namespace {

TEST(NagTextTest, VariantForSide)
{
    struct Case {
        int code, side, expected;
    };
    // The pairs do not share one parity: side 0 takes the even code of 24/25 and 138/139, but the
    // odd code of 151/152 and 163/164. Codes such as 16, 66 and 140 come back unchanged.
    const Case cases[] = {{24, 1, 25}, {25, 0, 24}, {25, 1, 25}, {151, 1, 152}, {152, 0, 151}, {164, 0, 163},
                          {66, 1, 66}, {67, 0, 67}, {16, 1, 16}, {139, 0, 138}, {140, 1, 140}, {150, 1, 150}};
    for (const Case& c : cases)
        EXPECT_EQ(NagForSide(c.code, c.side), c.expected) << c.code << " " << c.side;
}

TEST(NagTextTest, GlyphsAndDescriptions)
{
    RegisterNagStrings();
    std::wstring text;
    EXPECT_TRUE(GetNagText(1, text));
    EXPECT_EQ(text, L"!");
    // A false result can still change the output: the "!" from before is replaced by a blank.
    EXPECT_FALSE(GetNagText(9, text)) << "the glyph text is a blank";
    EXPECT_EQ(text, L" ");
    EXPECT_TRUE(GetNagText(66, text));
    EXPECT_EQ(text,
              L"\uE010\uE018"
              L"1");
    EXPECT_TRUE(GetNagText(163, text));
    EXPECT_EQ(text, L">");
    EXPECT_FALSE(GetNagText(200, text));
    EXPECT_FALSE(GetNagText(256, text));
    EXPECT_TRUE(text.empty());

    EXPECT_FALSE(GetNagDescription(7, text));
    EXPECT_TRUE(GetNagDescription(75, text));
    EXPECT_EQ(text, L"Badly Placed King");
    EXPECT_TRUE(GetNagDescription(121, text));
    EXPECT_EQ(text, L"Very Good Middlegame");
    EXPECT_TRUE(GetNagDescription(60, text));
    EXPECT_EQ(text, L"Slight Queenside Advantage");
    EXPECT_FALSE(GetNagDescription(300, text));
}

TEST(FigurineCharsTest, EncodeAndDecode)
{
    // U+E004 and U+E01B are both stored as U+00AA, so this text does not survive the round trip
    // whole.
    std::wstring text = L"x\uE00A\uE004\uE01B\uE005";
    EncodeFigurineChars(text, 0);
    EXPECT_EQ(text, L"x\u00B1\u00AA\u00AA\uE005") << "inactive entries stay";
    DecodeFigurineChars(text, 0);
    EXPECT_EQ(text, L"x\uE00A\uE004\uE004\uE005") << "a shared stored character decodes to the first entry";

    std::wstring plain = L"\u00B1 and \u00AA";
    EncodeFigurineChars(plain, 0);
    EXPECT_EQ(plain, L"\u00B1 and \u00AA") << "nothing to encode without figurines";
}

TEST(PackedTimeTest, Conversions)
{
    // One byte each for hours, minutes, seconds and hundredths: 3723450 ms is 1 h 2 min 3 s 450
    // ms, and 45 hundredths are 0x2D.
    EXPECT_EQ(MillisecondsToPackedTime(3723450), 0x0102032Du);
    EXPECT_EQ(PackedTimeToMilliseconds(0x0102032Du), 3723450);
    EXPECT_EQ(MillisecondsToPackedTime(999), 0x63u);
    // 1999 ms is capped at 99 hundredths (0x63) instead of being carried into the 4 seconds.
    EXPECT_EQ(PackTime(2, 3, 4, 1999), 0x02030463u);
    EXPECT_EQ(PackedTimeToMilliseconds(0xFF000000u), -3600000) << "hours are signed";
    int h = 0, m = 0, s = 0, ms = 0;
    UnpackTime(0x0102032Du, h, m, s, ms);
    EXPECT_EQ(h * 1000000 + m * 10000 + s * 100, 1020300);
    EXPECT_EQ(ms, 450);
}

} // namespace

} // namespace talvorn
