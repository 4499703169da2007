/*
 * Converts text between wide strings and UTF-8 and compares the results, for valid characters of
 * one to four bytes and for malformed input.
 */
#include "platform/Utf8.h"

#include <gtest/gtest.h>

namespace talvorn {

TEST(Utf8, RoundTripsEveryPlane)
{
    const std::wstring text = L"a\u00e9\u20ac\U0001F600\uE000";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    EXPECT_EQ(WideToUtf8(L"\u00e9"), "\xC3\xA9");
}

TEST(Utf8, InvalidBytesBecomeReplacementCharacters)
{
    struct Case {
        std::string bytes;
        std::wstring text;
    };
    // The number of replacements matters too: C0 AF gives two, but E0 80 AF only one for its three
    // bytes.
    const Case cases[] = {
        {"\xC3", L"\uFFFD"},           // truncated sequence
        {"\xC0\xAF", L"\uFFFD\uFFFD"}, // overlong lead byte
        {"\xE0\x80\xAF", L"\uFFFD"},   // overlong three-byte form
        {"\xED\xA0\x80", L"\uFFFD"},   // surrogate
        {"a\xFFz", L"a\uFFFDz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToWide(c.bytes), c.text) << c.bytes;
}

} // namespace talvorn
