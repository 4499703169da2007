// A PGN database that other programs write too, and a disk that fills up:
// every game that was written stays whole, the list follows the file, and a
// write meant for a game of an older file is refused.

#include "databases/pgn/PgnGameDatabase.h"

#include "core/chess/Game.h"
#include "core/pgn/PgnGame.h"
#include "platform/Exception.h"
#include "platform/FileWriteLock.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace pgn_shared_file_test {

using namespace talvorn;
namespace fs = std::filesystem;

namespace {

std::string Game(const std::string& white)
{
    return "[Event \"Club\"]\n[White \"" + white + "\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n\n";
}

std::string Games(const std::string& prefix, int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += Game(prefix + std::to_string(i));
    return text;
}

class PgnSharedFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() /
            ("pgn_shared_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_path = m_folder / "club.pgn";
        Write(m_path, Games("Club", 3));
    }
    void TearDown() override
    {
        CFileWriteLock::SetDefaultWait(m_wait);
        fs::remove_all(m_folder);
    }

    static void Write(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static CGame GameOf(const std::wstring& white)
    {
        CGame game;
        EXPECT_TRUE(
            ParsePgnGame(L"[Event \"Saved\"]\n[White \"" + white + L"\"]\n[Result \"*\"]\n\n1. d4 d5 *\n", &game));
        return game;
    }
    std::unique_ptr<CPGNGameDatabase> Open() const
    {
        auto database = std::make_unique<CPGNGameDatabase>();
        database->Open(m_path.wstring(), false, false);
        return database;
    }
    static std::vector<std::wstring> WhitesOf(CGameDatabase& database)
    {
        std::vector<std::wstring> whites;
        for (int i = 0; i < database.GetGameCount(); ++i) {
            CGameHeader header;
            database.ReadHeader(header, i);
            whites.push_back(header.m_white);
        }
        return whites;
    }
    // What a fresh reader sees: the games, and whether the index had to be
    // mended.
    std::pair<std::vector<std::wstring>, bool> Reopened() const
    {
        auto database = Open();
        return {WhitesOf(*database), database->WasRebuilt()};
    }

    fs::path m_folder;
    fs::path m_path;
    const std::chrono::milliseconds m_wait = CFileWriteLock::DefaultWait();
};

using Whites = std::vector<std::wstring>;

struct OutsideWrite {
    const char* name;
    std::function<void(const fs::path& path, const fs::path& folder)> change;
    Whites after;        // the file's games after the change
    bool replaceRefused; // a Replace Game of a game read before is refused
};

std::vector<OutsideWrite> OutsideWrites()
{
    return {
        {"appended by another program",
         [](const fs::path& path, const fs::path&) {
             std::ofstream(path, std::ios::app) << "[White \"W1\"]\n\n1. c4 *\n\n[White \"W2\"]\n\n1. f4 *\n";
         },
         {L"Club1", L"Club2", L"Club3", L"W1", L"W2"},
         false},
        {"cut short",
         [](const fs::path& path, const fs::path&) { fs::resize_file(path, Game("Club1").size()); },
         {L"Club1"},
         true},
        {"replaced by rename",
         [](const fs::path& path, const fs::path& folder) {
             std::ofstream(folder / "download.pgn") << "[White \"New1\"]\n\n1. e4 *\n\n[White \"New2\"]\n\n1. d4 *\n";
             fs::rename(folder / "download.pgn", path);
         },
         {L"New1", L"New2"},
         true},
        {"rewritten in place, longer",
         [](const fs::path& path, const fs::path&) {
             std::ofstream(path, std::ios::trunc)
                 << "[White \"Other1\"]\n\n1. e4 *\n\n[White \"Other2\"]\n\n1. e4 *\n\n"
                 << std::string(400, ' ') << "\n\n[White \"Other3\"]\n\n1. e4 *\n";
         },
         {L"Other1", L"Other2", L"Other3"},
         true},
    };
}

TEST_F(PgnSharedFile, SaveGameAfterAnotherProgramChangedTheFileKeepsEveryGame)
{
    for (const OutsideWrite& write : OutsideWrites()) {
        SCOPED_TRACE(write.name);
        Write(m_path, Games("Club", 3));
        fs::remove(m_folder / "club.pgi");
        auto window = Open();
        write.change(m_path, m_folder);
        const int number = window->AppendGame(GameOf(L"Saved"));
        Whites expected = write.after;
        expected.push_back(L"Saved");
        EXPECT_EQ(number, static_cast<int>(expected.size()) - 1);
        EXPECT_EQ(WhitesOf(*window), expected);
        EXPECT_EQ(Reopened(), std::make_pair(expected, false));
    }
}

TEST_F(PgnSharedFile, ReplaceGameOfAGameReadBeforeIsRefusedOnceTheFileWasReadAgain)
{
    for (const OutsideWrite& write : OutsideWrites()) {
        SCOPED_TRACE(write.name);
        Write(m_path, Games("Club", 3));
        fs::remove(m_folder / "club.pgi");
        auto window = Open();
        const uint64_t generation = window->GetContentGeneration();
        write.change(m_path, m_folder);
        const std::string changed = Read(m_path);
        if (write.replaceRefused) {
            try {
                window->ReplaceGame(GameOf(L"Edited"), 0);
                FAIL() << "a stale Replace Game was written";
            } catch (const CDatabaseChangedException& e) {
                EXPECT_EQ(e.GetMessageText(),
                          L"club.pgn was changed by another program since it was read. It has "
                          L"been read again, and nothing was written.");
            }
            EXPECT_EQ(Read(m_path), changed);
            EXPECT_NE(window->GetContentGeneration(), generation);
            EXPECT_EQ(WhitesOf(*window), write.after);
        } else {
            window->ReplaceGame(GameOf(L"Edited"), 0);
            Whites expected = write.after;
            expected[0] = L"Edited";
            EXPECT_EQ(WhitesOf(*window), expected);
            EXPECT_EQ(Reopened(), std::make_pair(expected, false));
            EXPECT_EQ(window->GetContentGeneration(), generation);
        }
    }
}

TEST_F(PgnSharedFile, TwoWindowsSavingAndReplacingLoseNothing)
{
    auto first = Open();
    auto second = Open();
    first->AppendGame(GameOf(L"First"));
    second->AppendGame(GameOf(L"Second"));
    EXPECT_EQ(Reopened().first, (Whites{L"Club1", L"Club2", L"Club3", L"First", L"Second"}));
    EXPECT_EQ(first->GetGameCount(), 4); // it learns of the second's game at its next write or check
    EXPECT_EQ(first->CheckForOutsideChanges(), OutsideChange::GamesAdded);
    EXPECT_EQ(first->GetGameCount(), 5);

    // Both edit game 1: the first one's longer edit moves the games behind
    // it, so the second one's edit, meant for the file it read, is refused.
    first->ReplaceGame(GameOf(L"First edit, with a longer name"), 1);
    EXPECT_THROW(second->ReplaceGame(GameOf(L"Second edit"), 1), CDatabaseChangedException);
    EXPECT_EQ(
        Reopened(),
        std::make_pair(Whites{L"Club1", L"First edit, with a longer name", L"Club3", L"First", L"Second"}, false));
}

TEST_F(PgnSharedFile, TwoImportsAtOnceKeepEveryGame)
{
    // Each import takes the lock for every game it appends, and each append
    // is flushed: on a busy machine the other waits longer than for a save.
    CFileWriteLock::SetDefaultWait(std::chrono::seconds(60));
    constexpr int kGames = 40;
    const auto import = [&](const std::wstring& prefix) {
        try {
            auto database = Open();
            for (int i = 0; i < kGames; ++i)
                database->AppendGame(GameOf(prefix + std::to_wstring(i)));
        } catch (const CException& e) {
            ADD_FAILURE() << "the import of " << WideToUtf8(prefix) << ": " << WideToUtf8(e.GetMessageText());
        }
    };
    std::thread one(import, L"One");
    std::thread two(import, L"Two");
    one.join();
    two.join();
    const auto [whites, rebuilt] = Reopened();
    EXPECT_FALSE(rebuilt);
    ASSERT_EQ(whites.size(), 3u + 2 * kGames);
    for (const std::wstring prefix : {L"One", L"Two"}) {
        int next = 0; // each import's games in its own order
        for (const std::wstring& white : whites)
            if (white.starts_with(prefix)) {
                EXPECT_EQ(white, prefix + std::to_wstring(next++));
            }
        EXPECT_EQ(next, kGames);
    }
}

// An index that lost its leading entries still rises, ends at the file's end
// and points at games: it is read again, not trusted to hide games.
TEST_F(PgnSharedFile, AnIndexWithoutTheFirstGamesIsRebuilt)
{
    Open().reset();
    const fs::path index = m_folder / "club.pgi";
    const std::string table = Read(index);
    ASSERT_EQ(table.size(), 4u * 5); // N + 1, then offsets of 3 games and the end
    const auto word = [&](size_t k) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<uint8_t>(table[4 * k + i]);
        return value;
    };
    std::string dropped;
    for (const uint32_t value : {word(0) - 1, word(2) - 1, word(3) - 1, word(4) - 1})
        for (int shift = 24; shift >= 0; shift -= 8)
            dropped.push_back(static_cast<char>(value >> shift));
    Write(index, dropped);
    EXPECT_EQ(Reopened(), std::make_pair(Whites{L"Club1", L"Club2", L"Club3"}, true));
}

