#pragma once
// The promotion dialog's four buttons: the pieces a pawn may become, in the
// order queen, rook, bishop, knight, and the piece code each gives for the
// colour that promotes.

#include "core/chess/ChessMove.h"

#include <array>

namespace talvorn {

struct CPromotionButton {
    int id;
    int piece; // without colour
};

inline constexpr std::array<CPromotionButton, 4> kPromotionButtons = {
    {{1029, kQueen}, {1030, kRook}, {1031, kBishop}, {1032, kKnight}}};

// colour: 0 White, 1 Black.
constexpr int PromotionCode(int colour, int piece) { return (colour & 1) * 8 + piece; }

} // namespace talvorn
