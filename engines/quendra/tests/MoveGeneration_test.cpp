// Edge cases of the generators, the single-move questions and the attack
// maps on small hand-made positions.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/Geometry.h"
#include "engines/quendra/HashKeys.h"
#include "engines/quendra/MoveOrdering.h"
#include "engines/quendra/tests/BoardTestSupport.h"

namespace quendra::move_generation_test {

namespace {
int Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }
EngineMove M(const char* from, const char* to, int kind = kMoveQuiet) { return MakeEngineMove(Sq(from), Sq(to), kind); }

std::vector<MoveListEntry> Entries(int count)
{
    return {g_board.moveStack + g_board.listStart[0], g_board.moveStack + g_board.listStart[0] + count};
}

// Full lists come scored by the search's move ordering: a capture or
// promotion onto a square the opponent does not attack keeps the generator's
// score, moved above (or, when negative, below) the quiet moves.
int Ordered(int generatorScore) { return generatorScore < 0 ? generatorScore - 30000 : generatorScore + 30003; }

int ScoreOf(const std::vector<MoveListEntry>& list, EngineMove move)
{
    for (const MoveListEntry& e : list)
        if ((e.move & ~kMoveGivesCheckBit) == move) return e.score;
    return -99999;
}
} // namespace

TEST(MoveGeneration, PawnOnTheSeventhRankOnlyPromotes)
{
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
    } cases[] = {{"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "a8"}, {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2", "a1"}};
    for (const Case& c : cases) {
        SetUpFen(c.fen);
        const auto list = Entries(GenerateAllMoves(0, 0));
        EXPECT_EQ(ScoreOf(list, M(c.from, c.to, kMovePromoteQueen)), Ordered(1056)) << c.fen;
        EXPECT_EQ(ScoreOf(list, M(c.from, c.to, kMovePromoteKnight)), Ordered(-480));
        EXPECT_EQ(ScoreOf(list, M(c.from, c.to, kMovePromoteRook)), Ordered(-608));
        EXPECT_EQ(ScoreOf(list, M(c.from, c.to, kMovePromoteBishop)), -99999);
        EXPECT_EQ(ScoreOf(list, M(c.from, c.to, kMoveQuiet)), -99999);
    }
    // flags 1: no rook promotion.
    SetUpFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(ScoreOf(Entries(GenerateAllMoves(0, 1)), M("a7", "a8", kMovePromoteRook)), -99999);
}

TEST(MoveGeneration, UnderPromotionsStopAtThreePieces)
{
    SetUpFen("4k3/P7/8/8/8/8/8/NN2K1N1 w - - 0 1");
    auto list = Entries(GenerateAllMoves(0, 0));
    EXPECT_EQ(ScoreOf(list, M("a7", "a8", kMovePromoteKnight)), -99999);
    EXPECT_EQ(ScoreOf(list, M("a7", "a8", kMovePromoteRook)), Ordered(-608));

    SetUpFen("4k3/P7/8/8/8/8/8/RR2K1R1 w - - 0 1");
    list = Entries(GenerateAllMoves(0, 0));
    EXPECT_EQ(ScoreOf(list, M("a7", "a8", kMovePromoteKnight)), Ordered(-480));
    EXPECT_EQ(ScoreOf(list, M("a7", "a8", kMovePromoteRook)), -99999);
}

TEST(MoveGeneration, KingNeverCapturesADefendedPiece)
{
    // The knight on d2 is defended by the bishop on a5; the pawn on f2 is not.
    SetUpFen("4k3/8/8/b7/8/8/3n1p2/4K3 w - - 0 1");
    int info = 0;
    for (int count : {GenerateAllMoves(0, 0), GenerateTacticalMoves(0, 1), GenerateEvasions(0, 0, &info)}) {
        for (EngineMove m : ListAt(0, count))
            EXPECT_NE(m, M("e1", "d2", kMoveCapture));
    }
    EXPECT_EQ(ScoreOf(Entries(GenerateAllMoves(0, 0)), M("e1", "f2", kMoveCapture)), Ordered(128));
}

