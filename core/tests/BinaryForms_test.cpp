/*
 * Pins the exact bytes of the packed boards, set-up block, dates and move tree, then reads them
 * back and feeds the readers damaged input. Square numbers run up the files, file * 8 + rank with
 * a1 = 0, so e1 is 32 and e8 is 39; board offsets and move bytes rest on that. The tree tests
 * build a Tree, turn it into bytes with TreeBytes and read those into a second Tree. Writing that
 * one again and comparing bytes stands in for a deep comparison of the trees. A reader given bad
 * data has to return false and leave a defined result, which the damage tables spell out.
 */
#include "core/binary/DateForms.h"
#include "core/binary/MoveTreeForm.h"
#include "core/binary/PackedBoard.h"
#include "core/binary/PositionBlocks.h"
#include "core/binary/TrainingAnnotation.h"
#include "core/chess/AnnotationList.h"
#include "core/chess/MoveLine.h"
#include "core/chess/Position.h"
#include "core/chess/TextAnnotation.h"
#include "core/util/BinaryStream.h"
#include "platform/MemFile.h"
#include "core/tests/ChessTestHelpers.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace talvorn {

namespace {

// Serves both as input for the reader and as the form in which two trees are compared: equal bytes
// mean equal moves, annotations and nesting, as far as the format stores them.
std::vector<unsigned char> TreeBytes(bool setUp, const CPosition& start, const CAnnotationList& root,
                                     const CMoveLine& main)
{
    CMemFile file;
    WriteMoveTree(file, setUp, start, root, main);
    return file.TakeBytes();
}

// Annotations of every kind on one list.
void Annotate(CAnnotationList& list, int seed)
{
    list.SetTextAfter(L"after " + std::to_wstring(seed), 0);
    list.SetTextAfter(L"nach", 3);
    list.SetTextBefore(L"before", 0);
    list.SetSymbols(0, 1, 14);
    list.SetColouredSquares({{ColourGreen, Sq("e4")}, {ColourRed, Sq("d5")}});
    list.SetArrows({{Mv("e2", "e4"), ColourYellow}});
    list.SetDiagram(true);
    list.SetMoveTime(61000 + seed);
    list.SetEval(35, 12, L"+0.35");
    list.SetMedals(0x5);
    CTrainingQuestion question;
    question.m_question = CTrainingText(L"What now?");
    question.AddAnswer(Mv("g1", "f3"), L"develop", 10);
    SetTrainingQuestion(list, question);
}

// Holds the four values that WriteMoveTree takes and ReadMoveTree fills, so a test can keep the
// written and the read tree side by side.
struct Tree {
    bool setUp = true;
    CPosition start;
    CAnnotationList root;
    CMoveLine main;
};

// A set-up start (Black to move, castling and en passant), annotations on
// the root and on moves, and variations three levels deep.
void BuildTree(Tree& tree)
{
    // The clock fields "0 12" give a move number other than 1, so the round trip shows that the
    // number is stored too.
    tree.start = CPosition(std::wstring_view(L"r3k2r/ppp2ppp/8/3pP3/8/8/PPP2PPP/R3K2R w KQkq d6 0 12"));
    tree.root.SetTextAfter(L"root comment", 0);
    // Starts with the en-passant capture on d6 and ends with castling on both wings, moves whose
    // side effects can't be seen from their two squares alone.
    for (const ChessMove& move : {Mv("e5", "d6"), Mv("c7", "d6"), Mv("e1", "g1"), Mv("e8", "c8")})
        tree.main.AppendNode(CMoveNode(move));
    Annotate(tree.main[0].m_annotations, 1);
    // The arguments are the line that holds the node and the node's index in it. The variation
    // replaces that node's move, so e8g8 is an alternative to c7d6 and has to be legal in the
    // position after e5d6.
    CMoveLine* v1 = tree.main[1].AddVariation(&tree.main, 1);
    for (const ChessMove& move : {Mv("e8", "g8"), Mv("e1", "c1")})
        v1->AppendNode(CMoveNode(move));
    Annotate((*v1)[1].m_annotations, 2);
    CMoveLine* v2 = (*v1)[1].AddVariation(v1, 1);
    v2->AppendNode(CMoveNode(Mv("a2", "a4")));
    CMoveLine* v3 = (*v2)[0].AddVariation(v2, 0);
    v3->AppendNode(CMoveNode(Mv("h2", "h4")));
    // A second variation on the same node makes the order of siblings part of the round trip. The
    // tree now has 4 + 2 + 1 + 1 + 1 = 9 nodes.
    tree.main[1].AddVariation(&tree.main, 1)->AppendNode(CMoveNode(Mv("b7", "b5")));
}

} // namespace

