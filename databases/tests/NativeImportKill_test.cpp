// An import (a bulk append, then the position index brought up to date, as
// dbtool does) into a family with its index, killed or failed at every call
// of the file layer: the family opens, and its count, its games, its name
// searches and its position searches are those of the family before the
// import or after it, never a mixture.

#include "databases/native/NativeGameDatabase.h"
#include "databases/native/PositionIndexBuilder.h"
#include "databases/native/UpdateMark.h"

#include "databases/HeaderSearchMask.h"
#include "platform/Exception.h"
#include "platform/FileWriteLock.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"
#include "platform/tests/TestChild.h"

#include "databases/tests/NativeTestSupport.h"
#include "databases/tests/PositionIndexTestSupport.h"
#include "databases/tests/WriterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace talvorn::native_import_kill_test {

using namespace nativetest;
using namespace positiontest;
namespace fs = std::filesystem;

namespace {

constexpr int kOldGames = 10;
constexpr int kNewGames = 4;

// Random games with names that vary: the new ones bring new players and a
// new event, so the name trees and the cross index grow and turn.
std::vector<CGame> AllGames()
{
    std::vector<CGame> games = RandomGames(kOldGames + kNewGames, 7);
    for (int i = 0; i < static_cast<int>(games.size()); ++i) {
        CGameHeader header = games[static_cast<size_t>(i)].GetHeader();
        header.m_white = L"Player" + std::to_wstring(i % 4) + L", A";
        header.m_black = i >= kOldGames ? L"Newcomer" + std::to_wstring(i) + L", B" : L"Regular, B";
        header.m_event.m_name = i >= kOldGames ? L"New event" : L"Event " + std::to_wstring(i % 2);
        games[static_cast<size_t>(i)].SetHeader(header);
    }
    return games;
}

// The import: the new games appended in bulk, then the index updated.
void Import(const std::wstring& path, const std::vector<CGame>& games)
{
    writertest::ImportAsDbtool(path, games, kOldGames);
}

int CountPlayer(CNativeGameDatabase& database, const std::wstring& name)
{
    CHeaderSearchMask mask;
    mask.m_white = name;
    mask.m_ignoreColours = true;
    return database.Search(mask)->GetCount();
}

// Runs the writer in a child process: it exits 0 when the writer returns,
// or as the seam the writer sets up ends it.
std::unique_ptr<testsupport::CTestChild> StartChild(const std::function<void()>& writer)
{
    return std::make_unique<testsupport::CTestChild>("an import", [&](testsupport::CTestChild&) {
        writer();
        return 0;
    });
}

class NativeImportKill : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_games = AllGames();
        const std::vector<CGame> old(m_games.begin(), m_games.begin() + kOldGames);
        m_positions = TreePositions(m_games);
        fs::create_directories(m_family);
        {
            CNativeGameDatabase database;
            database.Open(m_path, true, false);
            for (const CGame& game : old)
                database.AppendGame(game);
        }
        WritePositionIndex(m_path, kDefaultIndexPlies, 1);
        writertest::CopyFolderFiles(m_family, m_original);
    }

    void Restore() { writertest::CopyFolderFiles(m_original, m_family); }

    // The family holds the old games or all of them, each whole, and every
    // search agrees with them: by name, and by position (through the
    // index where it is current, by replay where not). Returns the count.
    int ExpectOldOrNew(bool readOnly)
    {
        CNativeGameDatabase database;
        database.Open(m_path, false, readOnly);
        const int count = database.GetGameCount();
        EXPECT_TRUE(count == kOldGames || count == kOldGames + kNewGames) << count;
        ExpectGames(database,
                    std::vector<CGame>(m_games.begin(), m_games.begin() + std::min<size_t>(count, m_games.size())));
        return count;
    }

    void ExpectGames(CNativeGameDatabase& database, const std::vector<CGame>& expected)
    {
        ASSERT_EQ(database.GetGameCount(), static_cast<int>(expected.size()));
        std::map<std::wstring, int> players;
        for (size_t i = 0; i < expected.size(); ++i) {
            CGame game;
            ASSERT_TRUE(database.ReadGameContent(game, static_cast<int>(i), true, true)) << i;
            const CGame& want = expected[i];
            EXPECT_EQ(game.GetHeader().m_white, want.GetHeader().m_white) << i;
            EXPECT_EQ(game.GetHeader().m_black, want.GetHeader().m_black) << i;
            EXPECT_EQ(game.GetMainLine().GetSize(), want.GetMainLine().GetSize()) << i;
            for (const std::wstring& name : {want.GetHeader().m_white, want.GetHeader().m_black})
                ++players[name.substr(0, name.find(L','))];
        }
        for (const auto& [name, games] : players)
            EXPECT_EQ(CountPlayer(database, name), games) << WideToUtf8(name);
        for (size_t i = 0; i < m_positions.size(); i += 3) {
            SCOPED_TRACE(FenOf(m_positions[i]));
            EXPECT_EQ(Searched(database, m_positions[i]), Replayed(expected, m_positions[i]));
        }
    }

    // The next import after a kill stores its games once more and its
    // index lists them.
    void ExpectNextImport(int count)
    {
        Import(m_path, m_games);
        std::vector<CGame> expected(m_games.begin(), m_games.begin() + count);
        expected.insert(expected.end(), m_games.begin() + kOldGames, m_games.end());
        CNativeGameDatabase database;
        database.Open(m_path, false, true);
        EXPECT_TRUE(database.IsPositionIndexCurrent());
        ExpectGames(database, expected);
    }

    TempFolder m_folder{"native_import_kill_test_"};
    fs::path m_family = fs::path(m_folder.File("family"));
    fs::path m_original = fs::path(m_folder.File("original"));
    std::wstring m_path = (m_family / "club.krh").wstring();
    std::vector<CGame> m_games;
    std::vector<CPosition> m_positions;
};

