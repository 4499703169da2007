// UTF-8 validity decides how a file without a byte-order mark is read, so it
// must follow the standard's well-formed sequences exactly.

#include "core/util/TextEncoding.h"

#include "core/util/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace talvorn {

namespace {

// The bytes come from a plain literal, which would end at its first zero byte, so a case
// containing one needs a string built with an explicit length.
struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
};

// The valid rows sit on the limits of each sequence length, such as C2 80 for U+0080 and E0 A0 80
// for U+0800; invalid ones lie just past them, such as C1 BF and E0 9F BF. In a new row, remember
// that a hex escape swallows any hex digits after it, so a following letter from a to f needs a
// split literal.
const Utf8Case kUtf8Cases[] = {
    {"empty", "", true},
    {"ASCII", "plain text", true},
    {"two bytes", "M\xC3\xBCller", true},
    {"three bytes", "\xE2\x82\xAC", true},
    {"four bytes", "\xF0\x9F\x98\x80", true},
    {"smallest two-byte", "\xC2\x80", true},
    {"smallest three-byte", "\xE0\xA0\x80", true},
    {"smallest four-byte", "\xF0\x90\x80\x80", true},
    {"last before the surrogates", "\xED\x9F\xBF", true},
    {"first after the surrogates", "\xEE\x80\x80", true},
    {"U+FFFF", "\xEF\xBF\xBF", true},
    {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
    {"overlong slash C0 AF", "\xC0\xAF", false},
    {"overlong NUL C0 80", "\xC0\x80", false},
    {"overlong C1 BF", "\xC1\xBF", false},
    {"overlong three-byte E0 80 AF", "\xE0\x80\xAF", false},
    {"overlong three-byte E0 9F BF", "\xE0\x9F\xBF", false},
    {"overlong four-byte F0 80 80 AF", "\xF0\x80\x80\xAF", false},
    {"overlong four-byte F0 8F BF BF", "\xF0\x8F\xBF\xBF", false},
    {"high surrogate ED A0 80", "\xED\xA0\x80", false},
    {"low surrogate ED BF BF", "\xED\xBF\xBF", false},
    {"surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", false},
    {"U+110000", "\xF4\x90\x80\x80", false},
    {"lead F5", "\xF5\x80\x80\x80", false},
    {"lead FF", "\xFF", false},
    {"lone continuation", "a\x80z", false},
    {"continuation after a whole sequence", "\xC3\xA9\xA9", false},
    {"cut-off two-byte", "ab\xC3", false},
    {"cut-off three-byte", "\xE2\x82", false},
    {"cut-off four-byte", "\xF0\x9F\x98", false},
    {"lead followed by ASCII", "\xC3z", false},
    {"Windows-1252 e acute", "caf\xE9", false},
};

TEST(TextEncoding, Utf8ValidityFollowsTheWellFormedSequences)
{
    for (const Utf8Case& c : kUtf8Cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.name;
}

TEST(TextEncoding, Utf8ValidityHoldsAcrossPieces)
{
    // Each case fed one byte at a time, as a stream read in blocks may split
    // a sequence anywhere, and behind a run of ASCII the fast path skips.
    for (const Utf8Case& c : kUtf8Cases) {
        // The validator carries an unfinished sequence from one piece to the next, so each case
        // needs a fresh one.
        CUtf8Validity validity;
        validity.Feed("0123456789abcdef");
        for (char byte : c.bytes)
            validity.Feed(std::string_view(&byte, 1));
        // A cut-off case such as E2 82 has no wrong byte in it; the failure shows when the whole
        // is judged, after the last piece.
        EXPECT_EQ(validity.IsValidWhole(), c.valid) << c.name;
    }
}

TEST(TextEncoding, UnmarkedTextIsUtf8OnlyWhenWellFormed)
{
    // Starts at 99 so that the 0 expected below must have been written by the call.
    size_t markLength = 99;
    EXPECT_EQ(DetectTextCodePage("[White \"M\xC3\xBCller\"]", markLength), kCodePageUtf8);
    EXPECT_EQ(markLength, 0u);
    // One ill-formed sequence is enough to give up UTF-8 for the whole text, even though the rest
    // is ASCII. C0 AF is an overlong slash and ED A0 80 a surrogate.
    EXPECT_EQ(DetectTextCodePage("[White \"\xC0\xAF\"]", markLength), kCodePageAnsi);
    EXPECT_EQ(DetectTextCodePage("[White \"\xED\xA0\x80\"]", markLength), kCodePageAnsi);
}

} // namespace

} // namespace talvorn
