#include "databases/native/NativeGameDatabase.h"
#include "databases/native/PositionIndexBuilder.h"
#include "databases/native/NativeAnnotations.h"
#include "databases/native/PositionIndexStamp.h"

#include "core/chess/FindPosition.h"
#include "core/tests/GameFormTestGame.h"
#include "databases/HeaderSearchMask.h"

#include "databases/tests/NativeTestSupport.h"
#include "databases/tests/PositionIndexTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

namespace talvorn::native_position_search_test {

using namespace nativetest;
using namespace positiontest;

namespace {

// The random games, and a game from a set-up position with variations.
std::vector<CGame> Games()
{
    std::vector<CGame> games = RandomGames(24, 11);
    CGame rich{CPosition(kRichGameStart)};
    BuildRichGame(rich);
    rich.GoToNode(rich.GetMainLine(), 0);
    games.push_back(rich);
    return games;
}

class NativePositionSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_games = Games();
        m_positions = TreePositions(m_games);
        CNativeGameDatabase database;
        database.Open(m_path, true, false);
        for (const CGame& game : m_games)
            database.AppendGame(game);
    }

    // Every position's search equals the full replay; returns how many
    // positions the index settled.
    int ExpectSearchesEqualReplay(CNativeGameDatabase& database)
    {
        int indexed = 0;
        for (size_t i = 0; i < m_positions.size(); ++i) {
            const CPosition& position = m_positions[i];
            SCOPED_TRACE(FenOf(position));
            const std::vector<int> expected = Replayed(m_games, position);
            EXPECT_EQ(Searched(database, position), expected);
            // With candidates from the players first.
            if (i % 5 == 0) {
                std::vector<int> played;
                std::copy_if(expected.begin(), expected.end(), std::back_inserter(played), [this](int n) {
                    return m_games[static_cast<size_t>(n)].GetHeader().m_white == L"White, A";
                });
                EXPECT_EQ(Searched(database, position, L"white"), played);
            }
            std::vector<int> listed;
            database.SearchPositionIndex(position, listed);
            if (!listed.empty() && database.IsPositionIndexCurrent()) {
                ++indexed;
                EXPECT_EQ(listed, expected);
            }
        }
        return indexed;
    }

    // Opens the database read-only and checks every position's search.
    int ExpectSearchesEqualReplay(bool indexCurrent)
    {
        CNativeGameDatabase database;
        database.Open(m_path, false, true);
        EXPECT_EQ(database.IsPositionIndexCurrent(), indexCurrent);
        return ExpectSearchesEqualReplay(database);
    }

    TempFolder m_folder;
    std::wstring m_path = m_folder.File("p.krh");
    std::vector<CGame> m_games;
    std::vector<CPosition> m_positions;
};

TEST_F(NativePositionSearch, IndexAndBoosterAnswerAsTheReplay)
{
    EXPECT_EQ(ExpectSearchesEqualReplay(false), 0);
    const PositionIndexCounts counts = WritePositionIndex(m_path, 6);
    EXPECT_EQ(counts.games, static_cast<int>(m_games.size()));
    EXPECT_GT(counts.chains, 0);
    ASSERT_TRUE(m_folder.Has("p.rb0") && m_folder.Has("p.rb1") && m_folder.Has("p.rb2") && m_folder.Has("p.krb") &&
                m_folder.Has("p.krgi"));
    {
        CNativeGameDatabase indexed;
        indexed.Open(m_path, false, true);
        ASSERT_TRUE(indexed.IsPositionIndexCurrent());
        ASSERT_NE(indexed.Booster(), nullptr);
        // The index settles the positions within six plies (some twice, in
        // positions that differ only in their move counters); the rest go
        // to the booster and the replay.
        const int settled = ExpectSearchesEqualReplay(indexed);
        EXPECT_GE(settled, counts.positions);
        EXPECT_LT(settled, static_cast<int>(m_positions.size()));
    }
    // The index without the booster, and the booster of a version the
    // program does not know, which is ignored.
    std::filesystem::rename(std::filesystem::path(m_folder.File("p.krb")), std::filesystem::path(m_folder.File("x")));
    {
        CNativeGameDatabase indexed;
        indexed.Open(m_path, false, true);
        ASSERT_EQ(indexed.Booster(), nullptr);
        ExpectSearchesEqualReplay(indexed);
    }
    std::filesystem::rename(std::filesystem::path(m_folder.File("x")), std::filesystem::path(m_folder.File("p.krb")));
    for (const char* name : {"p.rb0", "p.rb1", "p.rb2"})
        std::filesystem::remove(std::filesystem::path(m_folder.File(name)));
    {
        std::fstream booster(std::filesystem::path(m_folder.File("p.krb")),
                             std::ios::in | std::ios::out | std::ios::binary);
        booster.seekp(4);
        booster.write("\0\2", 2);
    }
    ExpectSearchesEqualReplay(false);
}

