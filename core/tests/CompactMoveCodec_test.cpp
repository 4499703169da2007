/*
 * Checks the move bytes from the bottom up: one move against a numbered board, a move that needs
 * the two-byte form, a tree of variations, and a record holding one line. A board numbers the
 * pieces of a kind in scan order, and a byte means a move only against that numbering, so
 * ApplyMove has to keep the board in step with the game. The tree tests encode a CMoveLine, decode
 * it from the same start position and compare both with ExpectSameTree. Fixed bytes pin the
 * format, damaged ones pin where decoding stops, and random games cover the mixtures in between.
 */
#include "core/binary/GameMoveCoder.h"
#include "core/binary/PieceIndexBoard.h"
#include "core/chess/MoveLine.h"
#include "core/chess/Position.h"
#include "core/tests/ChessTestHelpers.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace talvorn {

namespace {

// Both transforms are replaced together, since decoding must undo what encoding did. With the
// identity on both sides the fixtures can name the bytes as they are before substitution.
CGameMoveCoder PlainNativeCoder()
{
    CGameMoveCoder coder = CGameMoveCoder::Native();
    coder.m_encodeTransform = IdentityMoveByte;
    coder.m_decodeTransform = IdentityMoveByte;
    return coder;
}

void AppendMoves(CMoveLine& line, const std::vector<ChessMove>& moves)
{
    for (const ChessMove& move : moves)
        line.AppendNode(CMoveNode(move));
}

// Compares ply by ply and goes down into the variations. The sizes are asserted first so that
// GetAt stays inside both lines. A failed ASSERT leaves only the current call, not its callers. In
// messages, main/1.0 is the first variation at index 1.
void ExpectSameTree(const CMoveLine& a, const CMoveLine& b, const std::string& where = "main")
{
    ASSERT_EQ(a.GetSize(), b.GetSize()) << where;
    for (int i = 0; i < a.GetSize(); ++i) {
        const CMoveNode& x = a.GetAt(i);
        const CMoveNode& y = b.GetAt(i);
        ASSERT_EQ(x.GetMove(), y.GetMove()) << where << " ply " << i;
        ASSERT_EQ(x.GetVariationCount(), y.GetVariationCount()) << where << " ply " << i;
        for (int v = 0; v < x.GetVariationCount(); ++v) {
            // The links back are part of the tree: a decoded variation must point to b itself, not
            // to an equal line, and to the ply it replaces.
            ASSERT_EQ(y.GetVariation(v)->GetParent(), &b);
            ASSERT_EQ(y.GetVariation(v)->GetBranchIndex(), i);
            ExpectSameTree(*x.GetVariation(v), *y.GetVariation(v),
                           where + "/" + std::to_string(i) + "." + std::to_string(v));
        }
    }
}

} // namespace

TEST(PieceIndexBoard, StartPositionBytes)
{
    CPosition start;
    start.SetStartPosition();
    CPieceIndexBoard native;
    native.SetPosition(start, kScanUpward);
    EXPECT_EQ(native.EncodeMove(Mv("e2", "e4")), 128);
    EXPECT_EQ(native.EncodeMove(Mv("g1", "f3")), 105);
    // Castling has two bytes of its own, just below the queen's codes, which begin at 11.
    EXPECT_EQ(native.EncodeMove(Mv("e1", "g1")), 9);
    EXPECT_EQ(native.EncodeMove(Mv("e1", "c1")), 10);
    native.ApplyMove(Mv("e2", "e4"));
    ChessMove move;
    // Black's e7-e5 shares byte 128 with White's e2-e4, so the byte alone does not tell the side;
    // the second argument does.
    ASSERT_TRUE(native.DecodeMove(128, true, move));
    EXPECT_EQ(move, Mv("e7", "e5"));
    ASSERT_TRUE(native.DecodeMove(105, false, move));
    EXPECT_EQ(move, Mv("g1", "f3"));
    EXPECT_FALSE(native.DecodeMove(143, false, move)) << "no second white queen";
    EXPECT_FALSE(native.DecodeMove(240, false, move));

    CPieceIndexBoard online;
    online.SetPosition(start, kScanDownward);
    // The scan direction sets the pawn numbers: the e-pawn is the fifth going up and the fourth
    // going down. It therefore gets 124 here, the byte that d2-d4 has in the upward numbering.
    EXPECT_EQ(online.EncodeMove(Mv("e2", "e4")), 124);
}

