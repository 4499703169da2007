// The views' texts and layouts that need no window: clock text, header
// line, medal names, graph bar segments and figurine typing.
#include "core/chess/GameHeader.h"
#include "views/ClockText.h"
#include "views/FigurineTyping.h"
#include "views/GameHeaderText.h"
#include "views/GraphBarLayout.h"
#include "views/Medals.h"

#include <gtest/gtest.h>

using namespace talvorn;

namespace {

TEST(ClockText, MinutesSecondsAndTheBlinkingColon)
{
    EXPECT_EQ(FormatClockTime(600000, false), L"10:00");
    EXPECT_EQ(FormatClockTime(599000, ClockColonOff(599000)), L"09 59");
    EXPECT_EQ(FormatClockTime(598000, ClockColonOff(598000)), L"09:58");
    EXPECT_EQ(FormatClockTime(100 * 60000 + 5000, false), L"100:05");
    EXPECT_EQ(FormatClockTime(0, false), L"00:00");
    EXPECT_EQ(FormatClockTime(999, false), L"00:00");
}

TEST(ClockText, TenthsUnderAMinuteWhenTheReadingHoldsThem)
{
    struct Case {
        int milliseconds;
        bool tenths;
        const wchar_t* text;
    };
    const Case cases[] = {
        {41700, true, L"00:41.7"}, {41789, true, L"00:41.7"},
        {50, true, L"00:00.0"},    {41000, true, L"00:41"}, // a whole second
        {161700, true, L"02:41"},                           // over a minute, as online sites show it
        {41700, false, L"00:41"},                           // a running clock
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatClockTime(c.milliseconds, false, c.tenths), c.text) << c.milliseconds;
}

TEST(GameHeaderText, PlayersResultEventRoundAndDate)
{
    struct Case {
        const wchar_t* black;
        int result;
        const wchar_t* event;
        int round;
        CDateRecord date;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"Lenk", 2, L"Event", 3, {2004, 0, 0}, L"Aster - Lenk 1-0\r\nEvent(3), 2004"},
        {L"", 1, L"", 3, {2004, 0, 0}, L"Aster 1/2\r\n(3)2004"},
        {L"Lenk", 0, L"", 0, {2004, 5, 0}, L"Aster - Lenk 0-1\r\n??.05.2004"},
        {L"Lenk", 3, L"Open", 0, {0, 0, 0}, L"Aster - Lenk\r\nOpen"},
        {L"Lenk", -1, L"Open", 0, {2004, 5, 17}, L"Aster - Lenk\r\nOpen, 17.05.2004"},
    };
    for (const Case& c : cases) {
        CGameHeader header;
        header.m_white = L"Aster";
        header.m_black = c.black;
        header.m_result = c.result;
        header.m_event.m_name = c.event;
        header.m_round[0] = c.round;
        header.m_date = c.date;
        EXPECT_EQ(BuildGameHeaderText(header), c.expected);
    }
}

TEST(Medals, NamesInBitOrder)
{
    EXPECT_EQ(FormatMedalNames(0x0005), L"'Best game', Model game");
    EXPECT_EQ(FormatMedalNames(0), L"");
    EXPECT_EQ(FormatMedalNames(0x10000 | 0x8000), L"User"); // high bits ignored
    EXPECT_EQ(GetMedalName(0x0200), L"Sacrifice");
    EXPECT_EQ(GetMedalName(0), L"");
    EXPECT_EQ(GetMedalName(0x10000), L"");
    EXPECT_EQ(CountMedals(0xFFFF0208), 2);
    EXPECT_EQ(MedalColour(3), 0xFF0000u);
}

TEST(GraphBarLayout, SharesLabelsAndTheLastSegmentReachingTheEdge)
{
    const auto bar = LayoutGraphBar({{60}, {30}, {10}}, 101, false);
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_EQ(bar[0].m_width, 60);
    EXPECT_EQ(bar[1].m_x, 60);
    EXPECT_EQ(bar[1].m_width, 30);
    EXPECT_EQ(bar[2].m_width, 11); // the remainder
    EXPECT_EQ(bar[0].m_label, L"60%");
    EXPECT_EQ(bar[2].m_label, L"10%");

    const auto middle = LayoutGraphBar({{0}, {5}, {0}}, 80, false);
    ASSERT_EQ(middle.size(), 2u); // nothing after the last non-zero segment
    EXPECT_EQ(middle[0].m_width, 0);
    EXPECT_EQ(middle[1].m_width, 80);
    EXPECT_EQ(middle[1].m_label, L"100%");

    EXPECT_TRUE(LayoutGraphBar({{0}, {0}}, 80, false).empty());
    EXPECT_TRUE(LayoutGraphBar({}, 80, false).empty());
    EXPECT_EQ(LayoutGraphBar({{7}, {3}}, 80, true)[0].m_label, L"7");
}

TEST(FigurineTyping, WhenTheTextIsSetAgain)
{
    const wchar_t fig = 0xE001;
    const std::wstring letters = L"ab";
    const std::wstring mixed = std::wstring(L"ab") + fig + L"cd";
    const std::wstring figs = std::wstring(1, fig) + fig;
    struct Case {
        const std::wstring* text;
        int start;
        int end;
        wchar_t c;
        bool hasFigurines;
        bool reset;
    };
    const Case cases[] = {
        {&letters, 1, 1, fig, false, true},   // a figurine between two letters
        {&letters, 1, 1, L'x', false, false}, // plain text, plain typing
        {&mixed, 4, 4, L'x', true, false},    // a letter between letters of a text with figurines
        {&figs, 1, 1, fig, true, false},      // a figurine between figurines
        {&mixed, 3, 3, L'x', true, true},     // a letter right after a figurine
        {&mixed, 2, 2, L'x', true, true},     // a letter right before a figurine
        {&figs, 2, 2, L'x', true, true},      // a letter at the end, after a figurine
        {&letters, 0, -1, fig, false, true},  // replacing everything by a figurine
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypingNeedsReset(*c.text, c.start, c.end, c.c, c.hasFigurines), c.reset)
            << c.start << ' ' << static_cast<int>(c.c);
    EXPECT_EQ(ReplaceSelection(L"abcd", 1, 3, L'x'), L"axd");
    EXPECT_EQ(ReplaceSelection(L"abcd", 1, -1, L'x'), L"ax");
    EXPECT_EQ(ReplaceSelection(L"abcd", 9, 9, L'x'), L"abcdx");
}

} // namespace
