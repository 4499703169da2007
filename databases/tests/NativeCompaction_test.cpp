// Compaction as one step: a kill at any point leaves the old family or the
// new one, whole, and the next open clears what the killed compaction left.

#include "databases/native/CompactionJournal.h"
#include "databases/native/NativeGameDatabase.h"

#include "core/tests/GameTestHelpers.h"
#include "databases/HeaderSearchMask.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"
#include "platform/tests/TestChild.h"

#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace talvorn;
using namespace nativetest;

namespace {

constexpr int kGames = 1200;

bool IsRemoved(int number) { return number % 4 == 1; }

bool PlaysAlpha(int number) { return number % 3 == 0 || number % 7 == 0; }

// Games of several players, every fourth marked deleted.
void WriteFamily(const std::wstring& path)
{
    CNativeGameDatabase database;
    database.Open(path, true, false);
    database.BeginBulkAppend();
    for (int i = 0; i < kGames; ++i) {
        CGame game;
        CGameHeader header;
        header.m_white = i % 3 == 0 ? L"Alpha, Ann" : L"Player" + std::to_wstring(i % 50) + L", X";
        header.m_black = i % 7 == 0 ? L"Alpha, Ann" : L"Other" + std::to_wstring(i % 40) + L", Y";
        header.m_event.m_name = L"Event " + std::to_wstring(i % 10);
        header.SetResult(GameResult::Draw);
        game.SetHeader(header);
        Play(game, {"e2e4", i % 2 == 0 ? "e7e5" : "c7c5", "g1f3"});
        game.GoToNode(game.GetMainLine(), 0);
        database.AppendGame(game);
    }
    database.EndBulkAppend();
    for (int i = 0; i < kGames; ++i) {
        if (IsRemoved(i)) database.DeleteGame(i);
    }
}

int CountPlayerGames(CNativeGameDatabase& database, const wchar_t* name)
{
    CHeaderSearchMask mask;
    mask.m_white = name;
    mask.m_ignoreColours = true;
    return database.Search(mask)->GetCount();
}

int Expected(bool compacted)
{
    int count = 0;
    for (int i = 0; i < kGames; ++i)
        count += PlaysAlpha(i) && !(compacted && IsRemoved(i)) ? 1 : 0;
    return count;
}

int Removed()
{
    int count = 0;
    for (int i = 0; i < kGames; ++i)
        count += IsRemoved(i) ? 1 : 0;
    return count;
}

bool HasCompactingFiles(const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".compacting") != std::string::npos || name.find("compact-journal") != std::string::npos)
            return true;
    }
    return false;
}

// The family is the old one or the compacted one, whole: its count, deletion
// marks, player search (cross index and name counts) and games agree.
// Returns whether it is the compacted one.
bool ExpectWholeFamily(const std::wstring& path)
{
    CNativeGameDatabase database;
    database.Open(path, false, true);
    EXPECT_TRUE(database.TakeNotes().empty());
    const int count = database.GetGameCount();
    const bool compacted = count == kGames - Removed();
    EXPECT_TRUE(compacted || count == kGames) << count;
    int deleted = 0;
    for (int i = 0; i < count; ++i) {
        CGameHeader header;
        database.ReadHeader(header, i);
        deleted += header.m_deleted;
    }
    EXPECT_EQ(deleted, compacted ? 0 : Removed());
    EXPECT_EQ(CountPlayerGames(database, L"alpha"), Expected(compacted));
    CGame last;
    database.ReadGame(last, count - 1);
    EXPECT_EQ(last.GetMainLine().GetSize(), 3);
    std::vector<std::wstring> players;
    database.GetPlayerNames(players);
    EXPECT_NE(std::find(players.begin(), players.end(), L"Alpha, Ann"), players.end());
    return compacted;
}

std::string Contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void CopyFamily(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::filesystem::remove_all(to);
    std::filesystem::copy(from, to);
}

class NativeCompaction : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_original = std::filesystem::path(m_folder.File("original"));
        std::filesystem::create_directories(m_original);
        WriteFamily((m_original / "f.krh").wstring());
    }

    TempFolder m_folder{"native_compaction_test_"};
    std::filesystem::path m_original;
};