// While another writer holds the lock, a database opened then indexes the
// file in memory and one open before follows the change only once the writer
// is done: neither touches the index file the writer is writing.
TEST_F(PgnSharedFile, AnotherWritersIndexIsLeftAloneUntilItIsDone)
{
    auto window = Open();
    const fs::path index = m_folder / "club.pgi";
    const auto wait = CFileWriteLock::DefaultWait();
    CFileWriteLock::SetDefaultWait(std::chrono::milliseconds(20));
    {
        CFileWriteLock import(m_path.wstring());
        std::ofstream(m_path, std::ios::app) << Game("Imported");
        const std::string before = Read(index);
        auto late = Open();
        EXPECT_TRUE(late->IndexInMemory());
        EXPECT_EQ(WhitesOf(*late), (Whites{L"Club1", L"Club2", L"Club3", L"Imported"}));
        EXPECT_EQ(window->CheckForOutsideChanges(), OutsideChange::None);
        EXPECT_EQ(window->GetGameCount(), 3);
        EXPECT_EQ(Read(index), before);
    }
    CFileWriteLock::SetDefaultWait(wait);
    EXPECT_EQ(window->CheckForOutsideChanges(), OutsideChange::GamesAdded);
    EXPECT_EQ(WhitesOf(*window), (Whites{L"Club1", L"Club2", L"Club3", L"Imported"}));
}

