// Support and attack counts of a pawn from one neighbouring file, generated
// from their definition. Ranks are counted from the pawn's own side.
//
// Index: bits 0-4 own pawns on ranks 1-5 of the file, bits 5-9 enemy pawns
// on ranks 2-6. Entry: bit k - 2 (k = 2..5) support at rank k, bit k + 2
// attack at rank k.
//   support at rank k: an own pawn on a rank j <= k - 1 that can advance to
//   rank k - 1 without meeting an enemy pawn on ranks j + 1 .. k - 1;
//   attack at rank k: an enemy pawn on a rank j >= k + 1 that can come down
//   to rank k + 1 without meeting an own pawn on ranks k + 1 .. j - 1.
#pragma once

#include <array>
#include <cstdint>

namespace quendra {

namespace pawn_support_detail {
constexpr std::array<uint8_t, 1024> Build()
{
    std::array<uint8_t, 1024> table{};
    for (int index = 0; index < 1024; ++index) {
        bool own[8] = {}, enemy[8] = {};
        for (int r = 1; r <= 5; ++r)
            own[r] = (index >> (r - 1)) & 1;
        for (int r = 2; r <= 6; ++r)
            enemy[r] = (index >> (r + 3)) & 1;
        uint8_t entry = 0;
        for (int k = 2; k <= 5; ++k) {
            for (int j = 1; j <= k - 1; ++j) {
                if (!own[j]) continue;
                bool free = true;
                for (int q = j + 1; q <= k - 1; ++q)
                    free = free && !enemy[q];
                if (free) entry |= static_cast<uint8_t>(1u << (k - 2));
            }
            for (int j = k + 1; j <= 6; ++j) {
                if (!enemy[j]) continue;
                bool free = true;
                for (int q = k + 1; q <= j - 1; ++q)
                    free = free && !own[q];
                if (free) entry |= static_cast<uint8_t>(1u << (k + 2));
            }
        }
        table[index] = entry;
    }
    return table;
}
} // namespace pawn_support_detail

inline constexpr std::array<uint8_t, 1024> kPawnSupportTable = pawn_support_detail::Build();

// Table index of one file from the pawn bit sets by relative rank.
inline constexpr int PawnSupportIndex(unsigned ownRanks, unsigned enemyRanks)
{
    return static_cast<int>(((ownRanks >> 1) & 31) | (((enemyRanks >> 2) & 31) << 5));
}

} // namespace quendra
