// One database, one lock, whatever name or user reaches it: writers through
// a symbolic link, a linked folder or hard links, and writers of two users,
// keep every game; a write that puts a new file in the old one's place is
// refused for a file with other names, which would keep the old one; a
// read-only file system is named as such.

#include "databases/native/NativeGameDatabase.h"
#include "databases/pgn/PgnGameDatabase.h"

#include "core/tests/GameTestHelpers.h"
#include "databases/tests/NativeTestSupport.h"
#include "platform/Exception.h"
#include "platform/FileWriteLock.h"
#include "platform/RegularFile.h"
#include "platform/Utf8.h"
#include "platform/tests/OtherUserChild.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sched.h>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace database_lock_test {

using namespace talvorn;
namespace fs = std::filesystem;
using testsupport::COtherUserChild;
using Whites = std::vector<std::wstring>;

namespace {

CGame GameOf(const std::wstring& white, bool longer = false)
{
    CGame game = nativetest::ClubGame(white);
    if (longer) {
        game.GoToNode(game.GetMainLine(), 2);
        Play(game, {"g1f3", "b8c6", "f1b5", "a7a6"});
        game.GoToNode(game.GetMainLine(), 0);
    }
    return game;
}

std::unique_ptr<CGameDatabase> OpenDatabase(const fs::path& path)
{
    if (path.extension() == ".pgn") {
        auto database = std::make_unique<CPGNGameDatabase>();
        database->Open(path.wstring(), true, false);
        return database;
    }
    auto database = std::make_unique<CNativeGameDatabase>();
    database->Open(path.wstring(), true, false);
    return database;
}

void Import(const fs::path& path, const std::wstring& prefix, int count)
{
    auto database = OpenDatabase(path);
    auto* native = dynamic_cast<CNativeGameDatabase*>(database.get());
    auto* pgn = dynamic_cast<CPGNGameDatabase*>(database.get());
    if (native) native->BeginBulkAppend();
    if (pgn) pgn->BeginBulkAppend();
    for (int i = 0; i < count; ++i)
        database->AppendGame(GameOf(prefix + std::to_wstring(i)));
    if (native) native->EndBulkAppend();
    if (pgn) pgn->EndBulkAppend();
}

Whites WhitesOf(CGameDatabase& database)
{
    Whites whites;
    for (int i = 0; i < database.GetGameCount(); ++i) {
        CGame game;
        database.ReadGame(game, i);
        EXPECT_GE(game.GetMainLine().GetSize(), 2) << "game " << i << " is not whole";
        whites.push_back(game.Header().m_white);
    }
    return whites;
}

// The games of two imports: all there, each import's in its own order.
void ExpectBothImports(const Whites& whites, int each)
{
    ASSERT_EQ(whites.size(), 3u + 2 * static_cast<size_t>(each));
    for (const std::wstring prefix : {L"One", L"Two"}) {
        int next = 0;
        for (const std::wstring& white : whites)
            if (white.starts_with(prefix)) {
                EXPECT_EQ(white, prefix + std::to_wstring(next++));
            }
        EXPECT_EQ(next, each);
    }
}

std::map<std::string, std::string> FolderBytes(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
}

enum class Link { Symbolic, Folder, Hard };

struct Case {
    const char* name;
    const char* extension;
    Link link;
};

const Case kCases[] = {
    {"PGN through a symbolic link", "pgn", Link::Symbolic},
    {"PGN through a linked folder", "pgn", Link::Folder},
    {"PGN through a hard link", "pgn", Link::Hard},
    {"native family linked file by file", "krh", Link::Symbolic},
    {"native family through a linked folder", "krh", Link::Folder},
    {"native family hard-linked file by file", "krh", Link::Hard},
};

class DatabaseLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() /
            ("database_lock_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_wait = CFileWriteLock::DefaultWait();
    }
    void TearDown() override
    {
        CFileWriteLock::SetDefaultWait(m_wait);
        fs::remove_all(m_folder);
    }

    // "real/club.<extension>" with three games, and the other name of the
    // case: another folder's links to each of its files, a link to the
    // folder, or hard links to each of its files. Returns {real, other}.
    std::pair<fs::path, fs::path> MakeDatabase(const fs::path& where, const Case& kind) const
    {
        const fs::path real = where / "real" / (std::string("club.") + kind.extension);
        fs::create_directories(real.parent_path());
        {
            auto database = OpenDatabase(real);
            for (int i = 1; i <= 3; ++i)
                database->AppendGame(GameOf(L"Club" + std::to_wstring(i)));
        }
        if (kind.link == Link::Folder) {
            fs::create_directory_symlink("real", where / "linked");
            return {real, where / "linked" / real.filename()};
        }
        fs::create_directories(where / "other");
        for (const auto& entry : fs::directory_iterator(real.parent_path())) {
            const fs::path other = where / "other" / entry.path().filename();
            if (kind.link == Link::Hard)
                fs::create_hard_link(entry.path(), other);
            else
                fs::create_symlink(fs::path("..") / "real" / entry.path().filename(), other);
        }
        return {real, where / "other" / real.filename()};
    }

