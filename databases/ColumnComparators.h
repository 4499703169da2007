#pragma once
// Header comparators for the columns of the games list.

#include "core/chess/GameHeader.h"
#include "databases/GameDatabase.h"

namespace talvorn {

// The comparator of a games-list column; descending ones give the opposite
// result. Texts compare ordinally and case-sensitively, numbers three-way.
// Column 0 and unknown columns give a comparator that finds all equal.
HeaderCompareFn GetColumnComparator(int column, bool ascending);

// a is earlier than b: an unknown year (0) is earlier than any known one and
// never earlier than another unknown one; with equal years the months decide,
// then (with a known month) the days.
bool IsDateEarlier(const CDateRecord& a, const CDateRecord& b);

} // namespace talvorn
