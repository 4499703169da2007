#include "platform/FileWriteLock.h"
#include "platform/SideFile.h"

#include "platform/tests/OtherUserChild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace talvorn {

namespace {

namespace fs = std::filesystem;
using testsupport::COtherUserChild;

// What a writer's try at the lock came to, as a child's exit status.
enum TryResult { kTaken = 10, kBusy, kRefused, kFailed };

int TryLock(const fs::path& path)
{
    try {
        CFileWriteLock lock(path.wstring(), std::chrono::milliseconds(0));
        return kTaken;
    } catch (const CFileBusyException&) {
        return kBusy;
    } catch (const CFileLockRefusedException&) {
        return kRefused;
    } catch (const CFileException&) {
        return kFailed;
    }
}

std::vector<fs::path> LockFilesUnder(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".lock") found.push_back(entry.path());
    return found;
}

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
    testsupport::CTestChild writer("a writer holding the lock", [&](testsupport::CTestChild& self) {
        CFileWriteLock held(m_path.wstring());
        self.Ready();
        self.AwaitGo(); // killed before, as a writer killed mid-write
        return 0;
    });
    ASSERT_TRUE(writer.AwaitReady());
    EXPECT_THROW(CFileWriteLock(m_path.wstring(), std::chrono::milliseconds(20)), CFileBusyException);
    writer.Kill();
    EXPECT_NO_THROW(CFileWriteLock(m_path.wstring(), std::chrono::milliseconds(0)));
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

// A symbolic link, a linked folder, ".." or a hard link: whichever name a
// writer gives, it meets the writers of every other name, also for a file
// not made yet.
TEST_F(FileWriteLockTest, EveryNameOfTheDatabaseMeetsOnOneLock)
{
    const fs::path real = m_folder / "real";
    fs::create_directories(real);
    fs::create_directories(m_folder / "other");
    std::ofstream(real / "club.pgn") << "[Event \"a\"]\n\n1. e4 *\n";
    fs::create_symlink(real / "club.pgn", m_folder / "link.pgn");
    fs::create_symlink("../real/club.pgn", m_folder / "other" / "club.pgn");
    fs::create_symlink("../real/new.pgn", m_folder / "other" / "new.pgn");
    fs::create_directory_symlink(real, m_folder / "linked");
    fs::create_hard_link(real / "club.pgn", m_folder / "hard.pgn");
    const struct {
        const char* kind;
        fs::path name;
        fs::path database;
    } names[] = {
        {"a symbolic link", m_folder / "link.pgn", real / "club.pgn"},
        {"a relative link in another folder", m_folder / "other" / "club.pgn", real / "club.pgn"},
        {"a linked folder", m_folder / "linked" / "club.pgn", real / "club.pgn"},
        {"a path through ..", m_folder / "other" / ".." / "real" / "club.pgn", real / "club.pgn"},
        {"a hard link", m_folder / "hard.pgn", real / "club.pgn"},
        {"a link to a file not made yet", m_folder / "other" / "new.pgn", real / "new.pgn"},
        {"a linked folder, a file not made yet", m_folder / "linked" / "new.pgn", real / "new.pgn"},
    };
    for (const auto& [kind, name, database] : names) {
        SCOPED_TRACE(kind);
        {
            CFileWriteLock held(database.wstring());
            EXPECT_EQ(TryLock(name), kBusy);
        }
        {
            CFileWriteLock held(name.wstring());
            EXPECT_EQ(TryLock(database), kBusy);
        }
        EXPECT_EQ(TryLock(name), kTaken);
    }
    EXPECT_EQ(LockFilesUnder(m_folder), std::vector<fs::path>());
}

