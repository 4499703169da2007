/*
 * Converts dates to one packed integer, which cuts fields that do not fit, and to stream records,
 * which store each field as 32 bits; the array functions put a count before a run of such records.
 */
#include "core/binary/DateForms.h"

#include "core/util/BinaryStream.h"

#include <algorithm>

namespace talvorn {

namespace {

// Three fields of 4 bytes, as WriteDateRecord writes them; both must change together.
constexpr uint64_t kDateRecordSize = 12;

} // namespace

uint32_t PackDate(const CDateRecord& date)
{
    // Each field is cut to its bits so that no field spills into another.
    const uint32_t year = static_cast<uint32_t>(std::clamp(date.m_year, 0, 0x7FFFFF));
    // Month and day wrap where the year is clamped: month 17 becomes 1, while year -5 becomes 0.
    const uint32_t month = static_cast<uint32_t>(date.m_month) & 15u;
    const uint32_t day = static_cast<uint32_t>(date.m_day) & 31u;
    // The date 2024-03-15 gives 2024 * 512 + 3 * 32 + 15 = 1036399.
    return year << 9 | month << 5 | day;
}

CDateRecord UnpackDate(uint32_t value)
{
    return CDateRecord(static_cast<int32_t>(value >> 9), static_cast<int32_t>((value >> 5) & 15),
                       static_cast<int32_t>(value & 31));
}

void WriteDateRecord(CFile& stream, const CDateRecord& date)
{
    WriteRaw32(stream, static_cast<uint32_t>(date.m_year));
    WriteRaw32(stream, static_cast<uint32_t>(date.m_month));
    WriteRaw32(stream, static_cast<uint32_t>(date.m_day));
}

void ReadDateRecord(CFile& stream, CDateRecord& date)
{
    // The fields must be read in the order they were written. The casts bring negative values
    // back: -1 is stored as 0xFFFFFFFF and read as -1.
    date.m_year = static_cast<int32_t>(ReadRaw32(stream));
    date.m_month = static_cast<int32_t>(ReadRaw32(stream));
    date.m_day = static_cast<int32_t>(ReadRaw32(stream));
}

void WriteDateArray(CFile& stream, const std::vector<CDateRecord>& dates)
{
    WriteRaw32(stream, static_cast<uint32_t>(dates.size()));
    for (const CDateRecord& date : dates)
        WriteDateRecord(stream, date);
}

void ReadDateArray(CFile& stream, std::vector<CDateRecord>& dates)
{
    dates.clear();
    // Cutting the count before the resize keeps a damaged count from claiming memory for billions
    // of dates.
    const uint64_t count = std::min<uint64_t>(ReadRaw32(stream), GetBytesLeft(stream) / kDateRecordSize);
    dates.resize(static_cast<size_t>(count));
    for (CDateRecord& date : dates)
        ReadDateRecord(stream, date);
}

} // namespace talvorn
