/*
 * Exercises the file classes on real files in a per-process temporary folder, on special files,
 * and on a purely in-memory file. The disk tests write, seek, cut and reopen, then check that
 * failures carry a cause, the system error number and the path. Devices and pipes must be turned
 * away by each way of opening, throwing or not. The last test covers how an exception message fits
 * a small buffer.
 */
#include "platform/Exception.h"
#include "platform/File.h"
#include "platform/MappedFile.h"
#include "platform/MemFile.h"
#include "platform/RegularFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace talvorn {

namespace {

std::filesystem::path TempDir()
{
    // The process id keeps test programs that run at the same time apart. Nothing here removes the
    // folder, so a test may find files left by an earlier process with the same id.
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
    // Seek returns the new position from the start: 11 - 5 = 6. The read then asks for 16 bytes
    // and gets the 5 that remain; the zeroed buffer supplies the terminator that the string
    // comparison needs.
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
        // The file must exist before the read-only open below, since modeRead alone does not
        // create it. The scope ends this writer first.
        CFile file;
        file.Open(path, CFile::modeCreate | CFile::modeWrite);
    }
    CFile file;
    file.Open(path, CFile::modeRead);
    EXPECT_THROW(file.Write("x", 1), CFileException);
}

TEST(File, DevicesAndPipesAreRefusedAtOnceForReadingAndWriting)
{
    // A pipe without a writer or reader would hold the open itself; a device
    // would never end or would be written over.
    const auto pipe = TempDir() / "pipe";
    // mkfifo fails when the path already exists, so a leftover pipe has to go first; the link
    // below needs the same.
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // An ordinary name that leads to a device: the check has to judge the target of the link, not
    // the link or its extension.
    const auto link = TempDir() / "zero.pgn";
    std::filesystem::remove(link);
    std::filesystem::create_symlink("/dev/zero", link);
    for (const std::filesystem::path& path : {std::filesystem::path("/dev/zero"), link, pipe}) {
        SCOPED_TRACE(path.string());
        // Adding 0u makes each element unsigned, because a braced list in a range-for needs one
        // common element type.
        for (const unsigned flags :
             {0u + CFile::modeRead, 0u + CFile::modeReadWrite, 0u + (CFile::modeWrite | CFile::modeCreate)}) {
            CFile file;
            int error = 0;
            EXPECT_FALSE(file.TryOpen(path.wstring(), flags, &error));
            EXPECT_EQ(error, kErrorNotRegularFile);
            EXPECT_FALSE(file.IsOpen());
        }
        try {
            CFile().Open(path.wstring(), CFile::modeRead);
            ADD_FAILURE() << "opened";
        } catch (const CFileException& failure) {
            EXPECT_EQ(failure.m_cause, CFileException::invalidFile);
            EXPECT_EQ(failure.GetMessageText(), path.wstring() + L" is not a regular file");
        }
        CMappedFile mapped;
        int error = 0;
        EXPECT_FALSE(mapped.Open(path.wstring(), &error));
        EXPECT_EQ(error, kErrorNotRegularFile);
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe)) << "the pipe stays as it was";
    int error = 0;
    // A directory is refused too, but with the system's own EISDIR instead of
    // kErrorNotRegularFile.
    EXPECT_FALSE(CFile().TryOpen(TempDir().wstring(), CFile::modeRead, &error));
    EXPECT_EQ(error, EISDIR);
}

TEST(MemFile, GrowsOnWriteAndReadsShortAtEnd)
{
    CMemFile mem;
    mem.Write("abc", 3);
    // Seeking past the end is allowed. The write at position 5 extends the length from 3 to 6, and
    // the gap at bytes 3 and 4 reads as zero.
    mem.Seek(5, SeekFrom::Begin);
    mem.Write("z", 1);
    EXPECT_EQ(mem.GetLength(), 6u);
    EXPECT_EQ(mem.Bytes()[3], 0);
    mem.SeekToBegin();
    char buffer[10];
    EXPECT_EQ(mem.Read(buffer, 10), 6u);
    EXPECT_EQ(mem.Read(buffer, 10), 0u);
    // From length 6 this would land at -1, before the start, so it throws.
    EXPECT_THROW(mem.Seek(-7, SeekFrom::End), CFileException);
}

TEST(Exception, GetErrorMessageCutsToBuffer)
{
    CInvalidArgException e(L"abcdefgh");
    // Room for four characters and the terminator; the cut message still counts as success.
    wchar_t buffer[5];
    EXPECT_TRUE(e.GetErrorMessage(buffer, 5));
    EXPECT_EQ(std::wstring(buffer), L"abcd");
}

} // namespace

} // namespace talvorn
