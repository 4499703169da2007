// The position index after games are appended: listed in place, written
// anew when it cannot be added to, and never wrong after a failure, a kill
// or another writer's work meanwhile.

#include "databases/native/NativeGameDatabase.h"
#include "databases/native/PositionIndexBuilder.h"
#include "databases/native/PositionIndexJournal.h"
#include "databases/native/PositionIndexUpdate.h"
#include "databases/native/PositionRecordSort.h"

#include "core/tests/GameTestHelpers.h"
#include "databases/tests/NativeTestSupport.h"
#include "databases/tests/PositionIndexTestSupport.h"
#include "platform/FileWriteLock.h"
#include "platform/WriteFailure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <thread>

namespace talvorn::position_index_update_test {

using namespace nativetest;
using namespace positiontest;

namespace {

namespace fs = std::filesystem;

constexpr int kPlies = 6;

// A file that is missing or cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes can be read back
    // as soon as the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Creates the family when the path does not exist yet, otherwise adds to it. The index is left
// alone, so after this it lags behind the games until it is updated or written anew.
void Append(const std::wstring& path, const std::vector<CGame>& games)
{
    CNativeGameDatabase database;
    database.Open(path, !fs::exists(fs::path(path)), false);
    database.BeginBulkAppend();
    for (const CGame& game : games)
        database.AppendGame(game);
    database.EndBulkAppend();
}

// Each test starts from a family of 30 games with an index over them. The 20 games of m_added are
// only prepared; a test appends them itself when it wants the index to be behind. m_games and
// m_added have to mirror what the family holds, since the expected answers are replayed from them.
class PositionIndexUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixed seeds give the same games in each run. These get the numbers 0 to 29, and the
        // added ones 30 to 49 once appended.
        m_games = RandomGames(30, 5);
        m_added = RandomGames(20, 6);
        Append(m_path, m_games);
        WritePositionIndex(m_path, kPlies);
    }

    fs::path Folder() const { return fs::path(m_path).parent_path(); }
    fs::path File(const char* extension) const { return Folder() / (std::string("f.") + extension); }
    std::vector<CGame> AllGames() const
    {
        std::vector<CGame> all = m_games;
        all.insert(all.end(), m_added.begin(), m_added.end());
        return all;
    }
    std::string IndexBytes() const
    {
        // The state of the games' files is blanked in the key table, because Restore makes new
        // copies of those files and two equal indexes would otherwise differ there.
        return WithoutGameFilesStamp(ReadBytes(File("rb0"))) + '|' + ReadBytes(File("rb1")) + '|' +
            ReadBytes(File("rb2"));
    }

    // The family's files, kept and put back.
    void Save()
    {
        // Without this, a file kept by an earlier Save could come back although the folder no
        // longer had it.
        m_saved.clear();
        for (const auto& entry : fs::directory_iterator(Folder()))
            m_saved[entry.path().filename().string()] = ReadBytes(entry.path());
    }
    void Restore()
    {
        // The folder is emptied first, so that a journal or half-written file left by the last
        // round does not reach the next one.
        for (const auto& entry : fs::directory_iterator(Folder()))
            fs::remove(entry.path());
        for (const auto& [name, bytes] : m_saved)
            WriteBytes(Folder() / name, bytes);
    }
    // Nothing but the family's own files: no journal, no files half written.
    void ExpectOnlyFamilyFiles() const
    {
        for (const auto& entry : fs::directory_iterator(Folder()))
            EXPECT_EQ(entry.path().stem(), "f") << entry.path();
    }

    // Opens the family read-only: the index is current or not as said, and
    // every position's search (and index list, where the index holds the
    // position) equals the replay of the games. Returns how many positions
    // the index settled with a game of m_added.
    int ExpectAnswersOfTheReplay(const std::vector<CGame>& games, bool current)
    {
        CNativeGameDatabase database;
        database.Open(m_path, false, true);
        EXPECT_EQ(database.IsPositionIndexCurrent(), current);
        int settledWithAdded = 0;
        for (const CPosition& position : TreePositions(games)) {
            SCOPED_TRACE(FenOf(position));
            const std::vector<int> expected = Replayed(games, position);
            // The search has to be right whether or not the index can be used, so it is compared
            // even when the index is out of date.
            EXPECT_EQ(Searched(database, position), expected);
            std::vector<int> listed;
            database.SearchPositionIndex(position, listed);
            // The index need not hold each position of the trees, and the lists of an index that
            // is not current may lack games. Neither is compared, so with current false the return
            // value is 0.
            if (listed.empty() || !current) continue;
            EXPECT_EQ(listed, expected);
            // The list equals the replay, which is in ascending order, so its last number tells
            // whether an added game is in it: with 30 first games, that is 30 or more.
            settledWithAdded += listed.back() >= static_cast<int>(m_games.size()) ? 1 : 0;
        }
        return settledWithAdded;
    }

