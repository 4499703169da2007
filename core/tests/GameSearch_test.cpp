#include "core/tests/GameTestHelpers.h"

namespace talvorn::game_search_test {

namespace {

// Main line 1. Nf3 d5 2. d4 Nf6 with the variation 1. d4 Nf6 2. c4 e6 at
// the first move and 1... Nf6 2. d4 at the second.
struct SearchGame : ::testing::Test {
    void SetUp() override
    {
        Play(game, {"g1f3", "d7d5", "d2d4", "g8f6"});
        game.GoToNode(game.GetMainLine(), 0);
        Play(game, {"d2d4", "g8f6", "c2c4", "e7e6"});
        game.GoToNode(game.GetMainLine(), 1);
        Play(game, {"g8f6", "d2d4"});
        game.GoToNode(game.GetMainLine(), 0);
        firstVariation = game.GetMainLine()[0].GetVariation(0);
        secondVariation = game.GetMainLine()[1].GetVariation(0);
    }

    CPosition After(std::initializer_list<const char*> moves)
    {
        CGame line;
        Play(line, moves);
        return line.GetCurrentPosition();
    }

    CGame game;
    CMoveLine* firstVariation = nullptr;
    CMoveLine* secondVariation = nullptr;
};

} // namespace

TEST_F(SearchGame, FindPositionFindsTranspositions)
{
    struct Case {
        CPosition target;
        CMoveLine* line;
        int index;
    };
    CMoveLine* main = &game.GetMainLine();
    const Case cases[] = {
        {After({}), main, 0},
        // Reached by 1. d4 Nf6 2. Nf3 d5 elsewhere; variations are searched
        // before the move they replace.
        {After({"d2d4", "g8f6", "g1f3"}), secondVariation, 2},
        {After({"d2d4", "g8f6", "c2c4", "e7e6"}), firstVariation, 4},
        {After({"g1f3", "d7d5"}), main, 2},
        {After({"d2d4", "d7d5", "g1f3", "g8f6"}), main, 4},
    };
    for (const Case& c : cases) {
        const CGamePathEntry found = game.FindPosition(c.target);
        EXPECT_EQ(found.line, c.line);
        EXPECT_EQ(found.count, c.index);
    }
    EXPECT_EQ(game.FindPosition(After({"g1f3", "g8f6"})), (CGamePathEntry{secondVariation, 1}));
}

TEST_F(SearchGame, FindPositionReportsNoneWhereTheTargetCannotArise)
{
    // Every line moves the d-pawn or keeps it home while the target has it
    // on d3; the e-pawn never leaves e2.
    EXPECT_EQ(game.FindPosition(After({"d2d3"})), (CGamePathEntry{nullptr, 0}));
    EXPECT_EQ(game.FindPosition(After({"e2e4"})), (CGamePathEntry{nullptr, 0}));
    EXPECT_EQ(game.FindPosition(After({"g1f3", "d7d5", "d2d4", "g8f6", "c2c4"})), (CGamePathEntry{nullptr, 0}));

    // A target with more men than the start position is never searched.
    CPosition bare;
    ASSERT_TRUE(bare.ReadFEN(L"4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
    CGame endgame(bare);
    EXPECT_EQ(endgame.FindPosition(After({})), (CGamePathEntry{nullptr, 0}));
}

TEST_F(SearchGame, FindMoveSequenceFollowsVariations)
{
    CGame other;
    Play(other, {"g1f3", "g8f6", "d2d4"});
    EXPECT_EQ(game.FindMoveSequence(other), (CGamePathEntry{secondVariation, 2}));

    CGame viaFirst;
    Play(viaFirst, {"d2d4", "g8f6", "c2c4"});
    EXPECT_EQ(game.FindMoveSequence(viaFirst), (CGamePathEntry{firstVariation, 3}));

    CGame empty;
    EXPECT_EQ(game.FindMoveSequence(empty), (CGamePathEntry{&game.GetMainLine(), 0}));

    CGame missing;
    Play(missing, {"g1f3", "d7d5", "c2c4"});
    EXPECT_EQ(game.FindMoveSequence(missing), (CGamePathEntry{nullptr, 0}));

    CGame longer;
    Play(longer, {"g1f3", "d7d5", "d2d4", "g8f6", "c2c4"});
    EXPECT_EQ(game.FindMoveSequence(longer), (CGamePathEntry{nullptr, 0}));

    // Only the moves up to the other game's current position count.
    longer.GoToNode(longer.GetMainLine(), 2);
    EXPECT_EQ(game.FindMoveSequence(longer), (CGamePathEntry{&game.GetMainLine(), 2}));
}

} // namespace talvorn::game_search_test
