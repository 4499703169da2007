#include "app/KeptFiles.h"

#include "platform/WriteFailure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using namespace talvorn;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

ino_t InodeOf(const fs::path& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// Offered contents reach the file whole; the same contents again are not
// written again. On a full disk the old files stay, one failure is reported
// for both files, and what was offered is written once there is room.
TEST(KeptFilesTest, WritesChangesOnlyAndTellsAFullDiskOnce)
{
    const fs::path folder = fs::temp_directory_path() / ("talvorn-kept-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path backup = folder / "autosave.pgn", settings = folder / "kr.cfg";
    std::mutex mutex;
    std::vector<CUnwrittenFile> reported;
    CKeptFiles kept([&](CUnwrittenFile failure) {
        std::lock_guard lock(mutex);
        reported.push_back(std::move(failure));
    });
    const auto flush = [&] { ASSERT_TRUE(kept.Flush(std::chrono::seconds(20))); };

    kept.Offer(backup.wstring(), "1. e4 *", L"The game on the board");
    kept.Offer(settings.wstring(), "layout 6", L"The settings");
    flush();
    EXPECT_EQ(ReadAll(backup), "1. e4 *");
    EXPECT_EQ(ReadAll(settings), "layout 6");
    const ino_t written = InodeOf(backup);
    kept.Offer(backup.wstring(), "1. e4 *", L"The game on the board");
    flush();
    EXPECT_EQ(InodeOf(backup), written) << "the same contents are not written again";

    {
        ScopedWriteFailure full(0);
        kept.Offer(backup.wstring(), "1. e4 e5 *", L"The game on the board");
        kept.Offer(settings.wstring(), "layout 1", L"The settings");
        flush();
    }
    EXPECT_EQ(ReadAll(backup), "1. e4 *");
    EXPECT_EQ(ReadAll(settings), "layout 6");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].m_reason, L"No space left on device");
    EXPECT_EQ(reported[0].m_what, reported[0].m_path == backup.wstring() ? L"The game on the board" : L"The settings");

    kept.Offer(backup.wstring(), "1. e4 e5 *", L"The game on the board");
    flush();
    EXPECT_EQ(ReadAll(backup), "1. e4 e5 *");

    // Stopped, the next offer starts the worker again and writes.
    kept.Stop();
    kept.Offer(settings.wstring(), "layout 1", L"The settings");
    flush();
    EXPECT_EQ(ReadAll(settings), "layout 1");
    EXPECT_EQ(reported.size(), 1u);
    fs::remove_all(folder);
}
