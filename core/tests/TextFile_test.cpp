/*
 * Checks a line reader that finds a file's encoding when it is opened and then returns wide text.
 * Most tests build bytes in a memory file, open the reader on it and collect lines until reading
 * fails; one does the same with a file on disk. The reader and its file share one stream position:
 * opening leaves it behind any byte-order mark, and each line moves it on. That is why the tests
 * check the position and also seek between reads.
 */
#include "core/util/TextFile.h"

#include "core/util/CodePage.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace talvorn::text_file_test {

namespace {

// Collects lines together with their line endings, so callers can tell "\n", "\r\n" and an
// unfinished last line apart.
std::vector<std::wstring> ReadAll(CTextFile& reader)
{
    std::vector<std::wstring> lines;
    std::wstring line;
    while (reader.ReadLine(line))
        lines.push_back(line);
    // The call that reports the end must also clear the string, or the last line would still be in
    // it.
    EXPECT_TRUE(line.empty());
    return lines;
}

// Passes the size explicitly, because UTF-16 content contains zero bytes that would end a C
// string.
CMemFile MemFileOf(const std::string& bytes) { return CMemFile(bytes.data(), bytes.size()); }

TEST(TextFile, DetectsTheByteOrderMark)
{
    struct Case {
        std::string bytes;
        unsigned codePage;
        uint64_t textOffset;
        std::vector<std::wstring> lines;
    };
    const std::string le = WideToCodePage(L"\x00E9\r\nz", kCodePageUtf16Le);
    const std::string be = WideToCodePage(L"\x0416\nz\n", kCodePageUtf16Be);
    // In the row with 70,000 letters the invalid byte comes last, so detection has to look through
    // the whole file before the first line is returned: C3 A9 must then read as two characters,
    // not as é.
    const Case cases[] = {
        {"\xEF\xBB\xBF"
         "\xC3\xA9t\xC3\xA9\n",
         kCodePageUtf8,
         3,
         {L"\x00E9t\x00E9\n"}},
        {"\xFF\xFE" + le, kCodePageUtf16Le, 2, {L"\x00E9\r\n", L"z"}},
        {"\xFE\xFF" + be, kCodePageUtf16Be, 2, {L"\x0416\n", L"z\n"}},
        {"\xE9t\xE9\r\nx", kCodePageAnsi, 0, {L"\x00E9t\x00E9\r\n", L"x"}},
        // No mark: valid UTF-8 is read as UTF-8, a single invalid byte
        // anywhere makes the whole file single-byte.
        {"\xC3\xA9t\xC3\xA9\n", kCodePageUtf8, 0, {L"\x00E9t\x00E9\n"}},
        {"\xC3\xA9\n" + std::string(70000, 'x') + "\xE9",
         kCodePageAnsi,
         0,
         {L"\x00C3\x00A9\n", std::wstring(70000, L'x') + L"\x00E9"}},
        {"plain\n", kCodePageUtf8, 0, {L"plain\n"}},
        // Too short for a mark, and a mark's first byte alone.
        {"\xEF\xBB", kCodePageAnsi, 0, {L"\x00EF\x00BB"}},
        {"\xFF", kCodePageAnsi, 0, {L"\x00FF"}},
        // A mark and nothing else.
        {"\xFF\xFE", kCodePageUtf16Le, 2, {}},
    };
    for (const Case& c : cases) {
        CMemFile file = MemFileOf(c.bytes);
        CTextFile reader;
        reader.Open(file);
        EXPECT_EQ(reader.GetCodePage(), c.codePage) << c.bytes;
        EXPECT_EQ(reader.GetTextOffset(), c.textOffset) << c.bytes;
        EXPECT_EQ(reader.IsUtf16(), IsUtf16CodePage(c.codePage));
        // Whatever Open had to read to judge the encoding, it must put the stream back to where
        // the text starts.
        EXPECT_EQ(file.GetPosition(), c.textOffset);
        EXPECT_EQ(ReadAll(reader), c.lines) << c.bytes;
        EXPECT_EQ(file.Bytes(), std::vector<unsigned char>(c.bytes.begin(), c.bytes.end())) << "reading changed it";
    }
}

TEST(TextFile, FindAndWriteByteOrderMarks)
{
    size_t length = 99;
    EXPECT_EQ(FindByteOrderMark("\xFE\xFF\x00", 3, length), kCodePageUtf16Be);
    EXPECT_EQ(length, 2u);
    // The length 2 hides the third byte of the UTF-8 mark, so no mark is found and the mark length
    // goes back from 2 to 0.
    EXPECT_EQ(FindByteOrderMark("\xEF\xBB\xBF", 2, length), 0u);
    EXPECT_EQ(length, 0u);

    struct Case {
        unsigned codePage;
        std::string mark;
    };
    const Case cases[] = {{kCodePageUtf8, "\xEF\xBB\xBF"},
                          {kCodePageUtf16Le, "\xFF\xFE"},
                          {kCodePageUtf16Be, "\xFE\xFF"},
                          {1252, ""}};
    for (const Case& c : cases) {
        CMemFile file = MemFileOf("0123456789");
        // The file is moved to the middle first. Writing a mark must still start at the beginning
        // and replace the content, so that the mark alone is left; code page 1252 has no mark, and
        // the ten digits stay.
        file.Seek(5, SeekFrom::Begin);
        EXPECT_EQ(WriteByteOrderMark(file, c.codePage), c.mark.size());
        const std::string expected = c.mark.empty() ? "0123456789" : c.mark;
        EXPECT_EQ(std::string(file.Bytes().begin(), file.Bytes().end()), expected);
    }
}

TEST(TextFile, EmptyFileIsMarkedOnlyWhenNew)
{
    CMemFile existing;
    CTextFile reader;
    reader.Open(existing);
    EXPECT_EQ(existing.GetLength(), 0u);
    EXPECT_EQ(reader.GetCodePage(), kCodePageUtf8);
    std::wstring line = L"x";
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_TRUE(line.empty());

    CMemFile created;
    // The second argument says that the file is new, so the mark is written and the stream left
    // behind it. The reader has been used on another file before, so Open must also start afresh.
    reader.Open(created, true);
    EXPECT_EQ(created.Bytes(), (std::vector<unsigned char>{0xEF, 0xBB, 0xBF}));
    EXPECT_EQ(reader.GetCodePage(), kCodePageUtf8);
    EXPECT_EQ(created.GetPosition(), 3u);
    EXPECT_FALSE(reader.ReadLine(line));
}

TEST(TextFile, LinesOfEveryLengthAndEnding)
{
    // Lines around and far beyond the read piece sizes, with and without a
    // final line feed, in each encoding.
    for (const unsigned codePage : {kCodePageUtf8, kCodePageUtf16Le, kCodePageUtf16Be}) {
        for (const size_t length : {0, 1, 31, 32, 100, 255, 256, 257, 5000, 200000}) {
            for (const bool finalLineFeed : {false, true}) {
                // The filler ä takes two bytes in UTF-8, and every seventh character becomes an
                // ASCII letter of one byte, for example "h" at index 7. Character boundaries
                // therefore shift against the read pieces.
                std::wstring long_(length, L'\x00E4');
                for (size_t i = 0; i < length; i += 7)
                    long_[i] = L'a' + static_cast<wchar_t>(i % 26);
                const std::wstring text = L"first\r\n" + long_ + L"\n\nlast" + (finalLineFeed ? L"\n" : L"");
                CMemFile file;
                // The mark has to come first: writing it replaces the file's content, and the text
                // then follows at the position it leaves.
                WriteByteOrderMark(file, codePage);
                const std::string bytes = WideToCodePage(text, codePage);
                file.Write(bytes.data(), bytes.size());
                CTextFile reader;
                reader.Open(file);
                // The first of the two line feeds ends the long line and the second forms a line
                // of its own. With length 0 this gives two lines of a bare line feed.
                const std::vector<std::wstring> expected = {L"first\r\n", long_ + L"\n", L"\n",
                                                            finalLineFeed ? L"last\n" : L"last"};
                EXPECT_EQ(ReadAll(reader), expected) << codePage << " " << length << " " << finalLineFeed;
            }
        }
    }
}

TEST(TextFile, StreamStandsAfterEachLine)
{
    CMemFile file = MemFileOf("ab\ncd\r\nef");
    CTextFile reader;
    reader.Open(file);
    std::wstring line;
    ASSERT_TRUE(reader.ReadLine(line));
    // The position is exact even if the reader fetched more than one line: "ab\n" ends at 3 and
    // "cd\r\n" at 7.
    EXPECT_EQ(file.GetPosition(), 3u);
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(file.GetPosition(), 7u);
    // A caller may seek back and read again.
    file.Seek(1, SeekFrom::Begin);
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, L"b\n");
}

