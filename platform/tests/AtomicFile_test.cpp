/*
 * Checks ReplaceFileAtomically on a real folder: new bytes go to a temporary file beside the
 * target, which is then renamed over it. The tests look at the result from outside, through
 * contents, permissions, owner, links and the number of entries left in the folder. Where an
 * outcome depends on timing or on a failing device, scoped helpers step in at a chosen file call
 * or make a write or rename fail, and they act until their block ends. A fresh folder for each
 * test keeps leftovers of one from counting in another.
 */
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/RegularFile.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"
#include "platform/WrittenFile.h"
#include "platform/tests/TestChild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <chrono>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace talvorn {

namespace fs = std::filesystem;

namespace {

class AtomicFile : public ::testing::Test {
protected:
    // Process number and test name keep parallel runs apart; removing the folder first clears what
    // an aborted run with the same number left.
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() /
            ("talvorn-atomic-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_target = m_folder / "kr.cfg";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Contents() const
    {
        std::ifstream in(m_target, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The unnamed stream closes at the end of the statement, so the bytes are in the file when Put
    // returns.
    void Put(const std::string& text) const { std::ofstream(m_target, std::ios::binary) << text; }
    // Counts direct entries of every kind, links and folders included, but not what lies inside
    // subfolders.
    size_t FilesInFolder() const { return static_cast<size_t>(std::distance(fs::directory_iterator(m_folder), {})); }

    fs::path m_folder;
    fs::path m_target;
};

TEST_F(AtomicFile, CreatesAndReplacesKeepingPermissions)
{
    ReplaceFileAtomically(m_target.wstring(), [](CFile& file) { file.Write("first", 5); });
    EXPECT_EQ(Contents(), "first");

    // 0444 forbids even the owner to write, so a plain user gets past it only by renaming a new
    // file over the old one, which takes rights on the folder.
    for (mode_t mode : {0640u, 0444u}) {
        ::chmod(m_target.c_str(), mode);
        ReplaceFileAtomically(m_target.wstring(), [](CFile& file) { file.Write("second!", 7); });
        EXPECT_EQ(Contents(), "second!");
        struct stat info { };
        ASSERT_EQ(::stat(m_target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, mode);
    }
    EXPECT_EQ(FilesInFolder(), 1u);
}

// In a folder others may write, the temporary file's name is swapped for a
// link to another file, or for another file, after it was written and
// before it is renamed: the swap is refused by name, the target and the
// file the link leads to stay as they were, and what stands under the
// temporary name is left alone.
TEST_F(AtomicFile, ATemporarySwappedBeforeItsRenameIsNotPutInPlace)
{
    Put("old");
    const fs::path victim = m_folder / "victim";
    // Both rounds start from the old target, since a refused swap leaves it unchanged; the victim
    // is written anew.
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link" : "another file");
        std::ofstream(victim) << "precious";
        std::string temporary;
        std::wstring message;
        {
            ScopedFileCalls watch(ScopedFileCalls::kNever, 0);
            watch.SetBeforeCall([&](FileCall kind, const std::string& at) {
                // Acts once, at the first Place call, and notes the temporary name, which the test
                // cannot know beforehand.
                if (kind != FileCall::Place || !temporary.empty()) return;
                temporary = at;
                const fs::path planted = m_folder / "planted";
                if (link)
                    fs::create_symlink(victim, planted);
                else
                    std::ofstream(planted) << "another's";
                // Renaming puts a different file under the name in one step; opening the name for
                // writing would only have changed the contents of the writer's own file.
                fs::rename(planted, temporary);
            });
            try {
                // Without the exception the message stays empty and the prefix check below fails.
                ReplaceFileAtomically(m_target.wstring(), [](CFile& file) { file.Write("new", 3); });
            } catch (const CReplacedWhileWrittenException& e) {
                message = e.GetMessageText();
            }
        }
        ASSERT_FALSE(temporary.empty());
        // A find result of 0 means the message begins so; the user named after it depends on who
        // runs the test.
        EXPECT_EQ(message.find(Utf8ToWide(temporary) +
                               (link ? L" was replaced by a symbolic link of the user "
                                     : L" was replaced by a file of the user")),
                  0u)
            << WideToUtf8(message);
        EXPECT_EQ(Contents(), "old");
        EXPECT_FALSE(fs::is_symlink(m_target));
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
        EXPECT_TRUE(fs::exists(fs::symlink_status(temporary))) << "what was planted is not ours to remove";
        fs::remove(temporary);
    }
}

// The same swap in the moment between the check and the rename, so that
// the link takes the target's place: the writer says so at once, and the
// file the link leads to is never written.
TEST_F(AtomicFile, ALinkSwappedInDuringTheRenameIsToldAtOnce)
{
    Put("old");
    const fs::path victim = m_folder / "victim";
    std::ofstream(victim) << "precious";
    std::wstring message;
    {
        ScopedFileCalls watch(ScopedFileCalls::kNever, 0);
        bool swapped = false;
        watch.SetBeforeCall([&](FileCall kind, const std::string&) {
            if (kind != FileCall::Rename || swapped) return;
            swapped = true;
            // Finds the temporary by its prefix, kr.cfg.tmp; the planted link's first name does
            // not match, so it is not picked up.
            for (const auto& entry : fs::directory_iterator(m_folder)) {
                if (!entry.path().filename().string().starts_with("kr.cfg.tmp")) continue;
                fs::create_symlink(victim, m_folder / "planted");
                fs::rename(m_folder / "planted", entry.path());
            }
        });
        try {
            ReplaceFileAtomically(m_target.wstring(), [](CFile& file) { file.Write("new", 3); });
        } catch (const CReplacedWhileWrittenException& e) {
            message = e.GetMessageText();
        }
    }
    EXPECT_EQ(message.find(m_target.wstring() + L" now holds a symbolic link of the user "), 0u) << WideToUtf8(message);
    // rename moves a link as it is, without following it, so the target's name now holds the link
    // and the victim keeps its bytes.
    EXPECT_TRUE(fs::is_symlink(m_target));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
}

// A file another user owns, rewritten by root (an installer, a shared
// folder), stays that user's: the user may write it on.
TEST_F(AtomicFile, RootKeepsTheReplacedFilesOwner)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
    ReplaceFileAtomically(m_target.wstring(), [](CFile& file) { file.Write("first", 5); });
    // The file goes to a user and group other than root's, so ids of 0 afterwards would mean that
    // the new file kept its writer's.
    ASSERT_EQ(::chown(m_target.c_str(), 65534, 65534), 0);
    ReplaceFileAtomically(m_target.wstring(), [](CFile& file) { file.Write("second", 6); });
    struct stat info { };
    ASSERT_EQ(::stat(m_target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
}

TEST_F(AtomicFile, LinkedTargetReplacesTheLinkedFile)
{
    const fs::path real = m_folder / "real.cfg";
    std::ofstream(real, std::ios::binary) << "old";
    fs::create_symlink(real, m_target);
    ReplaceFileAtomically(m_target.wstring(), [](CFile& file) { file.Write("new", 3); });
    EXPECT_TRUE(fs::is_symlink(m_target));
    EXPECT_EQ(Contents(), "new");
    // Two entries, the link and the real file: no temporary is left beside them.
    EXPECT_EQ(FilesInFolder(), 2u);
}

TEST_F(AtomicFile, WriterThatThrowsLeavesOldFileAndNoTemporary)
{
    Put("old settings");
    EXPECT_THROW(ReplaceFileAtomically(m_target.wstring(),
                                       [](CFile& file) {
                                           // Bytes are already written when the exception comes,
                                           // so there is a partial temporary to clean away.
                                           file.Write("half", 4);
                                           throw std::runtime_error("disk trouble");
                                       }),
                 std::runtime_error);
    EXPECT_EQ(Contents(), "old settings");
    EXPECT_EQ(FilesInFolder(), 1u);
}

// Failures of the temporary file and of the rename are told as the
// target's: the user never saw the temporary file's name.
TEST_F(AtomicFile, AFailureNamesTheTarget)
{
    Put("old");
    {
        // Each helper lives in its own block, so that the first failure is over before the next
        // one is set.
        ScopedWriteFailure full(1);
        try {
            ReplaceFileAtomically(m_target.wstring(), [](CFile& file) { file.Write("new", 3); });
            ADD_FAILURE() << "written on a full disk";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_fileName, m_target.wstring());
            EXPECT_EQ(e.m_osError, ENOSPC);
        }
    }
    {
        ScopedRenameFailure failing(0, EIO);
        try {
            ReplaceFileAtomically(m_target.wstring(), [](CFile& file) { file.Write("new", 3); });
            ADD_FAILURE() << "renamed on a failing device";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_fileName, m_target.wstring());
            EXPECT_EQ(e.m_osError, EIO);
        }
    }
    EXPECT_EQ(Contents(), "old");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(AtomicFile, TemporariesOfKilledWritersAreRemovedBeforeWriting)
{
    // A process that has ended, for the number of a writer that is gone.
    const pid_t child = testsupport::PidOfAnEndedProcess();
    ASSERT_GT(child, 0);
    const std::string name = m_target.filename().string();
    const auto make = [&](const std::string& file) {
        std::ofstream(m_folder / file) << "partial";
        return m_folder / file;
    };
    // The names follow target, .tmp, process number, dot and a second number: for process 4321
    // this one is kr.cfg.tmp4321.3.
    const fs::path deadWriter = make(name + ".tmp" + std::to_string(child) + ".3");
    // Process 1 runs, but started long after this file was written.
    const fs::path reusedNumber = make(name + ".tmp1.0");
    // Dated 30 years back, 24 * 365 * 30 = 262800 hours, to lie before the start of process 1; by
    // its number alone the writer would seem alive.
    fs::last_write_time(reusedNumber, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 30));
    // Kept: the files of running writers (this process, its parent) and
    // files of other names.
    const fs::path own = make(name + ".tmp" + std::to_string(::getpid()) + ".7");
    const fs::path parent = make(name + ".tmp" + std::to_string(::getppid()) + ".0");
    // The first has no process number, the second lacks the part after it, and the third belongs
    // to another target although its writer is gone.
    const fs::path others[] = {make(name + ".tmpx.1"), make(name + ".tmp12"),
                               make("other.cfg.tmp" + std::to_string(child) + ".1")};

    Put("old");
    ReplaceFileAtomically(m_target.wstring(), [](CFile& file) { file.Write("new", 3); });
    EXPECT_EQ(Contents(), "new");
    EXPECT_FALSE(fs::exists(deadWriter));
    EXPECT_FALSE(fs::exists(reusedNumber));
    EXPECT_TRUE(fs::exists(own));
    EXPECT_TRUE(fs::exists(parent));
    for (const fs::path& other : others)
        EXPECT_TRUE(fs::exists(other)) << other;
    // The replacement above has already cleared both stale files, so a second sweep finds none.
    EXPECT_EQ(RemoveStaleTemporaries(m_target.wstring()), 0);
}

TEST_F(AtomicFile, MissingFolderRaisesFileException)
{
    const fs::path nowhere = m_folder / "no" / "such" / "kr.cfg";
    bool called = false;
    try {
        // The writer only sets a flag, which shows that the error comes before any writing starts.
        ReplaceFileAtomically(nowhere.wstring(), [&](CFile&) { called = true; });
        FAIL() << "no exception";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    }
    EXPECT_FALSE(called);
}

// A device, pipe, folder or a link to one (or to nothing) is never replaced
// nor written through: the writer is not even called.
TEST_F(AtomicFile, RefusesEverythingButARegularFile)
{
    const fs::path device = m_folder / "zero";
    // Doubles as a probe: its result decides whether the device cases run.
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0; // as /dev/zero
    const fs::path fifo = m_folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = m_folder / "folder";
    fs::create_directories(folder / "inside");
    // make sets up the target, and kept names the entry whose type must survive: the far end of a
    // link, or the target itself when it is no link or leads nowhere.
    const struct {
        const char* name;
        std::function<void()> make;
        fs::path kept; // what must still be what it was
        bool needsDevice = false;
    } cases[] = {
        {"folder", [&] { fs::create_directories(m_target / "inside"); }, m_target},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(m_target.c_str(), 0600), 0); }, m_target},
        {"device", [&] { ASSERT_EQ(::mknod(m_target.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0); }, m_target, true},
        {"link to a device", [&] { fs::create_symlink(device, m_target); }, device, true},
        {"link to a FIFO", [&] { fs::create_symlink(fifo, m_target); }, fifo},
        {"link to a folder", [&] { fs::create_symlink(folder, m_target); }, folder},
        {"link to nothing", [&] { fs::create_symlink(m_folder / "missing", m_target); }, m_target},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsDevice && !haveDevice) continue; // mknod needs privileges
        // remove_all deletes a link, not what it leads to, so the shared device, FIFO and folder
        // last through all cases.
        fs::remove_all(m_target);
        c.make();
        // Read without following links, so the dangling link counts as a link rather than as
        // missing.
        const fs::file_type before = fs::symlink_status(c.kept).type();
        const size_t files = FilesInFolder();
        bool called = false;
        try {
            ReplaceFileAtomically(m_target.wstring(), [&](CFile&) { called = true; });
            ADD_FAILURE() << "no exception";
        } catch (const CNotRegularFileException& error) {
            EXPECT_EQ(error.GetMessageText(), m_target.wstring() + L" is not a regular file");
        }
        EXPECT_FALSE(called);
        EXPECT_EQ(fs::symlink_status(c.kept).type(), before);
        EXPECT_EQ(FilesInFolder(), files);
    }
    // Skipping comes last so that the other cases have run by then.
    if (!haveDevice) GTEST_SKIP() << "no device could be made here: the device cases did not run";
}

} // namespace

} // namespace talvorn
