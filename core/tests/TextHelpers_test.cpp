/*
 * Checks small text helpers with tables of inputs and expected results: saturating integer
 * parsing, dates, Roman numbers, language tables, splitting and trimming, resource strings and
 * case folding. Many output variables start with a marker value, which shows whether a call
 * replaces, appends to or clears what was there. The locale test changes the process environment
 * and puts it back, and the resource test registers its strings before looking them up.
 */
#include "core/util/Date.h"
#include "core/util/Language.h"
#include "core/util/ParseInt.h"
#include "core/util/ResourceText.h"
#include "core/util/Roman.h"
#include "core/util/StringTable.h"
#include "core/util/TextUtilities.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace talvorn {

namespace {

TEST(ParseInt32Saturating, ReadsLikeTextToLongAndSaturates)
{
    struct Case {
        const wchar_t* text;
        int32_t value;
        size_t consumed;
    };
    // The consumed count includes leading white space and the sign: "  -17x" gives 2 + 1 + 2 = 5.
    // Without a digit it is 0, even after a sign. A number too large stops at the limit of the
    // type but is still consumed to its last digit, so a caller can go on behind it.
    const Case cases[] = {
        {L"42", 42, 2},
        {L"  -17x", -17, 5},
        {L"+8", 8, 2},
        {L"\t\n 5", 5, 4},
        {L"", 0, 0},
        {L"abc", 0, 0},
        {L"-", 0, 0},
        {L" +", 0, 0},
        {L"007", 7, 3},
        {L"2147483647", INT32_MAX, 10},
        {L"2147483648", INT32_MAX, 10},
        {L"-2147483648", INT32_MIN, 11},
        {L"-2147483649", INT32_MIN, 11},
        {L"99999999999999999999999999", INT32_MAX, 26},
        {L"-99999999999999999999999", INT32_MIN, 24},
    };
    for (const Case& c : cases) {
        size_t consumed = 99;
        EXPECT_EQ(ParseInt32Saturating(std::wstring_view(c.text), &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    EXPECT_EQ(ParseInt32Saturating(std::string_view("123456789012")), INT32_MAX);
    EXPECT_EQ(ParseInt32Saturating(std::string_view("-12 ")), -12);
}

TEST(Date, FormatsAndParsesInEachOrder)
{
    struct Case {
        int order;
        wchar_t separator;
        CDateRecord date;
        const wchar_t* text;
    };
    // A zero field is unknown and written as question marks, and a year is padded to four digits,
    // so 812 becomes 0812. The order is read two bits at a time from the high end, with 1 for day,
    // 2 for month and 3 for year: 0b100111 is 10, 01, 11.
    const Case cases[] = {
        {kDateOrderDayMonthYear, L'.', {2007, 3, 0}, L"??.03.2007"},
        {kDateOrderDayMonthYear, L'.', {0, 0, 0}, L"??.??.????"},
        {kDateOrderYearMonthDay, L'.', {2007, 0, 0}, L"2007.??.??"},
        {kDateOrderYearMonthDay, L'-', {1999, 12, 31}, L"1999-12-31"},
        {0b100111, L'/', {812, 4, 9}, L"04/09/0812"}, // month, day, year
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.date.ToString(c.order, c.separator), c.text);
        // Starts at 5 in each field, so a question mark has to set the field to 0 rather than
        // leave it alone.
        CDateRecord parsed(5, 5, 5);
        parsed.Parse(c.text, c.order, c.separator);
        EXPECT_EQ(parsed, c.date) << c.text;
    }
    std::wstring text = L"on ";
    CDateRecord(2008, 1, 2).AppendFormatted(text, kDateOrderDayMonthYear, L'.');
    EXPECT_EQ(text, L"on 02.01.2008");
    // A position without a field writes nothing, but the separators stay.
    EXPECT_EQ(CDateRecord(2008, 1, 2).ToString(0b000011, L'.'), L"..2008");
}

// Two cases must stay apart here. A part that is present but has no leading number becomes 0, as
// in "x.y.z" or the day "?3"; a part never reached for lack of a separator keeps its old value. An
// empty text still counts as a present first part, so the year becomes 0. Numbers are limited to
// 3000, 12 and 31 at the top and 0 at the bottom.
TEST(Date, ParsingClampsAndToleratesDamage)
{
    struct Case {
        const wchar_t* text;
        CDateRecord expected;
    };
    // Year, month, day order with "." between; the record starts as (1, 1, 1).
    const Case cases[] = {
        {L"1999.13.40", {1999, 12, 31}}, {L"-5.-3.-1", {0, 0, 0}}, {L"99999.99999999999.2", {3000, 12, 2}},
        {L"x.y.z", {0, 0, 0}},           {L"2001", {2001, 1, 1}}, // no separator: the rest keeps its values
        {L"2001.7", {2001, 7, 1}},       {L"", {0, 1, 1}},         {L"????.?", {0, 0, 1}},
        {L"2001.??.?3", {2001, 0, 0}},
    };
    for (const Case& c : cases) {
        CDateRecord date(1, 1, 1);
        date.Parse(c.text, kDateOrderYearMonthDay, L'.');
        EXPECT_EQ(date, c.expected) << c.text;
    }
    CDateRecord wild(-1, 99, 32);
    wild.Clamp();
    EXPECT_EQ(wild, CDateRecord(0, 12, 31));
}

TEST(Date, OrderFromTheLocalePicture)
{
    struct Case {
        const wchar_t* picture;
        const wchar_t* separatorItem;
        int order;
        wchar_t separator;
    };
    // Two bits per field again: 27 is 01 10 11, day, month, year, and 57 is 11 10 01, year, month,
    // day. Both rows with an empty separator item end up with a full stop.
    const Case cases[] = {
        {L"dd.MM.yyyy", L".", 27, L'.'}, {L"M/d/yyyy", L"/", 0b100111, L'/'},
        {L"yyyy-MM-dd", L"-", 57, L'-'}, {L"yy/MM", L"", 27, L'.'}, // no day: the default order
        {L"DDMMYY", L"", 27, L'.'},
    };
    for (const Case& c : cases) {
        int order = -1;
        wchar_t separator = 0;
        DateFormatFromPicture(c.picture, c.separatorItem, order, separator);
        EXPECT_EQ(order, c.order) << c.picture;
        EXPECT_EQ(separator, c.separator) << c.picture;
    }
    EXPECT_EQ(DatePictureFromPosixFormat("%d.%m.%Y"), L"dd.MM.yyyy");
    EXPECT_EQ(DatePictureFromPosixFormat("%m/%d/%y"), L"MM/dd/yy");
    // In POSIX formats %F is short for year-month-day with hyphens, so it must be expanded before
    // it can be turned into a picture.
    EXPECT_EQ(DatePictureFromPosixFormat("%F"), L"yyyy-MM-dd");
    EXPECT_EQ(TimeSeparatorFromPosixFormat("%H.%M.%S"), L".");
    // Neither %r nor %T shows its separator in the format text, so the colon has to come from
    // knowing what they stand for. A lone %l is just an hour and has no separator.
    EXPECT_EQ(TimeSeparatorFromPosixFormat("%r %T"), L":");
    EXPECT_EQ(TimeSeparatorFromPosixFormat("%l"), L"");
}

TEST(Date, LocaleItemsFollowTheEnvironment)
{
    const char* saved = std::getenv("LC_ALL");
    // Copied before the change, because setenv may invalidate the pointer that getenv returned.
    const std::string savedValue = saved ? saved : "";
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(GetUserLocaleString(kLocaleShortDate), L"MM/dd/yy");
    EXPECT_EQ(GetUserLocaleString(kLocaleDateSeparator), L"/");
    EXPECT_EQ(GetUserLocaleString(kLocaleTimeSeparator), L":");
    EXPECT_EQ(GetUserLocaleString(kLocaleDecimalSeparator), L".");
    EXPECT_EQ(GetUserLocaleString(0x0F), L"");
    // The environment belongs to the whole process, so later tests would see the change. A
    // variable that was not set is removed again rather than left empty. The checks above use
    // EXPECT, which does not leave the test, so this line runs even when one fails.
    saved ? setenv("LC_ALL", savedValue.c_str(), 1) : unsetenv("LC_ALL");
}

TEST(Date, Today)
{
    CDateRecord today;
    GetToday(today);
    EXPECT_GE(today.m_year, 2020);
    EXPECT_GE(today.m_month, 1);
    EXPECT_LE(today.m_month, 12);
    EXPECT_GE(today.m_day, 1);
    EXPECT_LE(today.m_day, 31);
    CDateRecord back;
    back.ParseLocal(today.FormatLocal());
    // Compares the last two digits of the year, because a local format such as MM/dd/yy does not
    // store the century.
    EXPECT_EQ(back.m_year % 100, today.m_year % 100);
    EXPECT_EQ(back.m_month, today.m_month);
}

TEST(Roman, Numbers)
{
    struct Case {
        int n;
        const wchar_t* text;
    };
    const Case cases[] = {{1, L"I"},   {4, L"IV"},   {9, L"IX"},         {14, L"XIV"},      {40, L"XL"},
                          {90, L"XC"}, {400, L"CD"}, {1994, L"MCMXCIV"}, {2008, L"MMVIII"}, {3888, L"MMMDCCCLXXXVIII"},
                          {0, L""},    {-3, L""}};
    for (const Case& c : cases) {
        // The marker shows that the number is appended. Zero and negative numbers have no Roman
        // form and must leave the text as it is.
        std::wstring text = L">";
        AppendRomanNumber(text, c.n);
        EXPECT_EQ(text, std::wstring(L">") + c.text) << c.n;
    }
}

TEST(Language, Tables)
{
    EXPECT_EQ(LanguageFromByte(42), 0);
    EXPECT_EQ(LanguageFromByte(36), 13);
    EXPECT_EQ(LanguageFromByte(99), 0);
    EXPECT_EQ(LanguageFromByte(0), 0);
    for (int language = 0; language < kLanguageCount; ++language) {
        // A byte of 0 means that the language has none, so it is skipped. The others must map back
        // to themselves, which also proves that no two languages share a byte.
        if (GetLanguageByte(language) != 0) {
            EXPECT_EQ(LanguageFromByte(GetLanguageByte(language)), language);
        }
    }
    EXPECT_EQ(GetLanguageCodePage(17), 1251u);
    EXPECT_EQ(GetLanguageCodePage(15), 1254u);
    EXPECT_EQ(GetLanguageCodePage(6), 1250u);
    // A code page of 0 stands for none. An index outside the table, like -1 here or 99 below,
    // gives 0 as well instead of reading beyond it.
    EXPECT_EQ(GetLanguageCodePage(7), 0u);
    EXPECT_EQ(GetLanguageCodePage(18), 0u);
    EXPECT_EQ(GetLanguageCodePage(-1), 0u);
    EXPECT_EQ(GetLanguageByte(99), 0);

    // A Windows language id has the primary language in its low ten bits: 0x0407 is language 0x07
    // with sublanguage 1. An id without a sublanguage, such as 0x2D, is matched too.
    EXPECT_EQ(LanguageFromLangId(0x0407), 1); // German (Germany)
    EXPECT_EQ(LanguageFromLangId(0x0419), 17);
    EXPECT_EQ(LanguageFromLangId(0x0409), 0);
    EXPECT_EQ(LanguageFromLangId(0x2D), 10);
    EXPECT_EQ(LanguageFromLangId(0x11), 0);

    // Territory and encoding do not matter: "de_DE.UTF-8" gives the primary language 0x07. The "C"
    // locale counts as English, 0x09.
    EXPECT_EQ(LangIdFromLocaleName("de_DE.UTF-8"), 0x07u);
    EXPECT_EQ(LangIdFromLocaleName("tr"), 0x1Fu);
    EXPECT_EQ(LangIdFromLocaleName("C.UTF-8"), 0x09u);
    // The language depends on the machine, so the test can just ask for the same answer twice.
    EXPECT_EQ(GetUILanguage(), GetUILanguage());
}

TEST(TextUtilities, CollapseWhitespace)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* collapsed;
    };
    // Runs of spaces, carriage returns and line feeds become one space, or nothing at either end.
    // A tab is not part of this and stays.
    const Case cases[] = {{L"  a\r\nb ", L"a b"},
                          {L"a\tb", L"a\tb"},
                          {L"\n\r ", L""},
                          {L"", L""},
                          {L"x  y \n z", L"x y z"}};
    for (const Case& c : cases) {
        std::wstring text = c.text;
        CollapseWhitespace(text);
        EXPECT_EQ(text, c.collapsed);
    }
}

TEST(TextUtilities, Splitting)
{
    std::vector<std::wstring> pieces = {L"old"};
    // Splitting at commas keeps empty pieces, so three commas give four pieces and an empty text
    // gives one. The old content of the vector is replaced.
    SplitAtCommas(L"a,,b,", pieces);
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"a", L"", L"b", L""}));
    SplitAtCommas(L"", pieces);
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L""}));

    SplitIntoTokens(L";;a;b;;c;", L";", pieces);
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"a", L"b", L"c"}));
    // The second argument is a set of separator characters, not one string: comma, semicolon and
    // space each split here. Unlike the comma split, empty pieces are dropped, so a text of
    // separators alone gives no tokens.
    SplitIntoTokens(L"x, y;z", L",; ", pieces);
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"x", L"y", L"z"}));
    SplitIntoTokens(L";;", L";", pieces);
    EXPECT_TRUE(pieces.empty());
}