TEST_F(NativeImportKill, AnImportKilledAtEveryWriteLeavesTheOldOrTheNewFamily)
{
    std::vector<uint64_t> boundaries;
    {
        const ScopedWriteFailure count(ScopedWriteFailure::kNever);
        Import(m_path, m_games);
        boundaries = count.WriteBoundaries();
    }
    ExpectOldOrNew(true);
    ASSERT_FALSE(boundaries.empty());
    boundaries.insert(boundaries.begin(), 0);
    boundaries.pop_back();
    for (size_t point = 0; point < boundaries.size(); ++point) {
        const uint64_t killAt = boundaries[point];
        SCOPED_TRACE(killAt);
        Restore();
        const auto child = StartChild([&] {
            const ScopedWriteFailure kill(killAt, ENOSPC, ScopedWriteFailure::AtLimit::EndProcess);
            Import(m_path, m_games);
        });
        ASSERT_EQ(child->Finish(), ScopedWriteFailure::kEndedStatus);
        ExpectOldOrNew(true);
        const int count = ExpectOldOrNew(false);
        EXPECT_FALSE(HasWriterLeftovers(m_path));
        if (point % 3 == 0) ExpectNextImport(count);
    }
}

TEST_F(NativeImportKill, AnImportFailedAtEveryWriteLeavesTheOldOrTheNewFamily)
{
    std::vector<uint64_t> boundaries;
    {
        const ScopedWriteFailure count(ScopedWriteFailure::kNever);
        Import(m_path, m_games);
        boundaries = count.WriteBoundaries();
    }
    boundaries.insert(boundaries.begin(), 0);
    boundaries.pop_back();
    // A full disk and a failing device at alternate points.
    for (size_t point = 0; point < boundaries.size(); ++point) {
        const uint64_t failAt = boundaries[point];
        SCOPED_TRACE(failAt);
        Restore();
        try {
            const ScopedWriteFailure fail(failAt, point % 2 == 0 ? ENOSPC : EIO);
            Import(m_path, m_games);
        } catch (const CFileException&) {
            // told: the import or its index failed
        }
        ExpectOldOrNew(true);
        const int count = ExpectOldOrNew(false);
        if (point % 3 == 0) ExpectNextImport(count);
    }
}

