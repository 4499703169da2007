/*
 * Checks the conversion between bytes and wide text for four single-byte Windows code pages, UTF-8
 * and both UTF-16 byte orders. Wide characters are expected to hold whole code points, so a
 * character beyond U+FFFF is one unit in wide text and a surrogate pair in UTF-16. Code page 0
 * stands for a process-wide setting that one test changes and has to put back.
 */
#include "core/util/CodePage.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace talvorn {

namespace {

// Works only if the 256 bytes of a page map to 256 different characters, so bytes without an
// assigned character need one as well.
TEST(CodePage, EveryByteOfEachSingleBytePageRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    for (const unsigned page : {1250u, 1251u, 1252u, 1254u}) {
        const std::wstring text = CodePageToWide(all, page);
        ASSERT_EQ(text.size(), 256u) << page;
        for (int b = 0; b < 128; ++b)
            EXPECT_EQ(text[b], static_cast<wchar_t>(b)) << page;
        EXPECT_EQ(WideToCodePage(text, page), all) << page;
    }
}

TEST(CodePage, UpperHalfCharacters)
{
    struct Case {
        unsigned page;
        unsigned char byte;
        wchar_t character;
    };
    // Bytes the page leaves unassigned map to the control character of the same number: 0x81 in
    // 1252, 0x98 in 1250 and 0x8E in 1254.
    const Case cases[] = {
        {1252, 0x80, L'\x20AC'}, {1252, 0x81, L'\x0081'}, {1252, 0x9F, L'\x0178'}, {1252, 0xE9, L'\x00E9'},
        {1250, 0x8A, L'\x0160'}, {1250, 0x98, L'\x0098'}, {1250, 0xB3, L'\x0142'}, {1250, 0xFF, L'\x02D9'},
        {1251, 0x80, L'\x0402'}, {1251, 0xC0, L'\x0410'}, {1251, 0xFF, L'\x044F'}, {1251, 0xB9, L'\x2116'},
        {1254, 0xD0, L'\x011E'}, {1254, 0xDD, L'\x0130'}, {1254, 0xFD, L'\x0131'}, {1254, 0x8E, L'\x008E'},
    };
    for (const Case& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(CodePageToWide(byte, c.page), std::wstring(1, c.character)) << c.page << " " << int(c.byte);
        EXPECT_EQ(WideToCodePage(std::wstring(1, c.character), c.page), byte) << c.page << " " << int(c.byte);
    }
}

TEST(CodePage, CharactersWithoutAByteBecomeQuestionMarks)
{
    // One question mark for each character: U+1F600 gives one, not one per surrogate. Nor is a
    // similar letter chosen, so the dotless i below becomes "?" and not "i".
    EXPECT_EQ(WideToCodePage(L"a\x0416z\x1F600", 1252), "a?z?");
    EXPECT_EQ(WideToCodePage(L"\x00E9", 1251), "?");
    EXPECT_EQ(WideToCodePage(L"\x0160", 1254), "\x8A");
    EXPECT_EQ(WideToCodePage(L"\x0131", 1252), "?");
}

TEST(CodePage, ZeroFollowsTheSystemAnsiCodePage)
{
    EXPECT_EQ(GetSystemAnsiCodePage(), 1252u);
    EXPECT_EQ(CodePageToWide("\xC0", 0), L"\x00C0");
    SetSystemAnsiCodePage(1251);
    EXPECT_EQ(CodePageToWide("\xC0", 0), L"\x0410");
    EXPECT_EQ(WideToCodePage(L"\x0410", 0), "\xC0");
    // A refused page must leave the setting alone, so 1251 is still in force afterwards.
    EXPECT_THROW(SetSystemAnsiCodePage(437), CInvalidArgException);
    EXPECT_EQ(GetSystemAnsiCodePage(), 1251u);
    // The setting outlives the test, and others rely on 1252. The checks above use EXPECT, which
    // carries on after a failure, so this line is still reached.
    SetSystemAnsiCodePage(1252);
}

TEST(CodePage, Utf8AndUtf16)
{
    const std::wstring text = L"K\x00E4se \x20AC \x1F600";
    EXPECT_EQ(WideToCodePage(text, 65001), "K\xC3\xA4se \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(CodePageToWide(WideToCodePage(text, 65001), 65001), text);

    const std::string le = WideToCodePage(L"A\x20AC\x1F600", kCodePageUtf16Le);
    // The length is given because the bytes contain zeros, at which a plain literal would end.
    // U+1F600 becomes the pair D83D DE00, each unit with its low byte first.
    EXPECT_EQ(le, std::string("A\0\xAC\x20\x3D\xD8\x00\xDE", 8));
    const std::string be = WideToCodePage(L"A\x20AC\x1F600", kCodePageUtf16Be);
    EXPECT_EQ(be, std::string("\0A\x20\xAC\xD8\x3D\xDE\x00", 8));
    EXPECT_EQ(CodePageToWide(le, kCodePageUtf16Le), L"A\x20AC\x1F600");
    EXPECT_EQ(CodePageToWide(be, kCodePageUtf16Be), L"A\x20AC\x1F600");

    // An odd last byte belongs to no character; lone surrogates are replaced.
    EXPECT_EQ(CodePageToWide(std::string("A\0B", 3), kCodePageUtf16Le), L"A");
    // A high surrogate followed by an ordinary letter: only the surrogate is replaced, and the A
    // must survive. The literal is split because \xD8A would be read as one escape.
    EXPECT_EQ(CodePageToWide(std::string("\x3D\xD8"
                                         "A\0",
                                         4),
                             kCodePageUtf16Le),
              L"\xFFFD"
              L"A");
    EXPECT_EQ(CodePageToWide(std::string("\x00\xDE", 2), kCodePageUtf16Le), L"\xFFFD");

    EXPECT_EQ(WideToUtf16Units(L"x\x1F600"), u"x\xD83D\xDE00");
    EXPECT_EQ(Utf16UnitsToWide(u"x\xD83D\xDE00"), L"x\x1F600");
}

TEST(CodePage, UnsupportedPagesThrow)
{
    // An unknown page is an error in both directions, with no fallback to another page.
    // IsSupportedCodePage lets a caller ask first.
    EXPECT_THROW(CodePageToWide("a", 437), CInvalidArgException);
    EXPECT_THROW(WideToCodePage(L"a", 932), CInvalidArgException);
    EXPECT_FALSE(IsSupportedCodePage(437));
    EXPECT_TRUE(IsSupportedCodePage(kCodePageUtf16Be));
}

TEST(CodePage, ByteSwap16)
{
    uint16_t units[] = {0x0102, 0x0A00, 0, 0x1234};
    // A count of -1 swaps up to the first zero unit, so 0x1234 behind it stays. 0x0A00 doesn't end
    // the run, because the whole unit has to be zero.
    ByteSwap16(units, -1);
    EXPECT_EQ(units[0], 0x0201);
    EXPECT_EQ(units[1], 0x000A);
    EXPECT_EQ(units[3], 0x1234);
    // An explicit count passes over the zero unit and swaps the last one too, while the first
    // returns to 0x0102.
    ByteSwap16(units, 4);
    EXPECT_EQ(units[0], 0x0102);
    EXPECT_EQ(units[3], 0x3412);
}

TEST(CodePage, Buffers)
{
    const CWideTextBuffer wide("\xE4\x62", 2, 1252);
    EXPECT_EQ(wide.Length(), 2u);
    // The terminator lies just behind the text and isn't counted in Length.
    EXPECT_EQ(wide.Data()[2], L'\0');
    EXPECT_EQ(wide.Text(),
              L"\x00E4"
              L"b");
    const CEncodedTextBuffer encoded(L"\x00E4"
                                     L"b",
                                     kCodePageUtf16Be);
    EXPECT_EQ(encoded.Bytes(), std::string("\0\xE4\0b", 4));
}

} // namespace

} // namespace talvorn