    // Has to be declared before m_path, whose initializer asks it for the file's path.
    TempFolder m_folder{"position_index_update_"};
    std::wstring m_path = m_folder.File("f.krh");
    std::vector<CGame> m_games;
    std::vector<CGame> m_added;
    std::map<std::string, std::string> m_saved;
};

TEST_F(PositionIndexUpdate, AddedGamesAreListedInPlaceUnderTheKeysTheyReach)
{
    Append(m_path, m_added);
    // A reader that has the family open already sees the new index.
    CNativeGameDatabase watching;
    // Stays open through the update and the later rewriting, to show that a reader notices both
    // without being opened again.
    watching.Open(m_path, false, true);
    EXPECT_FALSE(watching.IsPositionIndexCurrent());
    // Leaves out the 16-byte header and the 40-byte stamp behind it. What remains are the records,
    // which an update in place must not touch.
    const std::string keysBefore = ReadBytes(File("rb0")).substr(56);

    const PositionIndexCounts counts = UpdatePositionIndex(m_path);
    EXPECT_FALSE(counts.rebuilt);
    EXPECT_EQ(counts.added, 20);
    EXPECT_EQ(counts.games, 50);
    // The keys stay as they were; only the lists grew.
    EXPECT_EQ(ReadBytes(File("rb0")).substr(56), keysBefore);
    EXPECT_TRUE(watching.IsPositionIndexCurrent());
    // The lower bound keeps the test from passing on an index that lists hardly any added game.
    EXPECT_GT(ExpectAnswersOfTheReplay(AllGames(), true), 10);
    ExpectOnlyFamilyFiles();

    // Nothing new: nothing to do.
    const std::string bytes = IndexBytes();
    EXPECT_EQ(UpdatePositionIndex(m_path).added, 0);
    EXPECT_EQ(IndexBytes(), bytes);

    // Written anew, with the positions only the added games reach: the
    // reader takes the new files.
    WritePositionIndex(m_path, kPlies);
    ASSERT_TRUE(watching.IsPositionIndexCurrent());
    int novel = 0;
    for (const CPosition& position : TreePositions(m_added)) {
        std::vector<int> listed;
        watching.SearchPositionIndex(position, listed);
        // Keeps the positions that the index now holds and none of the first 30 games reaches. The
        // update in place added no keys, so these could only come in with the rewriting.
        if (listed.empty() || !Replayed(m_games, position).empty()) continue;
        ++novel;
        EXPECT_EQ(listed, Replayed(AllGames(), position)) << FenOf(position);
    }
    EXPECT_GT(novel, 0);
}

