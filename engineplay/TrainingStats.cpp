/*
 * Keeps the training history as a file of fixed-size records and turns it into totals and a level.
 * AppendTrainingStat adds one record per session; ReadTrainingStats goes through the file once,
 * skips repeated signatures and adds each record to the date ranges it falls in.
 * ComputeTrainingLevel compares the totals of the whole history and of the last month with a table
 * of steps. Dates are stored packed into 32 bits and compared field by field.
 */
#include "engineplay/TrainingStats.h"

#include "platform/Exception.h"
#include "platform/File.h"
#include "platform/ProgramFolder.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_set>
#include <vector>

namespace talvorn {

namespace {

uint32_t ReadLe32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void WriteLe32(unsigned char* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The five fields lie at offsets 0, 4, 8, 12 and 16, lowest byte first; AppendTrainingStat writes
// the same layout, so both must change together.
CTrainingStatRecord DecodeRecord(const unsigned char* bytes)
{
    CTrainingStatRecord record;
    record.date = ReadLe32(bytes);
    record.questions = static_cast<int32_t>(ReadLe32(bytes + 4));
    record.possible = static_cast<int32_t>(ReadLe32(bytes + 8));
    record.earned = static_cast<int32_t>(ReadLe32(bytes + 12));
    record.signature = ReadLe32(bytes + 16);
    return record;
}

int CompareDates(const CDateRecord& a, const CDateRecord& b)
{
    if (a.m_year != b.m_year) return a.m_year < b.m_year ? -1 : 1;
    if (a.m_month != b.m_month) return a.m_month < b.m_month ? -1 : 1;
    if (a.m_day != b.m_day) return a.m_day < b.m_day ? -1 : 1;
    return 0;
}

bool IsUnset(const CDateRecord& date) { return date.m_year == 0 && date.m_month == 0 && date.m_day == 0; }

// Both ends belong to the range, and a range with both ends unset takes every date. An unset
// `from` alone leaves the start open, while an unset `to` alone matches no real date.
bool RangeTakes(const CTrainingDateRange& range, const CDateRecord& date)
{
    if (IsUnset(range.from) && IsUnset(range.to)) return true;
    return CompareDates(range.from, date) <= 0 && CompareDates(date, range.to) <= 0;
}

// Totals beyond 32 bits stop at the limit instead of wrapping to the other sign.
int32_t Clamp32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The sums of one range while reading; they go into the 32-bit aggregate
// only at the end.
struct WideSums {
    int64_t records = 0;
    int64_t recordsWithPoints = 0;
    int64_t questions = 0;
    int64_t earned = 0;
    int64_t possible = 0;
};

void Count(CTrainingAggregate& aggregate, WideSums& sums, const CTrainingStatRecord& record, const CDateRecord& date)
{
    // The first record sets both dates whatever they are, because the aggregate holds no
    // meaningful date yet; so this comes before the counter goes up.
    if (sums.records == 0 || CompareDates(date, aggregate.first) < 0) aggregate.first = date;
    if (sums.records == 0 || CompareDates(date, aggregate.last) > 0) aggregate.last = date;
    ++sums.records;
    if (record.earned != 0) ++sums.recordsWithPoints;
    sums.questions += record.questions;
    sums.earned += record.earned;
    sums.possible += record.possible;
}

// Reads from the start: whole records go to `visit`, a partial record at the
// end is ignored.
template <class Visit>
void ForEachRecord(CFile& file, Visit visit)
{
    // A multiple of the record size, so no record straddles two blocks.
    constexpr size_t kBlock = kTrainingStatRecordSize * 51 * 64;
    std::vector<unsigned char> block(kBlock);
    file.SeekToBegin();
    for (;;) {
        size_t filled = 0;
        // A read may return less than asked for, so the block is filled until it is full or a read
        // returns 0 at the end of the file.
        while (filled < kBlock) {
            const size_t got = file.Read(block.data() + filled, kBlock - filled);
            if (got == 0) break;
            filled += got;
        }
        for (size_t at = 0; at + kTrainingStatRecordSize <= filled; at += kTrainingStatRecordSize)
            visit(DecodeRecord(block.data() + at));
        // A block that is not full marks the end. A file ending exactly on a block boundary takes
        // one more round, which reads nothing.
        if (filled < kBlock) return;
    }
}

} // namespace

// The day takes bits 0 to 4, the month bits 5 to 8 and the year the rest. 15 March 2024 gives 2024
// * 512 + 3 * 32 + 15 = 1036399, and packed dates sort in calendar order.
uint32_t PackTrainingDate(const CDateRecord& date)
{
    return static_cast<uint32_t>(date.m_day & 31) | static_cast<uint32_t>(date.m_month & 15) << 5 |
        static_cast<uint32_t>(date.m_year) << 9;
}

CDateRecord UnpackTrainingDate(uint32_t packed)
{
    return CDateRecord(static_cast<int32_t>(packed >> 9), static_cast<int32_t>(packed >> 5 & 15),
                       static_cast<int32_t>(packed & 31));
}

std::wstring GetTrainingStatsPath() { return GetWritableDataFolder() + L"/trn.stat"; }

// Returns an empty string on success, else the reason to show. A null `today` means the current
// date.
std::wstring AppendTrainingStat(const std::wstring& path, int questions, int possible, int earned, uint32_t signature,
                                const CDateRecord* today)
{
    CDateRecord date;
    if (today != nullptr)
        date = *today;
    else
        GetToday(date);
    unsigned char bytes[kTrainingStatRecordSize];
    WriteLe32(bytes, PackTrainingDate(date));
    WriteLe32(bytes + 4, static_cast<uint32_t>(questions));
    WriteLe32(bytes + 8, static_cast<uint32_t>(possible));
    WriteLe32(bytes + 12, static_cast<uint32_t>(earned));
    WriteLe32(bytes + 16, signature);
    CFile file;
    // Stays empty until the file is open and measured, which tells the handler whether there is a
    // length to restore.
    std::optional<uint64_t> length;
    try {
        file.Open(path, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate);
        length = file.GetLength();
        // A torn record left by a crash is written over, so later records
        // stay on their boundaries.
        file.Seek(static_cast<int64_t>(*length - *length % kTrainingStatRecordSize), SeekFrom::Begin);
        file.Write(bytes, sizeof bytes);
        file.Close();
        return {};
    } catch (const CFileException& failure) {
        // What fitted of the record goes: the file is as it was.
        if (length) try {
                // A failure here is swallowed, so the caller still gets the reason of the first
                // one.
                file.SetLength(*length);
            } catch (const CException&) { }
        const std::wstring reason = failure.GetReasonText();
        return reason.empty() ? failure.GetMessageText() : reason;
    }
}

void ReadTrainingStats(CFile& file, CTrainingAggregate* aggregates, int count, const CTrainingDateRange* ranges)
{
    // Stands in when `ranges` is null. Unlike an unset range it has limits, so a record with a
    // zero date is left out.
    const CTrainingDateRange everything{CDateRecord(1900, 1, 1), CDateRecord(3000, 1, 1)};
    std::vector<WideSums> sums(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        aggregates[i] = CTrainingAggregate();
    std::unordered_set<uint32_t> seen;
    ForEachRecord(file, [&](const CTrainingStatRecord& record) {
        // The first record of a signature counts and later ones are skipped, so repeating a
        // problem adds nothing. This comes before the range test: a problem first solved last year
        // and repeated today is missing from the last month. Signature 0 is exempt and counts each
        // time.
        if (record.signature != 0 && !seen.insert(record.signature).second) return;
        const CDateRecord date = UnpackTrainingDate(record.date);
        for (int i = 0; i < count; ++i)
            if (RangeTakes(ranges != nullptr ? ranges[i] : everything, date))
                Count(aggregates[i], sums[static_cast<size_t>(i)], record, date);
    });
    for (int i = 0; i < count; ++i) {
        const WideSums& wide = sums[static_cast<size_t>(i)];
        aggregates[i].records = Clamp32(wide.records);
        aggregates[i].recordsWithPoints = Clamp32(wide.recordsWithPoints);
        aggregates[i].questions = Clamp32(wide.questions);
        aggregates[i].earned = Clamp32(wide.earned);
        aggregates[i].possible = Clamp32(wide.possible);
    }
}

void ReadTrainingStats(const std::wstring& path, CTrainingAggregate* aggregates, int count,
                       const CTrainingDateRange* ranges)
{
    // Cleared before the open, so a missing file yields empty aggregates rather than the caller's
    // old values.
    for (int i = 0; i < count; ++i)
        aggregates[i] = CTrainingAggregate();
    try {
        CFile file;
        if (!file.TryOpen(path, CFile::modeRead)) return;
        ReadTrainingStats(file, aggregates, count, ranges);
    } catch (const std::exception&) {
        // A file that fails half-way counts as far as it was read.
    }
}

// From the same day of the previous month up to today: 15 January 2024 gives 15 December 2023 as
// the start. The day is not adjusted, so 31 March gives 31 February; comparing field by field,
// that simply starts the range at 1 March.
CTrainingDateRange LastMonthRange(const CDateRecord& today)
{
    CTrainingDateRange range{today, today};
    if (today.m_month <= 1) {
        range.from.m_month = 12;
        range.from.m_year = today.m_year - 1;
    } else {
        range.from.m_month = today.m_month - 1;
    }
    return range;
}

int ComputeTrainingLevel(const CTrainingAggregate& all, const CTrainingAggregate& lastMonth)
{
    struct Step {
        int allCount;
        float allRatio;
        int monthCount;
        float monthRatio;
    };
    // Each step holds the sessions with points and the share of points needed, first over the
    // whole history, then over the last month.
    static constexpr Step kSteps[] = {{10, 0.3f, 0, 0.0f},
                                      {50, 0.5f, 0, 0.0f},
                                      {150, 0.7f, 25, 0.7f},
                                      {300, 0.8f, 50, 0.8f}};
    // The share must be exceeded, not just met. With count and ratio 0 the test still needs earned
    // points above 0, so the first two steps also ask for some points in the last month.
    const auto passes = [](const CTrainingAggregate& aggregate, int count, float ratio) {
        return aggregate.recordsWithPoints >= count &&
            static_cast<float>(aggregate.possible) * ratio < static_cast<float>(aggregate.earned);
    };
    int level = 0;
    // The highest step passed gives the level. With 60 scoring sessions, 120 of 200 points and
    // some points last month, step 2 passes as 100 < 120, step 3 fails for want of 150 sessions,
    // and the level is 2.
    for (int step = 0; step < 4; ++step) {
        const Step& s = kSteps[step];
        if (passes(all, s.allCount, s.allRatio) && passes(lastMonth, s.monthCount, s.monthRatio)) level = step + 1;
    }
    return level;
}

int ComputeTrainingLevel(const std::wstring& path, const CDateRecord& today)
{
    // One pass fills both aggregates, the whole history in slot 0 and the last month in slot 1,
    // which is the order the call below expects.
    const CTrainingDateRange ranges[2] = {CTrainingDateRange{}, LastMonthRange(today)};
    CTrainingAggregate aggregates[2];
    ReadTrainingStats(path, aggregates, 2, ranges);
    return ComputeTrainingLevel(aggregates[0], aggregates[1]);
}

int ComputeTrainingLevel()
{
    CDateRecord today;
    GetToday(today);
    return ComputeTrainingLevel(GetTrainingStatsPath(), today);
}

} // namespace talvorn