// Each fsync, truncate, rename, unlink and attribute call of the import
// fails in turn (EIO), or ends the writer: the same old-or-new family.
TEST_F(NativeImportKill, AnImportFailedOrKilledAtEveryOtherFileCallLeavesTheOldOrTheNewFamily)
{
    uint64_t calls = 0;
    {
        const ScopedFileCalls count;
        Import(m_path, m_games);
        calls = count.Counted();
    }
    ASSERT_GT(calls, 0u);
    // Failed and killed at alternate calls.
    for (uint64_t call = 0; call < calls; ++call) {
        SCOPED_TRACE(call);
        Restore();
        if (call % 2 == 0) {
            try {
                const ScopedFileCalls fail(call);
                Import(m_path, m_games);
            } catch (const CFileException&) {
                // told
            }
            ExpectOldOrNew(true);
            const int count = ExpectOldOrNew(false);
            if (call % 4 == 0) ExpectNextImport(count);
            continue;
        }
        const auto child = StartChild([&] {
            const ScopedFileCalls kill(call, ScopedFileCalls::kFailable, EIO, ScopedWriteFailure::AtLimit::EndProcess);
            Import(m_path, m_games);
        });
        ASSERT_EQ(child->Finish(), ScopedWriteFailure::kEndedStatus);
        ExpectOldOrNew(true);
        ExpectOldOrNew(false);
    }
}

// The order on the device: the mark is there before the first change to a
// family file, every file the import changed is flushed after its last
// write and before the mark goes, and the folder after that.
TEST_F(NativeImportKill, AnImportPutsEveryChangedFileOnTheDeviceBeforeItsMarkGoes)
{
    std::vector<ScopedFileCalls::Call> calls;
    {
        const ScopedFileCalls record;
        CNativeGameDatabase database;
        database.Open(m_path, false, false);
        database.BeginBulkAppend();
        for (size_t i = kOldGames; i < m_games.size(); ++i)
            database.AppendGame(m_games[i]);
        database.EndBulkAppend();
        calls = record.Calls();
    }
    const std::string mark = WideToUtf8(UpdateMarkPath(m_path));
    const std::string folder = fs::path(mark).parent_path().string();
    const auto at = [&](FileCall kind, const std::string& path, size_t from = 0) {
        for (size_t i = from; i < calls.size(); ++i)
            if (calls[i].kind == kind && calls[i].path == path) return i;
        return calls.size();
    };
    const size_t markSynced = at(FileCall::Fsync, folder);
    const size_t markGone = at(FileCall::Unlink, mark);
    ASSERT_LT(markGone, calls.size());
    EXPECT_LT(at(FileCall::Fsync, folder, markGone), calls.size()) << "the folder is flushed after the mark goes";
    // The header's count, which makes the new records games, is its last
    // write; everything before it is on the device by then.
    const std::string header = WideToUtf8(m_path);
    std::map<std::string, size_t> lastWrite;
    std::map<std::string, size_t> lastBeforeCount;
    for (size_t i = 0; i < markGone; ++i) {
        if (calls[i].kind != FileCall::Write && calls[i].kind != FileCall::Truncate) continue;
        // The mark's own facts are written before its name is flushed.
        if (calls[i].path == mark) continue;
        EXPECT_GT(i, markSynced) << calls[i].path << " is changed before the mark is on the device";
        if (lastWrite.count(calls[i].path) != 0) lastBeforeCount[calls[i].path] = lastWrite[calls[i].path];
        lastWrite[calls[i].path] = i;
    }
    EXPECT_GE(lastWrite.size(), 5u);
    for (const auto& [path, last] : lastWrite)
        EXPECT_LT(at(FileCall::Fsync, path, last), markGone) << path << " is not flushed before the mark goes";
    ASSERT_EQ(lastWrite.count(header), 1u);
    const size_t counted = lastWrite.at(header);
    for (const auto& [path, last] : lastWrite) {
        const size_t before = path == header ? lastBeforeCount[path] : last;
        EXPECT_LT(at(FileCall::Fsync, path, before), counted) << path << " is not on the device before the count";
    }
}

// The number among the calls of `kind` of the first one on path that a
// clean import makes, or kNever.
uint64_t FirstCallOn(const std::vector<ScopedFileCalls::Call>& calls, FileCall kind, const std::string& path)
{
    uint64_t number = 0;
    for (const ScopedFileCalls::Call& call : calls) {
        if (call.kind != kind) continue;
        if (call.path == path) return number;
        ++number;
    }
    return ScopedFileCalls::kNever;
}

