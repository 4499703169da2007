#pragma once
// Precomputed board geometry for the rules code: rays, knight and king
// targets in the orders the generator and the attack detection use, and the
// line relations between two squares.

#include <cstdint>

namespace talvorn {

namespace board_geometry {

// Directions: 0 (+1,0), 1 (-1,0), 2 (0,+1), 3 (0,-1) along files and ranks,
// 4 (+1,+1), 5 (-1,+1), 6 (-1,-1), 7 (+1,-1) along diagonals; steps are
// (file, rank).
constexpr int kFileStep[8] = {1, -1, 0, 0, 1, -1, -1, 1};
constexpr int kRankStep[8] = {0, 0, 1, -1, 1, 1, -1, -1};
constexpr bool IsDiagonal(int direction) { return direction >= 4; }

struct Tables {
    int8_t ray[64][8][8];
    uint8_t rayLength[64][8];
    // Knight and king targets in generation order and in attack-list order.
    int8_t knightMoves[64][8];
    uint8_t knightMoveCount[64];
    int8_t knightAttacks[64][8];
    uint8_t knightAttackCount[64];
    int8_t kingMoves[64][8];
    uint8_t kingMoveCount[64];
    int8_t kingAttacks[64][8];
    uint8_t kingAttackCount[64];
    // Direction from the first square to the second when both share a line,
    // else -1.
    int8_t direction[64][64];
    // Squares strictly between two squares on one line, as a bit mask.
    uint64_t between[64][64];
};

constexpr Tables BuildTables()
{
    Tables t{};
    constexpr int knightMoveSteps[8][2] = {{1, -2}, {1, 2}, {-1, -2}, {-1, 2}, {2, -1}, {2, 1}, {-2, -1}, {-2, 1}};
    constexpr int knightAttackSteps[8][2] = {{2, 1}, {2, -1}, {-2, -1}, {-2, 1}, {1, 2}, {-1, 2}, {1, -2}, {-1, -2}};
    constexpr int kingMoveSteps[8][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    constexpr int kingAttackSteps[8][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            t.direction[a][b] = -1;
            t.between[a][b] = 0;
        }
    for (int sq = 0; sq < 64; ++sq) {
        const int f = sq >> 3, r = sq & 7;
        for (int d = 0; d < 8; ++d) {
            int n = 0;
            uint64_t passed = 0;
            for (int nf = f + kFileStep[d], nr = r + kRankStep[d]; nf >= 0 && nf < 8 && nr >= 0 && nr < 8;
                 nf += kFileStep[d], nr += kRankStep[d]) {
                const int target = nf * 8 + nr;
                t.ray[sq][d][n++] = static_cast<int8_t>(target);
                t.direction[sq][target] = static_cast<int8_t>(d);
                t.between[sq][target] = passed;
                passed |= uint64_t{1} << target;
            }
            t.rayLength[sq][d] = static_cast<uint8_t>(n);
        }
        auto fill = [&](const int(*steps)[2], int8_t* out, uint8_t& count) {
            count = 0;
            for (int i = 0; i < 8; ++i) {
                const int nf = f + steps[i][0], nr = r + steps[i][1];
                if (nf >= 0 && nf < 8 && nr >= 0 && nr < 8) out[count++] = static_cast<int8_t>(nf * 8 + nr);
            }
        };
        fill(knightMoveSteps, t.knightMoves[sq], t.knightMoveCount[sq]);
        fill(knightAttackSteps, t.knightAttacks[sq], t.knightAttackCount[sq]);
        fill(kingMoveSteps, t.kingMoves[sq], t.kingMoveCount[sq]);
        fill(kingAttackSteps, t.kingAttacks[sq], t.kingAttackCount[sq]);
    }
    return t;
}

const Tables& Geometry();

} // namespace board_geometry

} // namespace talvorn