TEST(MoveGeneration, DoubleCheckAllowsKingMovesOnly)
{
    // Rook e8 and knight f3 both give check; the queen could take either.
    SetUpFen("4r1k1/8/8/8/8/5n2/3Q4/4K3 w - - 0 1");
    int info = 0;
    const int count = GenerateEvasions(0, 0, &info);
    EXPECT_TRUE(info & kEvasionDoubleCheck);
    for (EngineMove m : ListAt(0, count))
        EXPECT_EQ(MoveFrom(m), Sq("e1")) << MoveToText(m);
    EXPECT_EQ(info & 0xFF, count);
}

TEST(MoveGeneration, UnorderedListsHoldTheOrderedMovesInTheSameOrder)
{
    // Full lists and evasions, with quiet moves onto attacked squares that
    // the ordering would estimate exchanges for.
    const char* fens[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
                          "4r1k1/8/8/8/8/5n2/3Q4/4K3 w - - 0 1", "4k3/8/8/1b6/8/8/3N4/4K2R w K - 0 1"};
    for (const char* fen : fens) {
        SetUpFen(fen);
        const bool inCheck = KingInCheck(g_board.sideToMove);
        auto generate = [&](ListScoring scoring) {
            int info = 0;
            return ListAt(0, inCheck ? GenerateEvasions(0, 0, &info, scoring) : GenerateAllMoves(0, 0, scoring));
        };
        const std::vector<EngineMove> ordered = generate(ListScoring::kOrdered);
        EXPECT_FALSE(ordered.empty()) << fen;
        EXPECT_EQ(generate(ListScoring::kUnordered), ordered) << fen;
    }
}

TEST(MoveGeneration, FullListsScoreAsTheirUnorderedListScoredAfterwards)
{
    // The full generator scores entries as it writes them, with values it
    // takes once per piece or per victim; scoring the unordered list entry
    // by entry must give the same. Captures and quiet moves onto defended
    // squares, promotions with and without capture, castling, some history
    // and killers.
    const char* fens[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
                          "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
                          "4k3/P7/8/8/8/8/8/RR2K1R1 w - - 0 1"};
    auto entries = [](int count) {
        std::vector<std::pair<int, int>> list;
        for (const MoveListEntry& e : Entries(count))
            list.emplace_back(e.move, e.score);
        return list;
    };
    for (const char* fen : fens) {
        SetUpFen(fen);
        ClearMoveOrderingTables();
        const int side = g_board.sideToMove;
        for (int to = 0; to < 64; to += 3)
            g_ordering.history[side * kHistoryHalf + (kKnight - 1) * 64 + to] = static_cast<uint16_t>(40 * to);
        g_ordering.history[side * kHistoryHalf + (kQueen - 1) * 64 + 20] = 65000;
        g_ordering.killer[0][0] = static_cast<uint16_t>((kBishop - 1) * 64 + Sq("d3"));
        g_ordering.killer[0][1] = static_cast<uint16_t>((kPawn - 1) * 64 + Sq("a4"));

        const std::vector<std::pair<int, int>> ordered = entries(GenerateAllMoves(0, 0));
        const int count = GenerateAllMoves(0, 0, ListScoring::kUnordered);
        MoveListEntry* first = g_board.moveStack + g_board.listStart[0];
        ScoreQuietMoves(side, first, first + count);
        EXPECT_EQ(entries(count), ordered) << fen;
    }
    ClearMoveOrderingTables();
}

TEST(MoveGeneration, EnPassantAnswersADoubleStepCheck)
{
    SetUpFen("8/4p3/8/3P4/5K2/8/8/k7 b - - 0 1");
    MakeMove(M("e7", "e5")); // the e5 pawn checks the king on f4
    ASSERT_TRUE(KingInCheck(kWhite));
    ASSERT_EQ(g_board.enPassantSquare, Sq("e6"));
    int info = 0;
    const auto moves = ListAt(1, GenerateEvasions(1, 0, &info));
    EXPECT_NE(std::find(moves.begin(), moves.end(), M("d5", "e6", kMoveEnPassant)), moves.end());
}