TEST_F(NativePositionSearch, TheIndexDoesNotDependOnTheThreadsThatWroteIt)
{
    const auto written = [this] {
        std::string bytes;
        for (const char* name : {"p.rb0", "p.rb1", "p.rb2", "p.krb", "p.krgi"}) {
            std::ifstream file(std::filesystem::path(m_folder.File(name)), std::ios::binary);
            bytes += std::string(std::istreambuf_iterator<char>(file), {}) + '|';
        }
        return bytes;
    };
    WritePositionIndex(m_path, 6, 1);
    const std::string alone = written();
    for (const int threads : {2, 3, 64}) {
        SCOPED_TRACE(threads);
        WritePositionIndex(m_path, 6, threads);
        EXPECT_EQ(written(), alone);
    }
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(m_folder.File(""))))
        EXPECT_NE(entry.path().extension(), ".new") << entry.path();
}

TEST_F(NativePositionSearch, IndexListsThatNameNoGameLeaveThePositionToTheReplay)
{
    WritePositionIndex(m_path, 6);
    // Slots cut off (they read as empty chains), then inline pairs naming
    // games beyond the database.
    std::filesystem::resize_file(std::filesystem::path(m_folder.File("p.rb2")), 12);
    ExpectSearchesEqualReplay(true);
    std::string slots(12 + 40 * 1000, '\xFF');
    slots[0] = 40; // the block size, then no reserved word and no free block
    slots[1] = slots[2] = slots[3] = 0;
    for (size_t offset = 12; offset < slots.size(); offset += 8) {
        const uint32_t inlineGame = 0x40000000u | 5000u;
        std::memcpy(&slots[offset], &inlineGame, 4);
    }
    std::ofstream(std::filesystem::path(m_folder.File("p.rb2")), std::ios::binary) << slots;
    ExpectSearchesEqualReplay(true);
}

TEST_F(NativePositionSearch, AnIndexedPositionReplaysNoGame)
{
    WritePositionIndex(m_path, 6);
    // Game data no game can be read from, dated as before.
    const std::filesystem::path data(m_folder.File("p.krg"));
    const auto written = std::filesystem::last_write_time(data);
    const auto size = std::filesystem::file_size(data);
    std::filesystem::resize_file(data, 16);
    std::filesystem::resize_file(data, size);
    std::filesystem::last_write_time(data, written);
    CNativeGameDatabase database;
    database.Open(m_path, false, true);
    ASSERT_TRUE(database.IsPositionIndexCurrent());
    bool readable = true;
    try {
        CGame game;
        database.ReadGameContent(game, 0, false, false);
        readable = game.GetMainLine().GetSize() > 0;
    } catch (const CFileException&) {
        readable = false;
    }
    ASSERT_FALSE(readable);
    int indexed = 0;
    for (const CPosition& position : m_positions) {
        std::vector<int> listed;
        database.SearchPositionIndex(position, listed);
        if (listed.empty()) continue;
        ++indexed;
        EXPECT_EQ(Searched(database, position), Replayed(m_games, position));
    }
    EXPECT_GT(indexed, 0);
}

