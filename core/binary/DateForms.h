#pragma once
// Dates in the binary forms: the packed u32 (year << 9 | month << 5 | day),
// the 12-byte record (i32 year, month, day) and arrays of records behind a
// u32 count. Integers are little-endian.

#include "core/util/Date.h"

#include <cstdint>
#include <vector>

namespace talvorn {

class CFile;

uint32_t PackDate(const CDateRecord& date);
CDateRecord UnpackDate(uint32_t value);

void WriteDateRecord(CFile& stream, const CDateRecord& date);
void ReadDateRecord(CFile& stream, CDateRecord& date);
void WriteDateArray(CFile& stream, const std::vector<CDateRecord>& dates);
// The count is bounded by the records the data can still hold.
void ReadDateArray(CFile& stream, std::vector<CDateRecord>& dates);

} // namespace talvorn
