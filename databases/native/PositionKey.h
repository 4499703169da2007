#pragma once
// The position key: a compact, prefix-coded byte string of a position's
// board with optional castling and en-passant bits behind a header byte that
// holds the key's length (bits 0-4), 0x20 when an en-passant file follows and
// 0x40 when castling rights follow. The native position index finds positions
// by it (with a side-to-move bit), the tree-format book without that bit.

#include <cstddef>
#include <cstdint>

namespace talvorn {

class CPosition;

// The longest key the 5-bit length can describe.
inline constexpr size_t kMaxPositionKeyLength = 31;

// The fields of a position that enter its key.
struct PositionKeySource {
    const uint8_t* board = nullptr; // 64 piece codes, square = file * 8 + rank
    int sideToMove = 0;             // 0 White, 1 Black
    int castlingRights = 0;         // bits 1, 2, 4, 8
    int enPassantFile = 8;          // 0-7, 8 for none
};

// Write the key into out (capacity bytes) and return its length. A position
// whose key would be longer than 31 bytes (more men than a game can have) or
// longer than capacity has no key: the result is 0 and out is left as it was.
size_t EncodePositionKey(const PositionKeySource& position, uint8_t* out, size_t capacity);
size_t EncodeBookPositionKey(const PositionKeySource& position, uint8_t* out, size_t capacity);

// The same for a position of the rules code.
size_t EncodePositionKey(const CPosition& position, uint8_t* out, size_t capacity);
size_t EncodeBookPositionKey(const CPosition& position, uint8_t* out, size_t capacity);

} // namespace talvorn
