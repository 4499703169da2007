// Position learning: loading in batches into the transposition tables,
// merging and saving, the damaged records a load refuses, a save killed
// halfway, and the folder the file lives in.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/Learning.h"
#include "engines/quendra/PositionSetUp.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/TimeManagement.h"
#include "engines/quendra/tests/EngineFilesTestSupport.h"
#include "platform/ProgramFolder.h"
#include "platform/Utf8.h"
#include "platform/tests/TestChild.h"

using namespace quendra;

namespace {

// Drives position learning through its file and the global hash tables. Encode and Decode write
// and read the file's bytes independently of the engine's own code, so a load is checked against
// records the test made and a save against the bytes on disk. The fixture puts learned entries
// straight into the tables as a search would, or reads them back by scanning. Most tests then
// load, save, switch the option or quit, and compare both sides. Later ones cover where the file
// goes when the program's folder refuses writes, and real searches that should or should not
// learn.
std::string Bytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Lowest byte first, whatever the machine's own order: 0x0C1C in 2 bytes becomes 1C 0C.
void Put(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

// The layout is a 4-byte magic followed by 16 bytes a record, so three records make 52 bytes. A
// caller can pass another magic to build a foreign file.
std::string Encode(const std::vector<LearningRecord>& records, uint32_t magic = kLearningMagic)
{
    std::string out;
    Put(out, magic, 4);
    for (const LearningRecord& r : records) {
        Put(out, r.key0, 4);
        Put(out, r.key1, 4);
        Put(out, r.move, 2);
        // A negative score goes out as its 16-bit pattern, -77 as 0xFFB3, and Decode turns it back
        // through int16_t.
        Put(out, static_cast<uint16_t>(r.score), 2);
        Put(out, r.weight, 2);
        Put(out, r.flags, 2);
    }
    return out;
}

// The magic is skipped unchecked, and an empty or missing file simply gives no records.
std::vector<LearningRecord> Decode(const std::string& bytes)
{
    std::vector<LearningRecord> records;
    const auto at = [&](size_t i, int n) {
        uint32_t v = 0;
        // The step through uint8_t matters where char is signed: a byte of 0xFF would otherwise
        // widen to 0xFFFFFFFF and spoil the bytes above it.
        for (int k = 0; k < n; ++k)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + k])) << (8 * k);
        return v;
    };
    // Only whole records are read: with 52 bytes p takes 4, 20 and 36, and a cut-off tail is left
    // out.
    for (size_t p = 4; p + 16 <= bytes.size(); p += 16)
        records.push_back({at(p, 4), at(p + 4, 4), static_cast<uint16_t>(at(p + 8, 2)),
                           static_cast<int16_t>(at(p + 10, 2)), static_cast<uint16_t>(at(p + 12, 2)),
                           static_cast<uint16_t>(at(p + 14, 2))});
    return records;
}

// Records of distinct positions, alternating sides, depth 5 + i % 8, exact.
std::vector<LearningRecord> MakeRecords(int count)
{
    std::vector<LearningRecord> records;
    for (int i = 0; i < count; ++i) {
        // Multiplying by an odd constant modulo 2^32 never maps two values of i to the same key,
        // so the positions are distinct.
        const uint32_t k = 0x9E3779B9u * static_cast<uint32_t>(i + 1);
        // The depth sits from bit 8 upwards and the generation, 1 to 7, in the low three bits. Odd
        // records have Black to move.
        const uint16_t flags = static_cast<uint16_t>(0x8000 | (i % 2 ? kLearningSideBit : 0) | (5 + i % 8) << 8 |
                                                     kHashExact | (1 + i % 7));
        // Scores run from -1000 to 999, well inside the range a load accepts. Every fifth record
        // has weight 0, to test that loading does not take it below zero.
        records.push_back({k, k ^ 0x5A5A5A5Au, static_cast<uint16_t>(0x0C1C + i),
                           static_cast<int16_t>(i * 7 % 2000 - 1000), static_cast<uint16_t>(i % 5 == 0 ? 0 : 100 + i),
                           flags});
    }
    return records;
}

