/*
 * Drives the editing calls of CGame through short games and checks the state they leave: move
 * texts, variation order, the path to the current node and the notifications sent. A test plays a
 * main line, steps back and plays a different move to open a variation, then goes to the node to
 * edit, because promoting, deleting and reordering take no target and act on the current node. The
 * listener is attached once the game is built, so its log starts with the edit's own events, and
 * Take empties it between steps. Where lines trade places, a recursive walk also compares the
 * stored parent links with the real tree.
 */
#include "core/tests/GameTestHelpers.h"

#include "core/chess/MoveTimeAnnotation.h"
#include "core/chess/TextAnnotation.h"

namespace talvorn {

namespace {

// Gives one text per direct variation in stored order, so a comparison checks order as well as
// content. Nested variations do not show up in it: a line reads "c7c5 g1f3" even while c7c6 hangs
// on its first move.
std::vector<std::string> VariationTexts(const CMoveNode& node)
{
    std::vector<std::string> texts;
    for (int v = 0; v < node.GetVariationCount(); ++v)
        texts.push_back(LineText(*node.GetVariation(v)));
    return texts;
}

// Recurses through the whole tree and compares what a line stores about its place with where it
// was found. Edits hand lines to new owners, and a stale parent pointer or branch index would not
// show in the move texts. The branch index is that of the move being replaced, so a variation of
// line[1] must hold 1.
void ExpectLinksConsistent(const CMoveLine& line)
{
    for (int i = 0; i < line.GetSize(); ++i) {
        for (int v = 0; v < line[i].GetVariationCount(); ++v) {
            const CMoveLine& variation = *line[i].GetVariation(v);
            EXPECT_EQ(variation.GetParent(), &line);
            EXPECT_EQ(variation.GetBranchIndex(), i);
            EXPECT_FALSE(variation.IsEmpty());
            ExpectLinksConsistent(variation);
        }
    }
}

} // namespace

TEST(GameEditPromote, DoublePromoteRestoresTheOrder)
{
    CGame game;
    Play(game, {"e2e4", "e7e5", "g1f3"});
    // Going back to place 1 before each Play makes the new moves alternatives to e7e5, stored as
    // variations 0, 1 and, with d7d5 below, 2. The middle one is promoted, so a demoted line put
    // first or last instead of into the freed slot would fail the test.
    for (auto moves : {std::pair{"c7c5", "b1c3"}, std::pair{"e7e6", "d2d4"}}) {
        game.GoToNode(game.GetMainLine(), 1);
        Play(game, {moves.first, moves.second});
    }
    game.GoToNode(game.GetMainLine(), 1);
    Play(game, {"d7d5"});
    game.GoToNode(*game.GetMainLine()[1].GetVariation(1), 2);

    CLoggingListener log;
    log.AttachTo(game);
    const CPosition before = game.GetCurrentPosition();
    // The same moves lead to the current node before and after, so "changed" is expected without
    // "position".
    game.PromoteLine();
    EXPECT_EQ(log.Take(), Log{"changed"});
    EXPECT_EQ(LineText(game.GetMainLine()), "e2e4 e7e6 d2d4");
    EXPECT_EQ(VariationTexts(game.GetMainLine()[1]), (std::vector<std::string>{"c7c5 b1c3", "e7e5 g1f3", "d7d5"}));
    // The path is rewritten for the new main line: the shared e2e4 plus two moves of the promoted
    // line turn place 2 in the variation into place 3.
    EXPECT_EQ(game.GetPath(), (CGamePath{{&game.GetMainLine(), 3}}));
    EXPECT_TRUE(game.GetCurrentPosition() == before);
    ExpectLinksConsistent(game.GetMainLine());

    // The old continuation stands in the promoted line's slot: promoting it
    // again gives back the first order.
    game.GoToNode(*game.GetMainLine()[1].GetVariation(1), 2);
    game.PromoteLine();
    EXPECT_EQ(LineText(game.GetMainLine()), "e2e4 e7e5 g1f3");
    EXPECT_EQ(VariationTexts(game.GetMainLine()[1]), (std::vector<std::string>{"c7c5 b1c3", "e7e6 d2d4", "d7d5"}));
    ExpectLinksConsistent(game.GetMainLine());

    game.GoToNode(game.GetMainLine(), 2);
    log.Take();
    game.PromoteLine(); // main line: nothing
    EXPECT_EQ(log.Take(), Log{});
}

TEST(GameEditPromote, VariationsOfThePromotedMoveSurvive)
{
    CGame game;
    Play(game, {"e2e4", "e7e5"});
    game.GoToNode(game.GetMainLine(), 1);
    Play(game, {"c7c5", "g1f3"});
    CMoveLine& c5Line = *game.GetMainLine()[1].GetVariation(0);
    // 1... c6, an alternative to the variation's first move.
    game.GoToNode(game.GetMainLine(), 1);
    CMoveLine c6;
    c6.AppendNode(CMoveNode(Legal(game, "c7c6")));
    // Index 0 of c5Line hangs c7c6 on the variation's own first move, one level deeper than a
    // sibling on the main line's e7e5.
    game.AddVariationLine(c5Line, 0, c6);

    game.GoToNode(c5Line, 2);
    game.PromoteLine();
    EXPECT_EQ(LineText(game.GetMainLine()), "e2e4 c7c5 g1f3");
    EXPECT_EQ(VariationTexts(game.GetMainLine()[1]), (std::vector<std::string>{"e7e5"}));
    // Three main-line moves, e7e5 and c7c6 make 5. The count proves that c7c6 is still in the tree
    // although it is not among the direct variations checked above.
    EXPECT_EQ(game.GetMainLine().CountNodes(), 3 + 1 + 1);
    ExpectLinksConsistent(game.GetMainLine());

    game.GoToNode(*game.GetMainLine()[1].GetVariation(0), 1);
    game.PromoteLine();
    EXPECT_EQ(LineText(game.GetMainLine()), "e2e4 e7e5");
    ASSERT_EQ(VariationTexts(game.GetMainLine()[1]), (std::vector<std::string>{"c7c5 g1f3"}));
    // Promoting back must return c7c6 to c7c5, the move it was first attached to, and not leave it
    // with e7e5.
    EXPECT_EQ(VariationTexts(game.GetMainLine()[1].GetVariation(0)->GetAt(0)), (std::vector<std::string>{"c7c6"}));
    ExpectLinksConsistent(game.GetMainLine());
}

TEST(GameEditDelete, DeleteLineAndRemainingMoves)
{
    CGame game;
    Play(game, {"e2e4", "e7e5", "g1f3"});
    game.GoToNode(game.GetMainLine(), 1);
    Play(game, {"c7c5", "g1f3"});
    CLoggingListener log;
    log.AttachTo(game);

    game.DeleteLine();
    // The current node goes away with its line, so the game falls back to the move before the
    // branch, place 1 of the main line. That step accounts for "position" ahead of "changed".
    EXPECT_EQ(log.Take(), (Log{"position", "changed"}));
    EXPECT_EQ(game.GetPath(), (CGamePath{{&game.GetMainLine(), 1}}));
    EXPECT_EQ(game.GetMainLine()[1].GetVariationCount(), 0);

    game.DeleteLine(); // main line: nothing
    EXPECT_EQ(log.Take(), Log{});
    game.DeleteRemainingMoves();
    EXPECT_EQ(LineText(game.GetMainLine()), "e2e4");
    EXPECT_EQ(log.Take(), Log{"changed"});
    // Nothing follows e2e4 any more, yet "changed" is still sent, unlike DeleteLine on the main
    // line, which stays silent.
    game.DeleteRemainingMoves();
    EXPECT_EQ(log.Take(), Log{"changed"});
}

TEST(GameEditDelete, PreviousMovesBecomeTheStartPosition)
{
    CGame game;
    Play(game, {"e2e4", "e7e5", "g1f3", "b8c6"});
    game.GetRootNode().m_annotations.SetTextAfter(L"before", 0);
    game.GoToNode(game.GetMainLine(), 3);
    const CPosition current = game.GetCurrentPosition();
    CLoggingListener log;
    log.AttachTo(game);

    ASSERT_TRUE(game.CanDeletePreviousMoves());
    // The move that led to the current node is kept: at place 3 the cut takes e2e4 and e7e5, g1f3
    // becomes the first move, and the place drops from 3 to 1. The board at the current node is
    // unchanged, hence no "position" event.
    game.DeletePreviousMoves();
    EXPECT_EQ(log.Take(), Log{"changed"});
    EXPECT_EQ(LineText(game.GetMainLine()), "g1f3 b8c6");
    EXPECT_TRUE(game.IsSetUp());
    EXPECT_EQ(game.GetPath(), (CGamePath{{&game.GetMainLine(), 1}}));
    EXPECT_TRUE(game.GetCurrentPosition() == current);
    CPosition afterE5;
    ASSERT_TRUE(afterE5.ReadFEN(L"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"));
    EXPECT_TRUE(game.GetStartPosition() == afterE5);
    // The text on the root belonged to the old start and is dropped with it.
    EXPECT_TRUE(game.GetRootNode().m_annotations.IsEmpty());

    // At place 1 no move comes before the last one played, so the query refuses and the call
    // leaves both the moves and the standard start alone.
    CGame single;
    Play(single, {"e2e4"});
    EXPECT_FALSE(single.CanDeletePreviousMoves());
    single.DeletePreviousMoves();
    EXPECT_EQ(LineText(single.GetMainLine()), "e2e4");
    EXPECT_FALSE(single.IsSetUp());
}

TEST(GameEditDelete, PreviousMovesFromInsideAVariation)
{
    CGame game;
    Play(game, {"e2e4", "e7e5", "g1f3"});
    game.GoToNode(game.GetMainLine(), 1);
    Play(game, {"c7c5", "g1f3", "d7d6"});
    // Taking back d7d6 and playing b8c6 opens a variation inside the variation, which has to
    // survive the cut.
    game.GoBack();
    Play(game, {"b8c6"});
    game.GoToNode(*game.GetMainLine()[1].GetVariation(0), 2);
    const CPosition current = game.GetCurrentPosition();
    // The rest of the variation becomes the main line, and the former main line with e7e5 is gone.
    // The alternative b8c6 moves up one level and now hangs on the main line's second move.
    game.DeletePreviousMoves();
    EXPECT_EQ(LineText(game.GetMainLine()), "g1f3 d7d6");
    EXPECT_EQ(VariationTexts(game.GetMainLine()[1]), (std::vector<std::string>{"b8c6"}));
    EXPECT_TRUE(game.GetCurrentPosition() == current);
    ExpectLinksConsistent(game.GetMainLine());
}

TEST(GameEditDelete, PreviousMovesWriteTheClocksToTheHeader)
{
    CGame game;
    CGameHeader header;
    header.m_timeControl.m_periods.push_back({60000, 1000, 0});
    game.SetHeader(header);
    Play(game, {"e2e4", "e7e5", "g1f3"});
    game.GetMainLine()[0].m_annotations.SetMoveTime(5000);
    game.GetMainLine()[1].m_annotations.SetMoveTime(7000);
    // The game stands after g1f3, so one move of each side is cut. Each clock starts at 60000,
    // loses the time spent and gains the increment of 1000: 56000 for White, 54000 for Black.
    game.DeletePreviousMoves();
    EXPECT_EQ(game.Header().m_whiteClock, 60000 - 5000 + 1000);
    EXPECT_EQ(game.Header().m_blackClock, 60000 - 7000 + 1000);
}

TEST(GameEditVariations, MoveUpAndDown)
{
    CGame game;
    Play(game, {"e2e4", "e7e5"});
    for (const char* move : {"c7c5", "e7e6", "d7d5"}) {
        game.GoToNode(game.GetMainLine(), 1);
        Play(game, {move});
    }
    game.GoToNode(*game.GetMainLine()[1].GetVariation(0), 1);
    const CPosition here = game.GetCurrentPosition();
    EXPECT_FALSE(game.CanMoveVariationUp());
    EXPECT_TRUE(game.CanMoveVariationDown());
    // The current node travels with its line, so the second call moves c7c5 again, from slot 1 to
    // slot 2, rather than the line that took its old slot.
    game.MoveVariationDown();
    game.MoveVariationDown();
    EXPECT_EQ(VariationTexts(game.GetMainLine()[1]), (std::vector<std::string>{"e7e6", "d7d5", "c7c5"}));
    EXPECT_FALSE(game.CanMoveVariationDown());
    game.MoveVariationUp();
    EXPECT_EQ(VariationTexts(game.GetMainLine()[1]), (std::vector<std::string>{"e7e6", "c7c5", "d7d5"}));
    EXPECT_TRUE(game.GetCurrentPosition() == here);
    // Ordinals count the main line first: e2e4 and e7e5 are 1 and 2, e7e6 is 3, and c7c5 in the
    // second slot is 4.
    EXPECT_EQ(game.GetCurrentNodeOrdinal(), game.GetMainLine().GetSize() + 2);

    game.GoToNode(game.GetMainLine(), 1);
    EXPECT_FALSE(game.CanMoveVariationUp());
    EXPECT_FALSE(game.CanMoveVariationDown());
}

TEST(GameEditAnnotations, RemoveAndQuery)
{
    CGame game;
    Play(game, {"e2e4", "e7e5", "g1f3"});
    game.GoToNode(game.GetMainLine(), 1);
    Play(game, {"c7c5", "g1f3"});
    game.GoBack();
    Play(game, {"b1c3"});
    EXPECT_FALSE(game.HasAnnotations()); // variations alone are no annotations
    // The two queries differ: variations count as removable here although HasAnnotations ignores
    // them.
    EXPECT_TRUE(game.CanRemoveAnnotations());

    // This is b1c3, the alternative to g1f3 inside the c7c5 line, so the query has to search
    // nested variations to find the symbol.
    CMoveLine& nested = *game.GetMainLine()[1].GetVariation(0)->GetAt(1).GetVariation(0);
    nested[0].m_annotations.SetSymbol(1);
    EXPECT_TRUE(game.HasAnnotations());

    CLoggingListener log;
    log.AttachTo(game);
    game.RemoveAnnotations();
    EXPECT_FALSE(game.HasAnnotations());
    EXPECT_FALSE(game.CanRemoveAnnotations());
    // Variations are removed along with the annotations, leaving the three main-line moves. The
    // current node was in a removed line, so the game goes back to the start.
    EXPECT_EQ(game.GetMainLine().CountNodes(), 3);
    EXPECT_EQ(game.GetPath(), (CGamePath{{&game.GetMainLine(), 0}}));
    EXPECT_EQ(log.Take(), (Log{"position", "path", "changed"}));
}

TEST(GameEditAnnotations, CurrentMoveAnnotations)
{
    CGame game;
    Play(game, {"e2e4", "e7e5"});
    game.GoBack();
    Play(game, {"c7c5"});
    game.GoToNode(game.GetMainLine(), 2);
    CLoggingListener log;
    log.AttachTo(game);
    CAnnotationList list;
    list.SetTextAfter(L"good", 0);
    game.SetCurrentMoveAnnotations(list);
    CAnnotationList symbol;
    symbol.SetSymbol(1);
    // Merging keeps the text set before and adds the symbol, giving two annotations; a replacement
    // would leave one.
    game.MergeCurrentMoveAnnotations(symbol);
    EXPECT_EQ(game.GetMainLine()[1].m_annotations.GetCount(), 2);
    EXPECT_EQ(log.Take(), (Log{"annotation", "annotation"}));

    game.GoToNode(game.GetMainLine(), 1);
    log.Take();
    // Writing to the node directly sends no event, so the single "annotation" in the log comes
    // from the removal.
    game.GetMainLine()[0].m_annotations.SetSymbol(3);
    game.RemoveMoveAnnotation();
    EXPECT_TRUE(game.GetMainLine()[0].m_annotations.IsEmpty());
    EXPECT_EQ(log.Take(), Log{"annotation"});
    // The alternatives of the current move's successor are untouched.
    EXPECT_EQ(game.GetMainLine()[1].GetVariationCount(), 1);
}

TEST(GameEditAnnotations, CountAndMedals)
{
    CGame game;
    Play(game, {"e2e4", "e7e5"});
    game.GoBack();
    Play(game, {"c7c5"});
    // Slot 2 adds up text lengths, whether the text stands before or after a move and also inside
    // variations: 12 + 5 = 17.
    game.GetMainLine()[0].m_annotations.SetTextAfter(L"twelve chars", 0);
    game.GetMainLine()[1].GetVariation(0)->GetAt(0).m_annotations.SetTextBefore(L"five!", 0);
    game.GetMainLine()[1].m_annotations.SetSymbol(1);
    game.GetMainLine()[1].m_annotations.SetMedals(0x4);
    game.GetRootNode().m_annotations.SetMedals(0x100);

    int counters[32] = {};
    // The preset 10 shows that the caller must clear the array for a fresh count: one symbol makes
    // it 11.
    counters[3] = 10; // counters are added to
    game.CountAnnotations(counters);
    EXPECT_EQ(counters[2], 17);
    EXPECT_EQ(counters[3], 11);
    // Medal bits of the root and the moves are combined: 0x100 | 0x4 = 0x104.
    EXPECT_EQ(game.CollectMedals(), 0x104u);
}

} // namespace talvorn