TEST(TextFile, OddByteOfUtf16IsDropped)
{
    // The nine bytes are the mark, three whole UTF-16 units and a lone "c", which is dropped. The
    // literal is split because "a" would otherwise be taken as a further digit of the escape.
    CMemFile file = MemFileOf(std::string("\xFF\xFE"
                                          "a\0\n\0b\0c",
                                          9));
    CTextFile reader;
    reader.Open(file);
    EXPECT_EQ(ReadAll(reader), (std::vector<std::wstring>{L"a\n", L"b"}));
}

TEST(TextFile, ReadStringAt)
{
    CMemFile file = MemFileOf("\xFF\xFE" + WideToCodePage(L"hello world", kCodePageUtf16Le));
    CTextFile reader;
    reader.Open(file);
    std::wstring text;
    // Offset and count are in bytes from the start of the file: 2 for the mark, 12 for the six
    // characters of "hello ", then 10 for five characters.
    reader.ReadStringAt(2 + 12, 10, text);
    EXPECT_EQ(text, L"world");
    // A count beyond the data reads what is there.
    reader.ReadStringAt(2 + 20, static_cast<size_t>(-1), text);
    EXPECT_EQ(text, L"d");
    // An offset past the end gives an empty text and replaces the earlier "d".
    reader.ReadStringAt(1000, 4, text);
    EXPECT_EQ(text, L"");
}

TEST(TextFile, ReadsARealFile)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "talvorn_text_file_test.txt";
    {
        CFile file;
        file.Open(path.wstring(), CFile::modeCreate | CFile::modeReadWrite);
        CTextFile reader;
        // Opened as new, the file gets its UTF-8 mark and stands behind it, so the write below
        // continues from there. The first line then takes 900 bytes plus its line feed, as each
        // euro sign needs three.
        reader.Open(file, true);
        const std::string bytes = WideToCodePage(std::wstring(300, L'\x20AC') + L"\nend", kCodePageUtf8);
        file.Write(bytes.data(), bytes.size());
    }
    CFile file;
    file.Open(path.wstring(), CFile::modeRead);
    CTextFile reader;
    reader.Open(file);
    EXPECT_EQ(ReadAll(reader), (std::vector<std::wstring>{std::wstring(300, L'\x20AC') + L"\n", L"end"}));
    // Closed before removal, since some systems refuse to delete an open file.
    file.Close();
    std::filesystem::remove(path);
}

} // namespace

} // namespace talvorn::text_file_test
