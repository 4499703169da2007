/*
 * Checks the training statistics file from its bytes up to the level computed from it.
 * AppendTrainingStat writes fixed 20-byte records, ReadTrainingStats sums them into an aggregate,
 * and ComputeTrainingLevel turns the file into a level. Most tests write through the real append
 * function and compare sums; raw bytes are used where a record must be torn or extreme. The rules
 * held here cover repeated signatures, date ranges, clamped sums and writes that fail halfway.
 */
#include "engineplay/TrainingStats.h"

#include "core/chess/Position.h"
#include "platform/MemFile.h"
#include "platform/WriteFailure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>
#include <unistd.h>

using namespace talvorn;

namespace {

namespace fs = std::filesystem;

class TrainingStats : public ::testing::Test {
protected:
    TrainingStats()
    {
        m_folder = fs::temp_directory_path() / ("talvorn-trnstat-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_path = (m_folder / "trn.stat").wstring();
    }
    ~TrainingStats() override { fs::remove_all(m_folder); }

    // Each record holds one question. The default signature 0 keeps equal records from being
    // merged as repeats.
    void Append(int count, int possible, int earned, const CDateRecord& date, uint32_t signature = 0)
    {
        for (int i = 0; i < count; ++i)
            AppendTrainingStat(m_path, 1, possible, earned, signature, &date);
    }
    CTrainingAggregate ReadAll()
    {
        CTrainingAggregate all;
        ReadTrainingStats(m_path, &all, 1);
        return all;
    }
    void AppendBytes(const std::string& bytes)
    {
        std::ofstream(m_folder / "trn.stat", std::ios::binary | std::ios::app) << bytes;
    }

    fs::path m_folder;
    std::wstring m_path;
    // The 31st is chosen because the month before has no such day, which the range test relies on.
    const CDateRecord m_today{2026, 3, 31};
};

TEST_F(TrainingStats, RecordLayoutIsTwentyLittleEndianBytes)
{
    // The fields are date, questions, possible, earned and signature, four bytes each. All values
    // differ, so two swapped fields would show.
    AppendTrainingStat(m_path, 3, 12, 9, 0xA1B2C3D4u, &m_today);
    // 31 | 3 << 5 | 2026 << 9 = 0x000FD47F
    const std::string expected("\x7F\xD4\x0F\x00"
                               "\x03\x00\x00\x00"
                               "\x0C\x00\x00\x00"
                               "\x09\x00\x00\x00"
                               "\xD4\xC3\xB2\xA1",
                               20);
    std::ifstream in(m_folder / "trn.stat", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(UnpackTrainingDate(PackTrainingDate(m_today)), m_today);

    const CTrainingAggregate all = ReadAll();
    EXPECT_EQ(all.records, 1);
    EXPECT_EQ(all.questions, 3);
    EXPECT_EQ(all.possible, 12);
    EXPECT_EQ(all.earned, 9);
    EXPECT_EQ(all.first, m_today);
    EXPECT_EQ(all.last, m_today);
}

TEST_F(TrainingStats, EqualNonZeroSignaturesCountOnceAndZeroAlways)
{
    Append(2, 10, 5, m_today, 77);
    Append(3, 10, 0, m_today, 0);
    Append(1, 10, 5, CDateRecord(2025, 1, 2), 78);
    const CTrainingAggregate all = ReadAll();
    // The two records signed 77 count as one, the three unsigned ones each, and 78 once: 1 + 3 + 1
    // = 5. Possible is thus 5 * 10 = 50 and earned 5 + 0 + 5 = 10.
    EXPECT_EQ(all.records, 5);
    EXPECT_EQ(all.recordsWithPoints, 2);
    EXPECT_EQ(all.earned, 10);
    EXPECT_EQ(all.possible, 50);
    // This date was appended last, so first means the earliest date and not the first record.
    EXPECT_EQ(all.first, CDateRecord(2025, 1, 2));
    EXPECT_EQ(all.last, m_today);
}

TEST_F(TrainingStats, LevelSteps)
{
    // Outside the month before m_today, so these records count towards the total but not as
    // recent.
    const CDateRecord yearAgo{2025, 3, 1};
    // In the first two rows nine records earn 3 each, so the last one makes 27 + 4 = 31 or 27 + 3
    // = 30; exactly 0.3 is not enough. The other two rows both have 150 records at 0.8 and differ
    // only in the recent count.
    const struct {
        const char* name;
        int oldRecords;
        int recentRecords;
        int lastEarned; // of the last recent record; the others earn 3 of 10
        int possible;
        int earned;
        int level;
    } cases[] = {
        // 10 sessions, 31 of 100 points: above 0.3.
        {"31 of 100", 0, 10, 4, 10, 3, 1},
        {"30 of 100", 0, 10, 3, 10, 3, 0},
        // Step 2 needs 150 sessions above 0.7 and 25 of them in the last month.
        {"25 recent", 125, 25, 8, 10, 8, 3},
        {"24 recent", 126, 24, 8, 10, 8, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Appending adds to an existing file, so without this the records of the previous case
        // would count too.
        fs::remove(m_folder / "trn.stat");
        Append(c.oldRecords, c.possible, c.earned, yearAgo);
        Append(c.recentRecords - 1, c.possible, c.earned, m_today);
        Append(1, c.possible, c.lastEarned, m_today);
        EXPECT_EQ(ComputeTrainingLevel(m_path, m_today), c.level);
    }
    fs::remove(m_folder / "trn.stat");
    EXPECT_EQ(ComputeTrainingLevel(m_path, m_today), 0);
}

TEST_F(TrainingStats, LastMonthKeepsTheDayAndWrapsTheYear)
{
    const CTrainingDateRange march = LastMonthRange(m_today);
    // The day is kept even where the calendar lacks it; the bound serves only for comparison.
    EXPECT_EQ(march.from, CDateRecord(2026, 2, 31));
    EXPECT_EQ(march.to, m_today);
    const CTrainingDateRange january = LastMonthRange(CDateRecord(2026, 1, 15));
    EXPECT_EQ(january.from, CDateRecord(2025, 12, 15));

    // February 28 lies before February 31; March 1 inside.
    Append(1, 10, 1, CDateRecord(2026, 2, 28));
    // Two records here against one on February 28, so the count tells which side was taken.
    Append(2, 10, 1, CDateRecord(2026, 3, 1));
    CTrainingAggregate inRange;
    ReadTrainingStats(m_path, &inRange, 1, &march);
    EXPECT_EQ(inRange.records, 2);
    EXPECT_EQ(inRange.first, CDateRecord(2026, 3, 1));
}

TEST_F(TrainingStats, TornTailIsIgnoredAndWrittenOver)
{
    Append(2, 10, 4, m_today);
    AppendBytes(std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
    CTrainingAggregate all = ReadAll();
    EXPECT_EQ(all.records, 2);
    EXPECT_EQ(all.earned, 8);

    Append(1, 10, 6, m_today);
    // The file had 2 * 20 + 7 = 47 bytes. The new record starts at 40, over the tail, and ends at
    // 60; written behind the tail it would end at 67 and be misaligned for reading.
    EXPECT_EQ(fs::file_size(m_folder / "trn.stat"), 60u);
    all = ReadAll();
    EXPECT_EQ(all.records, 3);
    EXPECT_EQ(all.earned, 14);
    EXPECT_EQ(all.possible, 30);
}

TEST_F(TrainingStats, HugeSumsClampAndLongFilesReadAcrossBlocks)
{
    // More records than one read block holds, each with the largest points.
    std::string record(20, '\0');
    const uint32_t date = PackTrainingDate(m_today);
    for (int i = 0; i < 4; ++i)
        record[i] = static_cast<char>(date >> (8 * i));
    // Offsets of questions, possible and earned, each set to the largest 32-bit value. The
    // signature stays zero, so the equal records are not merged.
    for (int field : {4, 8, 12})
        record.replace(field, 4, "\xFF\xFF\xFF\x7F", 4);
    std::string file;
    for (int i = 0; i < 4001; ++i)
        file += record;
    // Three stray bytes form a torn tail that must not count as a record.
    file += "\x01\x02\x03";
    CMemFile memory(file.data(), file.size());
    CTrainingAggregate all;
    ReadTrainingStats(memory, &all, 1);
    EXPECT_EQ(all.records, 4001);
    EXPECT_EQ(all.earned, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(all.possible, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(all.questions, std::numeric_limits<int32_t>::max());

    // Negative points (damage) clamp the other way.
    for (int field : {4, 8, 12})
        record.replace(field, 4, "\x00\x00\x00\x80", 4);
    file.clear();
    for (int i = 0; i < 3; ++i)
        file += record;
    CMemFile negative(file.data(), file.size());
    // The aggregate still holds the earlier sums; a count of 3 below shows that reading starts
    // afresh. It also shows that negative points count as points.
    ReadTrainingStats(negative, &all, 1);
    EXPECT_EQ(all.earned, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(all.recordsWithPoints, 3);
}

TEST_F(TrainingStats, MissingOrUnwritableFileIsSkippedAndNamed)
{
    // A missing file reads as an empty one, with default dates.
    const CTrainingAggregate none = ReadAll();
    EXPECT_EQ(none.records, 0);
    EXPECT_EQ(none.first, CDateRecord());
    const std::wstring missing = (m_folder / "missing" / "trn.stat").wstring();
    EXPECT_EQ(AppendTrainingStat(missing, 1, 1, 1, 0, &m_today), L"No such file or directory");
    EXPECT_FALSE(fs::exists(m_folder / "missing"));
}

// An append that runs out of room at any byte leaves the file as it was and
// says so; the next append with room writes a whole record.
TEST_F(TrainingStats, AnAppendOnAFullDiskLeavesTheFileAsItWas)
{
    Append(2, 5, 4, m_today);
    const std::string before = [&] {
        std::ifstream in(m_folder / "trn.stat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Limits 0 to 19 stop the write at every byte of a 20-byte record; with 20 it would fit.
    for (uint64_t limit = 0; limit < kTrainingStatRecordSize; ++limit) {
        SCOPED_TRACE("failing after " + std::to_string(limit) + " bytes");
        std::wstring failure;
        {
            // The inner block ends the simulated failure before the file is read back.
            ScopedWriteFailure full(limit, EDQUOT);
            failure = AppendTrainingStat(m_path, 1, 5, 5, 0, &m_today);
        }
        EXPECT_EQ(failure, L"Disk quota exceeded");
        std::ifstream in(m_folder / "trn.stat", std::ios::binary);
        // The content is compared, not just the size, so damage to the older records would show as
        // well.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    }
    EXPECT_EQ(AppendTrainingStat(m_path, 1, 5, 5, 0, &m_today), L"");
    EXPECT_EQ(fs::file_size(m_folder / "trn.stat"), 3 * kTrainingStatRecordSize);
    // Only the two first records and the last one count; the 20 failed attempts added nothing.
    EXPECT_EQ(ReadAll().earned, 4 + 4 + 5);
}

// Signatures stored in the file are XORs of position keys: the key table is
// part of the file format and must never change.
TEST(TrainingSignature, StartPositionKeyIsFixed)
{
    CPosition start;
    start.SetStartPosition();
    // Compared with a literal, since a key computed twice from the same table would agree even
    // after the table changed.
    EXPECT_EQ(start.GetHashKey(), 2312012945u);
}

} // namespace
