/*
 * Exercises the tree formed by CMoveLine and CMoveNode: a line holds nodes, a node owns its
 * variations, and each variation links back to its parent line and to the index of the node it
 * branches from. The tests copy, move, insert, remove and transform parts of such trees, then
 * check node counts and walk the back links. Several destroy the source first, so that a link or
 * ownership left behind in it would show. The last test replays moves from a position to fill in
 * pieces and flags.
 */
#include "core/chess/MoveLine.h"
#include "core/chess/Position.h"
#include "core/chess/TextAnnotation.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <memory>

namespace talvorn {

namespace {

ChessMove Move(int from, int to, int promotion = 0) { return ChessMove(from, to, promotion); }

// Each move goes from one square number to the next, with no regard for legality. Different
// starting numbers keep lines apart: main line node 4 is 4 to 5, while the variation in MakeTree
// starts with 20 to 21.
void AppendMoves(CMoveLine& line, int count, int firstFrom)
{
    for (int i = 0; i < count; ++i)
        line.AppendNode(CMoveNode(Move(firstFrom + i, firstFrom + i + 1)));
}

// Main line of 10 moves; its 5th move has a variation of 3 moves whose 2nd
// move has a variation of 2 moves. 15 nodes in all.
std::unique_ptr<CMoveLine> MakeTree()
{
    auto main = std::make_unique<CMoveLine>();
    AppendMoves(*main, 10, 0);
    // The line and index passed here become the variation's back links, so the index has to match
    // the subscript. The node keeps ownership and the returned pointer only borrows the line.
    CMoveLine* variation = (*main)[4].AddVariation(main.get(), 4);
    AppendMoves(*variation, 3, 20);
    (*variation)[0].m_annotations.SetTextAfter(L"sideline", 0);
    CMoveLine* nested = (*variation)[1].AddVariation(variation, 1);
    AppendMoves(*nested, 2, 40);
    return main;
}

// Every variation's links name the line and index of the node that owns it.
void ExpectLinked(const CMoveLine& line)
{
    // Recursion covers nested variations too. The links of the outermost line are not looked at,
    // so a test that cares about them checks them itself.
    for (int i = 0; i < line.GetSize(); ++i) {
        for (const auto& variation : line[i].m_variations) {
            EXPECT_EQ(variation->GetParent(), &line);
            EXPECT_EQ(variation->GetBranchIndex(), i);
            ExpectLinked(*variation);
        }
    }
}

TEST(MoveNodeTest, ConstructionAndComparisons)
{
    CMoveNode null;
    EXPECT_TRUE(null.IsNullMove());
    EXPECT_EQ(null.m_piece, 0);

    CMoveNode a(Move(12, 28, 0));
    a.m_piece = 6;
    CMoveNode b = a;
    EXPECT_TRUE(a.IsSameMove(Move(12, 28)));
    // The promotion piece is part of the move, so equal squares are not enough.
    EXPECT_FALSE(a.IsSameMove(Move(12, 28, 2)));
    EXPECT_TRUE(a.IsIdentical(b));
    b.m_kingSideCastling = 1;
    b.m_annotations.SetTextAfter(L"note", 0);
    EXPECT_TRUE(a.IsIdentical(b)) << "castling flags and annotations are not compared";
    b.m_check = 1;
    EXPECT_FALSE(a.IsIdentical(b));
}

TEST(MoveNodeTest, VariationOperations)
{
    CMoveLine line;
    AppendMoves(line, 1, 0);
    CMoveNode& node = line[0];
    EXPECT_EQ(node.FindVariation(Move(12, 28)), -1);

    CMoveLine* e4 = node.AddVariation(&line, 0);
    e4->AppendNode(CMoveNode(Move(33, 35)));
    CMoveLine* d4 = node.AddVariation(&line, 0);
    d4->AppendNode(CMoveNode(Move(25, 27)));
    // The search goes by a variation's first move, while IndexOfVariation goes by the identity of
    // the line object.
    EXPECT_EQ(node.FindVariation(Move(25, 27)), 1);
    EXPECT_EQ(node.IndexOfVariation(d4), 1);

    node.SwapVariations(0, 1);
    EXPECT_EQ(node.IndexOfVariation(d4), 0);
    node.SwapVariations(1, 1);
    EXPECT_EQ(node.IndexOfVariation(e4), 1);

    // This destroys the line e4 points to, so the pointer must not be used from here on. The empty
    // line now in its place matches no move.
    node.SetVariationAt(1, std::make_unique<CMoveLine>());
    EXPECT_EQ(node.FindVariation(Move(33, 35)), -1);
    node.RemoveVariation(0);
    EXPECT_EQ(node.GetVariationCount(), 1);
    // One variation is left, so index 1 is already out of range.
    EXPECT_THROW(node.RemoveVariation(1), CInvalidArgException);
    EXPECT_THROW(line.GetAt(1), CInvalidArgException);
}

TEST(MoveLineTest, CountsNodesOfTheWholeTree)
{
    EXPECT_EQ(MakeTree()->CountNodes(), 15);
    EXPECT_EQ(CMoveLine().CountNodes(), 0);
}

TEST(MoveLineTest, DeepCopyKeepsShapeAndLinksIntoTheCopy)
{
    auto source = MakeTree();
    CMoveLine copy;
    copy.SetParent(nullptr, 7);
    copy.DeepCopy(*source);
    EXPECT_EQ(copy.GetBranchIndex(), 7) << "the copy's own links stay";
    EXPECT_EQ(copy.CountNodes(), 15);
    ExpectLinked(copy);
    const CMoveLine* variation = copy[4].GetVariation(0);
    EXPECT_NE(variation, source->GetAt(4).GetVariation(0));
    EXPECT_EQ(variation->GetBranchIndex(), 4);
    EXPECT_EQ(variation->GetAt(1).GetVariation(0)->GetBranchIndex(), 1);
    EXPECT_EQ(variation->GetAt(0).m_annotations.GetTextAfter(), L"sideline");

    source.reset();
    // The copy stands alone: walking it after the source is gone is clean
    // under the address sanitizer.
    EXPECT_EQ(copy.CountNodes(), 15);
    ExpectLinked(copy);
    EXPECT_TRUE(copy.HasAnnotations());
}

TEST(MoveLineTest, DeepCopyFromInsideItsOwnTree)
{
    auto tree = MakeTree();
    CMoveLine* variation = (*tree)[4].GetVariation(0);
    // The source belongs to the tree being overwritten, so its nodes have to be copied before the
    // old ones are released. The result is the variation's 3 moves plus the nested 2.
    tree->DeepCopy(*variation);
    EXPECT_EQ(tree->GetSize(), 3);
    EXPECT_EQ(tree->CountNodes(), 5);
    ExpectLinked(*tree);
}

TEST(MoveLineTest, OneLevelCopiesAreRelinkedAndIndependent)
{
    auto source = MakeTree();
    CMoveNode copy;
    // Copying a node goes one level deep: the variation's 3 moves come along, the 2 nested ones do
    // not.
    copy.AssignWithVariations((*source)[4]);
    ASSERT_EQ(copy.GetVariationCount(), 1);
    const CMoveLine* variation = copy.GetVariation(0);
    EXPECT_EQ(variation->GetSize(), 3);
    EXPECT_EQ(variation->GetAt(1).GetVariationCount(), 0) << "nested variations are not carried over";
    EXPECT_EQ(variation->GetParent(), nullptr) << "no link into the source before the node is placed";

    // Placing copies into a line links them to that line.
    CMoveLine target;
    AppendMoves(target, 2, 0);
    target.AppendNode((*source)[4]);
    // The ten nodes land at indexes 3 to 12, so the copied variation moves from branch index 4 to
    // 7 and must be relinked.
    target.AppendLine(*source);
    ExpectLinked(target);
    EXPECT_EQ(target.CountNodes(), 2 + 1 + 3 + 10 + 3);

    CMoveNode copied((*source)[4]);
    source.reset();
    EXPECT_EQ(target[2].GetVariation(0)->GetAt(0).m_annotations.GetTextAfter(), L"sideline");
    EXPECT_EQ(copied.GetVariation(0)->GetSize(), 3);
}

TEST(MoveLineTest, CopyMovesTakesNoVariationsAndKeepsOwnLinks)
{
    auto source = MakeTree();
    CMoveLine copy;
    copy.CopyMoves(*(*source)[4].GetVariation(0));
    EXPECT_EQ(copy.GetSize(), 3);
    EXPECT_EQ(copy.CountNodes(), 3);
    EXPECT_EQ(copy.GetParent(), nullptr);
}

TEST(MoveLineTest, TakeVariationsMovesOwnershipAndRelinks)
{
    auto source = MakeTree();
    CMoveLine* variation = (*source)[4].GetVariation(0);
    CMoveLine target;
    AppendMoves(target, 3, 0);
    // An empty variation is placed first to show that taking variations replaces those of the
    // target: the count afterwards is 1, not 2.
    target[2].AddVariation(&target, 2);
    target[2].TakeVariations((*source)[4], &target, 2);
    EXPECT_EQ((*source)[4].GetVariationCount(), 0);
    ASSERT_EQ(target[2].GetVariationCount(), 1);
    EXPECT_EQ(target[2].GetVariation(0), variation) << "the line object keeps its identity";
    EXPECT_EQ(variation->GetParent(), &target);
    EXPECT_EQ(variation->GetBranchIndex(), 2);
    source.reset();
    // Ownership passes with the full depth, unlike a copy: 3 own moves, 3 in the variation and 2
    // nested.
    EXPECT_EQ(target.CountNodes(), 3 + 3 + 2);
}

TEST(MoveLineTest, TakeMovesMovesRunsWithVariations)
{
    auto source = MakeTree();
    CMoveLine target;
    AppendMoves(target, 6, 50);
    target.TakeMoves(2, *source, 3, 4); // source nodes 3..6 replace target 2..5
    EXPECT_EQ(target.GetSize(), 6);
    EXPECT_TRUE(target[3].IsSameMove(Move(4, 5)));
    // Source node 4 is the second one taken from index 3, so it lands at 2 + 1 = 3 and its
    // variation's branch index must follow.
    EXPECT_EQ(target[3].GetVariationCount(), 1);
    ExpectLinked(target);
    EXPECT_EQ(source->GetSize(), 10);
    EXPECT_TRUE((*source)[4].IsSameMove(Move(4, 5))) << "source nodes keep their moves";
    EXPECT_EQ((*source)[4].GetVariationCount(), 0);

    // Taking from a line of one's own tree: a variation's moves replace the
    // main line, as line promotion does.
    auto tree = MakeTree();
    CMoveLine* variation = (*tree)[4].GetVariation(0);
    // The variation is owned by node 4, which is itself being replaced, so its nodes must be taken
    // out before that node lets go of it. Four main moves stay and three arrive, making 7, and the
    // nested 2 bring the count to 9.
    tree->TakeMoves(4, *variation, 0);
    EXPECT_EQ(tree->GetSize(), 7);
    EXPECT_EQ(tree->CountNodes(), 9);
    ExpectLinked(*tree);

    // Three nodes from index 5 would need 8, and the tree has 7. The next call fails on the other
    // side, since 7 lies past the end of a target of 6.
    EXPECT_THROW(target.TakeMoves(0, *tree, 5, 3), CInvalidArgException);
    EXPECT_THROW(target.TakeMoves(7, *tree, 0, 1), CInvalidArgException);
}

TEST(MoveLineTest, RemoveAndInsertKeepLinks)
{
    auto tree = MakeTree();
    // Removing and inserting ahead of a branching node shifts it, so the stored branch index has
    // to go from 4 to 2 and then to 3.
    tree->RemoveAt(0, 2);
    EXPECT_EQ(tree->GetSize(), 8);
    EXPECT_EQ((*tree)[2].GetVariation(0)->GetBranchIndex(), 2);
    tree->InsertNode(0, CMoveNode(Move(1, 2)));
    EXPECT_EQ((*tree)[3].GetVariation(0)->GetBranchIndex(), 3);
    ExpectLinked(*tree);
    EXPECT_THROW(tree->RemoveAt(8, 2), CInvalidArgException);

    // The variations still name the old line object as parent, so the move constructor has to
    // point them at the new one.
    CMoveLine moved(std::move(*tree));
    ExpectLinked(moved);
    EXPECT_EQ(moved.CountNodes(), 14);
}

TEST(MoveLineTest, SquareTransforms)
{
    auto tree = MakeTree();
    CMoveLine original;
    original.DeepCopy(*tree);

    tree->MirrorFiles();
    // The file sits in the upper three bits of a square, so XOR with 56 mirrors it: 0 becomes 56.
    EXPECT_EQ((*tree)[0].m_from, 0 ^ 56);
    tree->MirrorFiles();
    tree->MirrorRanks();
    tree->MirrorRanks();
    tree->TransposeSquares();
    // Transposing exchanges file and rank: 40 is file 5, rank 0 and becomes 0 * 8 + 5 = 5. The
    // check reads a nested node to show that the transform reaches every depth.
    EXPECT_EQ((*tree)[4].GetVariation(0)->GetAt(1).GetVariation(0)->GetAt(0).m_from, (40 & 7) * 8 + 40 / 8);
    tree->TransposeSquares();
    // Each transform has run twice by now and undoes itself, so the moves must equal the copy
    // taken at the start.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE((*tree)[i].IsIdentical(original[i]));
    EXPECT_TRUE((*tree)[4].GetVariation(0)->GetAt(1).GetVariation(0)->GetAt(1).IsIdentical(
        original[4].GetVariation(0)->GetAt(1).GetVariation(0)->GetAt(1)));

    CMoveLine promotion;
    CMoveNode node(Move(38, 39, 2)); // e7-e8=Q
    node.m_piece = 6;
    promotion.AppendNode(std::move(node));
    // Pieces change colour by 8, so 6 becomes 14 and the promotion piece 2 becomes 10. Ranks are
    // mirrored within the file: 38 to 33 and 39 to 32.
    promotion.SwapColours();
    EXPECT_EQ(promotion[0].m_promotion, 10);
    EXPECT_EQ(promotion[0].m_piece, 14);
    EXPECT_EQ(promotion[0].m_from, 33);
    EXPECT_EQ(promotion[0].m_to, 32);
}

TEST(MoveLineTest, AppendNullMove)
{
    CMoveLine line;
    line.AppendNullMove(1);
    line.AppendNullMove(0);
    EXPECT_TRUE(line[0].IsNullMove());
    EXPECT_EQ(line[0].m_piece, 14);
    EXPECT_EQ(line[1].m_piece, 6);
}

TEST(MoveLineTest, HasAnnotationsLooksIntoVariations)
{
    auto tree = MakeTree();
    EXPECT_TRUE(tree->HasAnnotations());
    EXPECT_TRUE((*tree)[4].HasAnnotations());
    EXPECT_FALSE((*tree)[3].HasAnnotations());
    (*tree)[4].GetVariation(0)->GetAt(0).m_annotations.DeleteAll();
    // That text was the only annotation in the tree, so the main line now reports none either.
    EXPECT_FALSE(tree->HasAnnotations());
}

} // namespace

namespace {

TEST(MoveLineTest, RecomputeFlagsReplaysLinesAndVariations)
{
    // 1.e4 e5 2.Qh5 Nc6 3.Bc4 Nf6 4.Qxf7#, and 4.Bxf7+ as a variation.
    const ChessMove moves[] = {ChessMove(33, 35), ChessMove(38, 36), ChessMove(24, 60), ChessMove(15, 21),
                               ChessMove(40, 19), ChessMove(55, 45), ChessMove(60, 46)};
    CPosition start;
    start.SetStartPosition();
    CMoveLine line;
    for (const ChessMove& move : moves)
        line.AppendNode(CMoveNode(move));
    // A variation replaces the move it hangs on, so this one is replayed from the position before
    // 4.Qxf7, with the bishop still on c4.
    CMoveLine* variation = line[6].AddVariation(&line, 6);
    variation->AppendNode(CMoveNode(ChessMove(19, 46)));
    // The broken line hangs on an early node to show that its failure does not disturb the replay
    // of the main line after it.
    CMoveLine* garbage = line[2].AddVariation(&line, 2);
    garbage->AppendNode(CMoveNode(ChessMove(27, 28))); // no piece on d4
    garbage->AppendNode(CMoveNode(ChessMove(99, 12)));

    line.RecomputeFlags(start);
    EXPECT_EQ(line[0].m_piece, 6);
    EXPECT_EQ(line[3].m_piece, 11);
    EXPECT_EQ(line[6].m_piece, 2);
    EXPECT_TRUE(line[6].m_capture && line[6].m_check && line[6].m_mate);
    const CMoveNode& bishop = variation->GetAt(0);
    EXPECT_EQ(bishop.m_piece, 4);
    EXPECT_TRUE(bishop.m_capture && bishop.m_check);
    // After the bishop's check the king can still go to e7, a square the queen covers when she
    // captures on f7.
    EXPECT_FALSE(bishop.m_mate);
    EXPECT_EQ(garbage->GetAt(0).m_piece, 0) << "a move that cannot be played stops its line";
    EXPECT_FALSE(line[5].m_mate);
}

} // namespace

} // namespace talvorn