    fs::path m_folder;
    std::chrono::milliseconds m_wait{};
};

TEST_F(DatabaseLock, TwoImportsThroughTwoNamesKeepEveryGame)
{
    CFileWriteLock::SetDefaultWait(std::chrono::seconds(60));
    constexpr int kGames = 40;
    int row = 0;
    for (const Case& kind : kCases) {
        SCOPED_TRACE(kind.name);
        const auto [real, other] = MakeDatabase(m_folder / std::to_string(row++), kind);
        std::thread one(Import, real, L"One", kGames);
        std::thread two(Import, other, L"Two", kGames);
        one.join();
        two.join();
        ExpectBothImports(WhitesOf(*OpenDatabase(real)), kGames);
        ExpectBothImports(WhitesOf(*OpenDatabase(other)), kGames);
    }
}

// The window on the other name meets the import's lock: it says who is
// busy, writes nothing, and saves once the import is done.
TEST_F(DatabaseLock, SaveGameThroughAnotherNameDuringAnImportIsToldItIsBusy)
{
    CFileWriteLock::SetDefaultWait(std::chrono::milliseconds(20));
    int row = 0;
    for (const Case& kind : kCases) {
        SCOPED_TRACE(kind.name);
        const auto [real, other] = MakeDatabase(m_folder / std::to_string(row++), kind);
        auto window = OpenDatabase(other);
        {
            auto import = OpenDatabase(real);
            auto* native = dynamic_cast<CNativeGameDatabase*>(import.get());
            auto* pgn = dynamic_cast<CPGNGameDatabase*>(import.get());
            if (native) native->BeginBulkAppend();
            if (pgn) pgn->BeginBulkAppend();
            import->AppendGame(GameOf(L"Imported"));
            try {
                window->AppendGame(GameOf(L"Saved"));
                ADD_FAILURE() << "saved during the import";
            } catch (const CFileBusyException& e) {
                EXPECT_EQ(e.GetMessageText(), other.filename().wstring() + L" is being written by another program");
            }
            if (native) native->EndBulkAppend();
            if (pgn) pgn->EndBulkAppend();
        }
        window->AppendGame(GameOf(L"Saved"));
        EXPECT_EQ(WhitesOf(*OpenDatabase(real)), (Whites{L"Club1", L"Club2", L"Club3", L"Imported", L"Saved"}));
    }
}

// A hard-linked PGN file: Replace Game of the same length is written in
// place, under both names; one that changes the file's length (a longer
// game, a deletion) would take a new file and part the names: refused,
// saying why, nothing written.
TEST_F(DatabaseLock, AHardLinkedPgnFileIsWrittenInPlaceOrNotAtAll)
{
    const auto [real, other] = MakeDatabase(m_folder, kCases[2]);
    auto window = std::make_unique<CPGNGameDatabase>();
    window->Open(other.wstring(), false, false);
    CGame same;
    window->ReadGame(same, 1);
    CGameHeader header = same.Header();
    header.m_white = L"Club9";
    same.SetHeader(header);
    window->ReplaceGame(same, 1);
    const auto before = FolderBytes(real.parent_path());
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"Replace Game, longer", [&] { window->ReplaceGame(GameOf(L"Longer", true), 0); }},
        {"Delete Game", [&] { window->DeleteGame(0); }},
        {"Delete Games",
         [&] {
             window->DeleteGames({0, 2});
         }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        try {
            write();
            ADD_FAILURE() << "written by a new file";
        } catch (const CLinkedFileException& e) {
            EXPECT_EQ(e.GetMessageText(),
                      other.wstring() +
                          L" has 2 names (hard links), and this write replaces the file by a new one, which would "
                          L"leave the old one under its other names. Nothing was written.");
        }
    }
    EXPECT_EQ(FolderBytes(real.parent_path()), before);
    EXPECT_TRUE(fs::equivalent(real, other));
    EXPECT_EQ(WhitesOf(*OpenDatabase(real)), (Whites{L"Club1", L"Club9", L"Club3"}));
}

