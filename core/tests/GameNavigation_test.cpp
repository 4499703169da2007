/*
 * Tests moving about in a game tree, the queries on the current path, the game result and copying.
 * The current place is a path of entries, each a line and the number of its moves played, with the
 * outer lines first. Tests move by single steps, by ordinal, by reading order or by variation
 * commands, then compare the path and often replay it to confirm that the current position agrees.
 * A CLoggingListener records which notifications a call sends and in what order, so calls that
 * change nothing must leave the log empty.
 */
#include "core/tests/GameTestHelpers.h"

namespace talvorn::game_navigation_test {

namespace {

// Main line 1. e4 e5 2. Nf3 with the variation 1... c5 2. Nf3 replacing e5;
// the current position is after the variation's Nf3.
struct VariationGame : ::testing::Test {
    void SetUp() override
    {
        Play(game, {"e2e4", "e7e5", "g1f3"});
        game.GoToNode(game.GetMainLine(), 1);
        game.NewVariation(Legal(game, "c7c5"));
        Play(game, {"g1f3"});
        // Fetched after the moves are in, since the variation exists only once NewVariation has
        // run. The line belongs to the game's tree.
        variation = game.GetMainLine()[1].GetVariation(0);
    }

    CGame game;
    CMoveLine* variation = nullptr;
};

std::string MoveText(const CMoveNode& node)
{
    // Coordinate moves contain plain ASCII letters and digits, so narrowing each wide character
    // loses nothing.
    std::wstring text;
    FormatCoordinateMove(text, node.GetMove());
    return std::string(text.begin(), text.end());
}

} // namespace

TEST(GameNavigation, NewGameIsAtStartAndEnd)
{
    CGame game;
    CLoggingListener log;
    log.AttachTo(game);
    EXPECT_TRUE(game.IsAtLineStart());
    EXPECT_TRUE(game.IsAtLineEnd());
    // Compares addresses: before the first move the current move is the root node itself, not a
    // copy of it.
    EXPECT_EQ(&game.GetCurrentMove(), &game.GetRootNode());
    EXPECT_TRUE(game.GetNextMove().IsNullMove());
    EXPECT_EQ(game.GetCurrentPly(), 0);
    EXPECT_EQ(game.GetCurrentNodeOrdinal(), 0);
    EXPECT_FALSE(game.IsSetUp());
    EXPECT_TRUE(game.IsAtNotationEnd());

    // None of these three calls can move anywhere from here, so none may send a notification.
    game.GoForward();
    game.GoToNode(game.GetMainLine(), 0);
    game.GoBack();
    EXPECT_EQ(log.Take(), Log{});
}

TEST(GameNavigation, SetUpFlagFollowsTheStartPosition)
{
    CPosition start;
    ASSERT_TRUE(start.ReadFEN(L"4k3/8/8/8/8/8/4P3/4K3 w - - 0 40"));
    CGame game(start);
    EXPECT_TRUE(game.IsSetUp());
    EXPECT_EQ(game.GetStartMoveNumber(), 40);
    CPosition standard;
    standard.SetStartPosition();
    // The flag depends on the position, not on the constructor: the standard start passed in
    // explicitly does not count as set up.
    EXPECT_FALSE(CGame(standard).IsSetUp());
}

TEST_F(VariationGame, PathAndPlyInsideAVariation)
{
    ASSERT_EQ(game.GetPath().size(), 2u);
    EXPECT_EQ(game.GetPath()[0], (CGamePathEntry{&game.GetMainLine(), 1}));
    EXPECT_EQ(game.GetPath()[1], (CGamePathEntry{variation, 2}));
    // The ply is the sum of the counts along the path, 1 + 2 = 3. The main line entry stops at 1
    // because c5 takes the place of e5.
    EXPECT_EQ(game.GetCurrentPly(), 3);
    EXPECT_EQ(MoveText(game.GetMoveAt(1)), "c7c5");
    // Indexes start at 0, so 3 lies just past the last of three moves and gives the null move.
    EXPECT_TRUE(game.GetMoveAt(3).IsNullMove());

    CLoggingListener log;
    log.AttachTo(game);
    game.GoBack();
    game.GoBack();
    // Stepping back over the first move of a variation removes its entry from the path; no entry
    // with count 0 is left behind.
    EXPECT_EQ(game.GetPath(), (CGamePath{{&game.GetMainLine(), 1}}));
    EXPECT_EQ(log.Take(), (Log{"position", "path", "position", "path"}));
    EXPECT_TRUE(game.GetCurrentPosition() == game.ReplayPath(game.GetPath()));
}

TEST_F(VariationGame, OrdinalsNumberMainLineThenVariations)
{
    struct Case {
        CMoveLine* line;
        int count;
        int ordinal;
    };
    CMoveLine& main = game.GetMainLine();
    // Ordinal 0 is the start. The three main line moves come first, so the variation's first move
    // is 3 + 1 = 4, although it is read before the main line's Nf3.
    const Case cases[] = {{&main, 0, 0}, {&main, 1, 1},     {&main, 2, 2},
                          {&main, 3, 3}, {variation, 1, 4}, {variation, 2, 5}};
    for (const Case& c : cases) {
        game.GoToNode(*c.line, c.count);
        EXPECT_EQ(game.GetCurrentNodeOrdinal(), c.ordinal);
        // Goes back to the start so that the jump by ordinal has to find the place by itself.
        game.GoToNode(main, 0);
        game.GoToNodeOrdinal(c.ordinal);
        EXPECT_EQ(game.GetPath().back(), (CGamePathEntry{c.line, c.count})) << c.ordinal;
    }
    const CGamePath before = game.GetPath();
    // The tree has five moves, so 6 and -1 are out of range and leave the path as it was.
    game.GoToNodeOrdinal(6);
    game.GoToNodeOrdinal(-1);
    EXPECT_EQ(game.GetPath(), before);
}

TEST(GameNavigationOrdinals, NestedVariationsRoundTrip)
{
    CGame game;
    Play(game, {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"});
    game.GoToNode(game.GetMainLine(), 2);
    Play(game, {"f1c4", "g8f6"}); // 2. Bc4 Nf6 replacing 2. Nf3
    game.GoToNode(game.GetMainLine(), 2);
    Play(game, {"d2d4"}); // 2. d4 second variation
    game.GoToNode(game.GetMainLine(), 3);
    Play(game, {"d7d6", "d2d4"}); // 2... d6 3. d4
    game.GoBack();
    Play(game, {"f1c4"}); // nested: 3. Bc4 instead of 3. d4
    const int total = game.GetMainLine().CountNodes();
    ASSERT_EQ(total, 5 + 2 + 1 + 2 + 1);
    for (int ordinal = 0; ordinal <= total; ++ordinal) {
        game.GoToNodeOrdinal(ordinal);
        EXPECT_EQ(game.GetCurrentNodeOrdinal(), ordinal);
        EXPECT_TRUE(game.GetCurrentPosition() == game.ReplayPath(game.GetPath()));
    }
}

TEST_F(VariationGame, ReadingOrderForwardAndBack)
{
    game.GoToNode(game.GetMainLine(), 0);
    std::vector<std::string> forward;
    while (game.CanGoForward(ForwardMode::NotationOrder)) {
        EXPECT_FALSE(game.IsAtNotationEnd());
        game.GoToNextInNotation();
        // The "v" tells the variation's Nf3 from the main line's, which has the same text. A
        // variation is read straight after the move it replaces, before the main line goes on.
        forward.push_back(MoveText(game.GetCurrentMove()) + (game.IsInMainLine() ? "" : "v"));
    }
    EXPECT_EQ(forward, (std::vector<std::string>{"e2e4", "e7e5", "c7c5v", "g1f3v", "g1f3"}));
    EXPECT_TRUE(game.IsAtNotationEnd());

    std::vector<std::string> backward;
    while (game.GetCurrentPly() > 0) {
        backward.push_back(MoveText(game.GetCurrentMove()) + (game.IsInMainLine() ? "" : "v"));
        game.GoToPreviousInNotation();
    }
    EXPECT_EQ(backward, (std::vector<std::string>{"g1f3", "g1f3v", "c7c5v", "e7e5", "e2e4"}));
}

TEST(GameNavigationReading, PreviousIsTheInverseOfNextWithNestedVariations)
{
    CGame game;
    Play(game, {"e2e4", "e7e5", "g1f3"});
    game.GoToNode(game.GetMainLine(), 1);
    Play(game, {"c7c5", "g1f3"}); // variation of e5
    game.GoBack();
    Play(game, {"b1c3"}); // variation of the variation's last move
    game.GoToNode(game.GetMainLine(), 0);
    // Whole paths are kept, because move texts alone could not tell equal moves in different lines
    // apart.
    std::vector<CGamePath> visited{game.GetPath()};
    while (!game.IsAtNotationEnd()) {
        game.StepForward(ForwardMode::NotationOrder);
        visited.push_back(game.GetPath());
    }
    // The start plus 3 main line moves, 2 in the variation and 1 in the nested one.
    ASSERT_EQ(visited.size(), 7u);
    for (size_t i = visited.size() - 1; i > 0; --i) {
        EXPECT_EQ(game.GetPath(), visited[i]);
        game.StepBack(ForwardMode::NotationOrder);
    }
    EXPECT_EQ(game.GetPath(), visited[0]);
}

TEST_F(VariationGame, VariationCommands)
{
    CMoveLine& main = game.GetMainLine();
    // Lands before the replaced move, so the main line count is 1 and e5 is again the next move.
    game.LeaveVariation();
    EXPECT_EQ(game.GetPath(), (CGamePath{{&main, 1}}));
    // Entering a variation also plays its first move, hence the count of 1.
    game.EnterVariation(0);
    EXPECT_EQ(game.GetPath().back(), (CGamePathEntry{variation, 1}));
    game.EnterVariation(3); // no such variation: nothing
    // Unlike LeaveVariation, this lands after the replaced move e5, at count 2.
    game.LeaveVariationForward();
    EXPECT_EQ(game.GetPath(), (CGamePath{{&main, 2}}));
    game.GoToLineEnd();
    EXPECT_EQ(game.GetPath(), (CGamePath{{&main, 3}}));
    // With no variation to leave, the call goes to the start of the main line.
    game.LeaveVariation();
    EXPECT_EQ(game.GetPath(), (CGamePath{{&main, 0}}));

    game.GoToNode(main, 1);
    // The move is looked up among the variations as well as the next main line move. A legal move
    // that is not in the tree, like d4 below, returns false and the place stays the same.
    EXPECT_TRUE(game.GoForwardWithMove(Legal(game, "c7c5")));
    EXPECT_EQ(game.GetPath().back(), (CGamePathEntry{variation, 1}));
    EXPECT_FALSE(game.GoForwardWithMove(Legal(game, "d2d4")));
    EXPECT_TRUE(game.GoForwardWithMove(Legal(game, "g1f3")));
    EXPECT_FALSE(game.GoForwardWithMove(Legal(game, "b8c6"))); // line end
}

TEST_F(VariationGame, PositionQueriesLeaveTheGameAlone)
{
    CPosition atVariation;
    game.GetPositionAt(*variation, 1, atVariation);
    CPosition expected;
    ASSERT_TRUE(expected.ReadFEN(L"rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2"));
    EXPECT_TRUE(atVariation == expected);
    EXPECT_EQ(game.GetCurrentPly(), 3);

    CMoveLine moves;
    game.GetPathMoves(moves);
    ASSERT_EQ(moves.GetSize(), 3);
    EXPECT_EQ(MoveText(moves[1]), "c7c5");
    EXPECT_EQ(game.GetPlyOfNode(game.GetMainLine()[0]), 0);
    // e5 is not on the current path, since the variation replaced it, so it has no ply there.
    EXPECT_EQ(game.GetPlyOfNode(game.GetMainLine()[1]), -1);
}

TEST(GameNavigationQueries, PlyOfFirstMoveFromTheEndOfALongLine)
{
    CGame game;
    // The knights go out and return twice, so the start position recurs after plies 4 and 8. The
    // first move must still be reported at ply 0.
    Play(game, {"g1f3", "g8f6", "f3g1", "f6g8", "b1c3", "b8c6", "c3b1", "c6b8", "e2e4", "e7e5"});
    EXPECT_EQ(game.GetPlyOfNode(game.GetMainLine()[0]), 0);
}

TEST(GameNavigationQueries, NullMoveAllowedOnlyOutOfCheckAndNotTwice)
{
    CGame game;
    EXPECT_TRUE(game.CanPlayNullMove());
    // A default ChessMove is the null move; a second one directly after it is refused.
    game.EnterMove(ChessMove{});
    EXPECT_FALSE(game.CanPlayNullMove());
    Play(game, {"e7e6", "f2f3", "d8h4"});
    EXPECT_FALSE(game.CanPlayNullMove()); // White is in check
}

TEST(GameResult, SettersNotifyOnlyOnChange)
{
    CGame game;
    CLoggingListener log;
    log.AttachTo(game);
    game.SetResultAndNotify(GameResult::Draw, 1);
    EXPECT_EQ(game.Header().m_result, 1);
    EXPECT_EQ(game.Header().m_resultReason, 1) << "a draw on time keeps its reason";
    EXPECT_EQ(log.Take(), (Log{"result", "header"}));
    game.SetResultAndNotify(GameResult::WhiteWins, 1);
    EXPECT_EQ(game.Header().m_resultReason, 1);
    log.Take();
    game.SetResultAndNotify(GameResult::WhiteWins, 1);
    EXPECT_EQ(log.Take(), Log{});
    // Going back to Ongoing clears the reason to 0, whatever reason is passed in.
    game.SetResultAndNotify(GameResult::Ongoing, 1);
    EXPECT_EQ(game.Header().m_resultReason, 0);
    game.SetResultAndNotify(GameResult::WhiteWins, 1);
    log.Take();

    CGameHeader header = game.GetHeader();
    game.SetHeader(header);
    EXPECT_EQ(log.Take(), Log{});
    header.m_result = 0;
    game.SetHeader(header);
    // SetHeader reports the header before the result, the reverse of SetResultAndNotify.
    EXPECT_EQ(log.Take(), (Log{"header", "result"}));
}

TEST(GameResult, MatingMoveSetsTheResultOnlyInTheMainLine)
{
    CGame game;
    Play(game, {"f2f3", "e7e5", "g2g4"});
    CLoggingListener log;
    log.AttachTo(game);
    game.EnterMove(Legal(game, "d8h4"));
    // Black gives mate on h4, and 0 is the number for a Black win.
    EXPECT_EQ(game.Header().m_result, 0);
    EXPECT_EQ(log.Take(), (Log{"position", "tree 128 0 0", "result"}));

    CGame other;
    Play(other, {"f2f3", "e7e5", "g2g4", "a7a6"});
    other.GoBack();
    other.NewVariation(Legal(other, "d8h4"));
    // The same mate in a variation leaves the result unknown, because the main line went on with
    // a6.
    EXPECT_EQ(other.Header().m_result, -1);
}

TEST(GameCopy, CopiesContentButNotListeners)
{
    CGame source;
    CLoggingListener sourceLog;
    sourceLog.AttachTo(source);
    Play(source, {"e2e4", "e7e5", "g1f3"});
    source.GoToNode(source.GetMainLine(), 1);
    source.NewVariation(Legal(source, "c7c5"));
    sourceLog.Take();

    CGame target;
    CLoggingListener targetLog;
    targetLog.AttachTo(target);
    target = source;
    EXPECT_EQ(targetLog.Take(), (Log{"position", "changed", "header"}));
    EXPECT_EQ(target.GetCurrentNodeOrdinal(), source.GetCurrentNodeOrdinal());
    EXPECT_EQ(target.GetMainLine().CountNodes(), 4);
    // The path must point into the target's own lines; keeping the source's pointers would tie it
    // to another game's tree.
    EXPECT_NE(target.GetPath().back().line, source.GetPath().back().line);
    EXPECT_TRUE(target.GetCurrentPosition() == source.GetCurrentPosition());

    // A view registered with the source must not hear of the copies.
    target.EnterMove(Legal(target, "g1f3"));
    // Copy construction takes the moves and the place but no listeners, so stepping back here is
    // heard by nobody.
    CGame copy(source);
    copy.GoBack();
    EXPECT_EQ(sourceLog.Take(), Log{});
    EXPECT_EQ(copy.GetListenerCount(), 0);
    // The seven registrations come from attaching targetLog: assignment kept them and added none
    // from the source.
    EXPECT_EQ(target.GetListenerCount(), 7);
}

} // namespace talvorn::game_navigation_test