// Two squares share a byte in the 32-byte form, the lower square in the high nibble. Rook 5 and
// pawn 6 on a1 and a2 give 0x56; black adds 8, so a7 and a8 give 0xED.
TEST(PackedBoard, Fixtures)
{
    CPosition start;
    start.SetStartPosition();
    uint8_t packed[32];
    EncodePackedBoard256(start.m_board, packed);
    EXPECT_EQ(packed[0], 0x56) << "a1 rook in the high nibble, a2 pawn in the low";
    EXPECT_EQ(packed[3], 0xED) << "a7 black pawn, a8 black rook";

    uint8_t board[64] = {};
    board[Sq("e1")] = kKing;
    board[Sq("e8")] = kKing | kBlack;
    uint8_t small[24];
    ASSERT_TRUE(EncodePackedBoard192(board, small));
    // An empty square takes one 0 bit, a man takes a 1 bit and its four-bit code. Files a to d are
    // 32 zero bits, four bytes. Then e1 gives 1 0001, e2 to e7 six zeros and e8 1 1001, which is
    // 10001000 00011001 or 0x88 0x19.
    const uint8_t expected[24] = {0, 0, 0, 0, 0x88, 0x19};
    EXPECT_EQ(std::vector<uint8_t>(small, small + 24), std::vector<uint8_t>(expected, expected + 24));

    // With 32 men the bits come to 32 * 5 + 32 * 1 = 192, exactly 24 bytes. One man more needs 33
    // * 5 + 31 = 196, so the encoder has to refuse.
    uint8_t full[64];
    std::fill(full, full + 64, static_cast<uint8_t>(kPawn));
    EXPECT_FALSE(EncodePackedBoard192(full, small)) << "more than 32 men";
}

TEST(PackedBoard, RoundTrips)
{
    const wchar_t* fens[] = {
        L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        L"r3k2r/ppp2ppp/8/3pP3/8/8/PPP2PPP/R3K2R w KQkq d6 0 1",
        L"8/8/8/8/8/8/8/K6k b - - 0 1",
    };
    for (const wchar_t* fen : fens) {
        const CPosition position{std::wstring_view(fen)};
        uint8_t big[32];
        uint8_t small[24];
        EncodePackedBoard256(position.m_board, big);
        ASSERT_TRUE(EncodePackedBoard192(position.m_board, small));
        CPosition a, b;
        // The packed bytes hold the men only. Side to move, castling rights and en-passant file
        // travel separately, and the caller has to hand them back for the positions to compare
        // equal.
        EXPECT_TRUE(DecodePackedBoard256(a, big, position.GetSideToMove(), position.GetCastling(),
                                         position.GetEnPassantFile()));
        EXPECT_TRUE(DecodePackedBoard192(b, small, position.GetSideToMove(), position.GetCastling(),
                                         position.GetEnPassantFile()));
        EXPECT_TRUE(a == position) << a.WriteFEN();
        EXPECT_TRUE(b == position) << b.WriteFEN();
    }
    // Nibbles that are no piece code leave their squares empty and are reported.
    uint8_t bad[32] = {};
    // Splits into the nibbles 7 and 15. Piece codes end at 6 for White and 14 for Black, so
    // neither is a man.
    bad[0] = 0x7F;
    CPosition position;
    EXPECT_FALSE(DecodePackedBoard256(position, bad, 0, 0, kNoEnPassant));
    EXPECT_EQ(position.GetPiece(0), 0);
}

