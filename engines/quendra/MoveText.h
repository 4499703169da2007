// Moves as text: coordinate notation out, coordinate or short algebraic
// notation in.
#pragma once

#include "engines/quendra/EngineBoard.h"

namespace quendra {

// Text to engine move (squares and promotion kind only; validation completes
// the kind), 0 when the text names no move. `length` < 0: up to the zero.
EngineMove ParseMoveText(const char* text, int length = -1);

// Coordinate text with an upper-case promotion letter and a trailing blank;
// move 0 gives eight blanks. The text lives in one shared buffer.
const char* MoveToText(EngineMove move);

// Hints: 8 = the from file is given, 16 = the from rank is given.
inline constexpr int kHintFile = 8;
inline constexpr int kHintRank = 16;

// Square of the one piece of the kind and side that can move to `to`, or 255.
int FindUniqueMover(int side, int hints, int kind, int fromHint, int to);

// Moving piece kind, plus 8 when the from file and 16 when the from rank is
// needed to tell the move from another piece of the same kind.
int MoveNotationFlags(EngineMove move);

} // namespace quendra
