// The position index of a family reached through other names and written
// by other users: hard links keep one index, added to in place and never
// written anew under one name alone; a killed update through one name is
// undone through another; files written anew by root stay the family
// owner's, so that the owner's later imports go on.

#include "databases/native/NativeGameDatabase.h"
#include "databases/native/PositionIndexBuilder.h"

#include "databases/tests/NativeTestSupport.h"
#include "databases/tests/PositionIndexTestSupport.h"
#include "platform/RegularFile.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"
#include "platform/tests/OtherUserChild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace talvorn::position_index_names_test {

using namespace nativetest;
using namespace positiontest;
using testsupport::COtherUserChild;
using testsupport::kNobody;

namespace {

namespace fs = std::filesystem;

constexpr int kPlies = 6;
const char* const kIndexExtensions[] = {"rb0", "rb1", "rb2", "krb", "krgi"};

std::string ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::map<std::string, std::string> FolderBytes(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
}

void Append(const fs::path& path, const std::vector<CGame>& games)
{
    CNativeGameDatabase database;
    database.Open(path.wstring(), !fs::exists(path), false);
    database.BeginBulkAppend();
    for (const CGame& game : games)
        database.AppendGame(game);
    database.EndBulkAppend();
}

bool KeepsAttributes(const fs::path& file)
{
    if (::setxattr(file.c_str(), "user.talvorn.probe", "1", 1, 0) != 0) return false;
    ::removexattr(file.c_str(), "user.talvorn.probe");
    return true;
}

// Runs the work in a child process that ends (as a kill would) at the write
// that passes killAt; true when it ended there.
bool KilledAt(uint64_t killAt, const std::function<void()>& work)
{
    testsupport::CTestChild child("a writer killed at a write", [&](testsupport::CTestChild&) {
        const ScopedWriteFailure end(killAt, ENOSPC, ScopedWriteFailure::AtLimit::EndProcess);
        work();
        return 0;
    });
    return child.Finish() == ScopedWriteFailure::kEndedStatus;
}

class PositionIndexNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_games = RandomGames(30, 5);
        m_added = RandomGames(20, 6);
        fs::create_directories(m_real.parent_path());
        Append(m_real, m_games);
        WritePositionIndex(m_real.wstring(), kPlies);
    }

    // Another folder with a hard link to each of the family's files.
    void LinkFamily()
    {
        fs::create_directories(m_other.parent_path());
        for (const auto& entry : fs::directory_iterator(m_real.parent_path()))
            fs::create_hard_link(entry.path(), m_other.parent_path() / entry.path().filename());
    }
    std::vector<CGame> AllGames() const
    {
        std::vector<CGame> all = m_games;
        all.insert(all.end(), m_added.begin(), m_added.end());
        return all;
    }
    std::string IndexBytes() const
    {
        std::string bytes;
        for (const char* extension : {"rb0", "rb1", "rb2"})
            bytes += ReadBytes(m_real.parent_path() / (std::string("f.") + extension)) + '|';
        return WithoutGameFilesStamp(bytes);
    }

    // Every position's search through the name equals the replay, and the
    // index is current and lists as the replay where it holds the position.
    void ExpectAnswersOfTheReplay(const fs::path& name, const std::vector<CGame>& games)
    {
        CNativeGameDatabase database;
        database.Open(name.wstring(), false, true);
        EXPECT_TRUE(database.IsPositionIndexCurrent());
        int listed = 0;
        for (const CPosition& position : TreePositions(games)) {
            SCOPED_TRACE(FenOf(position));
            const std::vector<int> expected = Replayed(games, position);
            EXPECT_EQ(Searched(database, position), expected);
            std::vector<int> found;
            database.SearchPositionIndex(position, found);
            if (found.empty()) continue;
            EXPECT_EQ(found, expected);
            ++listed;
        }
        EXPECT_GT(listed, 10);
    }

    TempFolder m_folder{"position_index_names_"};
    fs::path m_real = fs::path(m_folder.File("real")) / "f.krh";
    fs::path m_other = fs::path(m_folder.File("other")) / "f.krh";
    std::vector<CGame> m_games;
    std::vector<CGame> m_added;
};

// Written anew, the index would be new files under one name: the game
// index and the booster there would miss what writers through the other
// name change. It is refused, saying why, with nothing written; an index
// that both names share is added to in place.
TEST_F(PositionIndexNames, AHardLinkedFamilyIsAddedToInPlaceAndNeverWrittenAnew)
{
    LinkFamily();
    Append(m_other, m_added);
    const PositionIndexCounts counts = UpdatePositionIndex(m_other.wstring());
    EXPECT_FALSE(counts.rebuilt);
    EXPECT_EQ(counts.added, 20);
    for (const auto& entry : fs::directory_iterator(m_real.parent_path()))
        EXPECT_TRUE(fs::equivalent(entry.path(), m_other.parent_path() / entry.path().filename())) << entry.path();
    ExpectAnswersOfTheReplay(m_real, AllGames());
    ExpectAnswersOfTheReplay(m_other, AllGames());

    // Written anew, and a family without an index that gets a first one.
    for (const bool withIndex : {true, false}) {
        SCOPED_TRACE(withIndex ? "an index stands" : "no index");
        if (!withIndex) {
            for (const fs::path& folder : {m_real.parent_path(), m_other.parent_path()})
                for (const char* extension : kIndexExtensions)
                    fs::remove(folder / (std::string("f.") + extension));
        }
        const auto real = FolderBytes(m_real.parent_path());
        const auto other = FolderBytes(m_other.parent_path());
        for (const fs::path& name : {m_real, m_other}) {
            try {
                if (withIndex)
                    WritePositionIndex(name.wstring(), kPlies);
                else
                    UpdatePositionIndex(name.wstring());
                ADD_FAILURE() << "written anew through " << name;
            } catch (const CLinkedFileException& e) {
                EXPECT_EQ(e.GetMessageText(),
                          name.wstring() +
                              L" has 2 names (hard links), and the position index is written anew by new files that "
                              L"its other names would not share. Nothing was written.");
            }
        }
        EXPECT_EQ(FolderBytes(m_real.parent_path()), real);
        EXPECT_EQ(FolderBytes(m_other.parent_path()), other);
    }
}