class LearningTest : public quendra_test::EngineFilesTest {
protected:
    std::string FilePath() const { return Engines() + kLearningFileName; }
    // The temporary stream is closed at the end of its statement, so the bytes are in the file
    // before the caller goes on to load it.
    void WriteFile(const std::string& bytes)
    {
        std::filesystem::create_directories(Engines());
        std::ofstream(FilePath(), std::ios::binary) << bytes;
    }
    // Scans the whole table instead of probing, so neither the board's position nor the generation
    // matters. The entries are copies and stay usable after the engine has released its tables.
    static std::vector<HashEntry> LearnedEntries(int side)
    {
        std::vector<HashEntry> found;
        for (uint32_t i = 0; i < g_hash.entryCount; ++i)
            if (g_hash.table[side][i].flags & kHashLearned) found.push_back(g_hash.table[side][i]);
        return found;
    }
    // Looks in the table of the record's side to move and compares both key words. The pointer
    // leads into the live table, so it is good only until the tables are cleared or released;
    // nullptr means the position is not there.
    static const HashEntry* Find(const LearningRecord& r)
    {
        const int side = (r.flags & kLearningSideBit) ? 1 : 0;
        for (uint32_t i = 0; i < g_hash.entryCount; ++i) {
            const HashEntry& e = g_hash.table[side][i];
            if (e.key0 == r.key0 && e.key1 == r.key1) return &e;
        }
        return nullptr;
    }
    // A learned entry for the position of the record's keys, as the search
    // stores one.
    static void Learn(uint32_t key0, uint32_t key1, int side, int score, EngineMove move, uint16_t weight)
    {
        // StoreHashEntry takes the keys and the side from the board and the weight from the hash
        // state, so all of them are lent out for one call and then restored. The position on the
        // board itself never changes.
        EngineBoard& b = g_board;
        const uint32_t saved[2] = {b.hashKey[0], b.hashKey[1]};
        const int savedSide = b.sideToMove;
        b.hashKey[0] = key0;
        b.hashKey[1] = key1;
        b.sideToMove = side;
        g_hash.learningWeight = weight;
        StoreHashEntry(kHashLearned | kHashExact | g_hash.generation, score, 9, 1, move);
        // Back to 0, or later stores would carry this entry's weight.
        g_hash.learningWeight = 0;
        b.hashKey[0] = saved[0];
        b.hashKey[1] = saved[1];
        b.sideToMove = savedSide;
        // Saving is skipped while nothing is marked as new, so an entry put in by hand has to
        // raise the mark itself.
        g_learning.learningChanged = true;
    }
};

TEST_F(LearningTest, LoadsEveryRecordInBatchesUpToTheTable)
{
    struct Case {
        int records;
        // The counts sit just below, on and just above 20 and on 40, where a mistake at the edge
        // of a batch would show. The last case offers 30 records more than the engine takes.
        int loaded;
    } cases[] = {{0, 0}, {19, 19}, {20, 20}, {21, 21}, {40, 40}, {kLearningRecords + 30, kLearningRecords}};
    for (const Case& c : cases) {
        ClearHashTables(1);
        const std::vector<LearningRecord> records = MakeRecords(c.records);
        // A torn last record is not read.
        WriteFile(Encode(records) + "torn");
        LoadLearningFile();
        EXPECT_EQ(g_learning.learningCount, c.loaded) << c.records;
        // In a full file more than four records may fall into one bucket and push each other out,
        // so there only the count is checked.
        if (c.records > 40) continue;
        EXPECT_EQ(LearnedEntries(0).size() + LearnedEntries(1).size(), static_cast<size_t>(c.records));
        for (const LearningRecord& r : records) {
            const HashEntry* e = Find(r);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->move, r.move);
            EXPECT_EQ(e->score, r.score);
            // The side bit exists only in the file; in memory the side is told by which table
            // holds the entry.
            EXPECT_EQ(e->flags, r.flags & ~kLearningSideBit);
            // Loading ages a record by one: a weight of 101 arrives as 100, while 0 must not wrap
            // round to 65535.
            EXPECT_EQ(e->extra, r.weight == 0 ? 0 : r.weight - 1) << "a weight of 0 stays 0";
        }
    }
}

