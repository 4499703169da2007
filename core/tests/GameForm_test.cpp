// The whole binary game form on CGame: the exact image of an empty game, a
// game with every stored part read back equal, the current node, and data
// cut anywhere.

#include "core/binary/GameForm.h"
#include "core/binary/GameHeaderForm.h"
#include "core/binary/GameMoveCoder.h"
#include "core/binary/GameTraining.h"
#include "core/binary/MoveTreeForm.h"
#include "core/tests/GameFormTestGame.h"
#include "core/tests/MoveTreeCompare.h"
#include "core/util/BinaryStream.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace talvorn {

namespace {

using Bytes = std::vector<unsigned char>;

// Writes into a fresh memory file, so index 0 of the result is the first byte of the form. Tests
// below patch and cut the data by such offsets.
Bytes GameBytes(const CGame& game)
{
    CMemFile file;
    WriteGameForm(file, game);
    return file.Bytes();
}

// Every node of `part` stands at the same place in `whole` with the same move.
bool IsPartOf(const CMoveLine& part, const CMoveLine& whole)
{
    // A shorter line is accepted because reading may stop early, but a longer one would hold moves
    // that were not written. Variation counts follow the same rule, and variations are matched by
    // index, so a skipped one makes the later ones fail.
    if (part.GetSize() > whole.GetSize()) return false;
    for (int i = 0; i < part.GetSize(); ++i) {
        if (!(part[i].GetMove() == whole[i].GetMove()) || part[i].GetVariationCount() > whole[i].GetVariationCount())
            return false;
        for (int v = 0; v < part[i].GetVariationCount(); ++v)
            if (!IsPartOf(*part[i].GetVariation(v), *whole[i].GetVariation(v))) return false;
    }
    return true;
}

// The game comes back with its current node still in the innermost variation, where BuildRichGame
// leaves it; the tests of the stored current node rely on that.
CGame RichGame()
{
    CGame game{CPosition(std::wstring_view(kRichGameStart))};
    BuildRichGame(game);
    return game;
}

} // namespace

TEST(GameForm, EmptyGameImage)
{
    const CGame game;
    CMemFile header;
    // The header bytes come from the header writer itself, so this test fixes the frame around the
    // header and not the header's own layout.
    WriteGameHeader(header, game.Header());
    Bytes expected = {0, 0, 0, 0, 0, 0, 0, 0};
    expected.insert(expected.end(), header.Bytes().begin(), header.Bytes().end());
    const Bytes tail = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(GameBytes(game), expected);

    CMemFile file(expected);
    CGame read;
    EXPECT_TRUE(ReadGameForm(file, read));
    // The reader must stop exactly at the end of the form, neither short of it nor beyond, so that
    // data stored behind a game can be read next.
    EXPECT_EQ(file.GetPosition(), expected.size());
    EXPECT_FALSE(read.IsSetUp());
    EXPECT_TRUE(read.GetMainLine().IsEmpty());
    EXPECT_TRUE(read.GetRootNode().m_annotations.IsEmpty());
}

