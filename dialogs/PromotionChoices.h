#pragma once
// The choice of the piece a pawn becomes: queen, rook, bishop and knight, in
// that order, with the string table numbers of their names.

#include <array>
#include <optional>

namespace talvorn {

enum PromotionString : unsigned {
    kStringPromotion = 1333,
    kStringPromoteTo = 1334,
    // The piece names, in the order of the list.
    kStringFirstPromotionPiece = 1335,
};

// The piece types of the list (without colour), first one preselected.
const std::array<int, 4>& PromotionPieces();

// The piece code of the list's entry `index` for the colour (0 White,
// 1 Black); nullopt for an index off the list (nothing chosen).
std::optional<int> PromotionPieceAt(int index, int colour);

} // namespace talvorn
