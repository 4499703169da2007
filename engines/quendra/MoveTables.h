// Which piece kinds can attack one square from another on an empty board:
// the first question of the check test, answered by one look-up.
#pragma once

#include <array>
#include <cstdint>

#include "engines/quendra/Geometry.h"

namespace quendra {

// Bit of a piece in the table: the kind, except Black's pawns use bit 7
// (White's bit 1), as pawns attack forward only.
inline constexpr int AttackingKindBit(int colour, int kind) { return kind == kPawn && colour == kBlack ? 7 : kind; }

struct MoveTables {
    uint8_t attackingKinds[64][64]; // kind bits of pieces on the first square that attack the second
};

namespace move_tables_detail {
constexpr MoveTables BuildMoveTables()
{
    MoveTables m{};
    for (int from = 0; from < 64; ++from) {
        for (int to = 0; to < 64; ++to) {
            const int d = kGeometry.direction[from][to];
            unsigned kinds = 0;
            if (d >= 8 && d < 16) kinds |= 1u << kKnight;
            if (d < 4) kinds |= 1u << kRook | 1u << kQueen;
            if (d >= 4 && d < 8) kinds |= 1u << kBishop | 1u << kQueen;
            for (int colour = 0; colour < 2; ++colour) {
                if (kGeometry.pawnCaptures[colour][from][0] == to || kGeometry.pawnCaptures[colour][from][1] == to)
                    kinds |= 1u << AttackingKindBit(colour, kPawn);
            }
            m.attackingKinds[from][to] = static_cast<uint8_t>(kinds);
        }
    }
    return m;
}
} // namespace move_tables_detail

inline constexpr MoveTables kMoveTables = move_tables_detail::BuildMoveTables();

// Whether a piece of `kind` and `colour` on `square` would attack `target`
// with every square between them empty.
inline bool AttacksOnEmptyBoard(int colour, int kind, int square, int target)
{
    // The bit is looked up: the pawn test of AttackingKindBit is a branch
    // the check tests of move lists keep mispredicting.
    static constexpr auto kKindBit = [] {
        std::array<std::array<uint8_t, 8>, 2> bits{};
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 8; ++k)
                bits[c][k] = static_cast<uint8_t>(AttackingKindBit(c, k));
        return bits;
    }();
    return (kMoveTables.attackingKinds[square][target] >> kKindBit[colour][kind]) & 1;
}

} // namespace quendra
