#pragma once
// The coordinate form of a move ("e2e4", "e7e8q") that engines speak and the
// comment commands carry.

#include "core/chess/ChessMove.h"

#include <string>
#include <string_view>

namespace talvorn {

// Appends from square, to square and the promotion letter (codes 1-14).
void FormatCoordinateMove(std::wstring& text, const ChessMove& move);
// Four characters file, rank, file, rank, optionally one of "BNQRbnqr", and
// nothing after them.
bool ValidateCoordinateMove(std::wstring_view text);
// Reads a coordinate move at the start of the zero-terminated text and
// returns the place after it. A null or empty text, or one whose first four
// characters do not name two squares, gives the null move and is returned
// unchanged. A promotion letter is kept only for the shape of a pawn
// promotion (rank 7 to 8 for White, 2 to 1 for Black, file change at most 1).
const char* ParseCoordinateMove(const char* text, ChessMove& move);
const wchar_t* ParseCoordinateMoveWide(const wchar_t* text, ChessMove& move);

} // namespace talvorn