TEST(PieceIndexBoard, EveryDisplacementOfALinePieceRoundTrips)
{
    // A lone queen on d4 (with the kings): every code reaches its square and
    // back, (4, 4) being written as code 17 and code 24 read as the same square.
    uint8_t board[64] = {};
    board[Sq("d4")] = kQueen;
    board[Sq("a1")] = kKing;
    board[Sq("h8")] = kKing | kBlack;
    CPieceIndexBoard codec;
    codec.SetPosition(board, kScanUpward);
    // The 28 codes are 7 steps along each of four lines, wrapping at the board's edge. On the two
    // diagonals a step of 4 from d4 meets on h8: 3 + 4 = 7, and 3 - 4 = -1, which wraps to 7.
    // Encoding has to settle on one of the two codes.
    for (int code = 0; code < 28; ++code) {
        ChessMove move;
        // Decoding here does not ask what stands on the target: a1 holds the queen's own king and
        // is still reached.
        ASSERT_TRUE(codec.DecodeMove(static_cast<uint8_t>(11 + code), false, move));
        const int expected = code == 24 ? 17 : code;
        EXPECT_EQ(codec.EncodeMove(move), 11 + expected) << code;
    }
}

TEST(PieceIndexBoard, CapturedQueenRenumbersAndAdoptsTheQueenBeyondTheLimit)
{
    uint8_t board[64] = {};
    board[Sq("a1")] = kKing;
    board[Sq("h8")] = kKing | kBlack;
    board[Sq("b2")] = kQueen; // instance 0
    board[Sq("c3")] = kQueen; // 1
    board[Sq("d4")] = kQueen; // 2
    board[Sq("e5")] = kQueen; // beyond the limit
    board[Sq("b7")] = kRook | kBlack;
    CPieceIndexBoard codec;
    codec.SetPosition(board, kScanUpward);
    // The instance number sits on top of the piece code in steps of 16, so 48 marks the fourth
    // queen. Only instances 0 to 2 have bytes of their own; her moves need the escape.
    EXPECT_EQ(codec.GetValue(Sq("e5")), kQueen + 48);
    EXPECT_EQ(codec.EncodeMove(Mv("e5", "e6")), kMoveByteEscape);

    // With instance 0 gone the later ones move down by one, and the queen on e5 gets number 2,
    // thus kQueen + 32 and a byte for her moves. If encoder and decoder renumbered differently,
    // the bytes that follow would be read as other moves.
    codec.ApplyMove(Mv("b7", "b2")); // the rook takes queen instance 0
    EXPECT_EQ(codec.GetSquare(kQueen, 0), Sq("c3"));
    EXPECT_EQ(codec.GetSquare(kQueen, 1), Sq("d4"));
    EXPECT_EQ(codec.GetSquare(kQueen, 2), Sq("e5"));
    EXPECT_EQ(codec.GetValue(Sq("e5")), kQueen + 32);
    EXPECT_EQ(codec.EncodeMove(Mv("e5", "e6")), 171);
}

TEST(PieceIndexBoard, PromotionBeyondTheLimitIsEscaped)
{
    uint8_t board[64] = {};
    board[Sq("a1")] = kKing;
    board[Sq("h1")] = kKing | kBlack;
    board[Sq("b2")] = kQueen;
    board[Sq("c3")] = kQueen;
    board[Sq("d4")] = kQueen;
    board[Sq("g7")] = kPawn;
    CPieceIndexBoard codec;
    codec.SetPosition(board, kScanUpward);
    // The pawn gives up its instance, so looking it up yields -1, and the new queen is numbered
    // after the three already there.
    codec.ApplyMove(Mv("g7", "g8", kQueen));
    EXPECT_EQ(codec.GetValue(Sq("g8")), kQueen + 48);
    EXPECT_EQ(codec.EncodeMove(Mv("g8", "g1")), kMoveByteEscape);
    EXPECT_EQ(codec.GetSquare(kPawn, 0), -1);
}

