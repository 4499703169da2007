#pragma once
// What the engine host needs of the chess core: moves as they cross the engine
// interface (coordinate text) and the position searched.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/chess/ChessMove.h"
#include "core/chess/Position.h"

namespace talvorn {

// Reads one coordinate move ("e2e4", "e7e8q") at the start of `text` after
// any blanks; on success removes it and the rest of its word from `text`.
// The text must be zero-terminated at the view's end.
bool ReadEngineMove(std::string_view& text, ChessMove& move);
void AppendCoordinateMove(std::wstring& text, ChessMove move);
// Legal moves of the side to move, generated and filtered in the core's
// order; `moves` has room for kMaxMoves. Returns the count.
int CollectLegalMoves(const CPosition& position, ChessMove* moves);
// Makes the move (a null move passes the turn).
void PlayMove(CPosition& position, ChessMove move);
bool IsStandardStartPosition(const CPosition& position);
// The index of the first of `count` moves equal to `move` (from, to and
// promotion), or -1.
int FindChessMove(const ChessMove* moves, int count, ChessMove move);
std::wstring PositionToFen(const CPosition& position);

} // namespace talvorn