// The key table's stamp, written last, can be put neither on the device nor
// back: the index is set aside, and searches replay until it is written
// anew.
TEST_F(NativeImportKill, AnIndexWhoseStampCannotBePutBackIsSetAside)
{
    const std::string keys = WideToUtf8(FindFamilyFile(m_path, L"rb0"));
    std::vector<ScopedFileCalls::Call> calls;
    {
        const ScopedFileCalls record;
        Import(m_path, m_games);
        calls = record.Calls();
    }
    const uint64_t flush = FirstCallOn(calls, FileCall::Fsync, keys);
    ASSERT_NE(flush, ScopedFileCalls::kNever);
    Restore();
    {
        const ScopedFileCalls fail(flush, static_cast<unsigned>(FileCall::Fsync), EIO,
                                   ScopedWriteFailure::AtLimit::Fail, ScopedFileCalls::kNever);
        EXPECT_THROW(Import(m_path, m_games), CFileException);
        EXPECT_TRUE(fail.Triggered());
    }
    EXPECT_FALSE(fs::exists(FindFamilyFile(m_path, L"rb2")));
    {
        CNativeGameDatabase database;
        database.Open(m_path, false, true);
        EXPECT_FALSE(database.IsPositionIndexCurrent());
        ExpectGames(database, m_games);
    }
    UpdatePositionIndex(m_path, 1);
    CNativeGameDatabase database;
    database.Open(m_path, false, true);
    EXPECT_TRUE(database.IsPositionIndexCurrent());
    ExpectGames(database, m_games);
}

// The update mark cannot be removed once every game is stored (EIO, or a
// file system turned read-only): the games are stored, and said to be.
TEST_F(NativeImportKill, AMarkThatCannotBeRemovedLeavesTheGamesStoredAndSaysSo)
{
    const ScopedFileCalls fail(0, static_cast<unsigned>(FileCall::Unlink), EROFS, ScopedWriteFailure::AtLimit::Fail,
                               ScopedFileCalls::kNever);
    std::vector<std::wstring> notes;
    {
        CNativeGameDatabase database;
        database.Open(m_path, false, false);
        database.BeginBulkAppend();
        for (size_t i = kOldGames; i < m_games.size(); ++i)
            database.AppendGame(m_games[i]);
        EXPECT_NO_THROW(database.EndBulkAppend());
        notes = database.TakeNotes();
    }
    EXPECT_TRUE(fail.Triggered());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(L"the games are stored"), std::wstring::npos) << WideToUtf8(notes[0]);
    EXPECT_TRUE(HasUpdateMark(m_path));
    CNativeGameDatabase database;
    database.Open(m_path, false, true);
    ExpectGames(database, m_games);
}

// A symbolic link to the header alone, in another folder: an import
// through it writes the family the header belongs to, alone and with
// three more imports at once through the link and the real name.
TEST_F(NativeImportKill, AnImportThroughALinkToTheHeaderWritesItsFamily)
{
    const fs::path links = m_family.parent_path() / "links";
    fs::create_directories(links);
    const fs::path link = links / "club.krh";
    fs::create_symlink(fs::path("..") / "family" / "club.krh", link);
    Import(link.wstring(), m_games);
    EXPECT_EQ(std::distance(fs::directory_iterator(links), fs::directory_iterator()), 1) << "files made by the link";
    {
        CNativeGameDatabase database;
        database.Open(link.wstring(), false, true);
        ExpectGames(database, m_games);
    }

    Restore();
    CFileWriteLock::SetDefaultWait(std::chrono::seconds(120));
    std::vector<std::unique_ptr<testsupport::CTestChild>> writers;
    for (int writer = 0; writer < 4; ++writer)
        writers.push_back(StartChild([&] { Import(writer % 2 == 0 ? link.wstring() : m_path, m_games); }));
    // Each waits for the others' imports before its own.
    for (const auto& child : writers)
        EXPECT_EQ(child->Finish(std::chrono::seconds(240)), 0);
    CFileWriteLock::SetDefaultWait(std::chrono::seconds(2));
    EXPECT_EQ(std::distance(fs::directory_iterator(links), fs::directory_iterator()), 1) << "files made by the link";
    std::vector<CGame> expected(m_games.begin(), m_games.begin() + kOldGames);
    for (int writer = 0; writer < 4; ++writer)
        expected.insert(expected.end(), m_games.begin() + kOldGames, m_games.end());
    for (const fs::path& name : {link, fs::path(m_path)}) {
        CNativeGameDatabase database;
        database.Open(name.wstring(), false, true);
        EXPECT_TRUE(database.IsPositionIndexCurrent());
        ExpectGames(database, expected);
    }
}

} // namespace

} // namespace talvorn::native_import_kill_test
