// A native family on a disk that fills up: the write that fails, wherever it
// falls in an import, an append, a replace, a delete or a compaction (its
// renames too), leaves every file of the family as it was, says what
// failed, and the next writer works.

#include "databases/native/NativeGameDatabase.h"
#include "databases/native/CompactionJournal.h"

#include "core/pgn/PgnGame.h"
#include "core/tests/GameTestHelpers.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"

#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>

using namespace talvorn;
using namespace nativetest;

namespace {

namespace fs = std::filesystem;

// Game i of the family. All games share one tournament, each with a date of
// its own, so a game stored (or half stored) refreshes the tournament that
// the earlier games read their event date from; every fifth game brings a
// new player, so the player tree grows and turns.
CGame DatedGame(int i)
{
    CGame game;
    CGameHeader header;
    header.m_white = L"Alpha" + std::to_wstring(i % 5 == 0 ? i : 0) + L", X";
    header.m_black = L"Bravo, Y";
    header.m_event.m_name = L"Masters";
    header.m_event.m_site = L"Wijk";
    header.m_event.m_date = CDateRecord(1999, 1, 1 + i);
    header.m_date = CDateRecord(1999, 1, 1 + i);
    header.m_whiteTeam.m_name = L"Team " + std::to_wstring(i % 3);
    header.SetResult(GameResult::Draw);
    game.SetHeader(header);
    Play(game, {"e2e4", i % 2 == 0 ? "e7e5" : "c7c5", "g1f3"});
    if (i % 2 == 0) game.GetRootNode().m_annotations.SetTextAfter(L"comment " + std::to_wstring(i), 0);
    game.GoToNode(game.GetMainLine(), 0);
    return game;
}

// A game of another tournament: the next writer's, which changes none of
// the family's games.
CGame OtherGame(int i)
{
    CGame game = DatedGame(i);
    CGameHeader header = game.Header();
    header.m_event.m_name = L"Open";
    game.SetHeader(header);
    return game;
}

// A longer, annotated game: replacing a game by it outgrows the game's
// slots and moves the rest of the game data and annotation files.
CGame OutgrowingGame(int i)
{
    CGame game = DatedGame(i + 20);
    game.GoToNode(game.GetMainLine(), 3);
    Play(game, {"b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1"});
    game.GetRootNode().m_annotations.SetTextAfter(std::wstring(300, L'x'), 0);
    game.GoToNode(game.GetMainLine(), 0);
    return game;
}

using FolderBytes = std::map<std::string, std::string>;

// Every file of the folder by name: the family, its marks and journals,
// anything a writer left behind.
FolderBytes ReadFolder(const fs::path& folder)
{
    FolderBytes files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
}

// The names of the files that differ between two folder readings.
std::vector<std::string> ChangedFiles(const FolderBytes& before, const FolderBytes& after)
{
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : before) {
        const auto found = after.find(name);
        if (found == after.end() || found->second != bytes) changed.push_back(name);
    }
    for (const auto& [name, bytes] : after) {
        if (before.count(name) == 0) changed.push_back(name);
    }
    return changed;
}

void WriteFolder(const fs::path& folder, const FolderBytes& files)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files)
        std::ofstream(folder / name, std::ios::binary) << bytes;
}

// Every game as PGN text, as an export writes it.
std::vector<std::string> ExportGames(CNativeGameDatabase& database)
{
    std::vector<std::string> games;
    for (int i = 0; i < database.GetGameCount(); ++i) {
        CGame game;
        database.ReadGame(game, i);
        games.push_back(WideToUtf8(WritePgnGame(game)));
    }
    return games;
}

class NativeFullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_folder);
        {
            CNativeGameDatabase database;
            database.Open(m_path, true, false);
            database.BeginBulkAppend();
            for (int i = 0; i < 8; ++i)
                database.AppendGame(DatedGame(i));
            database.EndBulkAppend();
            database.DeleteGame(2);
            m_games = ExportGames(database);
        }
        m_before = ReadFolder(m_folder);
    }

    // Runs the operation on the family with the disk full (or another
    // failure's error) after each number of bytes it writes: after the
    // first byte of every write and after every write but the last. Each
    // failure must raise the file exception of that error, and leave the folder byte for byte as it was, the
    // games exporting as before, nothing to repair at the next open, and a
    // family that takes the next game, in the same object and after opening
    // again.
    void WalkFullDisk(const std::function<void(CNativeGameDatabase&)>& operation, int failure = ENOSPC)
    {
        std::vector<uint64_t> boundaries;
        {
            CNativeGameDatabase database;
            database.Open(m_path, false, false);
            ScopedWriteFailure count(ScopedWriteFailure::kNever);
            operation(database);
            boundaries = count.WriteBoundaries();
        }
        ASSERT_FALSE(boundaries.empty());
        std::vector<uint64_t> limits{0, 1};
        for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
            limits.push_back(boundaries[i]);
            limits.push_back(boundaries[i] + 1);
        }
        for (const uint64_t limit : limits) {
            SCOPED_TRACE("disk full after " + std::to_string(limit) + " of " + std::to_string(boundaries.back()) +
                         " bytes");
            WriteFolder(m_folder, m_before);
            auto database = std::make_unique<CNativeGameDatabase>();
            database->Open(m_path, false, false);
            {
                ScopedWriteFailure full(limit, failure);
                try {
                    operation(*database);
                    // A limit inside the last write's room may let it through.
                    ASSERT_FALSE(full.Triggered());
                    continue;
                } catch (const CFileException& error) {
                    ASSERT_TRUE(full.Triggered());
                    EXPECT_EQ(error.m_osError, failure) << WideToUtf8(error.GetMessageText());
                    // The message names a file of the family, never a journal or copy.
                    const std::string name = fs::path(WideToUtf8(error.m_fileName)).filename().string();
                    EXPECT_TRUE(name.starts_with("f.") && name.find('.', 2) == std::string::npos) << name;
                }
            }
            EXPECT_EQ(ChangedFiles(m_before, ReadFolder(m_folder)), std::vector<std::string>());
            EXPECT_EQ(ExportGames(*database), m_games);
            database->AppendGame(OtherGame(30));
            EXPECT_EQ(database->GetGameCount(), static_cast<int>(m_games.size()) + 1);
            database.reset();

            CNativeGameDatabase again;
            again.Open(m_path, false, false);
            for (const std::wstring& note : again.TakeNotes())
                ADD_FAILURE() << "the open noted: " << WideToUtf8(note);
            std::vector<std::string> games = ExportGames(again);
            ASSERT_EQ(games.size(), m_games.size() + 1);
            games.pop_back();
            EXPECT_EQ(games, m_games);
            again.AppendGame(OtherGame(31));
            EXPECT_EQ(again.GetGameCount(), static_cast<int>(m_games.size()) + 2);
            if (HasFailure()) return;
        }
    }

    TempFolder m_tempFolder{"native_full_disk_test_"};
    std::wstring m_path = m_tempFolder.File("family/f.krh");
    fs::path m_folder = fs::path(WideToUtf8(m_tempFolder.File("family")));
    FolderBytes m_before;
    std::vector<std::string> m_games;
};

TEST_F(NativeFullDisk, ABulkImportThatFailsLeavesTheFamilyAsItWas)
{
    WalkFullDisk([](CNativeGameDatabase& database) {
        database.BeginBulkAppend();
        for (int i = 8; i < 12; ++i)
            database.AppendGame(DatedGame(i));
        database.EndBulkAppend();
    });
}

TEST_F(NativeFullDisk, AnAppendThatFailsLeavesTheFamilyAsItWas)
{
    WalkFullDisk([](CNativeGameDatabase& database) { database.AppendGame(DatedGame(15)); });
}

TEST_F(NativeFullDisk, AReplaceThatFailsLeavesTheFamilyAsItWas)
{
    WalkFullDisk([](CNativeGameDatabase& database) { database.ReplaceGame(OutgrowingGame(1), 1); });
}

TEST_F(NativeFullDisk, AHeaderReplaceThatFailsLeavesTheFamilyAsItWas)
{
    WalkFullDisk([](CNativeGameDatabase& database) {
        CGameHeader header = DatedGame(12).Header();
        header.m_white = L"Newcomer, Z";
        database.ReplaceHeader(header, 4);
    });
}

TEST_F(NativeFullDisk, ACompactionThatFailsLeavesTheFamilyAsItWas)
{
    WalkFullDisk([](CNativeGameDatabase& database) {
        std::vector<int> removed;
        database.Compact(removed, nullptr);
    });
}

// dbtool delete marks its games in one write: a failure at any of its
// writes, a full disk or an I/O error, leaves every mark as it was.
TEST_F(NativeFullDisk, MarkingGamesDeletedThatFailsLeavesEveryMark)
{
    for (const int error : {ENOSPC, EIO}) {
        SCOPED_TRACE("error " + std::to_string(error));
        WriteFolder(m_folder, m_before);
        WalkFullDisk(
            [](CNativeGameDatabase& database) {
                EXPECT_EQ(database.DeleteGames({0, 1, 2, 3, 5, 7}), 5); // game 2 was marked before
            },
            error);
    }
}