TEST(TextUtilities, FigurinesAndTrim)
{
    // DFFF lies directly below the figurine characters, which start at E000 in these tests, so it
    // checks the lower limit.
    EXPECT_FALSE(ContainsFigurineChars(L"Nf3 \xDFFF"));
    EXPECT_TRUE(ContainsFigurineChars(L"\xE001"
                                      L"f3"));
    std::wstring text = L"\xE000"
                        L"e4 \xE005"
                        L"x";
    RemoveFigurineChars(text);
    EXPECT_EQ(text, L"e4 x");
    // Trimming includes tabs and line ends but touches only the two ends; the space inside stays.
    EXPECT_EQ(TrimWhitespace(L" \t a b\r\n"), L"a b");
    EXPECT_EQ(TrimWhitespace(L"  "), L"");
}

TEST(TextUtilities, ResourceStrings)
{
    RegisterStrings({{64001, L"pgn;krh;;cbv"}, {64002, std::wstring(300, L'x')}});
    std::wstring text = L"old";
    EXPECT_TRUE(LoadStringFromModule(64001, text));
    EXPECT_EQ(text, L"pgn;krh;;cbv");
    // A failed lookup also empties the text, so the string from the previous call cannot be
    // mistaken for a result.
    EXPECT_FALSE(LoadStringFromModule(64999, text));
    EXPECT_TRUE(text.empty());
    // The registered string has 300 characters; this call cuts it to 254.
    EXPECT_EQ(DuplicateResourceString(64002).size(), 254u);
    std::vector<std::wstring> tokens;
    SplitStringResource(64001, tokens);
    EXPECT_EQ(tokens, (std::vector<std::wstring>{L"pgn", L"krh", L"cbv"}));
}