// A compaction renames the compacted files over the family's: with its
// files linked one by one (hard or symbolic links) it is refused before
// anything is written, for the other names would keep the old family or the
// links would become files of their own. A replace, written in place, goes
// on.
TEST_F(DatabaseLock, AFamilyLinkedFileByFileIsNotCompacted)
{
    int row = 0;
    for (const Case& kind : {kCases[3], kCases[5]}) {
        SCOPED_TRACE(kind.name);
        const auto [real, other] = MakeDatabase(m_folder / std::to_string(row++), kind);
        CNativeGameDatabase window;
        window.Open(other.wstring(), false, false);
        window.ReplaceGame(GameOf(L"Replaced", true), 0);
        window.DeleteGame(1);
        const auto before = FolderBytes(real.parent_path());
        std::vector<int> removed;
        try {
            window.Compact(removed, nullptr);
            ADD_FAILURE() << "compacted";
        } catch (const CLinkedFileException& e) {
            EXPECT_EQ(e.m_names, kind.link == Link::Hard ? 2u : 0u);
            EXPECT_EQ(fs::path(e.m_fileName).parent_path(), other.parent_path());
        }
        EXPECT_EQ(FolderBytes(real.parent_path()), before);
        for (const auto& entry : fs::directory_iterator(real.parent_path()))
            EXPECT_TRUE(fs::equivalent(entry.path(), other.parent_path() / entry.path().filename()));
        EXPECT_EQ(WhitesOf(*OpenDatabase(real)), (Whites{L"Replaced", L"Club2", L"Club3"}));
    }
}

// Root and another user import into one database of a shared folder at
// once, the other user with a umask that keeps its files to itself.
TEST_F(DatabaseLock, TwoUsersImportingAtOnceKeepEveryGame)
{
    if (!COtherUserChild::Possible()) GTEST_SKIP() << "only root runs writers of other users";
    CFileWriteLock::SetDefaultWait(std::chrono::seconds(60));
    constexpr int kGames = 40;
    int row = 0;
    for (const Case& kind : {kCases[0], kCases[3]}) {
        SCOPED_TRACE(kind.name);
        const fs::path folder = m_folder / std::to_string(row++);
        const fs::path path = MakeDatabase(folder, kind).first;
        fs::permissions(path.parent_path(), fs::perms::all);
        for (const auto& entry : fs::directory_iterator(path.parent_path()))
            fs::permissions(entry.path(), fs::perms(0666));
        COtherUserChild other(testsupport::kNobody, testsupport::kNobody, 077, [&](testsupport::CTestChild& self) {
            self.Ready();
            self.AwaitGo();
            try {
                Import(path, L"Two", kGames);
                return 0;
            } catch (const CFileException& e) {
                std::fprintf(stderr, "the other user's import: %s\n", e.what());
                return 1;
            }
        });
        ASSERT_TRUE(other.AwaitReady());
        other.Go();
        Import(path, L"One", kGames);
        EXPECT_EQ(other.Finish(), 0);
        ExpectBothImports(WhitesOf(*OpenDatabase(path)), kGames);
    }
}

// On a read-only mount (bound read-only in a mount namespace of a child's
// own), a write says so and what would do, not "Permission denied".
TEST_F(DatabaseLock, AWriteOnAReadOnlyFileSystemSaysSo)
{
    if (!COtherUserChild::Possible()) GTEST_SKIP() << "only root binds a folder read-only";
    constexpr int kNoNamespace = 97;
    int row = 0;
    for (const Case& kind : {kCases[0], kCases[3]}) {
        SCOPED_TRACE(kind.name);
        const fs::path folder = m_folder / std::to_string(row++);
        const fs::path path = MakeDatabase(folder, kind).first;
        const std::string mount = path.parent_path().string();
        COtherUserChild child(0, 0, 022, [&](testsupport::CTestChild&) {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(mount.c_str(), mount.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(nullptr, mount.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                return kNoNamespace;
            std::wstring message;
            try {
                OpenDatabase(path)->AppendGame(GameOf(L"Saved"));
            } catch (const CException& e) {
                message = e.GetMessageText();
            }
            std::fprintf(stderr, "the write on a read-only file system: %s\n", WideToUtf8(message).c_str());
            return message ==
                    path.filename().wstring() +
                        L" is read-only: the file system it lies on is mounted read-only; a copy in a folder you "
                        L"may write can be written."
                ? 0
                : 1;
        });
        const int result = child.Finish();
        if (result == kNoNamespace) GTEST_SKIP() << "no mount namespace to bind a folder read-only in";
        EXPECT_EQ(result, 0);
        EXPECT_EQ(WhitesOf(*OpenDatabase(path)), (Whites{L"Club1", L"Club2", L"Club3"}));
    }
}

} // namespace

} // namespace database_lock_test
