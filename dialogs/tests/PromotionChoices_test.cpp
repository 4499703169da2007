// The promotion list: its entries in order become the piece codes of either
// colour; an index off the list chooses nothing.
#include "dialogs/PromotionChoices.h"

#include "core/chess/ChessMove.h"

#include <gtest/gtest.h>

using namespace talvorn;

namespace {

TEST(PromotionChoices, EntriesBecomeThePiecesOfTheColour)
{
    const struct {
        int index;
        int colour;
        std::optional<int> piece;
    } cases[] = {
        {0, 0, kQueen},           {1, 0, kRook},         {2, 0, kBishop},      {3, 0, kKnight}, {0, 1, kQueen | kBlack},
        {3, 1, kKnight | kBlack}, {-1, 0, std::nullopt}, {4, 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PromotionPieceAt(c.index, c.colour), c.piece) << c.index << " colour " << c.colour;
}

} // namespace