TEST(EscapedMove, Forms)
{
    // The from square is in bits 0 to 5, the target in bits 6 to 11 and the promotion above them.
    // With e7 as 38 and e8 as 39 this is 38 + 39 * 64 + 3 * 4096 = 14822, or 57 * 256 + 230. The
    // second argument is the side, 1 for Black.
    const uint16_t knight = EncodeEscapedMove(Mv("e7", "e8", kKnight), 0);
    EXPECT_EQ(knight >> 8, 57);
    EXPECT_EQ(knight & 0xFF, 230);
    EXPECT_EQ(DecodeEscapedMove(knight, 0), Mv("e7", "e8", kKnight));
    const uint16_t black = EncodeEscapedMove(Mv("b2", "a1", kRook | kBlack), 1);
    EXPECT_EQ(DecodeEscapedMove(black, 1), Mv("b2", "a1", kRook | kBlack));
    // Files more than one apart, or other ranks: no promotion.
    EXPECT_EQ(DecodeEscapedMove(static_cast<uint16_t>(Sq("a7") | Sq("c8") << 6), 0), Mv("a7", "c8"));
    // The promotion bits say knight here, but they are ignored because a5-a6 does not end on the
    // last rank.
    EXPECT_EQ(DecodeEscapedMove(static_cast<uint16_t>(Sq("a5") | Sq("a6") << 6 | 3 << 12), 0), Mv("a5", "a6"));
}

TEST(GameMoveCoder, StreamFixtures)
{
    CPosition start;
    start.SetStartPosition();
    CGameMoveCoder coder = PlainNativeCoder();
    std::vector<uint8_t> bytes;

    CMoveLine empty;
    coder.EncodeTree(start, empty, bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{255}));

    // 1.e4 (1.d4 / 1.c4) e5 2.Nf3: m1 254 m2 m3 255 254 V1 255 V2 255, here
    // with the variations on the first move.
    CMoveLine main;
    AppendMoves(main, {Mv("e2", "e4"), Mv("e7", "e5"), Mv("g1", "f3")});
    // Both variations replace the move at index 1, e7-e5, and so start after 1.e4. A 254 goes
    // before a move that still has another alternative to come: before e5 and before c5, but not
    // before e6, the last one. Each of the three lines ends with 255.
    AppendMoves(*main[1].AddVariation(&main, 1), {Mv("c7", "c5")});
    AppendMoves(*main[1].AddVariation(&main, 1), {Mv("e7", "e6"), Mv("d2", "d4")});
    coder.EncodeTree(start, main, bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{128, 254, 128, 105, 255, 254, 120, 255, 127, 124, 255}));

    CMoveLine decoded;
    EXPECT_TRUE(coder.DecodeTree(start, decoded, bytes.data(), bytes.size()));
    ExpectSameTree(main, decoded);
}