TEST(GameForm, RichGameReadsBackEqual)
{
    const CGame game = RichGame();
    // The path has one entry for the main line and one for each of the three nested variations. A
    // shallower current node would make the comparison of ordinals and paths below much weaker.
    ASSERT_EQ(game.GetPath().size(), 4u) << "the current node is three variations deep";
    const Bytes bytes = GameBytes(game);

    CMemFile file(bytes);
    CGame read;
    ASSERT_TRUE(ReadGameForm(file, read));
    EXPECT_EQ(file.GetPosition(), bytes.size());
    EXPECT_TRUE(read.Header() == game.Header());
    EXPECT_TRUE(read.IsSetUp());
    EXPECT_TRUE(read.GetStartPosition() == game.GetStartPosition());
    EXPECT_EQ(read.GetStartMoveNumber(), 7);
    EXPECT_TRUE(SameAnnotationKinds(read.GetRootNode().m_annotations, game.GetRootNode().m_annotations));
    EXPECT_TRUE(SameMoveTree(read.GetMainLine(), game.GetMainLine()));
    EXPECT_EQ(read.GetCurrentNodeOrdinal(), game.GetCurrentNodeOrdinal());
    EXPECT_EQ(read.GetPath().size(), 4u);
    EXPECT_TRUE(read.GetCurrentPosition() == game.GetCurrentPosition());
    // Writing the read game again covers stored values that the comparisons above do not look at
    // one by one.
    EXPECT_EQ(GameBytes(read), bytes);

    // A few values by kind, beyond the bytes written back.
    const CMoveLine& main = read.GetMainLine();
    EXPECT_EQ(main[0].m_annotations.GetText(AnnotationTextBefore, 1), L"Jetzt rochieren");
    EXPECT_EQ(main[0].m_annotations.GetText(AnnotationTextAfter, 0), L"Safe \uE002");
    EXPECT_EQ(main[1].m_annotations.GetMoveTime(), 65430);
    EXPECT_EQ(main[1].m_annotations.GetEval()->score, 35);
    EXPECT_EQ(main[2].m_annotations.GetMedals(), 0x5u);
    EXPECT_EQ(main[2].m_annotations.GetArrows()->size(), 2u);
    // Checks two moves with known effects: h7h6 gives no check, and g5f6 takes the knight on f6.
    EXPECT_TRUE(main[3].m_check == 0 && main[4].m_capture != 0) << "move data completed";
    // Follows 7. a3, its reply a6 and the alternative a5, the move on which BuildRichGame puts the
    // choice question.
    const CTrainingQuestion* choice =
        GetTrainingQuestion(main[0].GetVariation(0)->GetAt(1).GetVariation(0)->GetAt(0).m_annotations);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->m_kind, TrainingChoiceQuestion);
    EXPECT_TRUE(choice->HasSameContent(
        *GetTrainingQuestion(game.GetMainLine()[0].GetVariation(0)->GetAt(1).GetVariation(0)->GetAt(0).m_annotations)));
}

TEST(GameForm, RootWithTwoTextsAfterGivesTheSecondToTheFirstMove)
{
    CGame game;
    Play(game, {"e2e4"});
    CAnnotationList& root = game.GetRootNode().m_annotations;
    // Both texts have the same type and language, so their order alone decides which one stays
    // with the root. The other comes back as the text before e2e4, so it is moved rather than
    // lost.
    root.Add(std::make_unique<CTextAnnotation>(AnnotationTextAfter, LanguageText{L"first", 0}));
    root.Add(std::make_unique<CTextAnnotation>(AnnotationTextAfter, LanguageText{L"second", 0}));

    CMemFile file(GameBytes(game));
    CGame read;
    ASSERT_TRUE(ReadGameForm(file, read));
    EXPECT_EQ(read.GetRootNode().m_annotations.GetCount(), 1);
    EXPECT_EQ(read.GetRootNode().m_annotations.GetTextAfter(), L"first");
    EXPECT_EQ(read.GetMainLine()[0].m_annotations.GetTextBefore(), L"second");
}

TEST(GameForm, StoredOrdinalPlacesTheGame)
{
    CGame game;
    Play(game, {"e2e4", "e7e5"});
    game.GoToNode(game.GetMainLine(), 1);
    // The new move becomes the current node, which is the node whose ordinal gets written.
    game.NewVariation(Legal(game, "c7c5"));
    const Bytes bytes = GameBytes(game);
    ASSERT_EQ(bytes[0], 3) << "the variation's move follows the two main-line moves";

    struct Case {
        uint32_t ordinal;
        size_t pathLength;
        int ply;
    };
    // Ordinal 0 is the start, 2 is e7e5 and 3 is c7c5, which is also at ply 2 but needs a second
    // path entry. The tree has three moves, so 4 and the two huge values, negative as signed
    // 32-bit numbers, fall back to the start while the read still succeeds.
    const Case cases[] = {{0, 1, 0}, {2, 1, 2}, {3, 2, 2}, {4, 1, 0}, {0x80000000u, 1, 0}, {0xFFFFFFFFu, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ordinal);
        Bytes patched = bytes;
        CMemFile ordinal;
        WriteRaw32(ordinal, c.ordinal);
        // The ordinal fills the first four bytes of the form, so overwriting them leaves the rest
        // of the game intact.
        std::copy(ordinal.Bytes().begin(), ordinal.Bytes().end(), patched.begin());
        CMemFile file(patched);
        CGame read;
        ASSERT_TRUE(ReadGameForm(file, read));
        EXPECT_EQ(read.GetPath().size(), c.pathLength);
        EXPECT_EQ(read.GetCurrentPly(), c.ply);
    }
}