TEST(MoveGeneration, DoubleStepWithoutCapturingPawnLeavesNoEnPassant)
{
    SetUpFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    const uint32_t hashBefore = g_board.hashKey[0];
    MakeMove(M("e2", "e4"));
    EXPECT_EQ(g_board.enPassantSquare, 0);
    const uint32_t pieceKeys =
        kHashKeys.piece[kPawn][kWhite][Sq("e2")][0] ^ kHashKeys.piece[kPawn][kWhite][Sq("e4")][0];
    EXPECT_EQ(g_board.hashKey[0], hashBefore ^ pieceKeys);
}

TEST(MoveGeneration, CustomCastling)
{
    // King g1, rook h1: castles king side with f1 empty.
    SetUpFen("6kr/8/8/8/8/8/8/6KR w Hh - 0 1");
    auto moves = ListAt(0, GenerateAllMoves(0, 0));
    EXPECT_NE(std::find(moves.begin(), moves.end(), M("g1", "h1", kMoveCastling)), moves.end());
    MakeMove(M("g1", "h1", kMoveCastling));
    EXPECT_EQ(g_board.pieceKind[Sq("g1")], kKing);
    EXPECT_EQ(g_board.pieceKind[Sq("f1")], kRook);
    EXPECT_EQ(g_board.pieceKind[Sq("h1")], kEmpty);
    UnmakeMove();

    // King e1, rook a1: castles when b1-d1 are empty and c1, d1 unattacked.
    SetUpFen("r3k3/8/8/8/8/8/8/R3K3 w Aa - 0 1");
    moves = ListAt(0, GenerateAllMoves(0, 0));
    EXPECT_NE(std::find(moves.begin(), moves.end(), M("e1", "a1", kMoveCastling)), moves.end());
    SetUpFen("r3k3/8/8/8/8/8/8/RN2K3 w Aa - 0 1");
    moves = ListAt(0, GenerateAllMoves(0, 0));
    EXPECT_EQ(std::find(moves.begin(), moves.end(), M("e1", "a1", kMoveCastling)), moves.end());
    SetUpFen("r2rk3/8/8/8/8/8/8/R3K3 w Aa - 0 1");
    moves = ListAt(0, GenerateAllMoves(0, 0));
    EXPECT_EQ(std::find(moves.begin(), moves.end(), M("e1", "a1", kMoveCastling)), moves.end());

    // Rook b1, king c1: the king stays on c1, the rook goes to d1.
    SetUpFen("1rk5/8/8/8/8/8/8/1RK5 w Bb - 0 1");
    EngineMove castle = M("c1", "b1");
    ASSERT_TRUE(ValidateMove(&castle));
    EXPECT_EQ(castle, M("c1", "b1", kMoveCastling));
    const BoardSnapshot before = BoardSnapshot::Take();
    MakeMove(castle);
    EXPECT_EQ(g_board.pieceKind[Sq("c1")], kKing);
    EXPECT_EQ(g_board.pieceKind[Sq("d1")], kRook);
    EXPECT_EQ(g_board.pieceKind[Sq("b1")], kEmpty);
    UnmakeMove();
    EXPECT_EQ(before.Diff(BoardSnapshot::Take(), true), "");
}