TEST(PositionBlocks, SetupBlock)
{
    const CPosition position(std::wstring_view(L"r3k2r/ppp2ppp/8/3pP3/8/8/PPP2PPP/R3K2R w Kq d6 0 1"));
    CMemFile file;
    WriteSetupBlock(file, position);
    // The layout is 64 board bytes, the side to move from offset 64, the en-passant file at 68 and
    // the castling bits at 69. The file is stored plus one, so d, which is 3, becomes 4.
    ASSERT_EQ(file.GetLength(), 70u);
    EXPECT_EQ(file.Bytes()[68], 4) << "en-passant file d + 1";
    EXPECT_EQ(file.Bytes()[69], kWhiteKingSide | kBlackQueenSide);
    file.SeekToBegin();
    CPosition read;
    EXPECT_TRUE(ReadSetupBlock(file, read));
    EXPECT_TRUE(read == position);

    // The read stopped at offset 70, so this block is appended behind the first. It is 69 bytes
    // long, one less than the set-up block.
    WriteBoardBlock(file, position);
    EXPECT_EQ(file.GetLength(), 70u + 69u);

    struct Damage {
        const char* name;
        int offset;
        unsigned char value;
    };
    // Each row changes one byte of a good block, so a refusal can come from that byte alone: a
    // missing king, a code that is no piece, a pawn on the first rank or a side other than 0 and
    // 1.
    const Damage damages[] = {
        {"white king removed", Sq("e1"), 0},
        {"piece code 7", Sq("a3"), 7},
        {"pawn on the first rank", Sq("b1"), kPawn},
        {"side to move 2", 64, 2},
    };
    for (const Damage& d : damages) {
        std::vector<unsigned char> bytes(file.Bytes().begin(), file.Bytes().begin() + 70);
        bytes[static_cast<size_t>(d.offset)] = d.value;
        CMemFile damaged(bytes);
        // Starts out as neither the damaged nor the standard position, so the last check proves
        // that a failed read sets the standard start and doesn't leave the old contents.
        CPosition result(std::wstring_view(L"8/8/8/8/8/8/8/K6k w - - 0 1"));
        EXPECT_FALSE(ReadSetupBlock(damaged, result)) << d.name;
        CPosition standard;
        standard.SetStartPosition();
        EXPECT_TRUE(result == standard) << d.name;
    }
}

TEST(DateForms, PackedRecordsAndArrays)
{
    const CDateRecord date(2026, 12, 14);
    // The day takes the low 5 bits, the month the next 4 and the year the rest: 2026 * 512 + 12 *
    // 32 + 14 = 1037710. A month or day of 0 survives, so a date known only by its year can be
    // packed.
    EXPECT_EQ(PackDate(date), 2026u << 9 | 12u << 5 | 14u);
    EXPECT_EQ(UnpackDate(PackDate(date)), date);
    EXPECT_EQ(UnpackDate(PackDate(CDateRecord(1999, 0, 0))), CDateRecord(1999, 0, 0));

    CMemFile file;
    // A four-byte count, then 12 bytes a record, so three records take 36. The array form stores
    // the fields unchecked, and even -1, 13, 40 comes back as written.
    WriteDateArray(file, {date, CDateRecord(0, 0, 0), CDateRecord(-1, 13, 40)});
    EXPECT_EQ(file.GetLength(), 4u + 36u);
    file.SeekToBegin();
    std::vector<CDateRecord> dates;
    ReadDateArray(file, dates);
    EXPECT_EQ(dates, (std::vector<CDateRecord>{date, CDateRecord(0, 0, 0), CDateRecord(-1, 13, 40)}));

    CMemFile huge;
    // The count promises over four billion records and the data holds one. The reader must stop at
    // the end of the data, not size its vector by the count, and must replace the three dates left
    // from before.
    WriteRaw32(huge, 0xFFFFFFFFu);
    WriteDateRecord(huge, date);
    huge.SeekToBegin();
    ReadDateArray(huge, dates);
    EXPECT_EQ(dates, std::vector<CDateRecord>{date});
}