TEST_F(PositionIndexUpdate, TheIndexIsWrittenAnewWhenItCannotBeAddedTo)
{
    Save();
    // Starts with g2g4 and is left at its first node.
    const CGame replacement = [] {
        CGame game;
        Play(game, {"g2g4", "e7e5", "f2f3"});
        game.GoToNode(game.GetMainLine(), 0);
        return game;
    }();
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Each change makes adding in place impossible in its own way. For the doubled family, 30
    // listed games and 40 more make 70, above twice 30; the other cases append 20 and stay at 50.
    const std::vector<Case> cases = {
        {"a listed game was replaced",
         [&] {
             CNativeGameDatabase database;
             database.Open(m_path, false, false);
             // The index still lists game 3 under the positions of its old moves, which adding
             // games at the end would not correct. m_games follows the change so that the replay
             // expects the new moves.
             database.ReplaceGame(replacement, 3);
             m_games[3] = replacement;
         }},
        {"the family more than doubled", [&] { m_added = RandomGames(40, 7); }},
        {"another program's key table (no stamp)",
         [&] {
             std::string keys = ReadBytes(File("rb0"));
             // Takes out the 40 stamp bytes behind the 16-byte header. The first four bytes, the
             // offset of the records, are then set to 16 so that the table stays readable as one
             // without a stamp.
             keys.erase(16, 40);
             keys[0] = keys[1] = keys[2] = 0;
             keys[3] = 16;
             WriteBytes(File("rb0"), keys);
         }},
        {"a damaged stamp",
         [&] {
             std::string keys = ReadBytes(File("rb0"));
             // Byte 30 lies within the stamp, which fills bytes 16 to 55; the records themselves
             // stay intact.
             keys[30] ^= 1;
             WriteBytes(File("rb0"), keys);
         }},
        {"no slot table (a writer killed while renaming its files in)",
         [&] {
             fs::remove(File("rb2"));
             // Until the index is written anew, searches must still be right without it.
             ExpectAnswersOfTheReplay(m_games, false);
         }},
    };
    // Restore puts back only the files, while some changes also alter m_games or m_added, so these
    // copies reset the lists for each case.
    const std::vector<CGame> games = m_games;
    const std::vector<CGame> added = m_added;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Restore();
        m_games = games;
        m_added = added;
        test.change();
        // Comes after the change, because a change may have put other games in m_added.
        Append(m_path, m_added);
        const PositionIndexCounts counts = UpdatePositionIndex(m_path);
        EXPECT_TRUE(counts.rebuilt);
        EXPECT_EQ(counts.games, static_cast<int>(m_games.size() + m_added.size()));
        EXPECT_GT(ExpectAnswersOfTheReplay(AllGames(), true), 10);
    }
}

TEST_F(PositionIndexUpdate, AFailedWritingLeavesTheIndexAsItStood)
{
    // Appending before Save makes the kept state one with 50 games and an index of 30, so both
    // ways of writing have work to do after each Restore.
    Append(m_path, m_added);
    Save();
    const std::string before = IndexBytes();
    for (const bool anew : {false, true}) {
        SCOPED_TRACE(anew ? "written anew" : "added to");
        const auto write = [&] {
            if (anew)
                WritePositionIndex(m_path, kPlies);
            else
                UpdatePositionIndex(m_path);
        };
        std::vector<uint64_t> boundaries;
        {
            // A first run that never fails collects the points between writes. Each of them then
            // serves as the limit of one run, so the failure moves through the writing step by
            // step.
            const ScopedWriteFailure probe(ScopedWriteFailure::kNever);
            write();
            boundaries = probe.WriteBoundaries();
        }
        ASSERT_GT(boundaries.size(), 3u);
        int failed = 0;
        for (const uint64_t boundary : boundaries) {
            SCOPED_TRACE(boundary);
            Restore();
            bool triggered = false;
            try {
                // The failure ends with this block, so the checks and the next Restore write
                // normally.
                const ScopedWriteFailure failure(boundary);
                try {
                    write();
                } catch (const CFileException&) {
                    triggered = failure.Triggered();
                    // An exception that the planned failure did not cause would be a fault of the
                    // writing itself.
                    EXPECT_TRUE(triggered);
                }
            } catch (...) {
                ADD_FAILURE() << "not a file error";
            }
            // The writing went through without an exception, as with a limit that the whole of it
            // fits in. The index has then rightly changed and there is nothing to compare.
            if (!triggered) continue;
            ++failed;
            // The old index must be back byte for byte, and the check after it shows that the
            // journal and scratch files are gone as well.
            EXPECT_EQ(IndexBytes(), before);
            ExpectOnlyFamilyFiles();
        }
        EXPECT_GT(failed, 0);
        Restore();
        // The index that was kept is behind by 20 games, so it must say so while the searches
        // still find them.
        ExpectAnswersOfTheReplay(AllGames(), false);
    }
    // After so many failures the same family can still be updated normally.
    Restore();
    UpdatePositionIndex(m_path);
    ExpectAnswersOfTheReplay(AllGames(), true);
}

