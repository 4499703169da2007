// The check test's table of attacking kinds against walks over the board.
#include <gtest/gtest.h>

#include "engines/quendra/MoveTables.h"

namespace quendra {

namespace {

// Targets of a piece on an empty board, by walking its steps.
bool ReachesOnEmptyBoard(int colour, int kind, int square, int target)
{
    switch (kind) {
    case kPawn:
        // Only pawns depend on the colour here. Targets run from 0 to 63, so a capture entry
        // outside that range matches nothing.
        return kGeometry.pawnCaptures[colour][square][0] == target ||
            kGeometry.pawnCaptures[colour][square][1] == target;
    case kKnight:
        // The target list ends at 255, which is no square, so the loop needs no count.
        for (const uint8_t* t = kGeometry.knightTargets[square]; *t != 255; ++t)
            if (*t == target) return true;
        return false;
    case kBishop:
    case kRook:
    case kQueen:
        for (int d = 0; d < 8; ++d) {
            if (!MovesAlong(kind, d)) continue;
            // The walk starts one step away, so a slider never reaches its own square, and it ends
            // when Step returns 255. With rank * 8 + file numbering, a rook on 0 meets 1 to 7 and
            // 8, 16 up to 56.
            for (int t = Step(d, square); t != 255; t = Step(d, t))
                if (t == target) return true;
        }
        return false;
    // Kings and empty squares end here, so the test demands that AttacksOnEmptyBoard answer false
    // for a king even on adjacent squares.
    default: return false;
    }
}

TEST(MoveTables, AttackingKindsMatchTheWalksOfEveryPiece)
{
    for (int colour = 0; colour < 2; ++colour)
        for (int kind = kEmpty; kind <= kKing; ++kind)
            for (int square = 0; square < 64; ++square)
                for (int target = 0; target < 64; ++target)
                    ASSERT_EQ(AttacksOnEmptyBoard(colour, kind, square, target),
                              ReachesOnEmptyBoard(colour, kind, square, target))
                        << "colour " << colour << " kind " << kind << " square " << square << " target " << target;
}

} // namespace

} // namespace quendra