TEST(GameMoveCoder, UnderPromotionIsEscapedHighByteFirst)
{
    CPosition position(std::wstring_view(L"8/4P2k/8/8/8/8/8/K7 w - - 0 1"));
    CMoveLine main;
    AppendMoves(main, {Mv("e7", "e8", kKnight)});
    CGameMoveCoder coder = PlainNativeCoder();
    std::vector<uint8_t> bytes;
    coder.EncodeTree(position, main, bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{235, 57, 230, 255}));

    // Through the native substitution the bytes change but read back alike.
    CGameMoveCoder native = CGameMoveCoder::Native();
    native.EncodeTree(position, main, bytes);
    EXPECT_NE(bytes, (std::vector<uint8_t>{235, 57, 230, 255}));
    CMoveLine decoded;
    EXPECT_TRUE(native.DecodeTree(position, decoded, bytes.data(), bytes.size()));
    ExpectSameTree(main, decoded);

    // A queen beyond the limit moving to the last rank is escaped without
    // promotion bits, and reads back as a plain queen move.
    CPosition queens(std::wstring_view(L"3k4/7Q/8/8/8/QQQ5/8/K7 w - - 0 1"));
    // The queens on a3, b3 and c3 are numbered before the one on h7, which makes her the fourth.
    CMoveLine queenMove;
    AppendMoves(queenMove, {Mv("h7", "h8")});
    native.EncodeTree(queens, queenMove, bytes);
    // The line still holds the knight promotion from above; decoding replaces it rather than
    // adding to it.
    EXPECT_TRUE(native.DecodeTree(queens, decoded, bytes.data(), bytes.size()));
    ExpectSameTree(queenMove, decoded);
}

