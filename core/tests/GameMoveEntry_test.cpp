/*
 * Exercises what happens to the move tree when a move is entered at a point where the line may
 * already go on. A test builds a small game, steps back to a branching point, enters a move with
 * one of the MoveEntryAction values or a direct call, and then compares the lines as text, the
 * current path and the logged notifications. A path entry pairs a line with the number of its
 * moves already played, and variations hang on the move they replace. Further tests cover which
 * later moves survive a replacement and how whole lines are inserted.
 */
#include "core/tests/GameTestHelpers.h"

namespace talvorn::game_move_entry_test {

namespace {

// Main line 1. e4 e5 2. Nf3, variations 1... c5 and 1... e6 of e5, current
// position after 1. e4.
struct EntryGame : ::testing::Test {
    void SetUp() override
    {
        Play(game, {"e2e4", "e7e5", "g1f3"});
        // A count of 1 stands after 1. e4, so both new moves become alternatives to e5.
        // NewVariation steps into the new line, hence the GoBack before the next one.
        game.GoToNode(game.GetMainLine(), 1);
        game.NewVariation(Legal(game, "c7c5"));
        game.GoBack();
        game.NewVariation(Legal(game, "e7e6"));
        game.GoBack();
        // Attached last, so the log does not hold the notifications of the setup moves.
        log.AttachTo(game);
    }

    // The variations c5 and e6 hang on this node, the move they replace, and not on e4 before it.
    CMoveNode& E5() { return game.GetMainLine()[1]; }

    CGame game;
    CLoggingListener log;
};

} // namespace

TEST(GameMoveEntryAtLineEnd, EveryActionAppends)
{
    using enum MoveEntryAction;
    // With no next move there is nothing to choose between, so even Ask and Cancelled play the
    // move. Each action gets its own game because the call lengthens the line.
    for (MoveEntryAction action :
         {Ask, Cancelled, Overwrite, ReplaceVariation, NewVariation, ReplaceNext, NewMainLine, FollowVariation}) {
        CGame game;
        Play(game, {"e2e4"});
        CLoggingListener log;
        log.AttachTo(game);
        game.EnterMoveWithAction(Legal(game, "e7e5"), action, 0);
        EXPECT_EQ(LineText(game.GetMainLine()), "e2e4 e7e5") << MoveEntryActionNumber(action);
        EXPECT_EQ(log.Take(), (Log{"position", "tree 128 0 0"})) << MoveEntryActionNumber(action);
        EXPECT_EQ(game.GetCurrentPly(), 2);
    }
}

TEST_F(EntryGame, ExistingMovesAreFollowed)
{
    game.EnterMove(Legal(game, "e7e5"));
    EXPECT_EQ(log.Take(), (Log{"position", "tree 1024 0 1"}));
    EXPECT_EQ(game.GetPath().back(), (CGamePathEntry{&game.GetMainLine(), 2}));

    game.GoBack();
    // Discards what GoBack logged, so the next check sees the notifications of the entered move
    // alone.
    log.Take();
    game.EnterMove(Legal(game, "e7e6"));
    EXPECT_EQ(log.Take(), (Log{"position", "tree 4096 1 1"}));
    // e6 is the second variation, index 1, and one of its moves has been played. The count of
    // variations below stays at 2 because the existing line is followed instead of being added
    // again.
    EXPECT_EQ(game.GetPath().back(), (CGamePathEntry{E5().GetVariation(1), 1}));
    EXPECT_EQ(E5().GetVariationCount(), 2);
    EXPECT_TRUE(game.GetCurrentPosition() == game.ReplayPath(game.GetPath()));
}

TEST_F(EntryGame, AskAndCancelledChangeNothing)
{
    for (MoveEntryAction action : {MoveEntryAction::Ask, MoveEntryAction::Cancelled}) {
        game.EnterMoveWithAction(Legal(game, "d7d5"), action, 0);
        EXPECT_EQ(log.Take(), Log{});
        EXPECT_EQ(game.GetCurrentPly(), 1);
    }
}

TEST_F(EntryGame, EachActionShapesTheTree)
{
    // The variation index matters only to the actions that pick an existing variation; the others
    // are passed 0.
    struct Case {
        MoveEntryAction action;
        int variation;
        std::string main;
        std::vector<std::string> variations; // of the main line's second move
        std::string notification;
        bool inMainLine;
    };
    // Overwrite drops e5 with its variations and all that followed, while ReplaceNext drops the
    // variations but keeps Nf3. NewMainLine hands c5 and e6 over to d5 and appends the old
    // continuation "e7e5 g1f3" behind them as a third variation.
    const Case cases[] = {
        {MoveEntryAction::Overwrite, 0, "e2e4 d7d5", {}, "tree 128 0 0", true},
        {MoveEntryAction::ReplaceVariation, 1, "e2e4 e7e5 g1f3", {"c7c5", "d7d5"}, "tree 256 1 0", false},
        {MoveEntryAction::NewVariation, 0, "e2e4 e7e5 g1f3", {"c7c5", "e7e6", "d7d5"}, "tree 512 0 0", false},
        {MoveEntryAction::ReplaceNext, 0, "e2e4 d7d5 g1f3", {}, "tree 1024 0 0", true},
        {MoveEntryAction::FollowVariation, 0, "e2e4 e7e5 g1f3", {"d7d5", "e7e6"}, "tree 4096 0 0", false},
        {MoveEntryAction::NewMainLine, 0, "e2e4 d7d5", {"c7c5", "e7e6", "e7e5 g1f3"}, "tree 512 0 0", true},
    };
    for (const Case& c : cases) {
        // The actions reshape the tree, so every case builds the position again.
        CGame fresh;
        Play(fresh, {"e2e4", "e7e5", "g1f3"});
        fresh.GoToNode(fresh.GetMainLine(), 1);
        fresh.NewVariation(Legal(fresh, "c7c5"));
        fresh.GoBack();
        fresh.NewVariation(Legal(fresh, "e7e6"));
        fresh.GoBack();
        CLoggingListener freshLog;
        freshLog.AttachTo(fresh);

        fresh.EnterMoveWithAction(Legal(fresh, "d7d5"), c.action, c.variation);
        EXPECT_EQ(LineText(fresh.GetMainLine()), c.main) << MoveEntryActionNumber(c.action);
        std::vector<std::string> variations;
        const CMoveNode& second = fresh.GetMainLine()[1];
        for (int v = 0; v < second.GetVariationCount(); ++v)
            variations.push_back(LineText(*second.GetVariation(v)));
        EXPECT_EQ(variations, c.variations) << MoveEntryActionNumber(c.action);
        const Log calls = freshLog.Take();
        // Guards the two index accesses below; any later notifications are not checked.
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0], "position") << MoveEntryActionNumber(c.action);
        EXPECT_EQ(calls[1], c.notification) << MoveEntryActionNumber(c.action);
        EXPECT_EQ(fresh.IsInMainLine(), c.inMainLine) << MoveEntryActionNumber(c.action);
        EXPECT_EQ(fresh.GetCurrentPly(), 2) << MoveEntryActionNumber(c.action);
        EXPECT_TRUE(fresh.GetCurrentPosition() == fresh.ReplayPath(fresh.GetPath())) << MoveEntryActionNumber(c.action);
        // Variations may have been moved to another node, as with NewMainLine. They must still
        // name the main line as parent and index 1 as the move they branch from.
        for (int v = 0; v < second.GetVariationCount(); ++v) {
            EXPECT_EQ(second.GetVariation(v)->GetParent(), &fresh.GetMainLine());
            EXPECT_EQ(second.GetVariation(v)->GetBranchIndex(), 1);
        }
    }
}

