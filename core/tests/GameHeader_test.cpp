/*
 * Pins down how header fields turn into text or numbers and back: ECO codes, rounds, tournament
 * types, medals, team titles, player names and results. The inputs include malformed text, which
 * gives zero, an empty string or a default value. The last test settles which fields count when
 * two headers are compared and how unknown result numbers are folded into one.
 */
#include "core/chess/GameHeader.h"

#include <gtest/gtest.h>

namespace talvorn {

namespace {

TEST(GameHeader, EcoCodes)
{
    // A code is (letter index * 100 + number + 1) * 128, so B12 gives (100 + 12 + 1) * 128 =
    // 14464, and zero stays free for "no code".
    EXPECT_EQ(ParseEcoCode(L"B12"), 14464);
    EXPECT_EQ(ParseEcoCode(L"A00"), 128);
    EXPECT_EQ(ParseEcoCode(L"E99"), 64000);
    EXPECT_EQ(ParseEcoCode(L"B12 Caro-Kann"), 14464);
    for (const wchar_t* bad : {L"b12", L"X12", L"B1", L"BX2", L"", L"F00"})
        EXPECT_EQ(ParseEcoCode(bad), 0);
    // The low seven bits are left free below each code, so the range of B12 ends at 14464 + 127 =
    // 14591.
    EXPECT_EQ(EcoCodeUpperBound(L"B12"), 14591);
    EXPECT_EQ(EcoCodeUpperBound(L"B"), 0xFFFF);
    EXPECT_EQ(FormatEcoCode(14464), L"B12");
    EXPECT_EQ(FormatEcoCode(14472), L"B12");
    EXPECT_EQ(FormatEcoCode(0), L"");
    EXPECT_EQ(FormatEcoCode(100), L"");
    // 65535 / 128 is 511, past the 500 of E99, so the result is held at the last code.
    EXPECT_EQ(FormatEcoCode(0xFFFF), L"E99");
}

TEST(GameHeader, Rounds)
{
    // Zeros at the end are dropped, but a zero before a later part must stay, as in 3.0.2 and 0.4.
    struct Case {
        int round[3];
        const wchar_t* text;
    } written[] = {{{3, 0, 2}, L"3.0.2"}, {{12, 0, 0}, L"12"}, {{0, 0, 0}, L""}, {{0, 4, 0}, L"0.4"}};
    for (const auto& c : written) {
        CGameHeader h;
        std::copy(c.round, c.round + 3, h.m_round);
        EXPECT_EQ(h.GetRoundText(), c.text);
    }
    struct ReadCase {
        const wchar_t* text;
        int round[3];
    } read[] = {
        {L"?", {0, 0, 0}},  {L"5.2", {5, 2, 0}},  {L"1.2.3.4", {1, 2, 3}}, {L"", {0, 0, 0}},
        {L"7x", {7, 0, 0}}, {L"2.-1", {2, 0, 0}}, {L"4?.1", {4, 1, 0}},
    };
    for (const auto& c : read) {
        CGameHeader h;
        // Stale value: text without a number, such as "?", has to clear it.
        h.m_round[0] = 9;
        h.SetRoundText(c.text);
        EXPECT_EQ(h.m_round[0], c.round[0]) << c.text;
        EXPECT_EQ(h.m_round[1], c.round[1]) << c.text;
        EXPECT_EQ(h.m_round[2], c.round[2]) << c.text;
    }
}

TEST(GameHeader, TournamentTypes)
{
    // The low four bits hold the kind and the high bits the tempo: swiss 4 with rapid 0x40 gives
    // 0x44. Case matters, and "blitz corr" yields blitz alone.
    struct Case {
        const wchar_t* text;
        int type;
    } parsed[] = {{L"swiss (rapid)", 0x44}, {L"Open", 0}, {L"team tourn", 3}, {L"blitz corr", 0x20}, {L"Swiss", 0}};
    for (const auto& c : parsed) {
        CGameEventInfo event;
        event.m_type = 0x7F;
        ParseTournamentType(event, c.text);
        EXPECT_EQ(event.m_type, c.type) << c.text;
    }
    // 0x63 carries both the blitz and the rapid bit, so neither is printed and only the kind
    // remains.
    struct Written {
        int type;
        const wchar_t* text;
    } written[] = {{0x23, L"tourn(blitz)"}, {0x40, L"rapid"}, {0x63, L"tourn"}, {0, L""}, {9, L""},
                   {0x88, L"schev(corr)"}};
    for (const auto& c : written) {
        CGameEventInfo event;
        event.m_type = c.type;
        EXPECT_EQ(FormatTournamentType(event), c.text) << c.type;
    }
}

TEST(GameHeader, MedalKeywords)
{
    EXPECT_EQ(ParseMedalKeywords(L"attack, sacrifice"), (1 << 7) | (1 << 9));
    EXPECT_EQ(ParseMedalKeywords(L" attack,,unknown user "), (1 << 7) | (1 << 15));
    EXPECT_EQ(FormatMedalKeywords((1 << 7) | (1 << 9)), L"attack, sacrifice");
    EXPECT_EQ(MedalBitFromKeyword(L"Attack"), 0);
    EXPECT_EQ(MedalKeywordOfBit((1 << 2) | (1 << 12)), L"endgame");
    EXPECT_EQ(MedalKeywordOfBit(0), L"");
}

TEST(GameHeader, TeamTitlesAndNames)
{
    CGameTeamInfo team;
    EXPECT_EQ(FormatTeamTitle(team), L"");
    team.m_name = L"Lions";
    team.m_edition = 4;
    team.m_year = 2007;
    team.m_season = 1;
    // Season 1 spans two years, so the next one is added in two digits; 1999 wraps to 99/00.
    // Edition 0 is left out.
    EXPECT_EQ(FormatTeamTitle(team), L"Lions IV 07/08");
    team.m_season = 0;
    EXPECT_EQ(FormatTeamTitle(team), L"Lions IV 07");
    team.m_year = 1999;
    team.m_season = 1;
    team.m_edition = 0;
    EXPECT_EQ(FormatTeamTitle(team), L"Lions 99/00");

    struct Case {
        const wchar_t* name;
        const wchar_t* first;
        const wchar_t* last;
    } cases[] = {
        {L"carlsen, magnus", L"Magnus", L"Carlsen"},
        {L"  Polgar ,Judit  ", L"Judit", L"Polgar"},
        {L"anand", L"", L"Anand"},
        {L",x", L"", L",x"},
        {L"", L"", L""},
    };
    for (const auto& c : cases) {
        // The question marks prove that both outputs are written, even when empty. A comma in
        // first place does not split the name.
        std::wstring first = L"?", last = L"?";
        SplitNameAtComma(c.name, first, last);
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
    }
}

TEST(GameHeader, EqualityCopyAndResults)
{
    CGameHeader a;
    EXPECT_EQ(a.GetResult(), GameResult::Ongoing);
    a.m_white = L"White";
    a.m_extraTags[L"Annotator"] = L"Someone";
    CGameHeader b = a;
    EXPECT_TRUE(a == b);
    b.m_extraTags[L"Annotator"] = L"Other";
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.m_extraTags[L"Annotator"], L"Someone"); // the copy owns its pairs

    CGameHeader c = a;
    // These three fields take no part in the comparison, so c still equals a.
    c.m_event.m_type = 0x23;
    c.m_deleted = 1;
    c.m_extraValue = 5;
    EXPECT_TRUE(a == c);

    // However an unknown result was read, it is the one value -1.
    CGameHeader d = a;
    d.m_result = 7;
    EXPECT_EQ(d.GetResult(), GameResult::Ongoing);
    EXPECT_TRUE(a == d);
    d.SetResult(GameResultFromNumber(-3));
    EXPECT_EQ(d.m_result, -1);
    EXPECT_EQ(GameResultFromNumber(3), GameResult::Ongoing);
    EXPECT_STREQ(GameResultText(GameResultFromNumber(42)), L"*");
    EXPECT_EQ(GameResultFromText(L"1-0"), GameResult::WhiteWins);
    EXPECT_EQ(GameResultFromText(L"1/2"), GameResult::Ongoing);
}

} // namespace

} // namespace talvorn
