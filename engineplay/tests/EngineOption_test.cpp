/*
 * Checks how an engine's option lines become typed options and how their values are kept and sent
 * back as text. A line is first split into keywords and joined values, and CEngineOption::Parse
 * reads the type, name, default, range and choices. The parsed option then finds its value in a
 * settings store under a key made of the engine's and the option's names. The last test takes
 * options through that whole path with two stores, so its steps build on one another and their
 * order matters.
 */
#include "engineplay/EngineOption.h"

#include "core/util/SettingsStore.h"

#include <gtest/gtest.h>

namespace talvorn {

namespace {

using Words = std::vector<std::wstring>;

// Words between two keywords join into one value with single spaces, so "default  a   b " ends in
// the one word "a b". Quotes are removed, and a quoted "type" stands as a value instead of
// starting a new keyword. A quote that is never closed runs to the end of the line, and an empty
// line gives no words.
TEST(EngineOption, LinesSplitIntoKeywordsAndJoinedValues)
{
    struct Case {
        std::wstring line;
        Words words;
    };
    const Case cases[] = {
        {L"option name Clear Hash type button", {L"option", L"name", L"Clear Hash", L"type", L"button"}},
        {L"option  name \"Combinations\" type check default false",
         {L"option", L"name", L"Combinations", L"type", L"check", L"default", L"false"}},
        {L"option name \"type\" type string default  a   b ",
         {L"option", L"name", L"type", L"type", L"string", L"default", L"a b"}},
        {L"option name \"unterminated", {L"option", L"name", L"unterminated"}},
        {L"", {}},
    };
    for (const auto& c : cases) {
        Words words;
        ParseEngineOptionLine(c.line, words);
        EXPECT_EQ(words, c.words);
    }
}

// One option object is parsed again and again, so each Parse has to replace what the line before
// left behind.
TEST(EngineOption, ParsesEachKindOfOption)
{
    CEngineOption option;
    ASSERT_TRUE(option.Parse(L"option name Clear Hash type button"));
    EXPECT_EQ(option.m_type, kOptionButton);
    EXPECT_EQ(option.m_name, L"Clear Hash");

    ASSERT_TRUE(option.Parse(L"option name Style type combo default Normal var Solid var Risky Play"));
    EXPECT_EQ(option.m_type, kOptionCombo);
    // Only the var entries become choices. The default, Normal, is kept as text and is not added
    // to the list, although no var names it.
    EXPECT_EQ(option.m_values, (Words{L"Solid", L"Risky Play"}));
    EXPECT_EQ(option.m_defaultText, L"Normal");

    ASSERT_TRUE(option.Parse(L"option name Contempt type spin default -25 min -100 max 99999999999"));
    EXPECT_EQ(option.m_defaultValue, -25);
    EXPECT_EQ(option.m_min, -100);
    // 99999999999 does not fit in 32 bits, so the maximum is held at the largest int32_t,
    // 2147483647, instead of wrapping round or failing the parse.
    EXPECT_EQ(option.m_max, INT32_MAX);
    EXPECT_TRUE(option.m_rangeGiven);

    ASSERT_TRUE(option.Parse(L"option name \"Combinations\" type check default true"));
    EXPECT_EQ(option.m_type, kOptionCheck);
    EXPECT_EQ(option.m_defaultValue, 1);
    // The spin option before this one left a minimum of -100, so this also shows that the range is
    // reset by each parse.
    EXPECT_EQ(option.m_min, INT32_MIN); // no range given
    EXPECT_FALSE(option.m_rangeGiven);

    // Several names can lead to one type, as logic and bool both do to a check option. Case
    // counts: "Spin" with a capital is unknown.
    for (const auto& [name, type] : std::vector<std::pair<std::wstring, EngineOptionType>>{{L"int", kOptionSpin},
                                                                                           {L"logic", kOptionCheck},
                                                                                           {L"bool", kOptionCheck},
                                                                                           {L"text", kOptionString},
                                                                                           {L"file", kOptionFile},
                                                                                           {L"files", kOptionFiles},
                                                                                           {L"folder", kOptionFolder},
                                                                                           {L"folders", kOptionFolders},
                                                                                           {L"Spin", kOptionUnknown}})
        EXPECT_EQ(EngineOptionTypeFromName(name), type) << name;
}

TEST(EngineOption, RejectsLinesThatAreNotUsableOptions)
{
    CEngineOption option;
    // In the last line, "type" directly after "name" is read as the next keyword, which leaves the
    // option without a name.
    for (const wchar_t* line : {
             L"name Hash type spin",                // not an option line
             L"option name Hash",                   // no type
             L"option name Hash type widget",       // unknown type
             L"option type spin default 3",         // no name
             L"option name Hash type spin default", // keyword without value
             L"option name type spin",              // keyword followed by keyword
         })
        EXPECT_FALSE(option.Parse(line)) << line;
}

// The options share the engine name Q, and the two stores play different parts: applied is filled
// from the defaults, while program starts empty and is then given values that agree or differ.
TEST(EngineOption, ValuesAreKeptByTypeAndFormattedForTheEngine)
{
    CEngineOption spin, check, combo, button;
    ASSERT_TRUE(spin.Parse(L"option name Contempt type spin default 10 min -100 max 100"));
    ASSERT_TRUE(check.Parse(L"option name Risky type check default false"));
    ASSERT_TRUE(combo.Parse(L"option name Style type combo default Normal var Solid var Normal"));
    ASSERT_TRUE(button.Parse(L"option name Reset type button"));
    // The engine's name and a colon come before the option's name, so engines with options of the
    // same name keep separate values. Without an engine name the colon is left out too.
    EXPECT_EQ(MakeEngineOptionKey(L"Contempt", L"Quendra"), L"Quendra:Contempt");
    EXPECT_EQ(MakeEngineOptionKey(L"Contempt", L""), L"Contempt");

    CSettingsStore applied, program;
    for (const auto* option : {&spin, &check, &combo, &button})
        option->StoreDefault(L"Q", applied);
    EXPECT_EQ(applied.GetCount(), 3u); // buttons keep no value
    EXPECT_EQ(spin.FormatValue(L"Q", applied), L"10");
    EXPECT_EQ(check.FormatValue(L"Q", applied), L"false");
    EXPECT_EQ(combo.FormatValue(L"Q", applied), L"Normal");

    // Missing from the program store counts as equal.
    for (const auto* option : {&spin, &check, &combo, &button})
        EXPECT_TRUE(option->IsSameValue(L"Q", program, applied));
    // These keys are written out in the form MakeEngineOptionKey builds, so they must change
    // together with it.
    program.SetInt(L"Q:Contempt", 10);
    program.SetInt(L"Q:Risky", 5); // any nonzero is true
    program.SetString(L"Q:Style", L"Solid");
    // Contempt is 10 in both stores, the second time from its default. The check option compares
    // 5, which counts as true, with the stored false, and the combo compares Solid with Normal.
    EXPECT_TRUE(spin.IsSameValue(L"Q", program, applied));
    EXPECT_FALSE(check.IsSameValue(L"Q", program, applied));
    EXPECT_FALSE(combo.IsSameValue(L"Q", program, applied));

    // The value goes from the first store to the second, so applied now holds what program had.
    check.CopyValue(L"Q", program, applied);
    combo.CopyValue(L"Q", program, applied);
    // The 5 from the program store reaches the engine's text as "true", not as a number.
    EXPECT_EQ(check.FormatValue(L"Q", applied), L"true");
    EXPECT_EQ(combo.FormatValue(L"Q", applied), L"Solid");
    EXPECT_TRUE(check.IsSameValue(L"Q", program, applied));
}

} // namespace

} // namespace talvorn