TEST(MoveTreeForm, PromotionNodeBytes)
{
    CMemFile file;
    WriteNodeMove(file, Mv("b2", "a1", kKnight | kBlack));
    // Squares need only six bits, which leaves the top two of each byte for the promotion. Square
    // b2 is 9, stored as 0x49, and a1 is 0, stored as 0x40.
    EXPECT_EQ(file.Bytes(), (std::vector<unsigned char>{0x49, 0x40}));
    file.SeekToBegin();
    EXPECT_EQ(ReadNodeMove(file), Mv("b2", "a1", kKnight | kBlack));

    const ChessMove moves[] = {Mv("g7", "h8", kRook), Mv("e7", "e8", kQueen), Mv("c2", "c1", kBishop | kBlack),
                               Mv("e2", "e4")};
    for (const ChessMove& move : moves) {
        CMemFile one;
        WriteNodeMove(one, move);
        one.SeekToBegin();
        EXPECT_EQ(ReadNodeMove(one), move);
    }
    // Promotion bits on a move that cannot promote are dropped.
    CMemFile odd(
        std::vector<unsigned char>{static_cast<unsigned char>(Sq("a5") | 0x40), static_cast<unsigned char>(Sq("a6"))});
    EXPECT_EQ(ReadNodeMove(odd), Mv("a5", "a6"));
}

// Equal bytes after a second writing show that reading lost nothing the format can hold.
TEST(MoveTreeForm, TreeRoundTrips)
{
    Tree tree;
    BuildTree(tree);
    const std::vector<unsigned char> bytes = TreeBytes(tree.setUp, tree.start, tree.root, tree.main);

    CMemFile file(bytes);
    Tree read;
    ASSERT_TRUE(ReadMoveTree(file, read.setUp, read.start, read.root, read.main));
    EXPECT_TRUE(read.setUp);
    EXPECT_TRUE(read.start == tree.start);
    EXPECT_EQ(read.start.GetMoveNumber(), 12);
    EXPECT_EQ(read.main.CountNodes(), tree.main.CountNodes());
    // The root comment moved to the first move, which had a text before in
    // its own language only; nothing else changed.
    EXPECT_EQ(read.root.GetCount(), 1);
    EXPECT_EQ(TreeBytes(read.setUp, read.start, read.root, read.main), bytes);
    // The castling flag isn't part of the two move bytes. The reader has to work it out from the
    // position, so it must play the moves while it reads.
    EXPECT_TRUE(read.main[0].m_check == 0 && read.main[2].m_kingSideCastling != 0) << "move data completed";
}

// Of two root texts in the same language, the first stays at the root and the second comes back as
// the text before the first move.
TEST(MoveTreeForm, RootCommentMovesToTheFirstMove)
{
    Tree tree;
    tree.setUp = false;
    tree.start.SetStartPosition();
    tree.root.Add(std::make_unique<CTextAnnotation>(AnnotationTextAfter, LanguageText{L"first", 0}));
    tree.root.Add(std::make_unique<CTextAnnotation>(AnnotationTextAfter, LanguageText{L"second", 0}));
    tree.main.AppendNode(CMoveNode(Mv("e2", "e4")));
    CMemFile file(TreeBytes(tree.setUp, tree.start, tree.root, tree.main));
    Tree read;
    ASSERT_TRUE(ReadMoveTree(file, read.setUp, read.start, read.root, read.main));
    EXPECT_EQ(read.root.GetTextAfter(), L"first");
    EXPECT_EQ(read.root.GetCount(), 1);
    EXPECT_EQ(read.main[0].m_annotations.GetTextBefore(), L"second");
}