TEST(GameForm, OrdinalOfATreeTheFormCannotHoldWholeIsTheStart)
{
    // The 256th variation of 1... e5 is left out, which would move the
    // ordinal of 1. d4 onto 1... d5.
    CGame game;
    Play(game, {"e2e4", "e7e5"});
    CMoveLine& main = game.GetMainLine();
    const ChessMove c5 = Mv("c7c5");
    // The <= adds one variation more than the form stores. They are put on the node directly and
    // all repeat the same move, since only their number matters.
    for (int v = 0; v <= kMaxStoredVariations; ++v)
        main[1].AddVariation(&main, 1)->AppendNode(CMoveNode(c5));
    game.GoToNode(main, 0);
    game.NewVariation(Legal(game, "d2d4"));
    CMoveLine& d4 = game.GetCurrentLine();
    Play(game, {"d7d5"});
    // With 256 variations the current move would be node 2 + 256 + 1 = 259. With 255 read back, 1.
    // d4 is 258 and 259 is its reply d7d5, a valid node but the wrong one.
    game.GoToNode(d4, 1);

    CMemFile file(GameBytes(game));
    CGame read;
    ASSERT_TRUE(ReadGameForm(file, read));
    EXPECT_EQ(read.GetMainLine()[1].GetVariationCount(), kMaxStoredVariations);
    // The ordinal is given up rather than shifted, so the reader lands on the start and not on a
    // neighbouring move.
    EXPECT_EQ(read.GetCurrentPly(), 0);
}

TEST(GameForm, DataCutAnywhereIsReportedAndHoldsNoWrongMove)
{
    // The last move's to byte cut off reads as a1, where the bishop on b2
    // may go as well; a long comment keeps the node count plausible.
    CGame bishop;
    // The order of moves matters: a1a3 empties a1 and b2b3 makes room for the bishop on b2. That
    // makes b2a1 a legal move, so a legality check alone could not tell it from the real b2c3.
    Play(bishop, {"a2a4", "e7e5", "a1a3", "d7d5", "b2b3", "g8f6", "c1b2", "b8c6", "b2c3"});
    bishop.GetMainLine()[0].m_annotations.SetTextAfter(std::wstring(40, L'x'), 0);

    for (const CGame& game : {RichGame(), bishop}) {
        const Bytes bytes = GameBytes(game);
        // The loop stops one byte short of the full size, so every length tried is incomplete and
        // must be reported as a failure.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            CMemFile file(bytes.data(), cut);
            CGame read;
            ASSERT_FALSE(ReadGameForm(file, read)) << cut;
            // A failed read may leave the moves it got so far, but they must match the original
            // from the start. If any are left, the start position must be right too, and the game
            // stands at ply 0 because the stored current node is not applied.
            ASSERT_TRUE(IsPartOf(read.GetMainLine(), game.GetMainLine())) << cut;
            ASSERT_TRUE(read.GetMainLine().IsEmpty() || read.GetStartPosition() == game.GetStartPosition()) << cut;
            ASSERT_EQ(read.GetCurrentPly(), 0) << cut;
        }
    }
    // The end block may hold more than this system writes; it is passed over.
    const Bytes bytes = GameBytes(bishop);
    // An ordinary form ends with a four-byte length of zero. It is replaced by length 3 and three
    // bytes to skip; 0x5A lies outside the block and marks where the next read must begin.
    Bytes longer(bytes.begin(), bytes.end() - 4);
    const Bytes endBlock = {3, 0, 0, 0, 'a', 'b', 'c', 0x5A};
    longer.insert(longer.end(), endBlock.begin(), endBlock.end());
    CMemFile file(longer);
    CGame read;
    EXPECT_TRUE(ReadGameForm(file, read));
    EXPECT_EQ(ReadU8(file), 0x5A);
}