// An update in place killed through one hard link leaves its journal
// beside that name; the next update, through the other name, finds it by
// the key table's attribute and undoes the killed one before its own.
TEST_F(PositionIndexNames, AKilledUpdateThroughOneNameIsUndoneThroughTheOther)
{
    if (!KeepsAttributes(m_real)) GTEST_SKIP() << "the file system keeps no attributes";
    LinkFamily();
    Append(m_real, m_added);
    // The family as the kills find it, and the index a whole update leaves.
    const fs::path saved = fs::path(m_folder.File("saved"));
    fs::copy(m_real.parent_path(), saved);
    const auto restore = [&] {
        for (const auto& entry : fs::directory_iterator(m_other.parent_path())) {
            const fs::path kept = saved / entry.path().filename();
            if (fs::exists(kept))
                std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << ReadBytes(kept);
            else
                fs::remove(entry.path());
        }
        ::removexattr((m_real.parent_path() / "f.rb0").c_str(), "user.talvorn.index");
    };
    std::vector<uint64_t> boundaries;
    {
        const ScopedWriteFailure probe(ScopedWriteFailure::kNever);
        UpdatePositionIndex(m_other.wstring());
        boundaries = probe.WriteBoundaries();
    }
    const std::string updated = IndexBytes();
    ASSERT_GT(boundaries.size(), 2u);
    boundaries.pop_back(); // the whole update, not killed
    for (const uint64_t boundary : boundaries) {
        SCOPED_TRACE(boundary);
        restore();
        ASSERT_TRUE(KilledAt(boundary, [&] { UpdatePositionIndex(m_other.wstring()); }));
        ASSERT_TRUE(fs::exists(m_other.parent_path() / "f.rb0.journal"));
        ASSERT_FALSE(fs::exists(m_real.parent_path() / "f.rb0.journal"));
        const PositionIndexCounts counts = UpdatePositionIndex(m_real.wstring());
        EXPECT_FALSE(counts.rebuilt);
        EXPECT_TRUE(IndexBytes() == updated) << "the index differs from a whole update's";
        EXPECT_FALSE(fs::exists(m_other.parent_path() / "f.rb0.journal"));
        EXPECT_LT(::getxattr((m_real.parent_path() / "f.rb0").c_str(), "user.talvorn.index", nullptr, 0), 0);
    }
    ExpectAnswersOfTheReplay(m_other, AllGames());
}

// A family of another user's, indexed by root: the files written anew keep
// the old files' owner, group and permissions (a first index gets the
// header's), and so does the journal of an update root left killed. The
// owner then imports and updates the index, undoing root's update first.
TEST_F(PositionIndexNames, AnIndexRootWritesStaysTheFamilyOwners)
{
    if (!COtherUserChild::Possible()) GTEST_SKIP() << "only root writes as one user and imports as another";
    const fs::path folder = m_real.parent_path();
    const auto give = [](const fs::path& path, mode_t mode) {
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    };
    give(folder, 0755);
    for (const auto& entry : fs::directory_iterator(folder))
        give(entry.path(), 0644);
    // Files the index did not have yet are made as the header.
    give(m_real, 0640);
    for (const char* extension : {"krb", "krgi"})
        fs::remove(folder / (std::string("f.") + extension));
    const mode_t umask = ::umask(077);
    WritePositionIndex(m_real.wstring(), kPlies);
    Append(m_real, std::vector<CGame>(m_added.begin(), m_added.begin() + 10));
    ASSERT_TRUE(KilledAt(60, [&] { UpdatePositionIndex(m_real.wstring()); }));
    ::umask(umask);
    ASSERT_TRUE(fs::exists(folder / "f.rb0.journal"));
    for (const auto& entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path());
        struct stat info { };
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, kNobody);
        EXPECT_EQ(info.st_gid, kNobody);
        const std::string extension = entry.path().extension().string();
        EXPECT_EQ(info.st_mode & 07777,
                  extension == ".krh" || extension == ".krb" || extension == ".krgi" ? 0640u : 0644u);
    }

    // Files the owner could not write would keep the owner waiting on
    // their locks.
    if (HasFailure()) return;
    COtherUserChild owner(kNobody, kNobody, 022, [&](testsupport::CTestChild&) {
        try {
            Append(m_real, std::vector<CGame>(m_added.begin() + 10, m_added.end()));
            const PositionIndexCounts counts = UpdatePositionIndex(m_real.wstring());
            return counts.rebuilt || counts.added != 20 ? 1 : 0;
        } catch (const CFileException& e) {
            std::fprintf(stderr, "the owner's import: %s\n", WideToUtf8(e.GetMessageText()).c_str());
            return 2;
        }
    });
    EXPECT_EQ(owner.Finish(), 0);
    EXPECT_FALSE(fs::exists(folder / "f.rb0.journal"));
    ExpectAnswersOfTheReplay(m_real, AllGames());
}

} // namespace

} // namespace talvorn::position_index_names_test
