/*
 * Checks the string forms written to binary streams: a two-byte length, a one-byte length, a
 * fixed-size field and bare bytes. Texts are written to a memory file and compared byte by byte,
 * or hand-made bytes are read back and the stream position checked. The position matters as much
 * as the text, since the next field is read from there.
 */
#include "core/util/BinaryStream.h"
#include "core/util/CodePage.h"
#include "core/util/StreamStrings.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace talvorn {

namespace {

using Bytes = std::vector<unsigned char>;

Bytes WordString(const std::wstring& text, unsigned codePage)
{
    CMemFile file;
    WriteWordLengthString(file, text, codePage);
    return file.Bytes();
}

TEST(StreamStrings, WordAndByteLengthForms)
{
    // The length counts the terminating zero, so an empty text is stored as length 1 and one zero
    // byte. "Kä" needs 4 in UTF-8, where ä takes two bytes, and 3 in code page 1252.
    EXPECT_EQ(WordString(L"", kCodePageUtf8), (Bytes{1, 0, 0}));
    EXPECT_EQ(WordString(L"K\u00e4", kCodePageUtf8), (Bytes{4, 0, 'K', 0xC3, 0xA4, 0}));
    EXPECT_EQ(WordString(L"K\u00e4", 1252), (Bytes{3, 0, 'K', 0xE4, 0}));

    CMemFile file;
    WriteByteLengthString(file, L"Bj\u00f6rn"); // system ANSI code page: 1252
    EXPECT_EQ(file.Bytes(), (Bytes{6, 'B', 'j', 0xF6, 'r', 'n', 0}));
    file.SeekToBegin();
    EXPECT_EQ(ReadByteLengthString(file), L"Bj\u00f6rn");
    EXPECT_TRUE(IsAtEndOfFile(file));
}

TEST(StreamStrings, ReadsEndAtFirstZeroAndConsumeTheWholeField)
{
    // The length 5 covers a, b, 0, x and 0. The text ends at the first zero, yet the stream moves
    // on by 2 + 5 = 7 bytes and stands before 7F.
    CMemFile file(Bytes{5, 0, 'a', 'b', 0, 'x', 0, 0x7F});
    EXPECT_EQ(ReadWordLengthString(file, kCodePageUtf8), L"ab");
    EXPECT_EQ(file.GetPosition(), 7u);

    // A fixed field has no length in the file; the caller gives 8, and the ninth byte, EE, must
    // stay unread.
    CMemFile fixed(Bytes{'n', 'a', 'm', 'e', 0, 0, 0, 0, 0xEE});
    std::wstring text;
    ReadFixedLengthString(fixed, text, 8, kCodePageUtf8);
    EXPECT_EQ(text, L"name");
    EXPECT_EQ(fixed.GetPosition(), 8u);
}

TEST(StreamStrings, DamagedLengthsStopAtTheEndOfTheData)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::wstring expected;
    };
    // A text lasts until its length, a zero or the end of the data, whichever comes first. The row
    // without a zero keeps its last letter, so the reader must not simply drop the final byte.
    const std::vector<Case> cases = {
        {"no length at all", {}, L""},
        {"half a length", {7}, L""},
        {"length beyond the data", {0xFF, 0xFF, 'a', 'b'}, L"ab"},
        {"no terminating zero", {3, 0, 'x', 'y', 'z'}, L"xyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemFile file(c.bytes);
        EXPECT_EQ(ReadWordLengthString(file, kCodePageUtf8), c.expected);
        EXPECT_EQ(file.GetPosition(), c.bytes.size());
    }
    CMemFile shortFixed(Bytes{'a', 'b'});
    std::wstring text;
    // Claims a gigabyte for two bytes of data; the result must be what is really there.
    ReadFixedLengthString(shortFixed, text, 1u << 30, kCodePageUtf8);
    EXPECT_EQ(text, L"ab");
}

TEST(StreamStrings, OverlongTextsAreCutAtACharacterBoundary)
{
    // 254 bytes fit in the byte-length form; a 300-character text is cut.
    CMemFile file;
    WriteByteLengthString(file, std::wstring(300, L'x'));
    // One length byte, 254 characters and the zero make 256 bytes. The stored length is 255, the
    // largest a byte can hold.
    ASSERT_EQ(file.GetLength(), 256u);
    EXPECT_EQ(file.Bytes()[0], 255);
    file.SeekToBegin();
    EXPECT_EQ(ReadByteLengthString(file), std::wstring(254, L'x'));

    // Two-byte UTF-8 characters: 65,534 bytes hold 32,767 of them, never half of one.
    const Bytes word = WordString(std::wstring(40000, L'\u00e9'), kCodePageUtf8);
    ASSERT_EQ(word.size(), 2u + 65534 + 1);
    // The length is stored low byte first and includes the zero: 65534 + 1 = 65535, the limit of
    // two bytes.
    EXPECT_EQ(word[0] | word[1] << 8, 65535);
    CMemFile back(word);
    EXPECT_EQ(ReadWordLengthString(back, kCodePageUtf8), std::wstring(32767, L'\u00e9'));

    // Three-byte characters: 65,534 is not a multiple of 3, so 21,844 fit.
    const Bytes euro = WordString(std::wstring(30000, L'\u20ac'), kCodePageUtf8);
    EXPECT_EQ(euro.size(), 2u + 21844 * 3 + 1);
}

TEST(StreamStrings, WriteStringBytesHasNoLengthOrTerminator)
{
    CMemFile file;
    WriteStringBytes(file, L"\u0416", kCodePageUtf8);
    WriteStringBytes(file, L"\u0416", 1251);
    // The two calls add their bytes back to back: D0 96 for the UTF-8 form and C6 for the 1251
    // form, with nothing in between.
    EXPECT_EQ(file.Bytes(), (Bytes{0xD0, 0x96, 0xC6}));
}

} // namespace

} // namespace talvorn