TEST(GameForm, TreeAndStartMembers)
{
    const CGame game = RichGame();
    CMemFile tree;
    WriteGameTree(tree, game);
    tree.SeekToBegin();
    CGame read;
    ASSERT_TRUE(ReadGameTree(tree, read));
    EXPECT_TRUE(SameMoveTree(read.GetMainLine(), game.GetMainLine()));
    // The tree alone carries no current node, so the game stands at the start although the source
    // is deep in a variation.
    EXPECT_EQ(read.GetCurrentPly(), 0);

    // Reading a start replaces the start position and drops the moves.
    CMemFile start;
    CGame standard;
    WriteGameStart(start, standard);
    EXPECT_EQ(start.Bytes(), Bytes{1});
    start.SeekToBegin();
    // The target still holds the rich game's moves and set-up start, so the checks below show that
    // both are really replaced.
    ASSERT_TRUE(ReadGameStart(start, read));
    EXPECT_FALSE(read.IsSetUp());
    EXPECT_TRUE(read.GetMainLine().IsEmpty());
    EXPECT_TRUE(read.GetCurrentPosition() == standard.GetStartPosition());
}

TEST(GameForm, CompactCodecOfAGame)
{
    const CGame game = RichGame();
    CGameMoveCoder coder = CGameMoveCoder::Native();
    std::vector<uint8_t> stream;
    coder.EncodeGame(game, stream);

    CGame decoded{game.GetStartPosition()};
    // The move played beforehand must be gone after decoding. If it stayed, the node count would
    // exceed that of the source.
    Play(decoded, {"a2a3"});
    ASSERT_TRUE(coder.DecodeGame(decoded, stream.data(), stream.size()));
    EXPECT_EQ(decoded.GetMainLine().CountNodes(), game.GetMainLine().CountNodes());
    // The variations beginning a2a3 and h2h3 both hang on the first move.
    EXPECT_EQ(decoded.GetMainLine()[0].GetVariationCount(), 2);
    EXPECT_EQ(decoded.GetCurrentPly(), 0);
    EXPECT_TRUE(decoded.GetCurrentPosition() == game.GetStartPosition());

    CGame empty;
    // An empty stream counts as a valid game without moves, even with a null pointer.
    EXPECT_TRUE(coder.DecodeGame(empty, nullptr, 0));
    EXPECT_TRUE(empty.GetMainLine().IsEmpty());

    // This second encoding takes a start position and a line instead of a game. The stream is
    // decoded into a game given the same start, and the check covers the length of the main line.
    const std::vector<uint8_t> record = EncodeMoveBytes(game.GetStartPosition(), game.GetMainLine());
    CGame online{game.GetStartPosition()};
    ASSERT_TRUE(CGameMoveCoder::DecodeMoveBytes(online, record.data(), record.size()));
    EXPECT_EQ(online.GetMainLine().GetSize(), game.GetMainLine().GetSize());
}

TEST(GameForm, TrainingQuestionsOfAGame)
{
    CGame game;
    EXPECT_FALSE(HasTrainingQuestions(game, false));
    // Fool's mate: the mate line gives a question at the start and on the
    // second move.
    Play(game, {"f2f3", "e7e5", "g2g4", "d8h4"});
    CTrainingQuestion::CollectFromGame(game);
    // With true the query asks for questions still unanswered, with false for questions of either
    // state. Both therefore differ once the answers are marked below.
    EXPECT_TRUE(HasTrainingQuestions(game, true));
    int count = 0;
    // The total is returned while the number of questions comes back through the second argument.
    EXPECT_EQ(CountTrainingQuestions(game, count), 15);
    EXPECT_EQ(count, 2);
    EXPECT_NE(GetTrainingQuestion(game.GetRootNode().m_annotations), nullptr);
    EXPECT_NE(GetTrainingQuestion(game.GetMainLine()[1].m_annotations), nullptr);

    // Both questions have to be marked, since a single unanswered one would keep the first query
    // true.
    GetTrainingQuestion(game.GetRootNode().m_annotations)->m_answered = 1;
    GetTrainingQuestion(game.GetMainLine()[1].m_annotations)->m_answered = 1;
    EXPECT_FALSE(HasTrainingQuestions(game, true));
    EXPECT_TRUE(HasTrainingQuestions(game, false));
}

} // namespace talvorn
