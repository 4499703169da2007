/*
 * Checks the recent entries list, its storage as a blob and the conversion between numbers and
 * combo box texts, with attention to repeated, damaged and oversized input.
 */
#include "widgets/ComboText.h"
#include "widgets/RecentList.h"

#include <gtest/gtest.h>

using namespace talvorn;

namespace {

TEST(RecentList, MovesRepeatsToTheFrontAndDropsTheOldest)
{
    CRecentList list(5);
    for (const wchar_t* text : {L"a", L"b", L"c"})
        list.Add(text);
    // Adding a known text moves it, giving a, c, b. After d, e and f there would be six entries,
    // so b, the last, falls off.
    list.Add(L"a");
    EXPECT_EQ(list.Entries(), (std::vector<std::wstring>{L"a", L"c", L"b"}));
    for (const wchar_t* text : {L"d", L"e", L"f"})
        list.Add(text);
    EXPECT_EQ(list.Entries(), (std::vector<std::wstring>{L"f", L"e", L"d", L"a", L"c"}));
    // Taking the first entry also removes it; an empty list gives an empty text.
    EXPECT_EQ(list.TakeFirst(), L"f");
    EXPECT_EQ(list.Entries().size(), 4u);
    CRecentList empty(3);
    EXPECT_EQ(empty.TakeFirst(), L"");
}

TEST(RecentList, BlobsRoundTripAndDamageKeepsWhatWasRead)
{
    const std::vector<std::wstring> texts{L"/home/a.pgn", L"Schach \u00e4", L""};
    const std::vector<unsigned char> blob = SaveStringListToBlob(texts);
    // Loading replaces what the vector held, so "stale" must be gone.
    std::vector<std::wstring> read{L"stale"};
    EXPECT_TRUE(LoadStringListFromBlob(blob, read));
    EXPECT_EQ(read, texts);

    // Cut anywhere inside the second entry: the first survives.
    const size_t secondStart = 4 + 2 + 12;
    for (size_t cut = secondStart; cut < secondStart + 10; ++cut) {
        EXPECT_FALSE(LoadStringListFromBlob(std::span(blob.data(), cut), read)) << cut;
        EXPECT_EQ(read, (std::vector<std::wstring>{L"/home/a.pgn"})) << cut;
    }
    // A huge count with no entries behind it reads nothing and allocates nothing.
    const unsigned char huge[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_FALSE(LoadStringListFromBlob(huge, read));
    EXPECT_TRUE(read.empty());
    // An empty blob counts as an empty list, not as damage.
    EXPECT_TRUE(LoadStringListFromBlob({}, read));
}

TEST(ComboText, NumbersAndTheirZeroText)
{
    EXPECT_EQ(ComboTextForInt(0, L"auto"), L"auto");
    EXPECT_EQ(ComboTextForInt(0, nullptr), L"0");
    EXPECT_EQ(ComboTextForInt(5, L"auto"), L"5");
    EXPECT_EQ(ComboTextForInt(-7, nullptr), L"-7");
    struct Case {
        const wchar_t* text;
        int value;
    };
    // Reading stops at the first character that isn't part of the number, text without one gives
    // 0, and a number too large for an int stops at its maximum.
    for (const Case c :
         {Case{L"", 0}, {L"42", 42}, {L"12 moves", 12}, {L"-3", -3}, {L"auto", 0}, {L"99999999999", 2147483647}})
        EXPECT_EQ(ComboTextAsInt(c.text), c.value) << c.text;
}

} // namespace