TEST_F(FileWriteLockTest, ALockFileTakesTheDatabasesPermissionsNotTheUmask)
{
    fs::permissions(m_path, fs::perms(0664));
    const mode_t umask = ::umask(077);
    {
        CFileWriteLock held(m_path.wstring());
        struct stat info { };
        ASSERT_EQ(::stat(held.LockedFile().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0664u);
    }
    ::umask(umask);
}

// A lock file that no writer can take is no lock: refused, with the file
// and the reason.
TEST_F(FileWriteLockTest, ALockFileOfTheWrongKindIsRefusedWithItsReason)
{
    const fs::path lockFile = fs::canonical(m_folder) / "club.pgn.lock";
    const struct {
        const char* kind;
        std::function<void()> make;
        const wchar_t* reason;
    } kinds[] = {
        {"a folder", [&] { fs::create_directory(lockFile); }, L"it is not a regular file"},
        {"a symbolic link", [&] { fs::create_symlink(m_path, lockFile); }, L"it is a symbolic link of the user "},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0666), 0); }, L"it is not a regular file"},
    };
    for (const auto& [kind, make, reason] : kinds) {
        SCOPED_TRACE(kind);
        fs::remove_all(lockFile);
        make();
        try {
            // A writer that would wait half an hour for a busy lock is
            // refused after a moment: waiting longer cannot mend the file.
            CFileWriteLock lock(m_path.wstring(), std::chrono::minutes(30));
            ADD_FAILURE() << "locked without the lock file";
        } catch (const CFileLockRefusedException& e) {
            // A link is told with its owner, and that removing it helps.
            const bool link = std::wstring(reason).find(L"symbolic link") != std::wstring::npos;
            const std::wstring said = link ? reason + UserName(::geteuid()) + L", not a lock file" : reason;
            EXPECT_EQ(e.GetMessageText(),
                      lockFile.wstring() + L" cannot be opened: " + said +
                          L". club.pgn is not written without the lock its other writers take." +
                          (link ? L" Removing the link lets them write it." : L""));
        }
    }
    fs::remove_all(lockFile);
}

class FileWriteLockUsers : public FileWriteLockTest {
protected:
    void SetUp() override
    {
        if (!COtherUserChild::Possible()) GTEST_SKIP() << "only root runs writers of other users";
        FileWriteLockTest::SetUp();
        // A shared folder; the database is nobody's and its group may write.
        fs::permissions(m_folder, fs::perms::all);
        ASSERT_EQ(::chown(m_path.c_str(), testsupport::kNobody, testsupport::kNobody), 0);
        fs::permissions(m_path, fs::perms(0664));
    }

    // The child's try at the lock, as uid in the group of nobody.
    int TryLockAs(uid_t uid) const
    {
        COtherUserChild child(uid, testsupport::kNobody, 077,
                              [&](testsupport::CTestChild&) { return TryLock(m_path); });
        return child.Finish();
    }
};

TEST_F(FileWriteLockUsers, AWriterOfAnotherUserMeetsTheLock)
{
    {
        CFileWriteLock held(m_path.wstring());
        EXPECT_EQ(TryLockAs(testsupport::kNobody), kBusy);
        EXPECT_EQ(TryLockAs(testsupport::kNamelessUser), kBusy);
    }
    // Held by nobody, whose umask keeps its files to itself: the lock file
    // is open to the database's group and to root.
    COtherUserChild holder(testsupport::kNobody, testsupport::kNobody, 077, [&](testsupport::CTestChild& self) {
        CFileWriteLock held(m_path.wstring());
        self.Ready();
        self.AwaitGo();
        return kTaken;
    });
    ASSERT_TRUE(holder.AwaitReady());
    EXPECT_EQ(TryLock(m_path), kBusy);
    EXPECT_EQ(TryLockAs(testsupport::kNamelessUser), kBusy);
    EXPECT_EQ(holder.Finish(), kTaken);
    EXPECT_EQ(TryLockAs(testsupport::kNamelessUser), kTaken);
}

// A killed writer's lock file that another user may not open: that user
// is refused, never writes beside the others; its owner takes it over.
TEST_F(FileWriteLockUsers, ALockFileAnotherUserCannotOpenIsRefused)
{
    const fs::path lockFile = fs::canonical(m_folder) / "club.pgn.lock";
    std::ofstream(lockFile).close();
    fs::permissions(lockFile, fs::perms(0600));
    EXPECT_EQ(TryLockAs(testsupport::kNobody), kRefused);
    EXPECT_EQ(TryLock(m_path), kTaken);
    EXPECT_EQ(TryLockAs(testsupport::kNobody), kTaken);
}

// A writer that may not write the folder makes no lock file and locks the
// database's own file, which every holder of the lock file holds too.
TEST_F(FileWriteLockUsers, AWriterWithoutRoomForALockFileMeetsTheOthers)
{
    fs::permissions(m_folder, fs::perms(0755));
    {
        CFileWriteLock held(m_path.wstring());
        EXPECT_EQ(TryLockAs(testsupport::kNobody), kBusy);
    }
    COtherUserChild holder(testsupport::kNobody, testsupport::kNobody, 022, [&](testsupport::CTestChild& self) {
        CFileWriteLock held(m_path.wstring());
        self.Ready();
        self.AwaitGo();
        return held.LockedFile() == m_path.string() ? kTaken : kFailed;
    });
    ASSERT_TRUE(holder.AwaitReady());
    EXPECT_EQ(TryLock(m_path), kBusy);
    EXPECT_EQ(holder.Finish(), kTaken);
    EXPECT_EQ(TryLock(m_path), kTaken);
}

} // namespace

} // namespace talvorn
