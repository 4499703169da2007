#include "databases/native/PositionKey.h"

#include "core/chess/Position.h"

#include <cstring>

namespace talvorn {

namespace {

// Code length and value per piece code; 0, 7, 8 and 15 code as an empty square.
constexpr uint8_t kCodeLength[16] = {1, 6, 6, 5, 5, 5, 3, 1, 1, 6, 6, 5, 5, 5, 3, 1};
constexpr uint8_t kCodeValue[16] = {0, 32, 34, 18, 20, 22, 6, 0, 0, 33, 35, 19, 21, 23, 7, 0};

// Room for any board: 64 six-bit codes, the side bit and the flags.
constexpr size_t kScratchLength = 64;

size_t Encode(const PositionKeySource& position, bool withSideBit, uint8_t* out, size_t capacity)
{
    uint8_t key[kScratchLength] = {};
    // Bits gather in an accumulator and leave it a byte at a time: key[at]
    // is the byte being filled, with `used` of its bits (the accumulator's
    // low ones) taken.
    size_t at = 1;
    unsigned used = 0;
    uint32_t bits = 0;
    // Without a branch: the byte is stored whether or not it is full, and
    // one that is not is stored again later.
    const auto append = [&](unsigned value, unsigned count) {
        bits = bits << count | value;
        used += count;
        const unsigned full = used >> 3;
        used &= 7;
        key[at] = static_cast<uint8_t>(bits >> used);
        at += full;
    };

    if (withSideBit) append(position.sideToMove == 1 ? 1u : 0u, 1);
    for (int square = 0; square < 64; ++square) {
        const unsigned piece = position.board[square] & 15u;
        append(kCodeValue[piece], kCodeLength[piece]);
    }
    // The byte being filled, its bits at the top.
    uint8_t last = static_cast<uint8_t>(bits << (8 - used));

    const int castling = position.castlingRights & 15;
    const int enPassant = position.enPassantFile;
    const bool hasCastling = castling != 0;
    const bool hasEnPassant = enPassant >= 0 && enPassant < 8;
    const unsigned flagBits = (hasCastling ? 4u : 0u) + (hasEnPassant ? 3u : 0u);
    size_t length = at + 1; // with the byte being filled
    if (flagBits > 0) {
        if (used + flagBits > 8) {
            key[at++] = last;
            last = 0;
            length = at + 1;
        }
        uint8_t flags = 0;
        if (hasCastling) {
            flags = static_cast<uint8_t>(castling);
            if (hasEnPassant) flags |= static_cast<uint8_t>(enPassant << 4);
        } else {
            flags = static_cast<uint8_t>(enPassant);
        }
        last |= flags;
    } else if (withSideBit && used == 0) {
        // A board that filled its last byte exactly is not followed by an
        // empty byte in the index key; the book key keeps that byte.
        --length;
    }
    if (length > at) key[at] = last;

    if (length > kMaxPositionKeyLength || length > capacity) return 0;
    key[0] = static_cast<uint8_t>(length | (hasCastling ? 0x40 : 0) | (hasEnPassant ? 0x20 : 0));
    std::memcpy(out, key, length);
    return length;
}

} // namespace

size_t EncodePositionKey(const PositionKeySource& position, uint8_t* out, size_t capacity)
{
    return Encode(position, true, out, capacity);
}

size_t EncodeBookPositionKey(const PositionKeySource& position, uint8_t* out, size_t capacity)
{
    return Encode(position, false, out, capacity);
}

namespace {

PositionKeySource SourceOf(const CPosition& position)
{
    return {position.m_board, position.m_sideToMove, position.m_castling, position.m_enPassantFile};
}

} // namespace

size_t EncodePositionKey(const CPosition& position, uint8_t* out, size_t capacity)
{
    return Encode(SourceOf(position), true, out, capacity);
}

size_t EncodeBookPositionKey(const CPosition& position, uint8_t* out, size_t capacity)
{
    return Encode(SourceOf(position), false, out, capacity);
}

} // namespace talvorn