TEST_F(PositionIndexUpdate, AKilledUpdateIsUndoneByTheNext)
{
    Append(m_path, m_added);
    Save();
    const std::wstring keys = FindFamilyFile(m_path, L"rb0");
    // What an update killed after some of its writes leaves: the files
    // written in place so far and the journal.
    const auto killedUpdate = [&] {
        CPositionIndexUpdate update(keys, FindFamilyFile(m_path, L"rb1"), FindFamilyFile(m_path, L"rb2"));
        CPositionIndexJournal journal(keys + L".journal", *update.ReadStamp(), update.Chains(), update.Slots());
        // The journal has to be in place before AddGames writes, or there would be nothing to undo
        // the writes from.
        update.SetJournal(&journal);
        // The index lists games 0 to 29 and the family holds 50, so games 30 to 49 are added.
        update.AddGames(m_path, 30, 50, 1);
    };
    UpdatePositionIndex(m_path);
    // What an undisturbed update leaves. Each recovery below must arrive at exactly these bytes.
    const std::string updated = IndexBytes();
    Restore();
    std::vector<uint64_t> boundaries;
    {
        const ScopedWriteFailure probe(ScopedWriteFailure::kNever);
        killedUpdate();
        boundaries = probe.WriteBoundaries();
    }
    ASSERT_GT(boundaries.size(), 2u);
    boundaries.pop_back(); // the whole update, not killed
    for (const uint64_t boundary : boundaries) {
        SCOPED_TRACE(boundary);
        Restore();
        try {
            // The exception stands for the kill. The failure is gone once the block ends, so the
            // recovering update is not hindered.
            const ScopedWriteFailure failure(boundary);
            killedUpdate();
        } catch (const CFileException&) {
            // killed
        }
        ASSERT_TRUE(fs::exists(fs::path(keys + L".journal")));
        {
            CNativeGameDatabase database;
            database.Open(m_path, false, true);
            // A reader that comes before the next writer must not take the half-written index for
            // a current one.
            EXPECT_FALSE(database.IsPositionIndexCurrent());
        }
        const PositionIndexCounts counts = UpdatePositionIndex(m_path);
        // Undoing brings the index back to its 30 games, so the 20 can be added in place again. A
        // rebuild would hide a journal that did not restore the files.
        EXPECT_FALSE(counts.rebuilt);
        EXPECT_EQ(IndexBytes(), updated);
        ExpectOnlyFamilyFiles();
    }
    ExpectAnswersOfTheReplay(AllGames(), true);

    // A journal left behind by an update that had ended (its stamp moved on)
    // puts nothing back.
    {
        CPositionIndexUpdate update(keys, FindFamilyFile(m_path, L"rb1"), FindFamilyFile(m_path, L"rb2"));
        PositionIndexStamp earlier = *update.ReadStamp();
        // The index now lists 50 games, so a journal stamped with 30 belongs to a state that has
        // passed.
        earlier.games = 30;
        CPositionIndexJournal journal(keys + L".journal", earlier, update.Chains(), update.Slots());
        // Keeps 40 bytes of the slot file from offset 12 on, before byte 12 is changed below. Had
        // the update applied this journal, the old byte would return and the comparison with the
        // changed index would fail.
        journal.Keep(CPositionIndexJournal::kSlots, 12, 40);
        journal.Sync();
        std::string slots = ReadBytes(File("rb2"));
        slots[12] ^= 0x55;
        WriteBytes(File("rb2"), slots);
    }
    const std::string changed = IndexBytes();
    UpdatePositionIndex(m_path);
    EXPECT_EQ(IndexBytes(), changed);
    ExpectOnlyFamilyFiles();
}