TEST_F(LearningTest, RefusesForeignFilesAndImpossibleScores)
{
    std::vector<LearningRecord> records = MakeRecords(4);
    // 8193 is one past 8192, the number mate scores are counted down from. The two bad records are
    // skipped one by one and the good ones around them still load.
    records[1].score = 8193;
    records[2].score = -30000;
    WriteFile(Encode(records));
    LoadLearningFile();
    EXPECT_EQ(g_learning.learningCount, 2);
    EXPECT_EQ(Find(records[1]), nullptr);
    EXPECT_EQ(Find(records[2]), nullptr);
    EXPECT_NE(Find(records[3]), nullptr);

    ClearHashTables(1);
    WriteFile(Encode(MakeRecords(4), 0x12345678));
    LoadLearningFile();
    EXPECT_EQ(g_learning.learningCount, 0);
    EXPECT_TRUE(LearnedEntries(0).empty() && LearnedEntries(1).empty());
    // A foreign file is replaced at the next save by the learned entries alone.
    Learn(1, 2, kWhite, 40, 0x0C1C, 300);
    SaveLearningFile();
    EXPECT_EQ(Decode(Bytes(FilePath())).size(), 1u);
}

TEST_F(LearningTest, SaveWithNothingLearnedAndNoFileWritesNothing)
{
    SaveLearningFile();
    // Not even the folder may be created.
    EXPECT_FALSE(std::filesystem::exists(Engines()));
    EXPECT_FALSE(g_learning.learningChanged);
}

TEST_F(LearningTest, LearnedEntryOfAStoredPositionReplacesItsRecordInPlace)
{
    const std::vector<LearningRecord> records = MakeRecords(3);
    const std::string before = Encode(records);
    WriteFile(before);
    // Record 1 is an odd one and so has Black to move. The side is part of a position's identity,
    // so the learned entry needs kBlack to meet its record.
    Learn(records[1].key0, records[1].key1, kBlack, -77, 0x0345, 999);
    SaveLearningFile();
    const std::vector<LearningRecord> after = Decode(Bytes(FilePath()));
    // An equal size shows that the record was overwritten and not added a second time.
    ASSERT_EQ(Bytes(FilePath()).size(), before.size());
    EXPECT_EQ(after[0].key0, records[0].key0);
    EXPECT_EQ(after[0].weight, records[0].weight);
    EXPECT_EQ(after[1].key0, records[1].key0);
    EXPECT_EQ(after[1].score, -77);
    EXPECT_EQ(after[1].move, 0x0345);
    EXPECT_EQ(after[1].weight, 999);
    EXPECT_EQ(after[1].flags & (kLearningSideBit | kHashLearned), kLearningSideBit | kHashLearned);
    EXPECT_EQ(after[2].key0, records[2].key0);
}

TEST_F(LearningTest, LoadThenSaveGivesEveryRecordBackOneWeightLighter)
{
    const std::vector<LearningRecord> records = MakeRecords(30);
    WriteFile(Encode(records));
    LoadLearningFile();
    // The save now happens in another generation than the load, as in a later game. That is why
    // the flags below are compared without their three generation bits.
    AdvanceHashGeneration();
    SaveLearningFile();
    const std::vector<LearningRecord> after = Decode(Bytes(FilePath()));
    ASSERT_EQ(after.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const LearningRecord &r = records[i], &a = after[i];
        EXPECT_EQ(a.key0, r.key0);
        EXPECT_EQ(a.key1, r.key1);
        EXPECT_EQ(a.move, r.move);
        EXPECT_EQ(a.score, r.score);
        // Exactly one lighter: the load takes the one off and the save must not take another.
        EXPECT_EQ(a.weight, r.weight == 0 ? 0 : r.weight - 1) << i;
        EXPECT_EQ(a.flags & ~7, r.flags & ~7) << i;
    }
}

TEST_F(LearningTest, FullTableDropsOnlyEntriesLighterThanEveryRecord)
{
    std::vector<LearningRecord> records = MakeRecords(kLearningRecords);
    for (LearningRecord& r : records)
        r.weight = 500;
    // The one light record, and so the only candidate to give up its place.
    records[100].weight = 200;
    WriteFile(Encode(records));
    ClearHashTables(1);
    // 100 is below the lightest record's 200, so the full file stays as it was.
    Learn(7, 8, kWhite, 10, 0x0C1C, 100); // lighter than every record: dropped
    SaveLearningFile();
    std::vector<LearningRecord> after = Decode(Bytes(FilePath()));
    ASSERT_EQ(after.size(), records.size());
    EXPECT_EQ(after[100].key0, records[100].key0);

    // Takes the first learned entry out of the tables, leaving the next one as the only newcomer.
    ClearHashTables(1);
    // 300 beats the 200 of record 100 and takes its place, although every other record, at 500, is
    // heavier.
    Learn(9, 10, kWhite, 10, 0x0C1C, 300); // takes the place of the lightest
    SaveLearningFile();
    after = Decode(Bytes(FilePath()));
    ASSERT_EQ(after.size(), records.size());
    EXPECT_EQ(after[100].key0, 9u);
    EXPECT_EQ(after[100].weight, 300);
}

