/*
 * Checks file status, folder listing and anonymous memory against the real system. The file tests
 * each start from an emptied temporary folder and remove it at the end; the memory test maps a
 * block, fills it and unmaps it.
 */
#include "platform/FileStatus.h"
#include "platform/VirtualMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace talvorn;

namespace {

std::filesystem::path FreshDir()
{
    // The process id keeps runs side by side apart; emptying the folder clears what an interrupted
    // run with the same id left.
    auto dir = std::filesystem::temp_directory_path() / ("talvorn-status-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(FileStatus, FilesFoldersAndMissingPaths)
{
    const auto dir = FreshDir();
    std::ofstream(dir / "five.txt") << "12345";

    FileStatus status;
    ASSERT_TRUE(GetFileStatus((dir / "five.txt").wstring(), status));
    EXPECT_FALSE(status.isFolder);
    EXPECT_TRUE(status.writable);
    EXPECT_EQ(status.size, 5u);
    EXPECT_GT(status.writeTime, 0);

    ASSERT_TRUE(GetFileStatus(dir.wstring(), status));
    EXPECT_TRUE(status.isFolder);
    // A folder reports size 0, not the size its directory entry has on disk.
    EXPECT_EQ(status.size, 0u);

    int error = 0;
    EXPECT_FALSE(GetFileStatus((dir / "missing").wstring(), status, &error));
    EXPECT_EQ(error, ENOENT);
    std::filesystem::remove_all(dir);
}

TEST(FileStatus, ListFolderFiltersAndSkipsDanglingLinks)
{
    const auto dir = FreshDir();
    std::ofstream(dir / "a.pgn") << "x";
    std::ofstream(dir / "b.txt") << "y";
    std::filesystem::create_directory(dir / "sub");
    // The name passes the filter used below, but the link has no target whose status could be
    // read, so the listing leaves it out.
    std::filesystem::create_symlink(dir / "gone", dir / "dangling.pgn");
    // A name that is not valid UTF-8 is still examined through its own bytes.
    std::ofstream(dir / std::string("c\xff.pgn")) << "z";

    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(
        dir.wstring(), [](const std::wstring& name) { return name != L"b.txt"; }, entries));
    std::vector<std::wstring> names;
    for (const FolderEntry& entry : entries)
        names.push_back(entry.name);
    // A folder is listed in no fixed order, so the names are sorted before they are compared by
    // position.
    std::sort(names.begin(), names.end());
    // Of the five entries, b.txt is filtered out and the dangling link skipped. The middle name,
    // with its invalid byte, is counted but its converted form is not checked.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], L"a.pgn");
    EXPECT_EQ(names[2], L"sub");
    const auto sub =
        std::find_if(entries.begin(), entries.end(), [](const FolderEntry& e) { return e.name == L"sub"; });
    EXPECT_TRUE(sub->status.isFolder);

    EXPECT_FALSE(ListFolder((dir / "missing").wstring(), [](const std::wstring&) { return true; }, entries));
    std::filesystem::remove_all(dir);
}

TEST(VirtualMemory, MapsZeroedWritableMemory)
{
    constexpr size_t kLength = 3 * 1024 * 1024;
    auto* bytes = static_cast<unsigned char*>(MapAnonymousMemory(kLength));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[kLength - 1], 0);
    // Writing the full length touches every page, so a mapping that was too short or read-only
    // would fail here.
    std::memset(bytes, 0xAB, kLength);
    EXPECT_EQ(bytes[kLength / 2], 0xAB);
    UnmapMemory(bytes, kLength);
    EXPECT_GT(GetFreePhysicalMemory(), 0u);
}

} // namespace
