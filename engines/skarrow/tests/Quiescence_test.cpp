// Quiescence search, the capture filter, the move pickers and the repetition test.
#include <gtest/gtest.h>

#include "engines/skarrow/tests/EvalTestSupport.h"

namespace skarrow::quiescence_test {
namespace {

using namespace skarrow::testing;

class SkarrowQuiescence : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ResizeHashTables(MallocMemory(), 0));
        block = NewBlock();
    }
    void TearDown() override { FreeHashTables(MallocMemory()); }

    int Load(const std::string& fen)
    {
        const int side = PrepareBlock(*block, fen);
        ResetEngineValues();
        return side;
    }

    // Every move PickNextMove hands out at ply 1, with its phase.
    std::vector<std::pair<std::string, int>> Picked(int side, SearchMove hashMove, bool evasions = false)
    {
        EmptyMoveList(*block, 1);
        block->moveStatus[1].phase = 1;
        block->hashMove[1] = hashMove;
        std::vector<std::pair<std::string, int>> picked;
        for (int phase; (phase = evasions ? PickNextEvasion(*block, 1, side) : PickNextMove(*block, 1, side));)
            picked.emplace_back(MoveText(block->currentMove[1]), phase);
        return picked;
    }

    std::unique_ptr<SearchBlock> block;
};

SearchMove Move(const char* from, const char* to, int kind, int captured = 0)
{
    return MakeSearchMove(SquareFromText(from), SquareFromText(to), kind, captured);
}

TEST_F(SkarrowQuiescence, CaptureFilterKeepsTheLastPieceAndSortsByVictim)
{
    // Queen takes the last black piece although a pawn defends it.
    int side = Load("4k3/8/2p5/3n4/8/8/3Q4/4K3 w - - 0 1");
    ASSERT_EQ(GenQuiescenceCaptures(*block, 1, side), 0);
    std::vector<std::string> kept;
    for (SearchMove* m = block->listBound[1]; m != block->listBound[2]; ++m)
        kept.push_back(MoveText(*m));
    EXPECT_EQ(kept, std::vector<std::string>{"d2d5"});

    // With a second black piece the losing capture is dropped; the rest go by victim.
    side = Load("4k3/8/2p5/3n4/8/8/r2Q4/4K3 w - - 0 1");
    ASSERT_EQ(GenQuiescenceCaptures(*block, 1, side), 0);
    kept.clear();
    for (SearchMove* m = block->listBound[1]; m != block->listBound[2]; ++m)
        kept.push_back(MoveText(*m));
    EXPECT_EQ(kept, std::vector<std::string>{"d2a2"});
}

TEST_F(SkarrowQuiescence, NodesWithoutCapturesStandPatOrReturnAlpha)
{
    const int side = Load("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    const int standPat = Evaluate(*block, 1, side, -kMateValue, kMateValue);
    EXPECT_EQ(QuiescenceSearch(*block, standPat + 500, standPat + 600, side, 1), standPat);
    EXPECT_EQ(QuiescenceWithChecks(*block, standPat + 500, standPat + 600, side, 1), standPat + 500);
    EXPECT_EQ(QuiescenceSearch(*block, standPat - 600, standPat - 500, side, 1), standPat); // fail high
}

TEST_F(SkarrowQuiescence, FindsMatesAndStalemateInEvasions)
{
    // Black to move is mated: the evasion node scores ply - 32768.
    int side = Load("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    EXPECT_EQ(QuiescenceEvasions(*block, -kMateValue, kMateValue, side, 3), 3 - kMateValue);
    // The first layer finds the mating check.
    side = Load("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    EXPECT_EQ(QuiescenceWithChecks(*block, -kMateValue, kMateValue, side, 1), kMateValue - 2);
}

TEST_F(SkarrowQuiescence, PickNextMovePhases)
{
    // A capture equal to the hash move is handed out once, as the hash move.
    int side = Load("4k3/8/2p5/3p4/4P3/8/8/R3K3 w - - 0 1");
    const auto picked = Picked(side, Move("e4", "d5", kPawn, kPawn));
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(picked[0], std::make_pair(std::string("e4d5"), 1));
    EXPECT_EQ(std::count_if(picked.begin(), picked.end(), [](const auto& p) { return p.first == "e4d5"; }), 1);

    // A losing capture comes after the killers and before every quiet move.
    side = Load("4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1");
    block->killer[1][0] = Move("d2", "g5", kQueen);
    const auto order = Picked(side, 0);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], std::make_pair(std::string("d2g5"), 4));
    EXPECT_EQ(order[1], std::make_pair(std::string("d2d5"), 8));
    for (size_t i = 2; i < order.size(); ++i)
        EXPECT_EQ(order[i].second, 8);
}

TEST_F(SkarrowQuiescence, EvasionsHashMoveFirstThenByKey)
{
    // Rook e8 checks: the knight takes it or blocks, the bishop blocks, the king steps aside.
    const int side = Load("k3r3/8/3N4/8/8/8/5B2/4K3 w - - 0 1");
    const auto picked = Picked(side, Move("e1", "d1", kKing), true);
    std::vector<std::string> texts;
    for (const auto& p : picked)
        texts.push_back(p.first);
    EXPECT_EQ(texts, (std::vector<std::string>{"e1d1", "d6e8", "d6e4", "f2e3", "e1d2", "e1f1"}));
    EXPECT_EQ(picked[0].second, 1);
    for (size_t i = 1; i < picked.size(); ++i)
        EXPECT_EQ(picked[i].second, 8);
}

TEST_F(SkarrowQuiescence, RepetitionAndFiftyMoves)
{
    Load("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    const SearchMove out = Move("a1", "b1", kRook), back = Move("b1", "a1", kRook);
    const SearchMove kingOut = Move("e8", "d8", kKing), kingBack = Move("d8", "e8", kKing);
    EXPECT_FALSE(IsDrawByRepetition(*block, 1, kWhite));
    PlayMove(*block, 1, out, kWhite);
    PlayMove(*block, 2, kingOut, kBlack);
    PlayMove(*block, 3, back, kWhite);
    PlayMove(*block, 4, kingBack, kBlack);
    EXPECT_TRUE(IsDrawByRepetition(*block, 5, kWhite));
    block->plyState[5].reversible = 100;
    block->hashKey ^= 1;
    EXPECT_TRUE(IsDrawByRepetition(*block, 5, kWhite));
    block->plyState[5].reversible = 99;
    EXPECT_FALSE(IsDrawByRepetition(*block, 5, kWhite));
}

} // namespace
} // namespace skarrow::quiescence_test