TEST_F(LearningTest, SaveKilledHalfwayLeavesTheOldFile)
{
    const std::string before = Encode(MakeRecords(500));
    WriteFile(before);
    // The factor 977 spreads the second key word, and with it the bucket, so the 600 entries do
    // not crowd one another out before the save.
    for (int i = 0; i < 600; ++i)
        Learn(0x1000 + i, 0x2000 + i * 977, i % 2, 5, 0x0C1C, 50);
    // The save runs in a child process because it is to die there. SIGKILL cannot be caught, so no
    // clean-up code gets a chance to hide a half-done replacement. The hook is set only in the
    // child, and the parent keeps its learned entries for the second save.
    talvorn::testsupport::CTestChild saver("a save of the learning file", [](talvorn::testsupport::CTestChild&) {
        SetReplaceFileHook([] { ::raise(SIGKILL); });
        SaveLearningFile();
        return 0;
    });
    const std::optional<int> status = saver.WaitStatus();
    // Without this a child that ended normally would let the next check pass or fail for the wrong
    // reason.
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
    EXPECT_EQ(Bytes(FilePath()), before);
    // Without the kill the same save replaces the file.
    SaveLearningFile();
    // 500 old records and 600 learned ones, none of them sharing a position.
    EXPECT_EQ(Decode(Bytes(FilePath())).size(), 1100u);
}

TEST_F(LearningTest, SavedWhenSwitchedOffAndAtQuit)
{
    Learn(1, 2, kWhite, 40, 0x0C1C, 300);
    ASSERT_EQ(SetEngineOption(u"Position Learning", u"false"), 1);
    EXPECT_EQ(Decode(Bytes(FilePath())).size(), 1u);
    EXPECT_FALSE(g_engine.engineFlags & kFlagPositionLearning);
    // Switched on again it loads the file.
    ClearHashTables(1);
    ASSERT_EQ(SetEngineOption(u"Position Learning", u"true"), 1);
    EXPECT_EQ(LearnedEntries(0).size(), 1u);
    Learn(3, 4, kBlack, 40, 0x0C1C, 300);
    QuitEngineNow();
    // The record loaded when learning was switched on again and the one learned since.
    EXPECT_EQ(Decode(Bytes(FilePath())).size(), 2u);
    ASSERT_EQ(EngineIsReady(), 1);
}

// Switching learning off says when the file could not be written, and what
// was learned stays to be written: switched on again (the file read anew) and
// off with room, the save holds it.
TEST_F(LearningTest, ASaveThatFailsSaysSoAndKeepsWhatWasLearned)
{
    Learn(1, 2, kWhite, 40, 0x0C1C, 300);
    // A directory in the file's place makes the save fail for root as well, which removing write
    // permission would not.
    std::filesystem::create_directories(FilePath()); // no file can be put there
    EXPECT_EQ(SetEngineOption(u"Position Learning", u"false"), 0);
    EXPECT_TRUE(g_learning.learningChanged);
    std::filesystem::remove(FilePath());
    WriteFile(Encode(MakeRecords(2)));
    // Loading the two records must not drop the entry still waiting to be written.
    ASSERT_EQ(SetEngineOption(u"Position Learning", u"true"), 1);
    ASSERT_EQ(SetEngineOption(u"Position Learning", u"false"), 1);
    // Two records from the file and the one whose first save failed.
    EXPECT_EQ(Decode(Bytes(FilePath())).size(), 3u);
    EXPECT_FALSE(g_learning.learningChanged);
}

