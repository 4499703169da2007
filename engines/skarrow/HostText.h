#pragma once
// Readers of the host's texts at the common interface: the position text,
// the coordinate move list and decimal option values.

#include "engines/skarrow/Records.h"

#include <vector>

namespace skarrow {

// Coordinate moves (a-h, 1-8, promotion letter q, n, b or r) separated by
// blanks; the first malformed move ends the list.
std::vector<EngMove> ReadHostMoves(const char* text);
// Board, side, castling and en-passant file of a position text into the record.
void ReadHostPosition(const char* text, EngThinkRecord& think);
// Decimal value of a wide text (leading blanks and a sign allowed), kept
// within +-2^40 so that no later product overflows.
long long ReadDecimal(const char16_t* text);

} // namespace skarrow