TEST(GameMoveCoder, DamagedStreamsStopAtTheFirstBadItem)
{
    CPosition start;
    start.SetStartPosition();
    CGameMoveCoder coder = PlainNativeCoder();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int movesKept;
    };
    // The moves read before the bad item stay in the line. In the third case 235 announces two
    // bytes, high one first: 0 and e4 mean from e4 to a1, and e4 is empty at the start. In the
    // last case only one of those two bytes is there.
    const Case cases[] = {
        {"rook onto its own pawn", {39, 128, 255}, 0},
        {"instance that is not on the board", {128, 143, 255}, 1},
        {"escaped move from an empty square", {235, 0, static_cast<uint8_t>(Sq("e4")), 255}, 0},
        {"closing byte missing", {128, 128}, 2},
        {"escape cut short", {128, 235, 1}, 1},
    };
    for (const Case& c : cases) {
        CMoveLine decoded;
        EXPECT_FALSE(coder.DecodeTree(start, decoded, c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_EQ(decoded.GetSize(), c.movesKept) << c.name;
    }

    // Unused bytes are skipped; bytes after the closing 255 are not read.
    const std::vector<uint8_t> padded{240, 128, 253, 128, 255, 39};
    CMoveLine decoded;
    EXPECT_TRUE(coder.DecodeTree(start, decoded, padded.data(), padded.size()));
    EXPECT_EQ(decoded.GetSize(), 2);
}

TEST(GameMoveCoder, NestingIsBounded)
{
    // Null moves: "254 0 255" leaves a move behind the cursor, and the next
    // 0 becomes a variation of it, one level deeper each time.
    CPosition start;
    start.SetStartPosition();
    // In each round 254 saves the place, 0 extends the current line, 255 goes back, and the last 0
    // opens a variation on the move just passed. nested(1) is 0 254 0 255 0 255: two null moves
    // with one variation at index 1.
    auto nested = [](int depth) {
        std::vector<uint8_t> bytes{0};
        for (int i = 0; i < depth; ++i)
            bytes.insert(bytes.end(), {254, 0, 255, 0});
        bytes.push_back(255);
        return bytes;
    };
    CGameMoveCoder coder = PlainNativeCoder();
    CMoveLine decoded;
    std::vector<uint8_t> bytes = nested(kMaxVariationDepth);
    EXPECT_TRUE(coder.DecodeTree(start, decoded, bytes.data(), bytes.size()));
    bytes = nested(kMaxVariationDepth + 1);
    EXPECT_FALSE(coder.DecodeTree(start, decoded, bytes.data(), bytes.size()));

    const std::vector<uint8_t> starts(kMaxOpenVariationStarts + 10, 254);
    EXPECT_FALSE(coder.DecodeTree(start, decoded, starts.data(), starts.size()));
}

TEST(OnlineRecord, Decoding)
{
    CPosition start;
    start.SetStartPosition();
    CMoveLine main;
    AppendMoves(main, {Mv("e2", "e4"), Mv("e7", "e5"), Mv("g1", "f3")});
    // Byte 0 belongs to the record and the moves follow from index 1. With 1 in byte 0 the record
    // reads as an empty line and still counts as good.
    std::vector<uint8_t> record = EncodeMoveBytes(start, main);
    ASSERT_EQ(record.size(), 4u);
    CMoveLine decoded;
    EXPECT_TRUE(DecodeMoveBytes(start, decoded, record.data(), record.size()));
    ExpectSameTree(main, decoded);

    record[0] = 1;
    EXPECT_TRUE(DecodeMoveBytes(start, decoded, record.data(), record.size()));
    EXPECT_EQ(decoded.GetSize(), 0);

    // A byte naming an illegal move: the record is damaged after two moves.
    record = EncodeMoveBytes(start, main);
    // The code is scrambled with its index in the record, 3, so that decoding finds exactly this
    // king move as the third one.
    record[3] = OnlineScrambleByte(1 + 2, 3); // Ke1-f1 runs into the bishop
    EXPECT_FALSE(DecodeMoveBytes(start, decoded, record.data(), record.size()));
    EXPECT_EQ(decoded.GetSize(), 2);
}

namespace {

// A random legal game of up to maxPlies plies from the position, with random
// variations down to the given depth.
void RandomLine(std::mt19937& random, CPosition position, CMoveLine& line, int maxPlies, int depth)
{
    std::vector<ChessMove> moves;
    for (int ply = 0; ply < maxPlies; ++ply) {
        moves.clear();
        position.GetLegalMoves(moves);
        if (moves.empty()) return;
        const ChessMove move = moves[random() % moves.size()];
        const int index = line.AppendNode(CMoveNode(move));
        if (depth > 0 && moves.size() > 1 && random() % 8 == 0) {
            const int variations = 1 + static_cast<int>(random() % 2);
            for (int v = 0; v < variations; ++v) {
                ChessMove other = moves[random() % moves.size()];
                // A variation must differ from the line's own move, so fewer may be added than
                // were drawn. Two of them may still begin alike.
                if (other == move) continue;
                CMoveLine* variation = line[index].AddVariation(&line, index);
                variation->AppendNode(CMoveNode(other));
                // The alternative is played on a copy of the position before `move`; `position`
                // itself advances only once the variations are done.
                CPosition after(position);
                CMoveUndo undo;
                after.MakeMove(other, undo);
                RandomLine(random, after, *variation, maxPlies / 3, depth - 1);
            }
        }
        CMoveUndo undo;
        position.MakeMove(move, undo);
    }
}

} // namespace

TEST(GameMoveCoder, RandomGamesRoundTrip)
{
    std::mt19937 random(20261214);
    CPosition start;
    start.SetStartPosition();
    CGameMoveCoder native = CGameMoveCoder::Native();
    std::vector<uint8_t> bytes;
    for (int game = 0; game < 10000; ++game) {
        CMoveLine main;
        // Lines have 16 to 39 plies. One game in ten has variations, up to three levels deep, and
        // their limits shrink by thirds: 39, 13, 4, 1.
        RandomLine(random, start, main, 16 + static_cast<int>(random() % 24), game % 10 == 0 ? 3 : 0);
        native.EncodeTree(start, main, bytes);
        CMoveLine decoded;
        ASSERT_TRUE(native.DecodeTree(start, decoded, bytes.data(), bytes.size())) << "game " << game;
        ExpectSameTree(main, decoded);
        // An ASSERT inside ExpectSameTree leaves only that function, so without this question the
        // loop would run on through the remaining games.
        if (::testing::Test::HasFatalFailure()) FAIL() << "game " << game;

        // These games were made with depth 0, so the single line in the record is the whole tree.
        if (game % 10 == 1) {
            const std::vector<uint8_t> record = EncodeMoveBytes(start, main);
            CMoveLine online;
            ASSERT_TRUE(DecodeMoveBytes(start, online, record.data(), record.size())) << "game " << game;
            ExpectSameTree(main, online);
        }
    }
}

} // namespace talvorn