// "Save Learning" writes the file while learning stays on; a save that fails
// answers 0 and keeps what was learned, so a later save with room writes it.
TEST_F(LearningTest, SaveLearningKeepsLearningOnAndSaysWhenItFails)
{
    Learn(1, 2, kWhite, 40, 0x0C1C, 300);
    std::filesystem::create_directories(FilePath()); // no file can be put there
    EXPECT_EQ(SetEngineOption(u"Save Learning", u""), 0);
    EXPECT_TRUE(g_learning.learningChanged);
    std::filesystem::remove(FilePath());
    // A second entry, so the save that works must bring both the kept one and the new one.
    Learn(3, 4, kBlack, 40, 0x0C1C, 300);
    EXPECT_EQ(SetEngineOption(u"Save Learning", u""), 1);
    EXPECT_EQ(Decode(Bytes(FilePath())).size(), 2u);
    EXPECT_FALSE(g_learning.learningChanged);
    EXPECT_TRUE(g_engine.engineFlags & kFlagPositionLearning);
    // Nothing new: nothing to write, so a folder that refuses files is no failure.
    std::filesystem::remove(FilePath());
    std::filesystem::create_directories(FilePath());
    EXPECT_EQ(SetEngineOption(u"Save Learning", u""), 1);
    // Learning off: what it learns is not kept, so there is nothing to save.
    ASSERT_EQ(SetEngineOption(u"Position Learning", u"false"), 1);
    Learn(5, 6, kWhite, 40, 0x0C1C, 300);
    // The directory still blocks the path, so an answer of 1 shows that no write was tried.
    EXPECT_EQ(SetEngineOption(u"Save Learning", u""), 1);
}

