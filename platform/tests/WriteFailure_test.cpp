#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/File.h"
#include "platform/WriteFailure.h"
#include "platform/tests/TestChild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace talvorn {

namespace {

namespace fs = std::filesystem;

fs::path Folder()
{
    auto dir = fs::temp_directory_path() / ("talvorn-write-failure-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WriteFailure, WritesUpToTheLimitThenFailsLikeAFullDisk)
{
    const fs::path path = Folder() / "full.bin";
    CFile file;
    file.Open(path.wstring(), CFile::modeCreate | CFile::modeWrite);
    ScopedWriteFailure full(7);
    file.Write("abcd", 4);
    try {
        file.Write("efgh", 4);
        FAIL() << "the write past the limit succeeded";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_osError, ENOSPC);
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
    }
    // The disk stays full: nothing more can be added, but what the file
    // has can be written over (a writer puts back what it changed).
    EXPECT_THROW(file.Write("i", 1), CFileException);
    file.Seek(5, SeekFrom::Begin);
    EXPECT_THROW(file.Write("XYZ", 3), CFileException);
    file.Seek(0, SeekFrom::Begin);
    file.Write("AB", 2);
    EXPECT_TRUE(full.Triggered());
    EXPECT_EQ(full.WriteBoundaries(), std::vector<uint64_t>{4});
    file.Close();
    EXPECT_EQ(Contents(path), "ABcdeXY");
}

TEST(WriteFailure, CountsWithoutFailingAndEndsWithItsScope)
{
    const fs::path path = Folder() / "counted.bin";
    {
        ScopedWriteFailure counting(ScopedWriteFailure::kNever, EDQUOT);
        ReplaceFileAtomically(path.wstring(), [](CFile& file) {
            file.Write("one", 3);
            file.Write("three", 5);
        });
        EXPECT_FALSE(counting.Triggered());
        EXPECT_EQ(counting.WriteBoundaries(), (std::vector<uint64_t>{3, 8}));
    }
    EXPECT_EQ(Contents(path), "onethree");
    {
        ScopedWriteFailure full(4, EDQUOT);
        EXPECT_THROW(ReplaceFileAtomically(path.wstring(), [](CFile& file) { file.Write("replaced", 8); }),
                     CFileException);
    }
    // A whole-file rewrite that failed leaves the old file.
    EXPECT_EQ(Contents(path), "onethree");
    ReplaceFileAtomically(path.wstring(), [](CFile& file) { file.Write("replaced", 8); });
    EXPECT_EQ(Contents(path), "replaced");
}

// A writer killed between two writes: the child ends at the write that
// would pass the limit, with what it wrote before and nothing of that write.
TEST(WriteFailure, EndsTheProcessAtTheLimitBeforeTheWrite)
{
    const fs::path path = Folder() / "killed.bin";
    testsupport::CTestChild writer("a writer with a limit", [&](testsupport::CTestChild&) {
        CFile file;
        file.Open(path.wstring(), CFile::modeCreate | CFile::modeWrite);
        ScopedWriteFailure killed(6, ENOSPC, ScopedWriteFailure::AtLimit::EndProcess);
        file.Write("abc", 3);
        file.Write("def", 3);
        file.Write("g", 1);
        return 0;
    });
    EXPECT_EQ(writer.Finish(), ScopedWriteFailure::kEndedStatus);
    EXPECT_EQ(Contents(path), "abcdef");
}

} // namespace

} // namespace talvorn
