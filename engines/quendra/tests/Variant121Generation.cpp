// The version 12.1 build of the generators adds bishop promotions.
#include <gtest/gtest.h>

#include "engines/quendra/tests/BoardTestSupport.h"

namespace quendra {

TEST(Variant121Generation, BishopPromotionsComeLast)
{
    SetUpFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    const auto moves = ListAt(0, GenerateAllMoves(0, 0));
    const EngineMove bishop = MakeEngineMove(48, 56, kMovePromoteBishop);
    ASSERT_NE(std::find(moves.begin(), moves.end(), bishop), moves.end());
    // Full lists come scored by the search's move ordering: the generator's
    // -832 for an unattacked promotion square lands below every quiet move.
    EXPECT_EQ(
        g_board.moveStack[g_board.listStart[0] + (std::find(moves.begin(), moves.end(), bishop) - moves.begin())].score,
        -832 - 30000);

    int promotions = 0;
    for (EngineMove m : moves)
        promotions += IsPromotionKind(MoveKindOf(m));
    EXPECT_EQ(promotions, 4);

    SetUpFen("4k3/P7/8/8/8/8/8/1BB1K1B1 w - - 0 1");
    const auto withBishops = ListAt(0, GenerateAllMoves(0, 0));
    EXPECT_EQ(std::find(withBishops.begin(), withBishops.end(), bishop), withBishops.end());
}

TEST(Variant121Generation, TacticalCapturesPromoteToQueenAndKnightOnly)
{
    SetUpFen("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    std::vector<int> kinds;
    MoveListEntry list[32];
    const MoveListEntry* end = GenerateCaptures(kWhite, 1, list);
    for (const MoveListEntry* e = list; e != end; ++e)
        if (MoveTo(e->move) == 56) kinds.push_back(MoveKindOf(e->move));
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int>{kMovePromoteQueen, kMovePromoteKnight}));
    // Capturing the checking rook: all four promotions.
    SetUpFen("r6K/1P6/4k3/8/8/8/8/8 w - - 0 1");
    int evasionPromotions = 0;
    for (EngineMove m : ListAt(0, GenerateEvasions(0, 0, nullptr)))
        evasionPromotions += IsPromotionKind(MoveKindOf(m)) && MoveTo(m) == 56;
    EXPECT_EQ(evasionPromotions, 4);
}

} // namespace quendra