TEST_F(NativePositionSearch, ADamagedChainFileFallsBackToTheBoosterAndTheReplay)
{
    WritePositionIndex(m_path, 6);
    // The chains are gone; the key table and slots still name them.
    std::filesystem::resize_file(std::filesystem::path(m_folder.File("p.rb1")), 12 + 64);
    CNativeGameDatabase database;
    database.Open(m_path, false, true);
    ASSERT_TRUE(database.IsPositionIndexCurrent());
    ASSERT_NE(database.Booster(), nullptr);
    ExpectSearchesEqualReplay(database);
    const std::vector<std::wstring> notes = database.TakeNotes();
    ASSERT_EQ(notes.size(), 1u); // once, however many searches met it
    EXPECT_NE(notes[0].find(L"p.rb1: damaged"), std::wstring::npos);
    EXPECT_NE(notes[0].find(L"replay"), std::wstring::npos);
    EXPECT_FALSE(database.IsPositionIndexCurrent());
}

TEST_F(NativePositionSearch, DamagedGameDataIsNotLostSilently)
{
    WritePositionIndex(m_path, 0);
    for (const char* name : {"p.rb0", "p.rb1", "p.rb2"})
        std::filesystem::remove(std::filesystem::path(m_folder.File(name)));
    // Game index entries that lead nowhere: the records' offsets serve.
    {
        std::fstream index(std::filesystem::path(m_folder.File("p.krgi")),
                           std::ios::in | std::ios::out | std::ios::binary);
        for (size_t game = 0; game < m_games.size(); ++game) {
            index.seekp(static_cast<std::streamoff>(4 * (game + 1)));
            index.write("\xF0\xFF\xFF\x7F", 4);
        }
    }
    {
        CNativeGameDatabase database;
        database.Open(m_path, false, true);
        ExpectSearchesEqualReplay(database);
        EXPECT_TRUE(database.TakeNotes().empty());
    }
    // A game record whose length runs past its slot: the search says so.
    uint32_t offset = 0;
    {
        CNativeGameDatabase database;
        database.Open(m_path, false, true);
        offset = database.HeaderFile().ReadRecord(0).gameDataOffset;
    }
    {
        std::fstream data(std::filesystem::path(m_folder.File("p.krg")),
                          std::ios::in | std::ios::out | std::ios::binary);
        data.seekp(offset + 1);
        data.write("\xFF\xFF\xFF", 3);
    }
    CNativeGameDatabase database;
    database.Open(m_path, false, true);
    const CPosition start(L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    std::vector<int> expected = Replayed(m_games, start);
    expected.erase(std::remove(expected.begin(), expected.end(), 0), expected.end());
    EXPECT_EQ(Searched(database, start), expected);
    EXPECT_EQ(Searched(database, start), expected);
    const std::vector<std::wstring> notes = database.TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(L"p.krg: damaged: 1 games"), std::wstring::npos);
}

// Shifts the modification times of the family's files with the extensions
// given, as a clock stepped back (or forward) while they were written does.
void ShiftWriteTimes(const TempFolder& folder, std::initializer_list<const char*> names, std::chrono::seconds by)
{
    for (const char* name : names) {
        const std::filesystem::path path(folder.File(name));
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + by);
    }
}

bool IndexCurrent(const std::wstring& path)
{
    CNativeGameDatabase database;
    database.Open(path, false, true);
    return database.IsPositionIndexCurrent();
}

