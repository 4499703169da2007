// Position set-up from FEN text and edit lists, castling rights and hash
// keys, move text, and the game record.
#include <gtest/gtest.h>

#include <cstring>

#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/ExchangeTables.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/tests/BoardTestSupport.h"

namespace quendra::position_set_up_test {

namespace {
// Drives the engine's text and move entry points and reads the outcome straight from the global
// g_board. FEN texts go through ParsePositionText, or SetUpFen around a test's main position, and
// refusals are proved by comparing snapshots taken before and after. Moves are then played through
// MakeMove, MakeGameMove or ApplyMoveList, and the resulting keys, counters and record entries are
// compared with a fresh set-up or with known values. Because the tests share one board, each
// begins with its own set-up or a new game record.
int Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

// The whole move is compared, kind included, so a quiet move between the same squares does not
// match a castling move. The count must come from a generator call for the same ply.
bool HasMove(int ply, int count, EngineMove move)
{
    for (EngineMove m : ListAt(ply, count))
        if (m == move) return true;
    return false;
}
} // namespace

TEST(PositionSetUp, KingsOnlyAndMissingKing)
{
    SetUpFen("8/8/8/8/8/8/8/K6k w - - 0 1");
    EXPECT_EQ(g_board.pieceList[kWhite][0], Sq("a1"));
    EXPECT_EQ(g_board.pieceList[kBlack][0], Sq("h1"));
    EXPECT_EQ(g_board.material[kWhite], 0);

    const uint32_t hash = g_board.hashKey[0];
    // This text names no black king, yet it is accepted: the king is found on h1 and the key
    // equals that of the text which placed it there.
    EXPECT_EQ(ParsePositionText("8/8/8/8/8/8/8/K7 w - - 0 1"), 1);
    EXPECT_EQ(g_board.hashKey[0], hash);
    EXPECT_EQ(g_board.pieceList[kBlack][0], Sq("h1"));
}

TEST(PositionSetUp, RefusedTextsLeaveThePreviousPosition)
{
    const char* refused[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",        // too few fields
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",  // unknown letter
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // rank too long
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1", // rank too long
        "4k3/8/8/8/8/8/8/P3K3 w - - 0 1",                            // pawn on the first rank
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",                            // pawn on the last rank
        "k7/7K/8/8/8/PPPPPPP1/QRRBBNNN/6KN w - - 0 1",               // two white kings
        "k7/8/8/8/8/PPPPPPP1/QRRBBNNN/K6N w - - 0 1",                // 17 white pieces
    };
    for (int i = 0; i < 8; ++i) {
        NewGameRecord();
        // The known position has a rook and a castling right, so that a refused text which had
        // already changed pieces or rights would show up in the comparison.
        ParsePositionText("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
        const BoardSnapshot before = BoardSnapshot::Take();
        // The exact code is left open apart from -1; the unchanged snapshot is what proves the
        // refusal.
        EXPECT_NE(ParsePositionText(refused[i]), -1);
        EXPECT_EQ(before.Diff(BoardSnapshot::Take(), true), "") << refused[i];
    }
    NewGameRecord();
    EXPECT_EQ(ParsePositionText("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"), 0) << "Black, not to move, is in check";
    // The refused text has a rook on e1, so a king there shows that its pieces were not placed.
    EXPECT_EQ(g_board.pieceKind[Sq("e1")], kKing);
}

TEST(PositionSetUp, CommentsAreRemovedFromACopyOnly)
{
    // A writable array, so that a parser cutting the comment out in place would show up in the
    // comparison with the saved copy.
    char text[] = "4k3/8/8/8/8/8/8/4K3 {a comment} w - - 0 1";
    const std::string original = text;
    NewGameRecord();
    EXPECT_EQ(ParsePositionText(text), 1);
    EXPECT_EQ(std::string(text), original);
    EXPECT_EQ(g_board.material[kWhite], 0);
}

TEST(PositionSetUp, MorePiecesOfAKindThanTheCountersHoldAreRefusedWhole)
{
    // Once the set-up stopped placing pieces there and played the rest of
    // the position without them.
    for (const char* fen : {"k7/7K/8/8/8/8/8/1NNNNR2 w - - 0 1", "k7/8/8/8/8/8/QQQQQQQQ/Q3K3 w - - 0 1",
                            "q3k3/qqqqqqqq/8/8/8/8/8/4K3 b - - 0 1"}) {
        // The first text has four white knights, the second nine white queens and the third nine
        // black ones.
        NewGameRecord();
        ParsePositionText("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
        const BoardSnapshot before = BoardSnapshot::Take();
        EXPECT_EQ(ParsePositionText(fen), 0) << fen;
        EXPECT_EQ(before.Diff(BoardSnapshot::Take(), true), "") << fen;
        EXPECT_STREQ(SetUpRefusalReason(), "more pieces of one kind than the engine can hold") << fen;
    }
    EXPECT_EQ(ParsePositionText("4k3/8/8/8/8/8/8/4K2R w K - 0 1"), 1);
    EXPECT_STREQ(SetUpRefusalReason(), "");
}

TEST(PositionSetUp, ExchangeIndexesAreClampedForManyAttackers)
{
    // Two pawns and four knights on d4: a signature past the end of the class
    // table. Four knights arise by promotion only: a FEN text with them is
    // refused, so the board is set up from its arrays.
    NewGameRecord();
    // Only the kind and colour arrays are written by hand, after the old pieces are erased;
    // SetUpPosition has to run before the attack map and exchange losses below mean anything.
    std::memset(g_board.pieceKind, kEmpty, 64);
    std::memset(g_board.pieceColour, kNoColour, 64);
    const struct {
        const char* square;
        uint8_t kind, colour;
    } pieces[] = {{"a8", kKing, kBlack},   {"h7", kKing, kWhite}, {"c6", kKnight, kWhite},
                  {"b5", kKnight, kWhite}, {"d4", kRook, kBlack}, {"b3", kKnight, kWhite},
                  {"c3", kPawn, kWhite},   {"e3", kPawn, kWhite}, {"f3", kKnight, kWhite}};
    for (const auto& p : pieces) {
        g_board.pieceKind[Sq(p.square)] = p.kind;
        g_board.pieceColour[Sq(p.square)] = p.colour;
    }
    ASSERT_EQ(SetUpPosition(kWhite, 0), 1);
    const AttackEntry& e = g_board.attackMap[kWhite].entry[Sq("d4")];
    // Makes sure the index really lies past the limit; otherwise the clamping checked next would
    // not be exercised.
    EXPECT_GE(e.attackSignature + e.xrayWeight, kExchangeIndexLimit);
    EXPECT_EQ(ExchangeClassOf(e.attackSignature), ExchangeClassOf(kExchangeIndexLimit - 1));
    // The rook has six attackers and no defender, so its full value is at stake.
    EXPECT_EQ(g_board.enPriseLoss[Sq("d4")], kPieceValue[kRook]);
}

TEST(PositionSetUp, RookFileLettersGiveCastlingRights)
{
    SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const uint32_t standardHash[2] = {g_board.hashKey[0], g_board.hashKey[1]};
    EXPECT_FALSE(g_board.customCastling);

    SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1");
    EXPECT_TRUE(g_board.customCastling);
    // The same rights written as rook files must give the same keys, or one position would hash
    // differently depending on its notation.
    EXPECT_EQ(g_board.hashKey[0], standardHash[0]);
    EXPECT_EQ(g_board.hashKey[1], standardHash[1]);
    const int count = GenerateAllMoves(0, 0);
    // With custom castling on, the move is written as the king going to its own rook's square, not
    // to g1 or c1.
    EXPECT_TRUE(HasMove(0, count, MakeEngineMove(Sq("e1"), Sq("h1"), kMoveCastling)));
    EXPECT_TRUE(HasMove(0, count, MakeEngineMove(Sq("e1"), Sq("a1"), kMoveCastling)));

    SetUpFen("1r1k4/8/8/8/8/8/8/1R1K4 w Bb - 0 1");
    // The rooks on the b-file stand to the left of the kings on the d-file, so they belong to
    // index 1. A moved flag of 0 marks them as unmoved.
    EXPECT_EQ(g_board.castlingRookSquare[kWhite][1], Sq("b1"));
    EXPECT_EQ(g_board.castlingRookSquare[kBlack][1], Sq("b8"));
    EXPECT_EQ(g_board.movedFlag[Sq("b1")], 0);
    EXPECT_EQ(g_board.movedFlag[Sq("b8")], 0);
}

TEST(PositionSetUp, EnPassantSquareNeedsACapturingPawn)
{
    SetUpFen("4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1");
    // Black has no pawn on d4 or f4 to capture with, so the square is dropped and the key must
    // equal that of the text with no en passant square.
    EXPECT_EQ(g_board.enPassantSquare, 0);
    const uint32_t hash = g_board.hashKey[0];
    SetUpFen("4k3/8/8/8/4P3/8/8/4K3 b - - 0 1");
    EXPECT_EQ(g_board.hashKey[0], hash);

    SetUpFen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    EXPECT_EQ(g_board.enPassantSquare, Sq("e3"));
    EXPECT_NE(g_board.hashKey[0], hash ^ 0);
}

TEST(PositionSetUp, CapturingAnUnmovedCornerRookUpdatesTheCastlingKey)
{
    SetUpFen("r3k3/8/8/8/8/8/8/R3K3 w Qq - 0 1");
    // One capture ends two rights: White's, as its rook leaves a1, and Black's, as the a8 rook is
    // gone. The key updated by the move must match a set-up with no rights.
    MakeMove(MakeEngineMove(Sq("a1"), Sq("a8"), kMoveCapture));
    const uint32_t hash[2] = {g_board.hashKey[0], g_board.hashKey[1]};
    SetUpFen("R3k3/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(g_board.hashKey[0], hash[0]);
    EXPECT_EQ(g_board.hashKey[1], hash[1]);
}

TEST(PositionSetUp, MovedCounterSaturates)
{
    SetUpFen("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    g_board.movedFlag[Sq("a1")] = 254;
    ASSERT_EQ(MakeGameMove(kWhite, MakeEngineMove(Sq("a1"), Sq("a2"), kMoveQuiet)), 1);
    ASSERT_EQ(MakeGameMove(kBlack, MakeEngineMove(Sq("e8"), Sq("d8"), kMoveQuiet)), 1);
    ASSERT_EQ(MakeGameMove(kWhite, MakeEngineMove(Sq("a2"), Sq("a1"), kMoveQuiet)), 1);
    // The count travels with the rook: 254 becomes 255 on a2 and has to stay there on the way
    // back. A byte wrapping to 0 would make the rook look unmoved and allow castling again, which
    // the next check rules out.
    EXPECT_EQ(g_board.movedFlag[Sq("a1")], 255);
    ASSERT_EQ(MakeGameMove(kBlack, MakeEngineMove(Sq("d8"), Sq("e8"), kMoveQuiet)), 1);
    EXPECT_FALSE(HasMove(0, GenerateAllMoves(0, 0), MakeEngineMove(Sq("e1"), Sq("c1"), kMoveCastling)));
    TakeBackGameMove();
    TakeBackGameMove();
    // Two take-backs put the rook back on a2 with 255; two more return it to a1, where 254 must
    // come back. Subtracting 1 from a saturated count could not do this, since both rook moves
    // ended at 255.
    EXPECT_EQ(g_board.movedFlag[Sq("a2")], 255);
    TakeBackGameMove();
    TakeBackGameMove();
    EXPECT_EQ(g_board.movedFlag[Sq("a1")], 254);
}

TEST(MoveText, ParsesCoordinateAndShortNotation)
{
    SetUpFen("7k/4P3/8/3p4/4P3/8/8/R3K1N1 w Q - 0 1");
    // The parser fills in squares and the promotion kind; captures and castling come back with
    // kind 0. Short forms such as e5 or Nf3+ depend on the board set up above to find the moving
    // piece, and 0 stands for no move.
    struct Case {
        const char* text;
        EngineMove move;
    } cases[] = {
        {"e7e8q", MakeEngineMove(Sq("e7"), Sq("e8"), kMovePromoteQueen)},
        {"e7e8=Q", MakeEngineMove(Sq("e7"), Sq("e8"), kMovePromoteQueen)},
        {"e8Q", MakeEngineMove(Sq("e7"), Sq("e8"), kMovePromoteQueen)},
        {"e7e8N", MakeEngineMove(Sq("e7"), Sq("e8"), kMovePromoteKnight)},
        {"exd5", MakeEngineMove(Sq("e4"), Sq("d5"), 0)},
        {"Nf3+", MakeEngineMove(Sq("g1"), Sq("f3"), 0)},
        {"Ra1-a7", MakeEngineMove(Sq("a1"), Sq("a7"), 0)},
        {"e1c1", MakeEngineMove(Sq("e1"), Sq("c1"), 0)},
        {"e5", MakeEngineMove(Sq("e4"), Sq("e5"), 0)},
        {"dxe4", 0}, // no white pawn can capture on e4
        {"Nh4", 0},  // no knight reaches h4
        {"e9", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseMoveText(c.text), c.move) << c.text;

    EXPECT_STREQ(MoveToText(MakeEngineMove(Sq("e7"), Sq("e8"), kMovePromoteQueen)), "e7e8Q ");
    EXPECT_STREQ(MoveToText(MakeEngineMove(Sq("e1"), Sq("c1"), kMoveCastling)), "e1c1 ");
    EXPECT_STREQ(MoveToText(0), "        ");
}

TEST(GameRecord, MoveListsPlayLegalMovesAndSkipTheRest)
{
    NewGameRecord();
    ApplyMoveList("e2e4 e7e5 e1e3 g1f3 xx b8c6 f1c4 g8f6 e1g1");
    // Of nine words, e1e3 is illegal and xx is no move, which leaves seven moves. The count begins
    // at 1 for the start position, hence 8.
    EXPECT_EQ(g_board.plyCount, 8);
    EXPECT_EQ(g_board.pieceKind[Sq("g1")], kKing);
    EXPECT_EQ(g_board.pieceKind[Sq("f1")], kRook);
    EXPECT_EQ(g_board.sideToMove, kBlack);

    // Re-sending the same game keeps what was recorded; a changed move clears it.
    // Entry 1 is the start position, so the third move is entry 4.
    NewGameRecord();
    ApplyMoveList("e2e4 e7e5 g1f3");
    RecordMoveResult(4, 1500, 0x1000, 25, 7);
    NewGameRecord();
    ApplyMoveList("e2e4 e7e5 g1f3");
    // The data survives NewGameRecord, so the decision to keep or clear it falls during the
    // replay, when the move for entry 4 is compared with the recorded one.
    EXPECT_EQ(g_board.gameRecord[4].timeUsed, 1500u);
    EXPECT_EQ(g_board.gameRecord[4].resultFlags, 0x1000);
    NewGameRecord();
    ApplyMoveList("e2e4 e7e5 b1c3");
    EXPECT_EQ(g_board.gameRecord[4].timeUsed, 0u);
    EXPECT_EQ(g_board.gameRecord[4].resultFlags, 0);

    // Take-backs restore the start position exactly.
    NewGameRecord();
    const BoardSnapshot start = BoardSnapshot::Take();
    ApplyMoveList("e2e4 d7d5 e4d5 c7c5 d5c6 b8c6 f1b5 g8f6 g1f3 e7e6 e1g1");
    // The bound must equal the number of moves in the list, which includes captures, an en passant
    // capture and castling.
    for (int i = 0; i < 11; ++i)
        TakeBackGameMove();
    EXPECT_EQ(start.Diff(BoardSnapshot::Take(), true), "");
}

TEST(GameRecord, LongGamesAreCompacted)
{
    NewGameRecord();
    // Knights out and back: reversible moves, with a pawn move now and then.
    const char* cycle = "g1f3 g8f6 f3g1 f6g8 ";
    std::string moves;
    int pawnMoves = 0;
    int plies = 0;
    for (int i = 0; i < 100; ++i) {
        moves += cycle;
        plies += 4;
        // The eight pairs fall at i = 9, 19 up to 79, one per file from a to h, as a pawn can make
        // this step just once. That gives 400 + 16 = 416 plies.
        if (i % 10 == 9 && pawnMoves < 8) {
            plies += 2;
            moves +=
                std::string(1, static_cast<char>('a' + pawnMoves)) + "2" + static_cast<char>('a' + pawnMoves) + "3 ";
            moves +=
                std::string(1, static_cast<char>('a' + pawnMoves)) + "7" + static_cast<char>('a' + pawnMoves) + "6 ";
            ++pawnMoves;
        }
    }
    ApplyMoveList(moves.c_str());
    // A count below the plies sent shows that older entries were dropped. The h-pawns, moved in
    // the last pair, show that the later moves were still played.
    EXPECT_LT(g_board.plyCount, plies);
    EXPECT_EQ(g_board.pieceKind[Sq("g1")], kKnight);
    EXPECT_EQ(g_board.pieceKind[Sq("h3")], kPawn);
    EXPECT_EQ(g_board.pieceKind[Sq("h6")], kPawn);
    EXPECT_EQ(g_board.sideToMove, kWhite);
}

} // namespace quendra::position_set_up_test
