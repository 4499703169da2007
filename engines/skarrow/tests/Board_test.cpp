// Bit scans, slider lookup, move making and position import.
#include <gtest/gtest.h>

#include "engines/skarrow/EngineGlobals.h"
#include "engines/skarrow/MoveGeneration.h"
#include "engines/skarrow/ZobristKeys.h"
#include "engines/skarrow/tests/SkarrowTestSupport.h"

namespace skarrow::board_test {
namespace {

using namespace skarrow::testing;

// Returns the first generated move whose text matches. A missing move records a test failure and
// yields 0, so the caller carries on with an empty move. Generation reads ply 1, whatever ply the
// caller then plays the move at.
SearchMove Find(SearchBlock& block, int side, const std::string& text)
{
    SearchMove moves[kPlyMoveRoom];
    // The inner call runs first and returns the end of the captures; the quiet moves are appended
    // from there, so one array holds both kinds.
    SearchMove* end = GenQuietMoves(block, 1, side, GenCaptureMoves(block, 1, side, moves));
    for (SearchMove* move = moves; move != end; ++move)
        if (MoveText(*move) == text) return *move;
    ADD_FAILURE() << "no move " << text;
    return 0;
}

TEST(SkarrowBitScan, ScansAndCounts)
{
    BuildBoardTables();
    struct Case {
        Bitboard set;
        int lowest, highest, count;
    };
    // The empty set has its own answer, 64 from both scans, one past the last square. The other
    // sets put bits at both ends of the word and on either side of byte and half-word borders.
    const Case cases[] = {
        {0, 64, 64, 0},
        {Bitboard{1} << 63, 63, 63, 1},
        {1, 0, 0, 1},
        {0x0000000000010000ull, 16, 16, 1},
        {0x8000000000000001ull, 0, 63, 2},
        {0x0000FFFF00000000ull, 32, 47, 16},
        {0x0001000000008000ull, 15, 48, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LowestBit(c.set), c.lowest) << std::hex << c.set;
        EXPECT_EQ(HighestBit(c.set), c.highest) << std::hex << c.set;
        EXPECT_EQ(BitCount(c.set), c.count) << std::hex << c.set;
    }
    // The byte tables follow the same rule: an empty byte gives 8, and 0x90 has bits 4 and 7 set,
    // so its highest is 7.
    EXPECT_EQ(g_tables.lowestBit8[0], 8);
    EXPECT_EQ(g_tables.highestBit8[0x90], 7);
}

TEST(SkarrowBitScan, EveryRelevantOccupancyMapsToItsAttackSet)
{
    BuildBoardTables();
    size_t bishopEntries = 0;
    size_t rookEntries = 0;
    for (int square = 0; square < 64; ++square) {
        for (bool bishop : {true, false}) {
            const Bitboard mask = bishop ? g_tables.bishopMask[square] : g_tables.rookMask[square];
            (bishop ? bishopEntries : rookEntries) += size_t{1} << BitCount(mask);
            Bitboard subset = 0;
            // Visits each subset of the mask once, starting from the empty one, which is why the
            // test sits at the end. With mask 5 the subsets run 0, 1, 4, 5, and then (5 - 5) & 5
            // is 0 and ends the loop.
            do {
                // Squares outside the mask must not change the answer.
                const Bitboard noise = ~mask & 0x5A5A5A5A5A5A5A5Aull & ~SquareMask(square);
                const Bitboard expected = WalkSliderAttacks(square, subset | noise, bishop);
                const Bitboard got =
                    bishop ? BishopAttacks(square, subset | noise) : RookAttacks(square, subset | noise);
                ASSERT_EQ(got, expected) << square << (bishop ? " bishop" : " rook");
                subset = (subset - mask) & mask;
            } while (subset);
        }
    }
    // Each square needs two to the power of its mask's bit count. For rooks that is 4 corners of
    // 4096, 24 other edge squares of 2048 and 36 inner squares of 1024, together 102400.
    EXPECT_EQ(bishopEntries, 5248u);
    EXPECT_EQ(rookEntries, 102400u);
    // The last square of a ray is left out of the mask, because a slider attacks it whether it is
    // occupied or not. From a1 that drops a8, h1 and h8.
    EXPECT_EQ(g_tables.rookMask[0], 0x000101010101017Eull);   // b1-g1 and a2-a7
    EXPECT_EQ(g_tables.bishopMask[0], 0x0040201008040200ull); // b2-g7
}

TEST(SkarrowBoard, LinesPinsAndSquareOfPawn)
{
    BuildBoardTables();
    // From b towards a: squares strictly between.
    EXPECT_EQ(LineSquares(8, SquareFromText("a5"), SquareFromText("a1")),
              SquareMask(SquareFromText("a2")) | SquareMask(SquareFromText("a3")) | SquareMask(SquareFromText("a4")));
    EXPECT_EQ(LineSquares(9, SquareFromText("d4"), SquareFromText("a1")),
              SquareMask(SquareFromText("b2")) | SquareMask(SquareFromText("c3")));
    // d4 and a1 are 27 squares apart, which 3 divides evenly, but 3 is not a step along a file,
    // rank or diagonal, so the result must be empty.
    EXPECT_EQ(LineSquares(3, SquareFromText("d4"), SquareFromText("a1")), 0u);

    auto block = NewBlock();
    ASSERT_EQ(LoadFen(*block, "4k3/8/8/8/1b6/8/3N4/4K2r w - - 0 1"), kWhite);
    EXPECT_TRUE(IsPinnedOnKing(*block, kWhite, SquareFromText("d2")));
    // A knight on b4 instead of the bishop attacks along no line, so the same d2 knight is free.
    ASSERT_EQ(LoadFen(*block, "4k3/8/8/8/1n6/8/3N4/4K3 w - - 0 1"), kWhite);
    EXPECT_FALSE(IsPinnedOnKing(*block, kWhite, SquareFromText("d2")));

    // Pawn on a5 running to a8; a defending king on d6 is in time only when the pawn side waits.
    EXPECT_TRUE(InSquareOfPawn(SquareFromText("a5"), SquareFromText("d6"), SquareFromText("a8"), 1));
    // The pawn needs three steps to a8. The king is three moves away on d6 and four on e6; a last
    // argument of 1 allows three, and 0 allows one more.
    EXPECT_FALSE(InSquareOfPawn(SquareFromText("a5"), SquareFromText("e6"), SquareFromText("a8"), 1));
    EXPECT_TRUE(InSquareOfPawn(SquareFromText("a5"), SquareFromText("e6"), SquareFromText("a8"), 0));
}

TEST(SkarrowMakeMove, SpecialMovesUpdateRightsKeysAndUnions)
{
    auto block = NewBlock();
    // No enemy pawn beside the arrival square: no en-passant target and no key.
    ASSERT_EQ(LoadFen(*block, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"), kWhite);
    uint64_t before = block->hashKey;
    PlayMove(*block, 1, Find(*block, kWhite, "e2e4"), kWhite);
    EXPECT_EQ(block->plyState[2].enPassant, 0);
    // Only the pawn's keys for e2 (12) and e4 (28) change. The side to move has no share in
    // hashKey, or this equality would fail.
    EXPECT_EQ(block->hashKey, before ^ kZobrist.piece[kWhite][kPawn][12] ^ kZobrist.piece[kWhite][kPawn][28]);

    ASSERT_EQ(LoadFen(*block, "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1"), kWhite);
    PlayMove(*block, 1, Find(*block, kWhite, "e2e4"), kWhite);
    EXPECT_EQ(block->plyState[2].enPassant, SquareFromText("e3"));

    // A rook taken on its corner ends that right and removes its key.
    ASSERT_EQ(LoadFen(*block, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"), kWhite);
    before = block->hashKey;
    PlayMove(*block, 1, Find(*block, kWhite, "a1a8"), kWhite);
    // One capture ends two rights: White's because the rook left a1, Black's because its rook on
    // a8 is gone. Playing at ply 1 leaves the new state in plyState[2].
    EXPECT_EQ(block->plyState[2].castling[kBlack], kCastleKingSide);
    EXPECT_EQ(block->plyState[2].castling[kWhite], kCastleKingSide);
    EXPECT_EQ(block->hashKey,
              before ^ kZobrist.piece[kWhite][kRook][0] ^ kZobrist.piece[kWhite][kRook][56] ^
                  kZobrist.piece[kBlack][kRook][56] ^ CastlingKey(kWhite, kCastleQueenSide) ^
                  CastlingKey(kBlack, kCastleQueenSide));

    // Castling stores -ply; later king and rook moves leave the castling keys alone.
    ASSERT_EQ(LoadFen(*block, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"), kWhite);
    PlayMove(*block, 1, Find(*block, kWhite, "e1g1"), kWhite);
    EXPECT_EQ(block->plyState[2].castling[kWhite], -1);
    EXPECT_EQ(block->board[SquareFromText("f1")], kRook);
    EXPECT_EQ(block->board[SquareFromText("h1")], 0);
    PlayMove(*block, 2, Find(*block, kBlack, "a8b8"), kBlack);
    before = block->hashKey;
    block->plyState[3].enPassant = 0;
    SearchMove rookMove = MakeSearchMove(SquareFromText("f1"), SquareFromText("f2"), kRook);
    PlayMove(*block, 3, rookMove, kWhite);
    EXPECT_EQ(block->hashKey, before ^ kZobrist.piece[kWhite][kRook][5] ^ kZobrist.piece[kWhite][kRook][13]);
    // The value is still -1 and not -3: it keeps the ply at which White castled and is carried on
    // unchanged by later moves.
    EXPECT_EQ(block->plyState[4].castling[kWhite], -1);

    // A queen taking a bishop stays in bishopsQueens and enters rooksQueens there.
    ASSERT_EQ(LoadFen(*block, "4k3/8/8/3b4/8/8/8/3QK3 w - - 0 1"), kWhite);
    PlayMove(*block, 1, Find(*block, kWhite, "d1d5"), kWhite);
    const Bitboard d5 = SquareMask(SquareFromText("d5"));
    // The captured bishop and the arriving queen share this bit, so removing the one must not
    // erase the other.
    EXPECT_TRUE(block->bishopsQueens & d5);
    EXPECT_TRUE(block->rooksQueens & d5);
    EXPECT_EQ(block->minorCount[kBlack], 0);

    // A pawn taking a rook and promoting to a rook keeps the square in rooksQueens.
    ASSERT_EQ(LoadFen(*block, "3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1"), kWhite);
    PlayMove(*block, 1, Find(*block, kWhite, "e7d8r"), kWhite);
    // Here too the square leaves the union with the captured rook and must be back in it for the
    // promoted one.
    EXPECT_TRUE(block->rooksQueens & SquareMask(SquareFromText("d8")));
    EXPECT_EQ(block->majorWeight[kWhite], 1);
    EXPECT_EQ(block->majorWeight[kBlack], 0);
}

TEST(SkarrowMakeMove, RepetitionListsKeepTheNewestKeysAndTheCounterSaturates)
{
    auto block = NewBlock();
    ASSERT_EQ(LoadFen(*block, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1"), kWhite);
    const SearchMove out = MakeSearchMove(0, 1, kRook);
    const SearchMove back = MakeSearchMove(1, 0, kRook);
    const SearchMove kingOut = MakeSearchMove(60, 59, kKing);
    const SearchMove kingBack = MakeSearchMove(59, 60, kKing);
    std::vector<uint64_t> whiteKeys;
    // Each round plays one move per side, always at ply 1, and copies the resulting state back so
    // that the ply never grows. The 600 reversible half-moves exceed the 255 at which the counter
    // stops, while the repetition count goes on to 300.
    for (int i = 0; i < 300; ++i) {
        const bool even = i % 2 == 0;
        whiteKeys.push_back(block->hashKey);
        PlayMove(*block, 1, even ? out : back, kWhite);
        block->plyState[1] = block->plyState[2];
        PlayMove(*block, 1, even ? kingOut : kingBack, kBlack);
        block->plyState[1] = block->plyState[2];
    }
    EXPECT_EQ(block->plyState[1].reversible, 255);
    EXPECT_EQ(block->repetitionCount[kWhite], 300);
    ASSERT_EQ(ReadableRepetitions(*block, kWhite), kRepetitionReadable);
    // Index 0 is the key before White's latest move, and higher indices go further back. The
    // position alternates between two placements, so a shift by one entry would show up as a
    // mismatch.
    for (int back = 0; back < kRepetitionReadable; ++back)
        EXPECT_EQ(RepetitionKey(*block, kWhite, back), whiteKeys[whiteKeys.size() - 1 - back]);
}

TEST(SkarrowImportBoard, RightsEnPassantAndRefusals)
{
    auto block = NewBlock();
    HostBoard host{};
    // Castling bits 15 with the white king on f1: only Black's rights stay.
    ASSERT_TRUE(HostBoardFromFen("r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", host));
    // Sets all four bits directly, so that the import itself has to drop the rights that do not
    // fit the king's square.
    host.castling = 15;
    ASSERT_EQ(ImportBoard(*block, host), kWhite);
    EXPECT_EQ(block->plyState[0].castling[kWhite], 0);
    EXPECT_EQ(block->plyState[0].castling[kBlack], 3);

    struct EnPassantCase {
        const char* fen;
        int target;
    };
    const EnPassantCase cases[] = {
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", SquareFromText("e3")},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", 0}, // no black pawn can take
        {"4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1", 0}, // no white pawn on e4
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", SquareFromText("e6")},
    };
    for (const EnPassantCase& c : cases) {
        SCOPED_TRACE(c.fen);
        // The cases differ in side to move, so any side is accepted here; only a refusal is
        // negative.
        ASSERT_GE(LoadFen(*block, c.fen), 0);
        EXPECT_EQ(block->plyState[0].enPassant, c.target);
    }
    // Reached by a double push or imported, the position has one key.
    ASSERT_EQ(LoadFen(*block, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"), kWhite);
    PlayMove(*block, 1, MakeSearchMove(12, 28, kPawn), kWhite);
    const uint64_t played = block->hashKey;
    ASSERT_EQ(LoadFen(*block, "4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1"), kBlack);
    // The imported text names e3, but no black pawn can take there, so neither route adds an
    // en-passant key.
    EXPECT_EQ(block->hashKey, played);

    ASSERT_EQ(LoadFen(*block, "startpos"), kWhite);
    const uint64_t startKey = block->hashKey;
    const char* refused[] = {
        "8/8/8/8/8/8/8/4K3 w - - 0 1",    // no black king
        "4k3/8/8/8/8/8/8/4KK2 w - - 0 1", // two white kings
        "4k3/8/8/8/8/8/8/P3K3 w - - 0 1", // pawn on the first rank
        "3Pk3/8/8/8/8/8/8/4K3 w - - 0 1", // pawn on the last rank
        "4k3/8/8/8/8/8/8/4K2r b - - 0 1", // White, not to move, in check
    };
    for (const char* fen : refused) {
        SCOPED_TRACE(fen);
        // These texts must parse, so that the refusal comes from ImportBoard.
        ASSERT_TRUE(HostBoardFromFen(fen, host));
        EXPECT_EQ(ImportBoard(*block, host), -1);
        // A refused import must leave the block's key as it was, here that of the starting
        // position loaded before the loop.
        EXPECT_EQ(block->hashKey, startKey);
    }
}

} // namespace
} // namespace skarrow::board_test
