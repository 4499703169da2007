#pragma once
// Two packed forms of a board of 64 piece codes:
// - 32 bytes: one 4-bit piece code per square 0-63, two to a byte, the
//   lower-numbered square in the high nibble;
// - 24 bytes: per square 0-63 one bit (1 when a man stands there) followed,
//   for an occupied square, by its 4-bit piece code, bits filled from each
//   byte's most significant bit; zero bits up to 24 bytes. Holds at most 32
//   men.

#include <cstddef>
#include <cstdint>

namespace talvorn {

class CPosition;

constexpr size_t kPackedBoard256Size = 32;
constexpr size_t kPackedBoard192Size = 24;
constexpr int kPackedBoard192MaxMen = 32;

void EncodePackedBoard256(const uint8_t board[64], uint8_t out[kPackedBoard256Size]);
// Returns false, and writes nothing but zeros, when the board holds more men
// than the form can carry.
bool EncodePackedBoard192(const uint8_t board[64], uint8_t out[kPackedBoard192Size]);

// Fill the position from the packed bytes with the given state; the
// reversible-ply counter becomes 0 and the move number 1, the castling rights
// are fitted to the placement. A nibble that is no piece code leaves its
// square empty. Returns false when such a nibble was met or the result is no
// valid set-up position (the position is filled all the same).
bool DecodePackedBoard256(CPosition& position, const uint8_t bytes[kPackedBoard256Size], int sideToMove, int castling,
                          int enPassantFile);
bool DecodePackedBoard192(CPosition& position, const uint8_t bytes[kPackedBoard192Size], int sideToMove, int castling,
                          int enPassantFile);

// True for 0 and the twelve piece codes.
bool IsPieceCodeOrEmpty(unsigned code);

} // namespace talvorn
