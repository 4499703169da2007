// Helpers and tables shared by the pawn-structure, pawn-ending and king
// safety terms. Ranks are counted from the pawn's own side unless said.
#pragma once

#include <array>
#include <cstdint>

#include "engines/quendra/EvaluationState.h"

namespace quendra {

namespace pawn_terms_detail {
inline constexpr int kBlockadeRows[4][8] = {{3, 4, 6, 9, 9, 6, 4, 3},
                                            {2, 3, 5, 7, 7, 5, 3, 2},
                                            {1, 2, 3, 4, 4, 3, 2, 1},
                                            {0, 0, 1, 2, 2, 1, 0, 0}};

constexpr std::array<uint8_t, 256> BuildReversedBytes()
{
    std::array<uint8_t, 256> table{};
    for (unsigned bits = 0; bits < 256; ++bits)
        for (int r = 0; r < 8; ++r)
            if (bits >> r & 1) table[bits] |= static_cast<uint8_t>(1u << (7 - r));
    return table;
}
} // namespace pawn_terms_detail

// Each byte with its bit order reversed: a file's rank set seen from Black.
inline constexpr std::array<uint8_t, 256> kReversedByte = pawn_terms_detail::BuildReversedBytes();

inline constexpr int kStopRankValue[8] = {0, 12, 8, 4, 2, 1, 1, 1};
inline constexpr int kDefendedPasser[8] = {0, 2, 2, 12, 24, 48, 96, 0};
inline constexpr int kNextSquareDefendable[8] = {0, 1, 1, 4, 8, 16, 32, 0};

// Blockade value of a square by its rank (ranks 3-6 count) and file.
inline int BlockadeValue(int relativeRank, int file)
{
    return relativeRank >= 3 && relativeRank <= 6 ? pawn_terms_detail::kBlockadeRows[relativeRank - 3][file] : 0;
}

// Bits of the owner's pawns on the file by rank counted from the viewer's side.
inline unsigned RelativeFileRanks(int viewer, int owner, int file)
{
    if (file < 0 || file > 7) return 0;
    const unsigned bits = g_board.pawnFiles[owner][file + 1];
    return viewer == kWhite ? bits : kReversedByte[bits];
}

// Lowest rank of a rank set (ranks 0-7) at or above `from` (0-8); `none`
// when there is none.
inline int LowestRankFrom(unsigned bits, int from, int none)
{
    const unsigned candidates = bits & 0xFFu & (0xFFu << from);
    return candidates ? __builtin_ctz(candidates) : none;
}

// Number of the colour's pawns attacking the square.
inline int PawnCountAt(int colour, int square)
{
    return (g_board.attackMap[colour].entry[square].attackSignature >> 10) & 3;
}

// The king's square moved one step off the edge.
inline int ZoneCentre(int king)
{
    int file = FileOf(king), rank = RankOf(king);
    file = file == 0 ? 1 : file == 7 ? 6 : file;
    rank = rank == 0 ? 1 : rank == 7 ? 6 : rank;
    return MakeSquare(file, rank);
}

} // namespace quendra
