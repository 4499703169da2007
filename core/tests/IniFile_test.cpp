/*
 * Runs the ini reader on real files: each test writes exact bytes into its own temporary folder,
 * opens them, and looks values up as "section:key". The tests cover which lines form sections and
 * entries, how a byte order mark picks the encoding, and what opening a file leaves on disk.
 */
#include "core/util/IniFile.h"

#include "core/util/CodePage.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace talvorn {

namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string that
        // ends in them.
        std::string pattern = (fs::temp_directory_path() / "talvorn_ini_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::wstring Write(const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the path is returned.
        std::ofstream(m_folder / "t.ini", std::ios::binary) << bytes;
        return (m_folder / "t.ini").wstring();
    }
    std::string Contents()
    {
        std::ifstream in(m_folder / "t.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_folder;
};

TEST_F(IniFileTest, SectionsKeysAndValues)
{
    CIniFile ini;
    ini.Open(Write("a=1\r\n[S]\r\n b = 2 \r\nno equals sign\n[[T]]  \nc==x=y\n\n  [not a section]=3\nc=later\n"
                   "[]\nd=4\n"),
             false, true);
    struct Case {
        const wchar_t* key;
        const wchar_t* value;
    };
    // The later c replaces the earlier one, an indented bracket is read as a key, and "[]" leads
    // back to entries without a section.
    const Case cases[] = {{L"a", L"1"}, {L"S:b", L"2"}, {L"T:c", L"later"}, {L"T:[not a section]", L"3"}, {L"d", L"4"}};
    for (const Case& c : cases)
        EXPECT_EQ(ini.GetString(c.key, L"missing"), c.value) << c.key;
    EXPECT_EQ(ini.GetString(L"b", L"missing"), L"missing");
    EXPECT_EQ(ini.GetString(L"S:a"), L"");
    // The line without an equals sign adds no entry, and the repeated c adds no second one.
    EXPECT_EQ(ini.GetStore().GetCount(), 5u);
}

TEST_F(IniFileTest, EncodingsByByteOrderMark)
{
    struct Case {
        std::string bytes;
        const wchar_t* value;
    };
    // The first row has no mark, and its lone E9 byte is not valid UTF-8, yet it must still read
    // as é.
    const Case cases[] = {
        {"[B]\nName=Caf\xE9\n", L"Caf\x00E9"},
        {"\xEF\xBB\xBF[B]\nName=Caf\xC3\xA9\n", L"Caf\x00E9"},
        {"\xFF\xFE" + WideToCodePage(L"[B]\r\nName=\x0416\r\n", kCodePageUtf16Le), L"\x0416"},
        {"\xFE\xFF" + WideToCodePage(L"[B]\nName=\x0416", kCodePageUtf16Be), L"\x0416"},
    };
    for (const Case& c : cases) {
        CIniFile ini;
        ini.Open(Write(c.bytes), false, true);
        EXPECT_EQ(ini.GetString(L"B:Name"), c.value);
    }
}

TEST_F(IniFileTest, OnlyANewFileGetsTheMark)
{
    {
        // The inner scope destroys the reader before the file is checked, so anything written on
        // closing would show.
        CIniFile ini;
        ini.Open(Write(""), false, false);
        EXPECT_EQ(ini.GetStore().GetCount(), 0u);
    }
    EXPECT_EQ(Contents(), "");
    fs::remove(m_folder / "t.ini");
    {
        CIniFile ini;
        // These arguments create the missing file with the mark as its whole content; those in the
        // last check throw instead.
        ini.Open((m_folder / "t.ini").wstring(), true, false);
    }
    EXPECT_EQ(Contents(), "\xEF\xBB\xBF");
    CIniFile missing;
    EXPECT_THROW(missing.Open((m_folder / "none.ini").wstring(), false, true), CFileException);
}

} // namespace

} // namespace talvorn