TEST(MoveTreeForm, DamagedTreesStopAtTheFirstBadItem)
{
    Tree tree;
    tree.setUp = false;
    tree.start.SetStartPosition();
    for (const ChessMove& move : {Mv("e2", "e4"), Mv("e7", "e5"), Mv("g1", "f3")})
        tree.main.AppendNode(CMoveNode(move));
    const std::vector<unsigned char> good = TreeBytes(false, tree.start, tree.root, tree.main);
    // Layout: start byte, root list (2), node count (4), then 5 bytes a node.
    constexpr size_t kFirstNode = 1 + 2 + 4;

    struct Case {
        const char* name;
        size_t offset;
        unsigned char value;
        int movesKept;
    };
    // Moves read before the damage are kept. Offset 12 turns e7e5 into e8e5, so e2e4 remains;
    // offset 6 is the top byte of the node count and makes it 0x7F000003, so no node is read;
    // offset 11 claims 200 variations on the first move, which itself stays.
    const Case cases[] = {
        {"second move illegal", kFirstNode + 5, static_cast<unsigned char>(Sq("e8")), 1},
        {"node count beyond the data", kFirstNode - 1, 0x7F, 0},
        {"set-up start of zeros", 0, 0, 0},
        {"variation count beyond the data", kFirstNode + 4, 200, 1},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = good;
        bytes[c.offset] = c.value;
        CMemFile file(bytes);
        Tree read;
        EXPECT_FALSE(ReadMoveTree(file, read.setUp, read.start, read.root, read.main)) << c.name;
        EXPECT_EQ(read.main.GetSize(), c.movesKept) << c.name;
    }
    // No shorter prefix forms a complete tree, so every cut from 0 to 21 bytes has to fail, also
    // one that falls between two nodes.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        CMemFile file(good.data(), cut);
        Tree read;
        EXPECT_FALSE(ReadMoveTree(file, read.setUp, read.start, read.root, read.main)) << cut;
    }
}

TEST(MoveTreeForm, DeepNestingIsCutOnWritingAndRefusedOnReading)
{
    // Null moves, each with a variation holding the next one.
    CPosition start;
    start.SetStartPosition();
    CMoveLine main;
    main.AppendNode(CMoveNode(ChessMove()));
    CMoveLine* line = &main;
    for (int depth = 0; depth < kMaxVariationDepth + 3; ++depth) {
        line = line->GetAt(0).AddVariation(line, 0);
        line->AppendNode(CMoveNode(ChessMove()));
    }
    CAnnotationList root;
    const std::vector<unsigned char> bytes = TreeBytes(false, start, root, main);
    CMemFile file(bytes);
    Tree read;
    ASSERT_TRUE(ReadMoveTree(file, read.setUp, read.start, read.root, read.main));
    // One node for the main line and one for each permitted level. The writer drops the three
    // deeper levels and still has to leave a stream that the reader accepts.
    EXPECT_EQ(read.main.CountNodes(), kMaxVariationDepth + 1);

    // A stream that nests deeper than the writer ever does is damaged.
    CMemFile deep;
    const unsigned char standard = 1;
    deep.Write(&standard, 1);
    WriteRawU16(deep, 0);
    // Runs kMaxVariationDepth + 2 times, one line more than the writer can produce. Each round
    // writes a node count of 1, a null move, no annotations and a variation count of 1 that opens
    // the next level.
    for (int depth = 0; depth <= kMaxVariationDepth + 1; ++depth) {
        WriteRaw32(deep, 1);
        WriteNodeMove(deep, ChessMove());
        WriteRawU16(deep, 0);
        const unsigned char one = 1;
        deep.Write(&one, 1);
    }
    deep.SeekToBegin();
    EXPECT_FALSE(ReadMoveTree(deep, read.setUp, read.start, read.root, read.main));
}

} // namespace talvorn