TEST_F(NativeCompaction, OpenRollsBackAnUncommittedCompactionAndCompletesACommittedOne)
{
    // The compacted family, made once, gives the files a killed compaction
    // would have left beside the old ones.
    const std::filesystem::path compacted(m_folder.File("compacted"));
    CopyFamily(m_original, compacted);
    {
        CNativeGameDatabase database;
        database.Open((compacted / "f.krh").wstring(), false, false);
        std::vector<int> removed;
        database.Compact(removed, nullptr);
        EXPECT_EQ(static_cast<int>(removed.size()), Removed());
    }
    EXPECT_FALSE(HasCompactingFiles(compacted));
    EXPECT_TRUE(ExpectWholeFamily((compacted / "f.krh").wstring()));

    const std::filesystem::path killed(m_folder.File("killed"));
    std::vector<std::wstring> targets;
    for (const auto& entry : std::filesystem::directory_iterator(compacted)) {
        if (Contents(entry.path()) != Contents(m_original / entry.path().filename()))
            targets.push_back((killed / entry.path().filename()).wstring());
    }
    // Header, game data, team index, players, tournaments, cross index.
    ASSERT_GE(targets.size(), 7u);
    // Killed before the commit, with some compacted files written: the old
    // family stays and the leftovers go.
    CopyFamily(m_original, killed);
    for (size_t i = 0; i < targets.size(); i += 2) {
        const std::filesystem::path target(targets[i]);
        std::filesystem::copy_file(compacted / target.filename(), CompactingPath(targets[i]));
    }
    EXPECT_FALSE(ExpectWholeFamily((killed / "f.krh").wstring()));
    EXPECT_FALSE(HasCompactingFiles(killed));

    // Killed after the commit, with every number of files already renamed:
    // the next open completes the compaction, read-only or not.
    for (size_t renamed = 0; renamed <= targets.size(); renamed += 3) {
        SCOPED_TRACE(renamed);
        CopyFamily(m_original, killed);
        for (const std::wstring& target : targets)
            std::filesystem::copy_file(compacted / std::filesystem::path(target).filename(), CompactingPath(target));
        {
            std::ofstream journal(killed / "f.krh.compact-journal");
            for (const std::wstring& target : targets)
                journal << std::filesystem::path(target).filename().string() << "\n";
            journal << "end\n";
        }
        for (size_t i = 0; i < renamed; ++i)
            std::filesystem::rename(CompactingPath(targets[i]), targets[i]);
        EXPECT_TRUE(ExpectWholeFamily((killed / "f.krh").wstring()));
        EXPECT_FALSE(HasCompactingFiles(killed));
    }

    // A journal cut short, or naming a file outside the family, is refused
    // and changes nothing.
    for (const char* text : {"f.krh\nf.krg\n", "../x.krh\nend\n", "g.krh\nend\n"}) {
        SCOPED_TRACE(text);
        std::ofstream(killed / "f.krh.compact-journal") << text;
        CNativeGameDatabase database;
        try {
            database.Open((killed / "f.krh").wstring(), false, true);
            ADD_FAILURE() << "opened";
        } catch (const CFileException& error) {
            EXPECT_NE(error.GetMessageText().find(L"compaction journal"), std::wstring::npos);
        }
    }
}

// A family another user writes, compacted by root, stays that user's.
TEST_F(NativeCompaction, RootKeepsTheOwnerOfEveryFile)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root gives files to another user";
    const std::filesystem::path shared(m_folder.File("shared"));
    CopyFamily(m_original, shared);
    for (const auto& entry : std::filesystem::directory_iterator(shared))
        ASSERT_EQ(::chown(entry.path().c_str(), 65534, 65534), 0);
    {
        CNativeGameDatabase database;
        database.Open((shared / "f.krh").wstring(), false, false);
        std::vector<int> removed;
        database.Compact(removed, nullptr);
        ASSERT_EQ(static_cast<int>(removed.size()), Removed());
    }
    for (const auto& entry : std::filesystem::directory_iterator(shared)) {
        struct stat info { };
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 65534u) << entry.path();
        EXPECT_EQ(info.st_gid, 65534u) << entry.path();
    }
}