// Journals no update wrote, found beside the index as it stands: none is
// applied, none grows a file or stays, and the index is written anew.
TEST_F(PositionIndexUpdate, ACraftedJournalIsCheckedAgainstTheFilesBeforeItIsApplied)
{
    Append(m_path, m_added);
    Save();
    const std::wstring keys = FindFamilyFile(m_path, L"rb0");
    PositionIndexStamp stamp;
    uint64_t chains = 0;
    uint64_t slots = 0;
    {
        CPositionIndexUpdate update(keys, FindFamilyFile(m_path, L"rb1"), FindFamilyFile(m_path, L"rb2"));
        stamp = *update.ReadStamp();
        chains = update.Chains().GetLength();
        slots = update.Slots().GetLength();
    }
    // Appends the lowest width bytes of the value, highest first: 16 with width 4 becomes 00 00 00
    // 10.
    const auto put = [](std::string& out, uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i)
            out.push_back(static_cast<char>(value >> (8 * i)));
    };
    // Gives the made-up journals valid checksums, so that a wrong length or offset is not turned
    // away merely for a bad sum.
    const auto sum = [&put](std::string& out, size_t from) {
        put(out, PositionIndexChecksum(reinterpret_cast<const uint8_t*>(out.data()) + from, out.size() - from), 4);
    };
    // A journal of the index's stamp with the given lengths and one entry.
    const auto journal = [&](uint64_t chainLength, uint64_t slotLength, uint8_t file, uint64_t offset) {
        std::string bytes = "TVPJ";
        put(bytes, 1, 4);
        put(bytes, stamp.keySet, 8);
        put(bytes, stamp.games, 4);
        put(bytes, chainLength, 8);
        put(bytes, slotLength, 8);
        sum(bytes, 0);
        // The header has a sum of its own, and the second sum covers only the bytes from here on.
        // The header comes to 40 bytes and the batch to 37, of which 16 are the data to put back.
        const size_t batch = bytes.size();
        put(bytes, 1, 4);
        bytes.push_back(static_cast<char>(file));
        put(bytes, offset, 8);
        put(bytes, 16, 4);
        bytes.append(16, 'x');
        sum(bytes, batch);
        return bytes;
    };
    constexpr uint64_t kTebibyte = uint64_t{1} << 40;
    // The first case claims far longer files than there are. The next two state the true lengths
    // but point outside them, at 2^62 and at 4096 bytes past the end. The last names file kind 7,
    // which counts as an unfinished batch, so the index can still be added to in place.
    const struct {
        const char* name;
        std::string bytes;
        bool rebuilt; // else the batch is never acted on, as one cut short
    } cases[] = {
        {"lengths of a tebibyte", journal(kTebibyte, kTebibyte, 0, 12), true},
        {"an offset no file reaches", journal(chains, slots, 1, uint64_t{1} << 62), true},
        {"an offset past the length it states", journal(chains, slots, 0, chains + 4096), true},
        {"a file kind that does not exist", journal(chains, slots, 7, 12), false},
    };
    for (const auto& crafted : cases) {
        SCOPED_TRACE(crafted.name);
        Restore();
        WriteBytes(fs::path(keys + L".journal"), crafted.bytes);
        const PositionIndexCounts counts = UpdatePositionIndex(m_path);
        EXPECT_EQ(counts.rebuilt, crafted.rebuilt);
        // The bound is 16 MiB. Resizing to the stated tebibyte, or writing at an offset of 2^62,
        // would go far beyond it.
        EXPECT_LT(fs::file_size(File("rb1")), uint64_t{1} << 24);
        EXPECT_LT(fs::file_size(File("rb2")), uint64_t{1} << 24);
        ExpectOnlyFamilyFiles();
        ExpectAnswersOfTheReplay(AllGames(), true);
    }
}