TEST(MoveGeneration, ValidateMoveCompletesKinds)
{
    SetUpFen("4k3/4P3/8/8/8/8/8/R3K2R w KQ - 0 1");
    struct Case {
        EngineMove in;
        EngineMove out; // 0 = refused
    } cases[] = {
        {M("e7", "e8"), 0}, // e8 is the black king
        {M("e1", "g1"), M("e1", "g1", kMoveCastling)},
        {M("e1", "c1"), M("e1", "c1", kMoveCastling)},
        {M("e1", "a5"), 0},
        {M("a1", "a8"), M("a1", "a8", kMoveQuiet)},
        {M("a1", "b2"), 0},
        {M("h1", "h1"), 0},
        {M("e1", "e2", kMovePromoteQueen), M("e1", "e2", kMoveQuiet)},
    };
    for (const Case& c : cases) {
        EngineMove move = c.in;
        EXPECT_EQ(ValidateMove(&move) ? move : 0, c.out) << MoveToText(c.in);
    }
    SetUpFen("7k/4P3/8/8/8/8/8/4K3 w - - 0 1");
    EngineMove promotion = M("e7", "e8");
    ASSERT_TRUE(ValidateMove(&promotion));
    EXPECT_EQ(promotion, M("e7", "e8", kMovePromoteQueen));
    promotion = M("e7", "e8", kMovePromoteKnight);
    ASSERT_TRUE(ValidateMove(&promotion));
    EXPECT_EQ(promotion, M("e7", "e8", kMovePromoteKnight));
}

TEST(MoveGeneration, MoveGivesCheckAlongLinesAndByDiscovery)
{
    // The rook on e2 faces the king behind its own pawn on e4.
    SetUpFen("4k3/8/8/8/4P3/8/4R3/Q3K3 w - - 0 1");
    EXPECT_EQ(MoveGivesCheck(M("e2", "e3")), 0);
    // The rook on b2 steps off the long diagonal and uncovers the queen.
    SetUpFen("7k/8/8/8/8/8/1R6/Q3K3 w - - 0 1");
    const int check = MoveGivesCheck(M("b2", "b3"));
    EXPECT_EQ(check & 7, kQueen);
    EXPECT_EQ(check >> 3, DirectionBetween(Sq("a1"), Sq("h8")));
    EXPECT_EQ(MoveGivesCheck(M("b2", "b8")), kRook + 8 * DirectionBetween(Sq("b8"), Sq("h8")));
}

TEST(MoveGeneration, HasNoLegalMovesWithPinnedPawn)
{
    // King h1 boxed in (g1 by the knight, g2 by the bishop on f1); the pawn on
    // h2 is pinned along the file, so its capture on g3 is not a move.
    SetUpFen("k6r/8/8/8/8/5nb1/7P/5b1K w - - 0 1");
    ASSERT_FALSE(KingInCheck(kWhite));
    EXPECT_EQ(HasNoLegalMoves(kWhite), 0) << "the pinned pawn can still push";
    SetUpFen("k7/8/8/8/8/5nbr/7P/5b1K w - - 0 1");
    ASSERT_FALSE(KingInCheck(kWhite));
    EXPECT_EQ(HasNoLegalMoves(kWhite), 1) << "the pinned pawn is blocked and may not capture";
    EXPECT_TRUE(LegalMovesByMaking(0).empty());
}

TEST(AttackMaps, XraysThroughLinePieces)
{
    // White rook a1 behind the white queen on a3: squares beyond a3 carry x-ray weight 2.
    SetUpFen("4k3/8/8/8/8/Q7/8/R3K3 w - - 0 1");
    const AttackMap& white = g_board.attackMap[kWhite];
    EXPECT_EQ(white.entry[Sq("a5")].xrayWeight, 2);
    EXPECT_EQ(white.entry[Sq("a5")].attackSignature, kAttackWeight[kQueen]);
    EXPECT_EQ(white.entry[Sq("a2")].attackSignature, kAttackWeight[kRook] + kAttackWeight[kQueen]);
    MakeMove(M("a3", "d3"));
    EXPECT_EQ(white.entry[Sq("a5")].xrayWeight, 0);
    EXPECT_EQ(white.entry[Sq("a5")].attackSignature, kAttackWeight[kRook]);
    UnmakeMove();
    EXPECT_EQ(white.entry[Sq("a5")].xrayWeight, 2);
}