TEST_F(NativeCompaction, KilledCompactionsLeaveTheOldOrTheNewFamily)
{
    const std::filesystem::path work(m_folder.File("work"));
    CopyFamily(m_original, work);
    const auto started = std::chrono::steady_clock::now();
    {
        CNativeGameDatabase database;
        database.Open((work / "f.krh").wstring(), false, false);
        std::vector<int> removed;
        database.Compact(removed, nullptr);
    }
    const auto span = std::chrono::steady_clock::now() - started;
    // Kills spread over the time a compaction takes, open included.
    constexpr int kRuns = 6;
    int compacted = 0;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        CopyFamily(m_original, work);
        testsupport::CTestChild compaction("a compaction", [&](testsupport::CTestChild&) {
            CNativeGameDatabase database;
            database.Open((work / "f.krh").wstring(), false, false);
            std::vector<int> removed;
            database.Compact(removed, nullptr);
            return 0;
        });
        if (run + 1 < kRuns) {
            std::this_thread::sleep_for(span * run / (kRuns - 2));
            compaction.Kill();
        } else {
            // The last run ends by itself.
            EXPECT_EQ(compaction.Finish(), 0);
        }
        compacted += ExpectWholeFamily((work / "f.krh").wstring()) ? 1 : 0;
        EXPECT_FALSE(HasCompactingFiles(work));
    }
    EXPECT_GT(compacted, 0);
}

// A compaction whose renames failed once its journal stood, made through
// one name of the family, is completed through another: its journal stands
// beside the real header, where every name looks. One an older version
// made through links to each file (it wrote the journal and compacted files
// beside them) is completed through those links.
TEST_F(NativeCompaction, AnInterruptedCompactionIsCompletedThroughEveryName)
{
    namespace fs = std::filesystem;
    const fs::path real(m_folder.File("real"));
    const fs::path files(m_folder.File("files"));
    const fs::path linked(m_folder.File("linked"));
    fs::create_directory_symlink("real", linked);
    const auto makeFamily = [&] {
        CopyFamily(m_original, real);
        fs::remove_all(files);
        fs::create_directories(files);
        for (const auto& entry : fs::directory_iterator(real))
            fs::create_symlink(fs::path("..") / "real" / entry.path().filename(), files / entry.path().filename());
    };
    const struct {
        const char* name;
        fs::path compacted;
        fs::path opened;
    } cases[] = {
        {"compacted through the real name, opened through links to each file", real, files},
        {"compacted through the real name, opened through a linked folder", real, linked},
        {"compacted through a linked folder, opened through the real name", linked, real},
    };
    for (const auto& kind : cases) {
        SCOPED_TRACE(kind.name);
        makeFamily();
        {
            CNativeGameDatabase database;
            database.Open((kind.compacted / "f.krh").wstring(), false, false);
            // The journal's rename works, every later one fails.
            const ScopedRenameFailure failing(1, EIO, 1000);
            std::vector<int> removed;
            EXPECT_THROW(database.Compact(removed, nullptr), CUnfinishedCompactionException);
        }
        const std::wstring opened = (kind.opened / "f.krh").wstring();
        EXPECT_TRUE(HasCompactionJournal(opened));
        EXPECT_TRUE(ExpectWholeFamily(opened));
        EXPECT_FALSE(HasCompactingFiles(real));
    }

    SCOPED_TRACE("an older version's compaction through links to each file");
    const fs::path compacted(m_folder.File("compacted"));
    CopyFamily(m_original, compacted);
    {
        CNativeGameDatabase database;
        database.Open((compacted / "f.krh").wstring(), false, false);
        std::vector<int> removed;
        database.Compact(removed, nullptr);
    }
    makeFamily();
    {
        std::ofstream journal(files / "f.krh.compact-journal");
        for (const auto& entry : fs::directory_iterator(compacted)) {
            const fs::path name = entry.path().filename();
            if (Contents(entry.path()) == Contents(m_original / name)) continue;
            fs::copy_file(entry.path(), files / (name.string() + ".compacting"));
            journal << name.string() << "\n";
        }
        journal << "end\n";
    }
    EXPECT_TRUE(ExpectWholeFamily((files / "f.krh").wstring()));
    EXPECT_FALSE(HasCompactingFiles(files));
}

} // namespace