TEST_F(PgnSharedFile, AWriterThatCannotGetTheLockSaysWhoIsBusy)
{
    const auto wait = CFileWriteLock::DefaultWait();
    CFileWriteLock::SetDefaultWait(std::chrono::milliseconds(20));
    auto window = Open();
    const std::string before = Read(m_path);
    {
        CFileWriteLock import(m_path.wstring());
        try {
            window->AppendGame(GameOf(L"Saved"));
            ADD_FAILURE() << "written under another writer's lock";
        } catch (const CFileBusyException& e) {
            EXPECT_EQ(e.GetMessageText(), L"club.pgn is being written by another program");
        }
    }
    EXPECT_EQ(Read(m_path), before);
    window->AppendGame(GameOf(L"Saved"));
    EXPECT_EQ(window->GetGameCount(), 4);
    CFileWriteLock::SetDefaultWait(wait);
}

// Each write of an operation, and a point inside each, fails as on a full
// disk: the operation is refused and the file and its index stay as they
// were, or (a failure of the index alone, after the text is written) the
// operation is done; either way the next write works.
TEST_F(PgnSharedFile, AFullDiskAtAnyPointLeavesTheDatabaseAsItWas)
{
    const std::vector<std::pair<const char*, std::function<void(CPGNGameDatabase&)>>> operations = {
        {"Save Game", [](CPGNGameDatabase& db) { db.AppendGame(GameOf(L"Saved")); }},
        {"Replace Game, in place",
         [](CPGNGameDatabase& db) {
             CGame game;
             db.ReadGame(game, 1);
             db.ReplaceGame(game, 1);
         }},
        {"Replace Game, longer", [](CPGNGameDatabase& db) { db.ReplaceGame(GameOf(L"A longer name"), 1); }},
        {"Delete Game", [](CPGNGameDatabase& db) { db.DeleteGame(1); }},
        {"Delete Games",
         [](CPGNGameDatabase& db) {
             db.DeleteGames({0, 2});
         }},
    };
    const auto fresh = [&] {
        Write(m_path, Games("Club", 3));
        fs::remove(m_folder / "club.pgi");
        auto database = Open();
        // The writer's own form of the games, so that a rewrite in place
        // keeps every length.
        for (int i = 0; i < 3; ++i) {
            CGame game;
            database->ReadGame(game, i);
            database->ReplaceGame(game, i);
        }
        return database;
    };
    for (const auto& [name, operation] : operations) {
        std::vector<uint64_t> points{0};
        std::string done;
        {
            auto database = fresh();
            ScopedWriteFailure counting(ScopedWriteFailure::kNever);
            operation(*database);
            for (const uint64_t boundary : counting.WriteBoundaries()) {
                points.push_back(boundary - 1);
                points.push_back(boundary);
            }
            points.pop_back(); // the last boundary is the whole operation
            done = Read(m_path);
        }
        for (const uint64_t point : points) {
            SCOPED_TRACE(std::string(name) + ", fails after byte " + std::to_string(point));
            auto database = fresh();
            const std::string before = Read(m_path);
            const Whites whites = WhitesOf(*database);
            bool refused = false;
            {
                ScopedWriteFailure full(point);
                try {
                    operation(*database);
                } catch (const CFileException& e) {
                    refused = true;
                    EXPECT_EQ(e.m_osError, ENOSPC);
                    // A file the user knows, never a temporary one.
                    EXPECT_EQ(WideToUtf8(e.m_fileName).find(".tmp"), std::string::npos) << WideToUtf8(e.m_fileName);
                }
            }
            if (refused) {
                EXPECT_EQ(Read(m_path), before);
                EXPECT_EQ(WhitesOf(*database), whites);
                EXPECT_EQ(Reopened(), std::make_pair(whites, false));
            } else {
                EXPECT_EQ(Read(m_path), done);
            }
            database->AppendGame(GameOf(L"Next"));
            Whites next = WhitesOf(*database);
            EXPECT_EQ(next.back(), L"Next");
            EXPECT_EQ(Reopened().first, next);
        }
    }
}

// New Database on a full disk: the new file is empty, as an empty database
// is; its index, made and then not written, goes again; the first game
// that cannot be written leaves the file empty.
TEST_F(PgnSharedFile, ANewDatabaseOnAFullDiskLeavesAnEmptyFileWithoutIndex)
{
    const fs::path made = m_folder / "newdb.pgn";
    {
        ScopedWriteFailure full(0);
        CPGNGameDatabase database;
        database.Open(made.wstring(), true, false);
        EXPECT_EQ(database.GetGameCount(), 0);
        try {
            database.AppendGame(GameOf(L"First"));
            ADD_FAILURE() << "written on a full disk";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_osError, ENOSPC);
        }
    }
    EXPECT_EQ(fs::file_size(made), 0u);
    EXPECT_FALSE(fs::exists(m_folder / "newdb.pgi"));
}

} // namespace

} // namespace pgn_shared_file_test
