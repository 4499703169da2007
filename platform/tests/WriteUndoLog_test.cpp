#include "platform/File.h"
#include "platform/WriteUndoLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace talvorn {

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Overwrites across a page boundary, appends, cuts the file short and
// writes again past the cut: Restore gives back the old bytes and length,
// even after the file was closed.
TEST(WriteUndoLog, RestorePutsBackOverwrittenBytesAndTheOldLength)
{
    const fs::path folder = fs::temp_directory_path() / ("talvorn-write-undo-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "data.bin";
    std::string old(10000, '\0');
    for (size_t i = 0; i < old.size(); ++i)
        old[i] = static_cast<char>('a' + i % 26);
    std::ofstream(path, std::ios::binary) << old;

    CWriteUndoLog log;
    {
        CFile file;
        file.Open(path.wstring(), CFile::modeReadWrite);
        file.SetUndoLog(&log);
        const std::string over(200, 'X');
        file.Seek(4000, SeekFrom::Begin);
        file.Write(over.data(), over.size());
        file.SeekToEnd();
        file.Write(over.data(), over.size());
        file.SetLength(3000);
        file.Seek(9000, SeekFrom::Begin);
        file.Write(over.data(), over.size());
    }
    ASSERT_NE(FileBytes(path), old);
    log.Restore();
    EXPECT_EQ(FileBytes(path), old);
    fs::remove_all(folder);
}

} // namespace

} // namespace talvorn
