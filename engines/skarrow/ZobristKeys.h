#pragma once
// The fixed 64-bit hash keys: one per side, kind and square, one per castling
// right and one per en-passant target square. They are computed at compile
// time from a fixed-seed splitmix64 sequence, so every build has the same keys.

#include "engines/common/SplitMix64.h"
#include "engines/skarrow/Types.h"

#include <array>

namespace skarrow {

struct ZobristKeyTable {
    uint64_t piece[2][7][64]; // rows of kind 0 and pawns on the first and last ranks are 0
    uint64_t castling[2][2];  // per side: [0] king side, [1] queen side
    uint64_t enPassant[64];
};

constexpr ZobristKeyTable MakeZobristKeys()
{
    ZobristKeyTable keys{};
    engine_common::SplitMix64 random(0x5A0B1257C0FFEEull);
    for (int side = 0; side < 2; ++side) {
        for (int kind = 1; kind <= 6; ++kind) {
            for (int square = 0; square < 64; ++square) {
                const uint64_t key = random.Next();
                const bool pawnOnEdgeRank = kind == kPawn && (square < 8 || square >= 56);
                keys.piece[side][kind][square] = pawnOnEdgeRank ? 0 : key;
            }
        }
        keys.castling[side][0] = random.Next();
        keys.castling[side][1] = random.Next();
    }
    for (int square = 0; square < 64; ++square)
        keys.enPassant[square] = random.Next();
    return keys;
}

inline constexpr ZobristKeyTable kZobrist = MakeZobristKeys();

// Key of the castling bit (1 king side, 2 queen side) of a side.
constexpr uint64_t CastlingKey(int side, int bit) { return kZobrist.castling[side][bit == kCastleKingSide ? 0 : 1]; }

} // namespace skarrow