TEST(TextUtilities, FoldCase)
{
    struct Case {
        wchar_t upper, lower;
    };
    // The distance between the two cases varies, so one fixed offset will not do: 00C4 to 00E4 is
    // 32, 0100 to 0101 is 1, and 0178 goes down to 00FF.
    const Case cases[] = {{L'A', L'a'},           {L'\x00C4', L'\x00E4'}, {L'\x00DE', L'\x00FE'},
                          {L'\x0100', L'\x0101'}, {L'\x0139', L'\x013A'}, {L'\x0141', L'\x0142'},
                          {L'\x0160', L'\x0161'}, {L'\x017D', L'\x017E'}, {L'\x0130', L'i'},
                          {L'\x0178', L'\x00FF'}, {L'\x0401', L'\x0451'}, {L'\x0416', L'\x0436'},
                          {L'\x0394', L'\x03B4'}};
    for (const Case& c : cases) {
        EXPECT_EQ(FoldCase(c.upper), c.lower) << int(c.upper);
        // A lower-case letter folds to itself, so folding a text twice changes nothing more.
        EXPECT_EQ(FoldCase(c.lower), c.lower) << int(c.lower);
    }
    // 00D7, the multiplication sign, sits among the Latin capitals; adding 32 to it as for its
    // neighbours would give the division sign.
    for (const wchar_t unchanged : {L'1', L'\x00D7', L'\x00DF', L'\x0131', L'\x0138', L'\x20AC'})
        EXPECT_EQ(FoldCase(unchanged), unchanged);
    // The literals are split after the escape because the following "a" or "A" would be read as
    // another hex digit.
    EXPECT_TRUE(EqualsNoCase(L"\x0160"
                             L"ah.PGN",
                             L"\x0161"
                             L"AH.pgn"));
    EXPECT_FALSE(EqualsNoCase(L"ab", L"abc"));
}

} // namespace

} // namespace talvorn
