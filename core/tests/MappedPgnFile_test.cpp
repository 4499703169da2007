/*
 * Checks that a mapped file shows its bytes unchanged, and that a path which cannot be read as a
 * file throws.
 */
#include "core/pgn/MappedPgnFile.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace talvorn;

namespace {

class MappedPgnFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        m_folder = std::filesystem::temp_directory_path() / ("talvorn-mapped-pgn-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string Write(const char* name, const std::string& bytes)
    {
        const std::filesystem::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path m_folder;
};

TEST_F(MappedPgnFile, GivesTheFileBytesAsTheyAre)
{
    using namespace std::string_literals;
    // The s suffix keeps the full length; a plain literal would end at the embedded zero byte.
    const std::string bytes = "[Event \"\xE9\"]\r\n1. e4 \0 e5 *\n"s;
    const CMappedPgnFile file(Write("games.pgn", bytes));
    EXPECT_EQ(file.Bytes(), bytes);
    EXPECT_TRUE(CMappedPgnFile(Write("empty.pgn", "")).Bytes().empty());
}

TEST_F(MappedPgnFile, RefusesWhatCannotBeRead)
{
    EXPECT_THROW(CMappedPgnFile((m_folder / "missing.pgn").string()), CFileException);
    // POSIX lets a folder be opened for reading, so this case can fail at a later step than a
    // missing path.
    EXPECT_THROW(CMappedPgnFile(m_folder.string()), CFileException);
}

} // namespace