TEST(GameMoveEntryReplace, ReplacingTheFirstMoveKeepsWhatStaysLegal)
{
    CGame game;
    Play(game, {"e2e4", "e7e5", "f1c4", "g8f6"});
    game.GoToNode(game.GetMainLine(), 3);
    Play(game, {"b8c6"}); // a variation of the cut move goes with it
    game.GoToNode(game.GetMainLine(), 0);
    // After 1. d4 the reply e5 is still legal, but Bc4 is not, because the pawn on e2 blocks the
    // bishop. The line is cut there, so Nf6 goes too and two nodes remain.
    game.ReplaceNextMove(Legal(game, "d2d4"));
    EXPECT_EQ(LineText(game.GetMainLine()), "d2d4 e7e5");
    EXPECT_EQ(game.GetMainLine().CountNodes(), 2);
    EXPECT_EQ(game.GetCurrentPly(), 1);
}

TEST(GameMoveEntryReplace, KeptMovesGetTheirFlagsRecomputed)
{
    CGame game;
    Play(game, {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"});
    // Makes sure the mate flag was set before; otherwise finding it clear later would prove
    // nothing.
    ASSERT_TRUE(game.GetMainLine()[6].m_mate);
    game.GoToNode(game.GetMainLine(), 0);
    Play(game, {"d2d4"});
    game.GoToNode(game.GetMainLine(), 5);
    // 3... Nf6 replaced by 3... Qe7: 4. Qxf7 stays legal, gives check, no mate.
    game.ReplaceNextMove(Legal(game, "d8e7"));
    ASSERT_EQ(LineText(game.GetMainLine()), "e2e4 e7e5 f1c4 b8c6 d1h5 d8e7 h5f7");
    EXPECT_FALSE(game.GetMainLine()[6].m_mate);
    EXPECT_TRUE(game.GetMainLine()[6].m_check);
    EXPECT_TRUE(game.GetMainLine()[6].m_capture);
    EXPECT_EQ(game.GetMainLine()[0].GetVariationCount(), 1); // earlier variations stay
}

TEST(GameMoveEntryReplace, ReplacingTheSecondMoveKeepsTheThird)
{
    CGame game;
    Play(game, {"e2e4", "e7e5", "g1f3"});
    game.GoToNode(game.GetMainLine(), 1);
    game.EnterMoveWithAction(Legal(game, "d7d5"), MoveEntryAction::ReplaceNext, 0);
    EXPECT_EQ(LineText(game.GetMainLine()), "e2e4 d7d5 g1f3");
    EXPECT_EQ(game.GetMainLine()[2].m_piece, kKnight);
}

TEST(GameMoveEntryReplace, ReplacingTheFirstMoveOfAVariationValidatesItsRest)
{
    CGame game;
    Play(game, {"e2e4", "e7e5"});
    game.GoToNode(game.GetMainLine(), 1);
    Play(game, {"c7c5", "g1f3", "d7d6"});
    game.GoToNode(game.GetMainLine(), 1);
    // Swaps the first move of variation 0 and then tests the rest against the new position: Nf3
    // stays legal, but the d-pawn has already left d7.
    game.EnterVariationWithMove(Legal(game, "d7d6"), 0);
    const CMoveLine& variation = *game.GetMainLine()[1].GetVariation(0);
    // 2... d6 is no longer legal after 1... d6.
    EXPECT_EQ(LineText(variation), "d7d6 g1f3");
    EXPECT_EQ(game.GetPath().back(), (CGamePathEntry{game.GetMainLine()[1].GetVariation(0), 1}));
}

TEST(GameMoveEntryNewMainLine, NewMainLineAtTheStart)
{
    CGame game;
    Play(game, {"e2e4", "e7e5"});
    game.GoToNode(game.GetMainLine(), 0);
    // There is no earlier move here, so the entire old line becomes a variation of the new first
    // move.
    game.NewMainLine(Legal(game, "d2d4"));
    EXPECT_EQ(LineText(game.GetMainLine()), "d2d4");
    ASSERT_EQ(game.GetMainLine()[0].GetVariationCount(), 1);
    EXPECT_EQ(LineText(*game.GetMainLine()[0].GetVariation(0)), "e2e4 e7e5");
    EXPECT_EQ(game.GetPath(), (CGamePath{{&game.GetMainLine(), 1}}));
}

TEST(GameMoveEntryAddLine, InsertsLinesWithoutChecks)
{
    CGame game;
    Play(game, {"e2e4", "e7e5"});
    CLoggingListener log;
    log.AttachTo(game);
    CPosition start;
    start.SetStartPosition();
    CMoveLine analysis;
    analysis.AppendNode(CMoveNode(LegalMove(start, "d2d4")));
    // Squares are numbered file * 8 + rank, both from 0: d7 is 3 * 8 + 6 = 30 and d5 is 3 * 8 + 4
    // = 28. The move is built without asking a position whether it is legal.
    analysis.AppendNode(CMoveNode(ChessMove(30, 28))); // d7-d5

    const CGamePathEntry inserted = game.AddVariationLine(game.GetMainLine(), 0, analysis);
    ASSERT_EQ(game.GetMainLine()[0].GetVariationCount(), 1);
    // The returned entry has count 0, the start of the inserted line. The current position does
    // not move, so "changed" is the sole notification.
    EXPECT_EQ(inserted, (CGamePathEntry{game.GetMainLine()[0].GetVariation(0), 0}));
    EXPECT_EQ(LineText(*inserted.line), "d2d4 d7d5");
    EXPECT_EQ(log.Take(), Log{"changed"});

    game.SetNotifications(false);
    // Index 2 is the end of the line, where no move exists to hang a variation on, so the two
    // moves are appended to the main line: 2 + 2 = 4. The first insertion must have left analysis
    // intact for this.
    const CGamePathEntry appended = game.AddVariationLine(game.GetMainLine(), 2, analysis);
    EXPECT_EQ(appended, (CGamePathEntry{&game.GetMainLine(), 2}));
    EXPECT_EQ(game.GetMainLine().GetSize(), 4);
    EXPECT_EQ(log.Take(), Log{});

    CMoveLine empty;
    game.AddVariationLine(game.GetMainLine(), 1, empty);
    EXPECT_EQ(game.GetMainLine()[1].GetVariationCount(), 0);
}

} // namespace talvorn::game_move_entry_test