// The renames that commit a compaction fail, once or for good, with an I/O
// error or a full folder. Before the journal stands (rename 0) the family
// stays as it was; after it, the compaction is completed and done when a
// second try works, and otherwise told unfinished, the next open completing
// it. Either way the family is whole: old or compacted.
TEST_F(NativeFullDisk, ACompactionWhoseRenamesFailEndsOldOrCompacted)
{
    std::vector<std::string> compacted;
    uint64_t renames = 0;
    {
        CNativeGameDatabase database;
        database.Open(m_path, false, false);
        ScopedRenameFailure counting(ScopedRenameFailure::kNever);
        std::vector<int> removed;
        database.Compact(removed, nullptr);
        renames = counting.Renames();
        compacted = ExportGames(database);
    }
    ASSERT_GT(renames, 2u);
    ASSERT_EQ(compacted.size() + 1, m_games.size());
    for (const int error : {EIO, ENOSPC}) {
        for (const uint64_t times : {uint64_t{1}, ScopedRenameFailure::kNever}) {
            for (uint64_t failing = 0; failing < renames; ++failing) {
                SCOPED_TRACE("error " + std::to_string(error) + ", rename " + std::to_string(failing) +
                             (times == 1 ? " fails once" : " keeps failing"));
                WriteFolder(m_folder, m_before);
                {
                    CNativeGameDatabase database;
                    database.Open(m_path, false, false);
                    ScopedRenameFailure failure(failing, error, times);
                    std::vector<int> removed;
                    try {
                        database.Compact(removed, nullptr);
                        EXPECT_TRUE(failing > 0 && times == 1) << "a failed compaction said it was done";
                        EXPECT_EQ(removed, std::vector<int>{2});
                        EXPECT_EQ(ExportGames(database), compacted);
                    } catch (const CUnfinishedCompactionException& unfinished) {
                        EXPECT_TRUE(failing > 0 && times != 1);
                        EXPECT_EQ(unfinished.m_fileName, m_path);
                        EXPECT_NE(unfinished.GetMessageText().find(Utf8ToWide(std::strerror(error))),
                                  std::wstring::npos)
                            << WideToUtf8(unfinished.GetMessageText());
                    } catch (const CFileException& old) {
                        EXPECT_EQ(failing, 0u);
                        EXPECT_EQ(old.m_osError, error);
                        EXPECT_EQ(old.m_fileName, m_path);
                        EXPECT_EQ(ChangedFiles(m_before, ReadFolder(m_folder)), std::vector<std::string>());
                        EXPECT_EQ(ExportGames(database), m_games);
                    }
                }
                CNativeGameDatabase again;
                again.Open(m_path, false, false);
                for (const std::wstring& note : again.TakeNotes())
                    ADD_FAILURE() << "the open noted: " << WideToUtf8(note);
                EXPECT_FALSE(HasCompactionLeftovers(m_path));
                EXPECT_EQ(ExportGames(again), failing == 0 ? m_games : compacted);
                if (HasFailure()) return;
            }
        }
    }
}

// New Database on a full disk: the files made and then not written go
// again, so that nothing was written.
TEST_F(NativeFullDisk, ANewFamilyOnAFullDiskLeavesNoFile)
{
    const std::wstring made = m_tempFolder.File("family/new.krh");
    {
        ScopedWriteFailure full(0);
        CNativeGameDatabase database;
        try {
            database.Open(made, true, false);
            ADD_FAILURE() << "made on a full disk";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_osError, ENOSPC);
        }
    }
    EXPECT_EQ(ChangedFiles(m_before, ReadFolder(m_folder)), std::vector<std::string>());
}

TEST_F(NativeFullDisk, AQuotaASizeLimitAndAnIoErrorRollBackAsAFullDiskDoes)
{
    for (const int error : {EDQUOT, EFBIG, EIO}) {
        SCOPED_TRACE("error " + std::to_string(error));
        WriteFolder(m_folder, m_before);
        CNativeGameDatabase database;
        database.Open(m_path, false, false);
        try {
            ScopedWriteFailure failing(100, error);
            database.BeginBulkAppend();
            for (int i = 8; i < 12; ++i)
                database.AppendGame(DatedGame(i));
            database.EndBulkAppend();
            ADD_FAILURE() << "no error";
        } catch (const CFileException& failure) {
            EXPECT_EQ(failure.m_osError, error);
        }
        EXPECT_EQ(ChangedFiles(m_before, ReadFolder(m_folder)), std::vector<std::string>());
    }
}

} // namespace