TEST_F(PositionIndexUpdate, SavingAGameIsNotRefusedWhileTheIndexIsWritten)
{
    // Enough long games that writing the index takes a while.
    std::mt19937 random(9);
    std::vector<CGame> many;
    for (int i = 0; i < 1500; ++i) {
        CGame game;
        // Between 40 and 79 plies.
        PlayRandom(game, 40 + static_cast<int>(random() % 40), random);
        game.GoToNode(game.GetMainLine(), 0);
        many.push_back(game);
    }
    Append(m_path, many);
    m_games.insert(m_games.end(), many.begin(), many.end());

    // The wait is a setting shared by the whole process, so it is put back after the join.
    const auto wait = CFileWriteLock::DefaultWait();
    // The family lock's usual wait: on a loaded machine a save may wait a moment.
    CFileWriteLock::SetDefaultWait(std::chrono::seconds(2));
    std::atomic<bool> done = false;
    // An exception that left the thread's function would end the whole process. It is carried out
    // here instead and read only after the join.
    std::exception_ptr error;
    std::thread indexing([&] {
        try {
            // Covers both kinds of work on the index: a full writing, then an update for games
            // saved in the meantime.
            WritePositionIndex(m_path, 20, 2);
            UpdatePositionIndex(m_path, 2);
        } catch (...) {
            error = std::current_exception();
        }
        // Set after a failure too, or the saving loop would never end.
        done = true;
    });
    // The window saves games meanwhile, each through a write of its own.
    int saved = 0;
    {
        CNativeGameDatabase window;
        window.Open(m_path, false, false);
        while (!done) {
            const CGame& game = m_added[static_cast<size_t>(saved) % m_added.size()];
            try {
                window.AppendGame(game);
                // Recorded only once the append has succeeded, so that a game's place in m_games
                // stays its number in the family.
                m_games.push_back(game);
                ++saved;
            } catch (const CFileException& refused) {
                ADD_FAILURE() << WideToUtf8(refused.GetMessageText());
                // Leaves the loop rather than the test, so the thread is still joined and the wait
                // put back.
                break;
            }
            // Leaves the indexing thread gaps between the saves in which to take the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    indexing.join();
    CFileWriteLock::SetDefaultWait(wait);
    ASSERT_FALSE(error);
    // Without at least one save during the indexing, the test would have shown nothing.
    EXPECT_GT(saved, 0);
    // The games saved while the index was written are listed by the next
    // update (those saved before its last step by that one already).
    UpdatePositionIndex(m_path);
    CNativeGameDatabase database;
    database.Open(m_path, false, true);
    ASSERT_TRUE(database.IsPositionIndexCurrent());
    // The games saved meanwhile and the three before them, 40 at most: 5 saves give the last 8
    // games. Replaying the whole family for the positions of all its games would take far longer.
    const std::vector<CGame> sample(m_games.end() - std::min<int>(saved + 3, 40), m_games.end());
    for (const CPosition& position : TreePositions(sample)) {
        std::vector<int> listed;
        database.SearchPositionIndex(position, listed);
        if (!listed.empty()) {
            EXPECT_EQ(listed, Replayed(m_games, position)) << FenOf(position);
        }
    }
}

TEST(PositionRecordSort, MergesManyRunsInRoundsIntoOneOrder)
{
    TempFolder folder("position_record_sort_");
    constexpr int kProducers = 3;
    // Buffers of 1024 records: 600 runs, more than one round merges.
    CPositionRecordSort sort(folder.File("beside"), kProducers * 1024 * sizeof(PositionRecord), kProducers);
    // Each thread appends to its own inner vector and the outer one keeps its size, so no lock is
    // needed.
    std::vector<std::vector<PositionRecord>> produced(kProducers);
    std::vector<std::thread> producers;
    for (int producer = 0; producer < kProducers; ++producer) {
        producers.emplace_back([&, producer] {
            std::mt19937 random(static_cast<unsigned>(producer));
            for (int i = 0; i < 200 * 1024; ++i) {
                PositionRecord record;
                // Each key byte takes one of four values, 2 to 5 here and 0 to 3 in the rest, so
                // many keys share their first bytes and the order is often decided further along.
                record.Key()[0] = static_cast<uint8_t>(2 + random() % 4);
                for (size_t byte = 1; byte < record.KeyLength(); ++byte)
                    record.Key()[byte] = static_cast<uint8_t>(random() % 4);
                record.SetGame(static_cast<int>(random() % 5000));
                produced[static_cast<size_t>(producer)].push_back(record);
                sort.Add(producer, record);
            }
            // Each producer closes its own input, and the joins make sure that has happened before
            // the first record is taken out.
            sort.Finish(producer);
        });
    }
    for (std::thread& thread : producers)
        thread.join();
    std::vector<PositionRecord> expected;
    for (const auto& records : produced)
        expected.insert(expected.end(), records.begin(), records.end());
    // One sort in memory over the same records gives the order that the merged runs must
    // reproduce.
    std::sort(expected.begin(), expected.end());
    std::vector<PositionRecord> merged;
    PositionRecord record;
    while (sort.Next(record))
        merged.push_back(record);
    // Equal sizes show that no record was lost or doubled between the rounds, and stop the test
    // before a long comparison that could not succeed.
    ASSERT_EQ(merged.size(), expected.size());
    EXPECT_TRUE(merged == expected);
    // The scratch files are gone from the folder already.
    EXPECT_TRUE(fs::is_empty(fs::path(folder.File(""))));
}

} // namespace

} // namespace talvorn::position_index_update_test