TEST(AttackMaps, QueenPromotionWithCaptureGain)
{
    SetUpFen("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    MakeMove(M("a7", "b8", kMovePromoteQueen));
    EXPECT_EQ(g_board.lastMoveGain, kPieceValue[kRook] + 1120);
    EXPECT_EQ(g_board.material[kWhite], kPieceValue[kQueen]);
    EXPECT_EQ(g_board.material[kBlack], 0);
    UnmakeMove();
    EXPECT_EQ(g_board.material[kWhite], kPieceValue[kPawn]);
}

TEST(AttackMaps, EnPriseLossFromTheExchangeTables)
{
    // Knight e5 attacked by a pawn: loses the knight less the pawn it keeps.
    struct Case {
        const char* fen;
        const char* square;
        int loss;
    } cases[] = {
        {"4k3/8/3p4/4N3/8/8/8/4K3 w - - 0 1", "e5", 416},   // undefended, attacked by a pawn
        {"4k3/8/3p4/4N3/3P4/8/8/4K3 w - - 0 1", "e5", 288}, // defended: loses knight for pawn
        {"4k3/8/8/3rN3/3P4/8/8/4K3 w - - 0 1", "e5", 0},    // rook attacks, pawn defends
        {"4k3/8/8/3rN3/8/8/8/4K3 w - - 0 1", "e5", 416},    {"k7/8/8/3rR3/8/8/8/4K3 w - - 0 1", "d5", 640},
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen);
        EXPECT_EQ(g_board.enPriseLoss[Sq(c.square)], c.loss) << c.fen;
    }
}

TEST(MoveGeneration, ListsThatWouldOverrunTheMoveStackAreEmpty)
{
    SetUpFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    g_board.listStart[5] = kMoveStackLength - 10;
    EXPECT_EQ(GenerateAllMoves(5, 0), 0);
    EXPECT_EQ(GenerateTacticalMoves(5, kTacticalQuietChecks), 0);
    EXPECT_EQ(g_board.listStart[6], kMoveStackLength - 10);
    EXPECT_EQ(GenerateAllMoves(kMaxSearchPly, 0), 0);
    EXPECT_EQ(GenerateAllMoves(-1, 0), 0);
    g_board.listStart[5] = 0;
    EXPECT_EQ(GenerateAllMoves(5, 0), 48);
}

TEST(AttackMaps, KingMateThreat)
{
    // The queen and bishop both bear on h2 next to the boxed-in king on g1.
    SetUpFen("k7/8/3b4/8/7q/8/5PP1/5RK1 w - - 0 1");
    g_board.currentPly->flags = 0;
    EXPECT_EQ(DetectKingMateThreat(kWhite), 1);
    EXPECT_EQ(g_board.currentPly->flags & 1u, 1u);

    // A white rook on h3 blocks the queen and defends h2.
    SetUpFen("k7/8/3b4/8/7q/7R/5PP1/6K1 w - - 0 1");
    g_board.currentPly->flags = 0;
    EXPECT_EQ(DetectKingMateThreat(kWhite), 0);

    SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    g_board.currentPly->flags = 0;
    EXPECT_EQ(DetectKingMateThreat(kWhite), 0);
    EXPECT_EQ(DetectKingMateThreat(kBlack), 0);
    EXPECT_EQ(g_board.currentPly->flags, 0u);
}

TEST(MoveGeneration, CustomCastlingIntoACheckTheRookWasBlocking)
{
    // The rook on b8 shields c8 from the queen on a8; castling would uncover it.
    SetUpFen("Qr1k4/8/8/8/8/8/8/4K3 b b - 0 1");
    ASSERT_EQ(g_board.castlingRookSquare[kBlack][1], Sq("b8"));
    const auto moves = ListAt(0, GenerateAllMoves(0, 0));
    EXPECT_EQ(std::find(moves.begin(), moves.end(), M("d8", "b8", kMoveCastling)), moves.end());
    EngineMove castle = M("d8", "b8");
    EXPECT_EQ(ValidateMove(&castle), 0);
}

} // namespace quendra::move_generation_test