// The index is used while the games' files are in the state it was made
// current for, whatever the clock did: an index written while the clock
// was behind (an NTP correction after a laptop woke) is used, and a game
// written after it with the clock behind sets it aside.
TEST_F(NativePositionSearch, AnIndexIsUsedWhileTheGamesAreWhatItWasWrittenForWhateverTheClockDid)
{
    WritePositionIndex(m_path, 6);
    CGame replacement;
    Play(replacement, {"e2e4", "e7e5", "g1f3"});
    replacement.GoToNode(replacement.GetMainLine(), 0);
    {
        CNativeGameDatabase database;
        database.Open(m_path, false, false);
        ASSERT_TRUE(database.IsPositionIndexCurrent());
        database.ReplaceGame(replacement, 0);
        EXPECT_FALSE(database.IsPositionIndexCurrent());
        m_games[0] = replacement;
        m_positions = TreePositions(m_games);
        ExpectSearchesEqualReplay(database);
    }
    EXPECT_FALSE(IndexCurrent(m_path));
    // Brought up to date (written anew, for a game it lists changed), its
    // stamp names the games' files as they are now.
    UpdatePositionIndex(m_path);
    EXPECT_TRUE(IndexCurrent(m_path));

    // Written anew while the clock was an hour behind: older than the games.
    WritePositionIndex(m_path, 6);
    ShiftWriteTimes(m_folder, {"p.rb0", "p.rb1", "p.rb2"}, -std::chrono::hours(1));
    {
        CNativeGameDatabase database;
        database.Open(m_path, false, false);
        EXPECT_TRUE(database.IsPositionIndexCurrent());
        ExpectSearchesEqualReplay(database);
        // A game replaced with the clock two hours behind: the games' files
        // are older than the index, and changed since it.
        replacement = CGame();
        Play(replacement, {"d2d4", "d7d5", "c2c4"});
        replacement.GoToNode(replacement.GetMainLine(), 0);
        database.ReplaceGame(replacement, 2);
        m_games[2] = replacement;
        m_positions = TreePositions(m_games);
    }
    ShiftWriteTimes(m_folder, {"p.krh", "p.krg"}, -std::chrono::hours(2));
    {
        CNativeGameDatabase database;
        database.Open(m_path, false, true);
        EXPECT_FALSE(database.IsPositionIndexCurrent());
        ExpectSearchesEqualReplay(database);
    }

    // Appending leaves the index behind as well.
    WritePositionIndex(m_path, 6);
    CNativeGameDatabase reopened;
    reopened.Open(m_path, false, false);
    ASSERT_TRUE(reopened.IsPositionIndexCurrent());
    reopened.AppendGame(m_games[1]);
    EXPECT_FALSE(reopened.IsPositionIndexCurrent());
}

// An index whose stamp names no state of the games' files (written before
// the stamp kept one) is judged by the files' times, as it always was.
TEST_F(NativePositionSearch, AnIndexOfAnEarlierVersionIsJudgedByTheFilesTimes)
{
    WritePositionIndex(m_path, 6);
    {
        std::fstream keys(std::filesystem::path(m_folder.File("p.rb0")),
                          std::ios::in | std::ios::out | std::ios::binary);
        uint8_t stamp[kPositionStampSize];
        keys.seekg(kPositionStampOffset);
        keys.read(reinterpret_cast<char*>(stamp), sizeof stamp);
        std::optional<PositionIndexStamp> decoded = DecodePositionStamp(stamp);
        ASSERT_TRUE(decoded.has_value());
        decoded->gameFiles = 0;
        EncodePositionStamp(*decoded, stamp);
        keys.seekp(kPositionStampOffset);
        keys.write(reinterpret_cast<const char*>(stamp), sizeof stamp);
    }
    ShiftWriteTimes(m_folder, {"p.rb0", "p.rb1", "p.rb2"}, std::chrono::seconds(10));
    EXPECT_TRUE(IndexCurrent(m_path));
    ShiftWriteTimes(m_folder, {"p.krh"}, std::chrono::seconds(20));
    {
        CNativeGameDatabase database;
        database.Open(m_path, false, true);
        EXPECT_FALSE(database.IsPositionIndexCurrent());
        ExpectSearchesEqualReplay(database);
    }
    // Brought up to date, the index is stamped anew without being rebuilt.
    EXPECT_FALSE(UpdatePositionIndex(m_path).rebuilt);
    EXPECT_TRUE(IndexCurrent(m_path));
}

} // namespace

} // namespace talvorn::native_position_search_test
