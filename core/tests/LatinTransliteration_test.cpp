// Names through the code pages the name files use: what a page holds stays,
// letters it lacks are written in Latin letters, never as "?".

#include "core/chess/StoredTextChars.h"
#include "core/util/CodePage.h"
#include "core/util/LatinTransliteration.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

namespace {

using namespace talvorn;

TEST(LatinTransliteration, KeepsWhatThePageHoldsAndWritesTheRestInLatinLetters)
{
    struct Case {
        const wchar_t* text;
        unsigned codePage;
        const wchar_t* written;
    };
    const Case cases[] = {
        {L"Непомнящий, Ян", kCodePageWesternEurope, L"Nepomnyashchiy, Yan"},
        {L"Грищук", kCodePageWesternEurope, L"Grishchuk"},
        {L"丁立人", kCodePageWesternEurope, L"ding li ren"},
        {L"Nguyễn Ngọc Trường Sơn", kCodePageWesternEurope, L"Nguyen Ngoc Truong Son"},
        // Letters of the page stay beside those it lacks.
        {L"Şahin, Özgür", kCodePageWesternEurope, L"Sahin, Özgür"},
        {L"Müller, Jürgen", kCodePageWesternEurope, L"Müller, Jürgen"},
        {L"Şahin, Özgür", kCodePageTurkish, L"Şahin, Özgür"},
        {L"Непомнящий, Ян", kCodePageCyrillic, L"Непомнящий, Ян"},
        {L"Łódź", kCodePageCentralEurope, L"Łódź"},
        {L"Łódź", kCodePageWesternEurope, L"Lódz"},
        // What ICU keeps of an Arabic ain, a modifier letter, is no letter
        // of a single-byte page: an apostrophe, as for the Hebrew ayin.
        {L"علي", kCodePageWesternEurope, L"'ly"},
        {L"سعيد", kCodePageWesternEurope, L"s'yd"},
        {L"ʿAlī", kCodePageWesternEurope, L"'Ali"},
        {L"عمر, أحمد", kCodePageCyrillic, L"'mr, ahmd"},
        {L"עברית", kCodePageWesternEurope, L"'bryt"},
        // Symbols are no letters: they keep their own nearest text.
        {L"Elo ≤ 2000", kCodePageWesternEurope, L"Elo ≤ 2000"},
        {L"丁立人", kCodePageUtf8, L"丁立人"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text) + " in " + std::to_string(c.codePage));
        EXPECT_EQ(WriteUnheldLettersInLatin(c.text, c.codePage), c.written);
    }
}

TEST(LatinTransliteration, CodePageTextCountsWhatThePageCouldNotHoldAndWhatHasNoForm)
{
    const unsigned before = GetSystemAnsiCodePage();
    SetSystemAnsiCodePage(kCodePageWesternEurope);
    struct Case {
        const wchar_t* text;
        const wchar_t* stored;
        int unheld;
        int unknown;
    };
    const Case cases[] = {
        {L"Müller", L"Müller", 0, 0},
        {L"丁立人", L"ding li ren", 3, 0},
        {L"Elo ≤ 2000", L"Elo <= 2000", 1, 0},
        {L"\U0001F600 Smile", L"? Smile", 1, 1},
        {L"علي", L"'ly", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        std::wstring text = c.text;
        int unknown = -1;
        EXPECT_EQ(MakeCodePageText(text, kCodePageAnsi, &unknown), c.unheld);
        EXPECT_EQ(text, c.stored);
        EXPECT_EQ(unknown, c.unknown);
    }
    SetSystemAnsiCodePage(before);
}

} // namespace
