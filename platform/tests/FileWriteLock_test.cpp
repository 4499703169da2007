#include "platform/FileWriteLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace talvorn {

namespace {

namespace fs = std::filesystem;

class FileWriteLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() /
            ("talvorn-lock-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_path = m_folder / "club.pgn";
        std::ofstream(m_path) << "[Event \"a\"]\n\n1. e4 *\n";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
    fs::path m_path;
};

TEST_F(FileWriteLockTest, ASecondWriterWaitsThenIsToldWhoIsBusy)
{
    std::optional<CFileWriteLock> first(std::in_place, m_path.wstring());
    try {
        CFileWriteLock second(m_path.wstring(), std::chrono::milliseconds(30));
        FAIL() << "two writers held the lock";
    } catch (const CFileBusyException& e) {
        EXPECT_EQ(e.GetMessageText(), L"club.pgn is being written by another program");
    }
    // Released while the second waits: the second gets it.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        first.reset();
    });
    EXPECT_NO_THROW(CFileWriteLock(m_path.wstring(), std::chrono::seconds(10)));
    release.join();
}

TEST_F(FileWriteLockTest, AnotherProcessHoldsItUntilItEnds)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        CFileWriteLock held(m_path.wstring());
        char go = 1;
        (void)::write(ready[1], &go, 1);
        ::pause(); // killed below, as a writer killed mid-write
        ::_exit(0);
    }
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    EXPECT_THROW(CFileWriteLock(m_path.wstring(), std::chrono::milliseconds(20)), CFileBusyException);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_NO_THROW(CFileWriteLock(m_path.wstring(), std::chrono::milliseconds(0)));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(FileWriteLockTest, TheLockFileGoesWithTheWriterAndADatabaseReplacedByRenameStaysLocked)
{
    const fs::path lockFile = m_folder / "club.pgn.lock";
    {
        std::optional<CFileWriteLock> compaction(std::in_place, m_path.wstring());
        EXPECT_TRUE(fs::exists(lockFile));
        // The database replaced by rename under the lock changes nothing.
        std::ofstream(m_folder / "new.pgn") << "[Event \"b\"]\n\n1. d4 *\n";
        fs::rename(m_folder / "new.pgn", m_path);
        EXPECT_THROW(CFileWriteLock(m_path.wstring(), std::chrono::milliseconds(0)), CFileBusyException);
        // A writer that waits while the holder removes its file and lets go
        // gets the lock, and holds it alone.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            compaction.reset();
        });
        CFileWriteLock next(m_path.wstring(), std::chrono::seconds(10));
        release.join();
        EXPECT_THROW(CFileWriteLock(m_path.wstring(), std::chrono::milliseconds(0)), CFileBusyException);
    }
    EXPECT_FALSE(fs::exists(lockFile));
}

TEST_F(FileWriteLockTest, AFolderWithoutRoomForALockFileLocksTheDatabaseItself)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec);
    {
        CFileWriteLock held(m_path.wstring());
        EXPECT_EQ(held.LockedFile(), m_path.string());
        EXPECT_THROW(CFileWriteLock(m_path.wstring(), std::chrono::milliseconds(0)), CFileBusyException);
    }
    fs::permissions(m_folder, fs::perms::owner_all);
}

} // namespace

} // namespace talvorn
