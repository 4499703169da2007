/*
 * Checks how files beside a database are created, placed and opened, using real files in a
 * temporary folder. The fixture supplies a database with a known mode and a victim file whose
 * contents must survive. Tests then plant a link or another user's file under the side file's
 * name. Placing through CSideFile replaces what stands there, while OpenSideFile and
 * CreateSideFileExclusively refuse it with an exception.
 */
#include "platform/SideFile.h"
#include "platform/tests/OtherUserChild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace fs = std::filesystem;

namespace {

class SideFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests running in parallel apart; clearing the folder first
        // removes leftovers of an earlier run that had the same id.
        m_folder = fs::temp_directory_path() /
            ("talvorn-side-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_database = m_folder / "club.pgn";
        // The temporary stream closes at the end of the statement. The chmod then sets the mode
        // exactly, since a mode given at creation is trimmed by the umask.
        std::ofstream(m_database) << "[Event \"x\"]\n";
        ::chmod(m_database.c_str(), 0664);
        m_victim = m_folder / "victim";
        std::ofstream(m_victim) << "precious";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    static std::string Contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Uses lstat so that a symbolic link is reported as itself and not as its target; a missing
    // file gives 0.
    static mode_t ModeOf(const fs::path& path)
    {
        struct stat info { };
        return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
    }

    fs::path m_folder;
    fs::path m_database;
    fs::path m_victim;
};

TEST_F(SideFileTest, APlacedFileTakesTheDatabasesModeWhateverTheUmask)
{
    const fs::path target = m_folder / "club.pgi";
    // This umask would cut 0664 down to 0600, so the expected mode appears only if it is set
    // explicitly. It applies to the whole process and is therefore put back before the checks.
    const mode_t old = ::umask(077);
    {
        CSideFile side(target.wstring(), m_database.wstring());
        side.File().Write("index", 5);
        side.Place();
    }
    EXPECT_TRUE(CreateSideFileExclusively((m_folder / "club.pgn.updating").wstring(), m_database.wstring()));
    ::umask(old);
    EXPECT_EQ(Contents(target), "index");
    EXPECT_EQ(ModeOf(target) & 07777, 0664u);
    EXPECT_EQ(ModeOf(m_folder / "club.pgn.updating") & 07777, 0664u);
    // A side file given up leaves nothing.
    {
        CSideFile unplaced((m_folder / "x").wstring(), m_database.wstring());
    }
    // The four are the database, the victim, club.pgi and club.pgn.updating; a leftover of "x"
    // would make five.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), {}), 4);
}

// A link planted under a side file's name: placing replaces the link, the
// exclusive creation and the open refuse it by name; the victim is as it was.
TEST_F(SideFileTest, APlantedLinkIsNeverFollowed)
{
    const fs::path link = m_folder / "club.pgi";
    fs::create_symlink(m_victim, link);
    CFile file;
    try {
        OpenSideFile(file, link.wstring(), m_database.wstring(), CFile::modeReadWrite);
        ADD_FAILURE() << "opened through a link";
    } catch (const CSideFileRefusedException& e) {
        // This process made the link, so the message must name its effective user as the owner.
        EXPECT_EQ(e.GetMessageText(),
                  link.wstring() +
                      L" is a symbolic link: a database and the files beside it are never written through one. "
                      L"Nothing was written into it. The link is the user " +
                      UserName(::geteuid()) + L"'s, and removing it lets the work go on.");
    }
    EXPECT_THROW(CreateSideFileExclusively(link.wstring(), m_database.wstring()), CSideFileRefusedException);
    {
        CSideFile side(link.wstring(), m_database.wstring());
        side.File().Write("index", 5);
        side.Place();
    }
    EXPECT_EQ(Contents(m_victim), "precious");
    // The name now holds a regular file, so the link itself was replaced and nothing went through
    // to the victim.
    EXPECT_TRUE(S_ISREG(ModeOf(link)));
    // A hard link to another file is refused too.
    fs::remove(link);
    // A hard link looks like a regular file, so a test for symbolic links would not notice it, yet
    // writing to it would change the victim through the shared inode.
    fs::create_hard_link(m_victim, link);
    EXPECT_THROW(OpenSideFile(file, link.wstring(), m_database.wstring(), CFile::modeReadWrite),
                 CSideFileRefusedException);
    EXPECT_EQ(Contents(m_victim), "precious");
}

// Root, whom no permission stops, opens no side file of a user who does not
// own the database: that user may have put anything under the name.
TEST_F(SideFileTest, RootOpensNoSideFileOfAnotherUser)
{
    // Giving a file to another user needs root, so other users skip this test.
    if (!testsupport::COtherUserChild::Possible()) GTEST_SKIP() << "only root meets another user's file";
    const fs::path planted = m_folder / "club.pgi";
    std::ofstream(planted) << "planted";
    ASSERT_EQ(::chown(planted.c_str(), testsupport::kNobody, testsupport::kNobody), 0);
    CFile file;
    try {
        OpenSideFile(file, planted.wstring(), m_database.wstring(), CFile::modeReadWrite);
        ADD_FAILURE() << "opened another user's file";
    } catch (const CSideFileRefusedException& e) {
        EXPECT_EQ(e.m_owner, testsupport::kNobody);
        EXPECT_NE(e.GetMessageText().find(L"belongs to the user nobody"), std::wstring::npos);
    }
    // The database's owner's own side file is opened.
    ASSERT_EQ(::chown(m_database.c_str(), testsupport::kNobody, testsupport::kNobody), 0);
    // The side file is unchanged; it opens now because its owner is also the database's.
    EXPECT_TRUE(OpenSideFile(file, planted.wstring(), m_database.wstring(), CFile::modeReadWrite));
}

} // namespace

} // namespace talvorn
