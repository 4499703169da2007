#include "platform/Exception.h"
#include "platform/File.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace talvorn {

namespace {

std::filesystem::path TempDir()
{
    auto dir = std::filesystem::temp_directory_path() / ("talvorn-file-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(File, CreateWriteSeekReadAndTruncate)
{
    const auto path = (TempDir() / "a.bin").wstring();
    CFile file;
    file.Open(path, CFile::modeCreate | CFile::modeReadWrite);
    file.Write("hello world", 11);
    EXPECT_EQ(file.GetLength(), 11u);
    EXPECT_EQ(file.Seek(-5, SeekFrom::End), 6u);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "world");
    file.SetLength(5);
    EXPECT_EQ(file.GetLength(), 5u);
    file.Close();
    EXPECT_FALSE(file.IsOpen());

    // Reopening with create but no-truncate keeps the contents.
    file.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeRead);
    EXPECT_EQ(file.GetLength(), 5u);
}

TEST(File, MissingFileRaisesFileExceptionWithCausePathAndErrno)
{
    const auto path = (TempDir() / "missing.bin").wstring();
    CFile file;
    try {
        file.Open(path, CFile::modeRead);
        FAIL() << "opened a missing file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e.m_osError, ENOENT);
        EXPECT_EQ(e.m_fileName, path);
    }
}

TEST(File, ReadOnlyFileRefusesWrites)
{
    const auto path = (TempDir() / "ro.bin").wstring();
    {
        CFile file;
        file.Open(path, CFile::modeCreate | CFile::modeWrite);
    }
    CFile file;
    file.Open(path, CFile::modeRead);
    EXPECT_THROW(file.Write("x", 1), CFileException);
}

TEST(MemFile, GrowsOnWriteAndReadsShortAtEnd)
{
    CMemFile mem;
    mem.Write("abc", 3);
    mem.Seek(5, SeekFrom::Begin);
    mem.Write("z", 1);
    EXPECT_EQ(mem.GetLength(), 6u);
    EXPECT_EQ(mem.Bytes()[3], 0);
    mem.SeekToBegin();
    char buffer[10];
    EXPECT_EQ(mem.Read(buffer, 10), 6u);
    EXPECT_EQ(mem.Read(buffer, 10), 0u);
    EXPECT_THROW(mem.Seek(-7, SeekFrom::End), CFileException);
}

TEST(Exception, GetErrorMessageCutsToBuffer)
{
    CInvalidArgException e(L"abcdefgh");
    wchar_t buffer[5];
    EXPECT_TRUE(e.GetErrorMessage(buffer, 5));
    EXPECT_EQ(std::wstring(buffer), L"abcd");
}

} // namespace

} // namespace talvorn
