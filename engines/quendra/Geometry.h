// Constant board geometry: steps along the sixteen directions, the direction
// between two squares, knight and king targets and pawn capture targets.
//
// Direction codes: 0 east (+1), 1 north (+8), 2 west (-1), 3 south (-8),
// 4 north-west (+7), 5 north-east (+9), 6 south-west (-9), 7 south-east (-7),
// 8-15 the knight jumps -17, -10, +6, +15, +17, +10, -6, -15, 16 no line.
#pragma once

#include <array>
#include <cstdint>

#include "engines/quendra/EngineTypes.h"

namespace quendra {

inline constexpr int kNoDirection = 16;

struct GeometryTables {
    uint8_t step[16][64];           // next square in a direction, 255 off the board
    uint8_t direction[64][64];      // direction code of the step leading from the first square toward the second
    uint8_t knightTargets[64][9];   // ended by 255, in jump order
    uint8_t kingTargets[64][9];     // ended by 255: E, N, W, S, NW, NE, SW, SE
    uint8_t pawnCaptures[2][64][2]; // White: +7, +9; Black: -9, -7; 255 off the board
};

namespace geometry_detail {
inline constexpr int kFileStep[16] = {1, 0, -1, 0, -1, 1, -1, 1, -1, -2, -2, -1, 1, 2, 2, 1};
inline constexpr int kRankStep[16] = {0, 1, 0, -1, 1, 1, -1, -1, -2, -1, 1, 2, 2, 1, -1, -2};

constexpr GeometryTables BuildGeometry()
{
    GeometryTables g{};
    for (int d = 0; d < 16; ++d) {
        for (int sq = 0; sq < 64; ++sq) {
            int f = FileOf(sq) + kFileStep[d];
            int r = RankOf(sq) + kRankStep[d];
            g.step[d][sq] = (f >= 0 && f < 8 && r >= 0 && r < 8) ? static_cast<uint8_t>(MakeSquare(f, r)) : 255;
        }
    }
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b)
            g.direction[a][b] = kNoDirection;
        for (int d = 0; d < 8; ++d) {
            for (int t = g.step[d][a]; t != 255; t = g.step[d][t])
                g.direction[a][t] = static_cast<uint8_t>(d);
        }
        for (int d = 8; d < 16; ++d) {
            if (g.step[d][a] != 255) g.direction[a][g.step[d][a]] = static_cast<uint8_t>(d);
        }
        int n = 0;
        for (int d = 8; d < 16; ++d) {
            if (g.step[d][a] != 255) g.knightTargets[a][n++] = g.step[d][a];
        }
        for (; n < 9; ++n)
            g.knightTargets[a][n] = 255;
        n = 0;
        for (int d = 0; d < 8; ++d) {
            if (g.step[d][a] != 255) g.kingTargets[a][n++] = g.step[d][a];
        }
        for (; n < 9; ++n)
            g.kingTargets[a][n] = 255;
        g.pawnCaptures[kWhite][a][0] = g.step[4][a];
        g.pawnCaptures[kWhite][a][1] = g.step[5][a];
        g.pawnCaptures[kBlack][a][0] = g.step[6][a];
        g.pawnCaptures[kBlack][a][1] = g.step[7][a];
    }
    return g;
}
} // namespace geometry_detail

inline constexpr GeometryTables kGeometry = geometry_detail::BuildGeometry();

inline int Step(int direction, int square) { return kGeometry.step[direction][square]; }
inline int DirectionBetween(int from, int to) { return kGeometry.direction[from][to]; }
inline constexpr bool IsOrthogonal(int direction) { return direction < 4; }
inline constexpr bool IsDiagonal(int direction) { return direction >= 4 && direction < 8; }
inline constexpr bool IsLine(int direction) { return direction < 8; }
inline constexpr int Opposite(int direction)
{
    return direction < 4 ? (direction ^ 2) : direction < 8 ? 11 - direction : ((direction - 4) & 7) + 8;
}

// Bit d set when a piece of the kind moves along line direction d.
inline constexpr uint8_t kLineDirections[7] = {0, 0, 0, 0xF0, 0x0F, 0xFF, 0};
inline constexpr bool MovesAlong(int kind, int direction) { return (kLineDirections[kind] >> direction) & 1; }

} // namespace quendra
