// Setting up the engine board: the start position, a position from the board
// arrays with castling and en-passant flags, position edits and FEN text.
#pragma once

#include <cstdint>

#include "engines/quendra/EngineBoard.h"

namespace quendra {

// Set-up flag bits.
inline constexpr uint32_t kSetUpEnPassantMask = 0xFF;
inline constexpr uint32_t kSetUpWhiteKingSide = 1u << 9;
inline constexpr uint32_t kSetUpWhiteQueenSide = 1u << 10;
inline constexpr uint32_t kSetUpEnPassantGiven = 1u << 11;
inline constexpr uint32_t kSetUpBlackKingSide = 1u << 12;
inline constexpr uint32_t kSetUpBlackQueenSide = 1u << 13;
inline constexpr uint32_t kSetUpCustomRookKeys = 1u << 14;
inline constexpr uint32_t kSetUpAllCastling = 0x3600;

// Rook file fields of the flags: shift of the 3-bit file; the valid bit is
// the bit above it.
inline constexpr int kBlackKingRookFileShift = 16;
inline constexpr int kBlackQueenRookFileShift = 20;
inline constexpr int kWhiteKingRookFileShift = 24;
inline constexpr int kWhiteQueenRookFileShift = 28;

// The standard start position's kinds and colours.
extern const uint8_t kStartKinds[64];
extern const uint8_t kStartColours[64];

// side 0/1: set up from the current kind and colour arrays with that side to
// move; 2/3: load the start position first (White to move). Returns 1, 0 when
// the side not to move is in check (the board is still set up), -1 when the
// pieces do not fit into the slots of a colour (nothing usable was set up).
int SetUpPosition(int side, uint32_t flags);

// Position edit list: first byte 1 = start from an empty board, then 3-byte
// records (square, kind, colour; kind 0 empties), ended by 'c', the move
// number and the side to move. Returns 1 on success; 0 when refused, and the
// previous position is set up again.
int EditPosition(const uint8_t* editList, int length, uint32_t flags);

// FEN text (the caller's buffer is never changed). Returns 1 when the
// position was set up or the text lacked a king (nothing changed), 0 when it
// was refused (nothing changed).
int ParsePositionText(const char* text);

// Why the last position edit or FEN text was refused ("" when it was not).
const char* SetUpRefusalReason();

// The start position with all four castling rights and an empty game record.
void NewGameRecord();

// Rebuild kind masks, pawn masks, pawn files, material and phase from the
// piece lists.
void RebuildPieceMasks();

} // namespace quendra
