#pragma once
// The training statistics: every finished tactics session is appended to
// "trn.stat" in the writable data folder as one 20-byte record (little
// endian: packed date day | month << 5 | year << 9, questions, points
// possible, points earned, signature). The file is read back aggregated over
// date ranges, and the user's training level (0 to 4) is worked out from it.
//
// A crash in the middle of an append leaves a partial record at the end: the
// next append writes over it, and readers ignore it. Sums are taken in 64
// bits and clamped into the 32-bit aggregate fields, so a damaged or huge
// file gives large numbers, never overflow.

#include "core/util/Date.h"

#include <cstdint>
#include <functional>
#include <string>

namespace talvorn {

class CFile;

inline constexpr size_t kTrainingStatRecordSize = 20;

struct CTrainingStatRecord {
    uint32_t date = 0;
    int32_t questions = 0;
    int32_t possible = 0;
    int32_t earned = 0;
    uint32_t signature = 0;
};

uint32_t PackTrainingDate(const CDateRecord& date);
CDateRecord UnpackTrainingDate(uint32_t packed);

struct CTrainingAggregate {
    CDateRecord first;
    CDateRecord last;
    int32_t records = 0;
    int32_t recordsWithPoints = 0;
    int32_t questions = 0;
    int32_t earned = 0;
    int32_t possible = 0;
};

// An inclusive date range; with both bounds all zero it takes every record.
struct CTrainingDateRange {
    CDateRecord from;
    CDateRecord to;
};

// Where the statistics live: "trn.stat" in the writable data folder.
std::wstring GetTrainingStatsPath();

// Appends one record dated `today` (the local date when null). A write that
// fails (a full disk) is cut back to the file's old length. Statistics never
// stop a session: a file that cannot be opened or written answers why ("No
// space left on device"), else the answer is empty.
std::wstring AppendTrainingStat(const std::wstring& path, int questions, int possible, int earned, uint32_t signature,
                                const CDateRecord* today = nullptr);

// Fills aggregates[0 .. count-1], one per range; without ranges one range
// from 1900-1-1 to 3000-1-1 is used for every aggregate. A missing file gives
// zero aggregates. A record whose non-zero signature appeared earlier in the
// file counts once.
void ReadTrainingStats(const std::wstring& path, CTrainingAggregate* aggregates, int count,
                       const CTrainingDateRange* ranges = nullptr);
void ReadTrainingStats(CFile& file, CTrainingAggregate* aggregates, int count,
                       const CTrainingDateRange* ranges = nullptr);

// The level from all records and those of the last month before `today`.
int ComputeTrainingLevel(const std::wstring& path, const CDateRecord& today);
// The same for the program's statistics file and today's date.
int ComputeTrainingLevel();
// The same from the two aggregates (all records, last month).
int ComputeTrainingLevel(const CTrainingAggregate& all, const CTrainingAggregate& lastMonth);
// The range of the last month: the same day one month earlier (the day is
// not adjusted, so March 31 goes back to February 31) up to today.
CTrainingDateRange LastMonthRange(const CDateRecord& today);

} // namespace talvorn
