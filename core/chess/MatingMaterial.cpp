/*
 * Decides from piece counts as far as it can, and scans the board for square colours only when the
 * side has bishops alone and the other side has neither knight nor pawn.
 */
#include "core/chess/MatingMaterial.h"

#include "core/chess/Position.h"

namespace talvorn {

bool CanStillMate(const CPosition& position, int side)
{
    const int own = side == 0 ? 0 : kBlack;
    const int other = side == 0 ? kBlack : 0;
    auto count = [&](int colour, int kind) { return position.GetPieceCount(colour | kind); };
    if (count(own, kPawn) + count(own, kRook) + count(own, kQueen) > 0) return true;
    const int knights = count(own, kKnight), bishops = count(own, kBishop);
    if (knights + bishops == 0) return false;
    if (bishops == 0) {
        if (knights > 1) return true;
        return count(other, kPawn) + count(other, kRook) + count(other, kBishop) + count(other, kKnight) > 0;
    }
    if (knights > 0 || count(other, kKnight) + count(other, kPawn) > 0) return true;
    bool light = false, dark = false;
    for (int square = 0; square < 64; ++square) {
        // Bishops of both sides count together: one on a light square and an enemy one on a dark
        // square give true.
        if (KindOf(position.GetPiece(square)) != kBishop) continue;
        (IsLightSquare(square) ? light : dark) = true;
    }
    return light && dark;
}

} // namespace talvorn
