/*
 * Gives the promotion pieces in list order and turns a list index into a coloured piece code.
 */
#include "dialogs/PromotionChoices.h"

#include "core/chess/ChessMove.h"

namespace talvorn {

const std::array<int, 4>& PromotionPieces()
{
    static constexpr std::array<int, 4> kPieces = {kQueen, kRook, kBishop, kKnight};
    return kPieces;
}

std::optional<int> PromotionPieceAt(int index, int colour)
{
    const auto& pieces = PromotionPieces();
    if (index < 0 || index >= static_cast<int>(pieces.size())) return std::nullopt;
    // Only the lowest bit of the colour counts; Black adds 8.
    return (colour & 1) * 8 + pieces[static_cast<size_t>(index)];
}

} // namespace talvorn