TEST_F(LearningTest, ReadOnlyProgramFolderSendsTheFileToTheUserFolder)
{
    quendra_test::ScopedFolder dataHome;
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied, because the pointer from getenv may no longer be valid once setenv has changed the
    // variable.
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", dataHome.path.c_str(), 1);
    // Refuses only the program's own folder, so the user folder remains the place to go.
    SetEngineFolderWritablePredicate([&](const std::string& f) { return f != folder.path; });
    Learn(1, 2, kWhite, 40, 0x0C1C, 300);
    SaveLearningFile();
    const std::string userFolder = dataHome.path + "/talvorn/Engines/";
    EXPECT_EQ(Decode(Bytes(userFolder + kLearningFileName)).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(Engines()));
    struct stat info { };
    ASSERT_EQ(::stat(userFolder.c_str(), &info), 0);
    // The folder the engine creates is open to its user alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The next run finds it there.
    ClearHashTables(1);
    LoadLearningFile();
    EXPECT_EQ(LearnedEntries(0).size(), 1u);
    if (saved)
        ::setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST(EngineFolderTest, ChoosesTheProgramsWritableFolder)
{
    quendra_test::ScopedFolder program, dataHome;
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", dataHome.path.c_str(), 1);
    // The program and the engine each carry their own copy of the folder rule, so both need the
    // same override before their answers can be compared.
    talvorn::SetProgramFolderOverride(talvorn::Utf8ToWide(program.path));
    SetEngineProgramFolderOverride(program.path);
    for (bool writable : {true, false}) {
        // Both predicates hold a reference to the loop variable, so they are set anew in each pass
        // and removed right after the loop.
        talvorn::SetFolderWritablePredicate([&](const std::wstring&) { return writable; });
        SetEngineFolderWritablePredicate([&](const std::string&) { return writable; });
        EXPECT_EQ(WritableEngineFolder(), talvorn::WideToUtf8(talvorn::GetWritableDataFolder()) + "/Engines/")
            << writable;
        // The engine's own folder follows the program folder even when that cannot be written;
        // only the writable one moves.
        EXPECT_EQ(EngineFolder(), talvorn::WideToUtf8(talvorn::GetProgramFolder()) + "/Engines/");
    }
    talvorn::SetFolderWritablePredicate(nullptr);
    SetEngineFolderWritablePredicate(nullptr);
    // Without the hooks both copies of the rule ask the system, and agree
    // for every folder: the user's own, one open to others (root writes
    // only into one nobody else may enter), one that may not be written,
    // and (root) one of another user.
    struct Case {
        mode_t mode;
        bool othersOwn;
    };
    const Case cases[] = {{0700, false}, {0755, false}, {0500, false}, {0700, true}, {0777, true}};
    for (const Case& c : cases) {
        if (c.othersOwn && ::geteuid() != 0) continue; // only root hands a folder to another user
        ASSERT_EQ(::chown(program.path.c_str(), c.othersOwn ? 65534 : ::geteuid(), ::getegid()), 0);
        ::chmod(program.path.c_str(), c.mode);
        EXPECT_EQ(WritableEngineFolder(false), talvorn::WideToUtf8(talvorn::GetWritableDataFolder()) + "/Engines/")
            << std::oct << c.mode << (c.othersOwn ? " of another user" : "");
    }
    ::chown(program.path.c_str(), ::geteuid(), ::getegid());
    ::chmod(program.path.c_str(), 0700);
    talvorn::SetProgramFolderOverride(L"");
    SetEngineProgramFolderOverride("");
    // Without overrides both see the executable's folder.
    EXPECT_EQ(EngineProgramFolder(), talvorn::WideToUtf8(talvorn::GetProgramFolder()));
    if (saved)
        ::setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

} // namespace

namespace {

// In these cases the score has to swing by more than 48, or by more than a quarter of the final
// score where that is larger. At 400 the limit is 100, so 300 to 400 is not enough and 299 to 400
// is; at 8187 a swing of 2046 still falls short.
TEST(LearnedPositionTest, ScoreMovedEnoughAndWeight)
{
    struct Case {
        int final, lowest, highest;
        bool learn;
    } cases[] = {
        {0, 0, 48, false},        {0, 0, 49, true},        {0, -49, 0, true},
        {400, 300, 400, false},   {400, 299, 400, true},   {-200, -200, -150, false},
        {-200, -200, -149, true}, {8187, 100, 8187, true}, {8187, 6141, 8187, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScoreMovedEnoughToLearn(c.final, c.lowest, c.highest), c.learn)
            << c.final << " " << c.lowest << " " << c.highest;
    EXPECT_EQ(LearnedPositionWeight(10, 21, false), 949 * 32);
    // The last argument set to true lowers the weight by 80 x 32 = 2560, from 30368 to 27808.
    EXPECT_EQ(LearnedPositionWeight(10, 21, true), 869 * 32);
}

TEST_F(LearningTest, SearchThatFindsAMateLearnsTheRootAndQuitSavesIt)
{
    // A mate in 3 the first iterations do not see: the score jumps.
    NewGameRecord();
    ASSERT_EQ(ParsePositionText("8/1pq2p1k/p4p1p/P3pN2/2r1P3/3Q2PP/5PK1/8 w - - 0 33"), 1);
    // Noted before the search, to prove afterwards that the learned entry belongs to the root and
    // not to a position inside the tree.
    const uint32_t key0 = g_board.hashKey[0], key1 = g_board.hashKey[1];
    EngineGoParams params{};
    params.depth = 8;
    GoSearch(&params);
    EXPECT_TRUE(g_learning.learningChanged)
        << g_search.lowestBest << " " << g_search.highestBest << " " << g_search.root[0].score << " "
        << g_time.completedIterations << " " << g_search.completedDepth;
    const std::vector<HashEntry> learned = LearnedEntries(kWhite);
    // One entry only: the search stores many positions but learns the root alone.
    ASSERT_EQ(learned.size(), 1u);
    EXPECT_EQ(learned[0].key0, key0);
    EXPECT_EQ(learned[0].key1, key1);
    // Mate scores lie just under 8192, 8187 for a mate 5 plies away, so this accepts only a score
    // that saw the mate.
    EXPECT_GT(learned[0].score, 7800);
    EXPECT_NE(learned[0].move, 0);
    EXPECT_EQ(learned[0].flags & 0xC0, kHashExact);
    QuitEngineNow();
    const std::vector<LearningRecord> saved = Decode(Bytes(FilePath()));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].key0, key0);
    EXPECT_EQ(saved[0].flags & kLearningSideBit, 0);
    // The engine's tables went with the quit; the entry compared here is a copy taken before it.
    EXPECT_EQ(saved[0].weight, learned[0].extra);
    ASSERT_EQ(EngineIsReady(), 1);
    // The next engine run finds it in its tables.
    EXPECT_EQ(LearnedEntries(kWhite).size(), 1u);
}

// The counterpart of the mate search: four plies from the start of a game do not swing the score
// far enough, so neither the mark nor a learned entry may appear.
TEST_F(LearningTest, QuietSearchLearnsNothing)
{
    NewGameRecord();
    EngineGoParams params{};
    params.depth = 4;
    GoSearch(&params);
    EXPECT_FALSE(g_learning.learningChanged);
    EXPECT_TRUE(LearnedEntries(kWhite).empty());
}

} // namespace
