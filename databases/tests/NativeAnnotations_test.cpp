/*
 * Checks how a game's annotations are stored as one block and put back on its moves.
 * WriteAnnotations writes the block at a given offset and returns the slot length to keep for it;
 * ReadAnnotations applies the block to a game that has the moves but no annotations, while
 * ReadAnnotationBlock gives the raw records with their stored move numbers. These numbers are the
 * sole link between an annotation and its move, so writer and reader must count the moves in the
 * same order.
 */
#include "databases/native/NativeAnnotations.h"

#include "core/chess/MoveEntryAction.h"
#include "core/tests/GameFormTestGame.h"
#include "core/tests/MoveTreeCompare.h"
#include "platform/MemFile.h"

#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace talvorn;
using namespace nativetest;

namespace {

// Compares the start's annotations, then those of each move, by their encoded bytes. The size
// check must come before the loop, which indexes both lists; if it fails, it leaves this helper
// but not the calling test.
void ExpectSameAnnotations(const CGame& a, const CGame& b)
{
    EXPECT_EQ(RecordBytes(a.GetRootNode().m_annotations), RecordBytes(b.GetRootNode().m_annotations));
    std::vector<const CMoveNode*> first;
    std::vector<const CMoveNode*> second;
    NumberGameNodes(a, first);
    NumberGameNodes(b, second);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(RecordBytes(first[i]->m_annotations), RecordBytes(second[i]->m_annotations)) << "node " << i;
}

// The game's moves without annotations, as the game data file gives them.
CGame MovesOnly(const CGame& game)
{
    // The time control is cleared along with the annotations because it is stored in the block as
    // well; left in the header, it would hide a failed read. The const_cast is allowed since the
    // nodes belong to the local, non-const copy.
    CGame copy(game);
    copy.GetRootNode().m_annotations.DeleteAll();
    std::vector<const CMoveNode*> nodes;
    NumberGameNodes(copy, nodes);
    for (const CMoveNode* node : nodes)
        const_cast<CMoveNode*>(node)->m_annotations.DeleteAll();
    CGameHeader header = copy.GetHeader();
    header.m_timeControl.RemoveAll();
    copy.SetHeader(header);
    return copy;
}

// The stream comes first so that it outlives the file opened on it. A new file is 26 bytes long,
// which is why the tests put their first block at offset 26.
struct AnnotationsFile {
    CMemFile stream;
    CNativeDataFile file;
    AnnotationsFile() { file.OpenStream(stream, true, L"x.kra"); }
};

TEST(NativeAnnotations, EveryKindRoundTripsThroughABlock)
{
    CGame game{CPosition(kRichGameStart)};
    BuildRichGame(game);
    CGameHeader header = game.GetHeader();
    header.m_timeControl.Add({5400000, 30000, 40});
    header.m_medals = 0x5 | 0x100; // 0x100 is carried by no node
    game.SetHeader(header);
    SetTrainingQuestion(game.GetMainLine()[0].m_annotations, CTrainingQuestion());

    AnnotationsFile kra;
    const uint32_t slot = WriteAnnotations(kra.file, game, 41, 26, kAppendSlot);
    EXPECT_EQ(slot, kAppendSlot);
    CGame back = MovesOnly(game);
    ReadAnnotations(kra.file, back, 41, 26, -1);
    EXPECT_EQ(back.Header().m_timeControl, header.m_timeControl);
    EXPECT_TRUE(SameMoveTree(back.GetMainLine(), game.GetMainLine(), false));
    // The header's medal bits missing in the tree were added at the start.
    CGame expected(game);
    expected.GetRootNode().m_annotations.AddMedals(0x100);
    ExpectSameAnnotations(back, expected);

    // Stored numbers: the first move's question with 1, the time control
    // and the start's text with -1.
    NumberedAnnotations raw;
    ReadAnnotationBlock(kra.file, raw, 41, 26, -1);
    ASSERT_FALSE(raw.empty());
    EXPECT_EQ(raw[0]->GetType(), AnnotationTimeControl);
    EXPECT_EQ(raw[0]->m_moveNumber, -1);
    const auto question =
        std::find_if(raw.begin(), raw.end(), [](const auto& a) { return a->GetType() == AnnotationTrainingQuestion; });
    ASSERT_NE(question, raw.end());
    EXPECT_EQ((*question)->m_moveNumber, 1);

    // Another game's number: the block is not this game's.
    raw.clear();
    // The block carries number 41, so asking for 40 yields nothing. Once its number is rewritten,
    // the same bytes answer to 40.
    ReadAnnotationBlock(kra.file, raw, 40, 26, -1);
    EXPECT_TRUE(raw.empty());
    ASSERT_TRUE(RewriteBlockGameNumber(kra.file, 26, 40));
    ReadAnnotationBlock(kra.file, raw, 40, 26, -1);
    EXPECT_FALSE(raw.empty());
}

TEST(NativeAnnotations, VariationsOfLaterMovesAreNumberedFirst)
{
    CGame game;
    Play(game, {"e2e4", "e7e5", "g1f3", "b8c6"});
    // Index 1 is e7e5, and the game now stands before it with Black to move, so c7c5 becomes an
    // alternative to e7e5. The numbering then gives 0 to 3 to the main line, 4 to g8f6, and 5 and
    // 6 to c7c5 and its reply.
    game.GoToNode(game.GetMainLine(), 1);
    game.EnterMoveWithAction(Legal(game, "c7c5"), MoveEntryAction::NewVariation, 0); // at move 1
    Play(game, {"g1f3"});
    game.GoToNode(game.GetMainLine(), 3);
    game.EnterMoveWithAction(Legal(game, "g8f6"), MoveEntryAction::NewVariation, 0); // at move 3
    std::vector<const CMoveNode*> nodes;
    NumberGameNodes(game, nodes);
    ASSERT_EQ(nodes.size(), 7u);
    const CMoveLine& main = game.GetMainLine();
    EXPECT_EQ(nodes[3], &main[3]);
    EXPECT_EQ(nodes[4], &(*main[3].GetVariation(0))[0]); // g8f6
    EXPECT_EQ(nodes[5], &(*main[1].GetVariation(0))[0]); // c7c5
    EXPECT_EQ(nodes[6], &(*main[1].GetVariation(0))[1]);
}

TEST(NativeAnnotations, SlotsGrowWithSpareAndKeepWhenTheyFit)
{
    CGame game;
    Play(game, {"e2e4", "e7e5"});
    AnnotationsFile kra;
    // Nothing stored: no block.
    EXPECT_EQ(WriteAnnotations(kra.file, game, 0, 26, 0), 0u);
    EXPECT_EQ(kra.stream.GetLength(), 26u);

    game.GetMainLine()[0].m_annotations.SetTextAfter(L"Best by test", 0);
    const uint32_t slot = WriteAnnotations(kra.file, game, 0, 26, 0);
    // One byte is enough because this block is shorter than 256 bytes. The slot adds 2048 spare
    // bytes to it: a block of 60 bytes would get a slot of 2108.
    const uint64_t blockLength = kra.stream.Bytes()[26 + 13]; // low byte of the block length
    EXPECT_EQ(slot, blockLength + 2048);
    EXPECT_EQ(kra.stream.GetLength(), 26u + slot);
    // A following block, then a rewrite that still fits.
    CGame other;
    Play(other, {"d2d4"});
    other.GetMainLine()[0].m_annotations.SetSymbol(1);
    // Placed right behind the first slot, so a rewrite of the first game that ran past its slot
    // would damage this block. The last check reads it back to show that it did not.
    WriteAnnotations(kra.file, other, 1, 26 + slot, kAppendSlot);
    const uint64_t length = kra.stream.GetLength();
    // A second annotation lengthens the block by far less than the spare room, so slot and file
    // length stay as they were.
    game.GetMainLine()[1].m_annotations.SetSymbol(2);
    EXPECT_EQ(WriteAnnotations(kra.file, game, 0, 26, slot), slot);
    EXPECT_EQ(kra.stream.GetLength(), length);
    CGame back = MovesOnly(other);
    ReadAnnotations(kra.file, back, 1, 26 + slot, -1);
    ExpectSameAnnotations(back, other);
}

TEST(NativeAnnotations, DamagedBlocksEndEarly)
{
    CGame game;
    Play(game, {"e2e4", "e7e5"});
    game.GetMainLine()[0].m_annotations.SetSymbol(1);
    game.GetMainLine()[1].m_annotations.SetSymbol(2);
    AnnotationsFile kra;
    WriteAnnotations(kra.file, game, 0, 26, kAppendSlot);
    std::vector<unsigned char> bytes = kra.stream.Bytes();
    // The second record claims 4 bytes: under its own header.
    const size_t second = 26 + 14 + (bytes[26 + 14 + 4] << 8 | bytes[26 + 14 + 5]);
    // A record keeps its length in bytes 4 and 5, high byte first, and that length includes the 6
    // bytes up to there. A claim of 4 is therefore impossible, and reading stops with the first
    // record kept.
    bytes[second + 4] = 0;
    bytes[second + 5] = 4;
    CMemFile damaged(bytes);
    CNativeDataFile file;
    file.OpenStream(damaged, false, L"x.kra");
    NumberedAnnotations raw;
    ReadAnnotationBlock(file, raw, 0, 26, -1);
    EXPECT_EQ(raw.size(), 1u);
    // A record running past the slot ends the block too.
    raw.clear();
    // This reads the undamaged file, so only the slot length can end the block. Its 20 bytes hold
    // the 14-byte block header and the first 6 bytes of a record, but not the rest of it.
    ReadAnnotationBlock(kra.file, raw, 0, 26, 14 + 6);
    EXPECT_TRUE(raw.empty());
}

} // namespace
