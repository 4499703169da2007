/*
 * Pins down move generation, legality, and the making and taking back of moves in CPosition. The
 * generation tests compare moves as coordinate text in their exact order. The tree tests count
 * leaf positions, then walk the same positions again, comparing the tables kept up move by move
 * with a rebuild and the position after each unmake with an earlier copy. The fast legality filter
 * is measured against the slow way: make each move and see whether the king is attacked.
 */
#include "core/chess/Perft.h"
#include "core/chess/Position.h"
#include "core/tests/ChessTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace talvorn::move_generation_test {

namespace {

// The range is half open: end is the pointer GenerateMoves returns, one past the last move
// written.
std::vector<std::wstring> Coordinates(const ChessMove* begin, const ChessMove* end)
{
    std::vector<std::wstring> out;
    for (const ChessMove* m = begin; m != end; ++m)
        out.push_back(MoveToCoordinates(*m));
    return out;
}

// The moves come back unfiltered, so a test sees what the generator itself leaves out and not what
// FilterLegalMoves would remove.
std::vector<std::wstring> Generated(const wchar_t* fen, bool capturesOnly = false)
{
    CPosition p(fen);
    ChessMove buffer[kMaxMoves];
    return Coordinates(buffer, p.GenerateMoves(p.GetSideToMove(), capturesOnly, buffer));
}

TEST(MoveGeneration, StartPositionOrder)
{
    CPosition p;
    ChessMove buffer[kMaxMoves];
    ChessMove* end = p.GenerateMoves(0, false, buffer);
    ASSERT_EQ(end - buffer, 20);
    const auto moves = Coordinates(buffer, end);
    // Squares are visited file by file from rank 1 upwards: a2, then b1, then b2. A pawn's double
    // step comes before its single step.
    const std::vector<std::wstring> first = {L"a2a4", L"a2a3", L"b1c3", L"b1a3", L"b2b4", L"b2b3"};
    EXPECT_EQ(std::vector<std::wstring>(moves.begin(), moves.begin() + 6), first);
    // No first move exposes the king, so the filter must keep all 20.
    EXPECT_EQ(p.FilterLegalMoves(buffer, end) - buffer, 20);
}

TEST(MoveGeneration, PieceOrders)
{
    struct Case {
        const wchar_t* fen;
        bool capturesOnly;
        // Compared element by element, so the same moves in another order fail. A row needs at
        // least one move, because the failure message prints the first.
        std::vector<std::wstring> moves;
    } cases[] = {
        // king steps (+1,-1), (+1,+1), (-1,+1), (-1,-1), (+1,0), (-1,0), (0,+1), (0,-1)
        {L"7k/8/8/8/3K4/8/8/8 w - - 0 1",
         false,
         {L"d4e3", L"d4e5", L"d4c5", L"d4c3", L"d4e4", L"d4c4", L"d4d5", L"d4d3"}},
        // knight (+1,-2), (+1,+2), (-1,-2), (-1,+2), (+2,-1), (+2,+1), (-2,-1), (-2,+1)
        {L"7k/8/8/8/3N4/8/8/K7 w - - 0 1",
         false,
         {L"a1b2", L"a1b1", L"a1a2", L"d4e2", L"d4e6", L"d4c2", L"d4c6", L"d4f3", L"d4f5", L"d4b3", L"d4b5"}},
        // rook (-1,0), (0,+1), (+1,0), (0,-1), stopping at pieces, capturing enemies
        {L"7k/8/8/8/8/8/p7/Rn5K w - - 0 1", false, {L"a1a2", L"a1b1", L"h1g2", L"h1g1", L"h1h2"}},
        // captures only: enemy pieces only, no castling, no pushes
        {L"r3k3/8/8/8/8/8/4p3/R3K2R w KQq - 0 1", true, {L"a1a8", L"e1e2"}},
        // pawn: promotions in the order knight, bishop, rook, queen; captures to file-1 first
        {L"1n1n3k/2P5/8/8/8/8/8/K7 w - - 0 1",
         false,
         {L"a1b2", L"a1b1", L"a1a2", L"c7c8n", L"c7c8b", L"c7c8r", L"c7c8q", L"c7b8n", L"c7b8b", L"c7b8r", L"c7b8q",
          L"c7d8n", L"c7d8b", L"c7d8r", L"c7d8q"}},
        // promotion captures are generated when only captures are asked for
        {L"1n5k/2P5/8/8/8/8/8/K7 w - - 0 1", true, {L"c7b8n", L"c7b8b", L"c7b8r", L"c7b8q"}},
        // en passant after the ordinary captures
        {L"7k/8/8/3pP3/8/8/8/K7 w - d6 0 1", false, {L"a1b2", L"a1b1", L"a1a2", L"e5e6", L"e5d6"}},
        // Black pawn: double step first, then single step
        {L"k7/4p3/8/8/8/8/8/7K b - - 0 1", false, {L"a8b7", L"a8b8", L"a8a7", L"e7e5", L"e7e6"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Generated(c.fen, c.capturesOnly), c.moves) << c.moves.front();
}

TEST(MoveGeneration, CastlingThroughAttackedSquare)
{
    // A Black bishop on a6 attacks f1: only the queen-side castling remains.
    const auto moves = Generated(L"4k3/8/b7/8/8/8/8/R3K2R w KQ - 0 1");
    // Generated applies no legality filter, so the generator itself must drop castling across the
    // attacked f1.
    EXPECT_NE(std::find(moves.begin(), moves.end(), L"e1c1"), moves.end());
    EXPECT_EQ(std::find(moves.begin(), moves.end(), L"e1g1"), moves.end());
    // Rights without the rook (a position set up directly) give no castling.
    PositionSetup setup;
    setup.board[Sq("e1")] = kKing;
    setup.board[Sq("e8")] = kKing | kBlack;
    // All four rights are set with only kings on the board, so the generator has to look for the
    // rook and not rely on the rights.
    setup.castling = kAllCastling;
    CPosition bare(setup);
    ChessMove buffer[kMaxMoves];
    const auto bareMoves = Coordinates(buffer, bare.GenerateMoves(0, false, buffer));
    EXPECT_EQ(std::find(bareMoves.begin(), bareMoves.end(), L"e1g1"), bareMoves.end());
}

TEST(MoveGeneration, BufferNeverOverflows)
{
    // A board full of promoted queens: more than 256 pseudo-legal moves.
    CPosition p(L"QQQQQn1k/Q4QPQ/Q5Q1/Q6Q/Q2Q1Q1Q/Q6Q/Q3Q2q/KQQ3QQ w - - 0 1");
    // The extra slot behind the limit holds a marker move. If the generator wrote even one move
    // too many, the marker would change.
    ChessMove buffer[kMaxMoves + 1];
    buffer[kMaxMoves] = ChessMove(1, 2, 3);
    ChessMove* end = p.GenerateMoves(0, false, buffer);
    // Generation stops at the limit, so the returned end stays inside the buffer although the
    // position has more moves.
    EXPECT_EQ(end - buffer, kMaxMoves);
    EXPECT_EQ(buffer[kMaxMoves], ChessMove(1, 2, 3));
    std::vector<ChessMove> legal;
    EXPECT_LE(p.GetLegalMoves(legal), kMaxMoves);
    int attackers[kMaxAttackers];
    // Fourteen white pieces attack d4 directly: eight knights, and the queens and rooks on six
    // neighbouring squares. The bishops on c4 and e4 stand beside the king and do not attack it.
    CPosition crowd(L"8/8/2NNN3/1NQRQN2/1RBkBR2/1NQRQN2/2NNN3/4K3 b - - 0 1");
    EXPECT_LE(crowd.GetAttackers(Sq("d4"), 0, attackers) - attackers, kMaxAttackers);
}

TEST(MoveGeneration, EnPassantFileAfterDoubleStep)
{
    CPosition alone;
    Play(alone, "e2e4");
    // No black pawn stands beside e4, so the double step leaves no en passant file.
    EXPECT_EQ(alone.GetEnPassantFile(), kNoEnPassant);
    CPosition beside(L"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
    Play(beside, "e2e4");
    // The pawn on d4 could capture, so the file is kept; counted from 0 at the a-file, e is 4.
    EXPECT_EQ(beside.GetEnPassantFile(), 4);
}

TEST(MoveGeneration, MakeKeepsKeysAndRights)
{
    CPosition promotion(L"4k3/3P4/8/8/8/8/8/4K3 w - - 0 1");
    Play(promotion, "d7d8q");
    // The copy is recomputed from its board and serves as the reference for the key that MakeMove
    // kept up to date.
    CPosition rebuilt(promotion);
    rebuilt.UpdateDerived();
    EXPECT_EQ(promotion.GetHashKey(), rebuilt.GetHashKey());
    EXPECT_EQ(promotion.GetPiece(Sq("d8")), kQueen);

    CPosition rook(L"4k3/8/8/8/8/8/8/R3K1nR w KQ - 0 1");
    Play(rook, "h1g1");
    // The rook leaves h1, so the king-side right goes and the queen-side right stays.
    EXPECT_EQ(rook.GetCastling(), kWhiteQueenSide);
    CPosition corner(L"4k3/8/8/8/8/8/8/R3K2R w KQ - 5 1");
    Play(corner, "a1a8");
    EXPECT_EQ(corner.GetCastling(), kWhiteKingSide);

    CPosition castle(L"4k3/8/8/8/8/8/8/4K2R w K - 7 1");
    Play(castle, "e1g1");
    // Castling restarts the counter, from 7 to 0, while the king step e1f1 below counts on to 8.
    EXPECT_EQ(castle.GetReversiblePlies(), 0);
    EXPECT_EQ(castle.GetPiece(Sq("f1")), kRook);
    CPosition quiet(L"4k3/8/8/8/8/8/8/4K2R w K - 7 1");
    Play(quiet, "e1f1");
    EXPECT_EQ(quiet.GetReversiblePlies(), 8);
    EXPECT_EQ(quiet.GetCastling(), 0);
}

// Every field that make/unmake must restore: the whole record with the used
// part of the key history.
void ExpectSameState(const CPosition& a, const CPosition& b)
{
    // A failed ASSERT leaves just this function, which must return void for that; the caller has
    // to look for failures itself.
    ASSERT_EQ(std::memcmp(a.m_board, b.m_board, 64), 0);
    ASSERT_EQ(a.m_enPassantFile, b.m_enPassantFile);
    ASSERT_EQ(a.m_sideToMove, b.m_sideToMove);
    ASSERT_EQ(a.m_castling, b.m_castling);
    ASSERT_EQ(a.m_reversiblePlies, b.m_reversiblePlies);
    ASSERT_EQ(a.m_moveNumber, b.m_moveNumber);
    ASSERT_EQ(a.m_kingSquare[0], b.m_kingSquare[0]);
    ASSERT_EQ(a.m_kingSquare[1], b.m_kingSquare[1]);
    ASSERT_EQ(std::memcmp(a.m_pieceCount, b.m_pieceCount, sizeof a.m_pieceCount), 0);
    ASSERT_EQ(a.m_hashKey, b.m_hashKey);
    ASSERT_EQ(a.m_placementKey64, b.m_placementKey64);
    ASSERT_EQ(std::memcmp(a.m_bishopColours, b.m_bishopColours, sizeof a.m_bishopColours), 0);
    ASSERT_EQ(std::memcmp(a.m_pawnFiles, b.m_pawnFiles, sizeof a.m_pawnFiles), 0);
    // Counts steps back from the current position. Each position works out its own slot, and
    // entries beyond the used part are not compared.
    for (int back = 1; back <= a.UsedHistory(); ++back) {
        ASSERT_EQ(a.m_hashHistory[a.HistoryIndex(back)], b.m_hashHistory[b.HistoryIndex(back)]);
        ASSERT_EQ(a.m_stateHistory[a.HistoryIndex(back)], b.m_stateHistory[b.HistoryIndex(back)]);
    }
}

// Walks the legal tree: after each make the derived tables equal a rebuild;
// after each unmake the position equals what it was.
uint64_t WalkAndCheck(CPosition& p, int depth)
{
    // A position at the full depth counts as one leaf, so the sums add up to the number of move
    // sequences.
    if (depth == 0) return 1;
    std::vector<ChessMove> moves;
    p.GetLegalMoves(moves);
    uint64_t nodes = 0;
    for (const ChessMove& move : moves) {
        const CPosition before = p;
        CMoveUndo undo;
        p.MakeMove(move, undo);
        // The rebuild is done on a copy; on p itself it would hide errors in the tables that the
        // deeper moves build on.
        CPosition rebuilt = p;
        rebuilt.UpdateDerived();
        EXPECT_EQ(p.m_hashKey, rebuilt.m_hashKey);
        EXPECT_EQ(p.m_placementKey64, rebuilt.m_placementKey64);
        EXPECT_EQ(std::memcmp(p.m_pieceCount, rebuilt.m_pieceCount, sizeof p.m_pieceCount), 0);
        EXPECT_EQ(std::memcmp(p.m_bishopColours, rebuilt.m_bishopColours, sizeof p.m_bishopColours), 0);
        EXPECT_EQ(std::memcmp(p.m_pawnFiles, rebuilt.m_pawnFiles, sizeof p.m_pawnFiles), 0);
        EXPECT_EQ(p.m_kingSquare[0], rebuilt.m_kingSquare[0]);
        EXPECT_EQ(p.m_kingSquare[1], rebuilt.m_kingSquare[1]);
        // The recursion runs while the move is still made, so the unmake below is also tested
        // after many nested moves have come and gone.
        nodes += WalkAndCheck(p, depth - 1);
        p.UnmakeMove(move, undo);
        ExpectSameState(p, before);
        // Stops the walk at the first fault; otherwise one broken move would be reported again all
        // over the tree.
        if (::testing::Test::HasFailure()) return nodes;
    }
    return nodes;
}

struct PerftCase {
    const wchar_t* fen;
    int depth;
    // Legal sequences of exactly depth plies: from the start position 20 for one ply, 400 for two,
    // 197281 for four.
    uint64_t nodes;
};

// Both tree tests use this table, so a new row is counted once and walked once.
const PerftCase kPerftCases[] = {
    {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
    {L"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
    {L"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
    {L"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
    {L"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {L"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
};

TEST(MoveGeneration, PerftCounts)
{
    for (const auto& c : kPerftCases) {
        CPosition p(c.fen);
        EXPECT_EQ(Perft(p, c.depth), c.nodes) << std::string(c.fen, c.fen + wcslen(c.fen));
    }
}

TEST(MoveGeneration, MakeUnmakeRestoresEveryField)
{
    for (const auto& c : kPerftCases) {
        CPosition p(c.fen);
        // The walk copies and rebuilds a position for each move, which is far slower than
        // counting, so rows of depth 4 are cut to 3.
        const int depth = std::min(c.depth, 3);
        WalkAndCheck(p, depth);
        ASSERT_FALSE(HasFailure()) << std::string(c.fen, c.fen + wcslen(c.fen));
    }
}

TEST(MoveGeneration, FastFilterAgreesWithMakingEveryMove)
{
    // Pins, checks, double checks, en passant exposing the king, castling.
    const wchar_t* fens[] = {
        L"4k3/8/8/KpP4r/8/8/8/8 w - b6 0 1",   L"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1",
        L"4k3/8/8/8/1b6/8/3N4/4K2r w - - 0 1", L"4k3/8/5n2/8/8/8/8/r3K2R w K - 0 1",
        L"8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",  L"rnbqkbnr/ppp2ppp/8/3pp3/4P3/5N2/PPPPKPPP/RNBQ1B1R b kq - 1 3",
    };
    for (const wchar_t* fen : fens) {
        CPosition p(fen);
        ChessMove buffer[kMaxMoves];
        ChessMove* end = p.GenerateMoves(p.GetSideToMove(), false, buffer);
        std::vector<ChessMove> expected;
        for (ChessMove* m = buffer; m != end; ++m) {
            CMoveUndo undo;
            // Saved before the move, because afterwards the side to move is the opponent.
            const int side = p.GetSideToMove();
            p.MakeMove(*m, undo);
            // The king square is read after the move, so a king step is judged on its new square.
            // In the first position c5b6 takes two pawns off the fifth rank and opens it for the
            // rook on h5 to the king on a5, so that move is not expected.
            if (!p.IsSquareAttacked(p.GetKingSquare(side), side ^ 1)) expected.push_back(*m);
            p.UnmakeMove(*m, undo);
        }
        // The filter packs the legal moves to the front of the same buffer, so the expected list
        // must be built before this call. It also has to keep their order.
        ChessMove* legalEnd = p.FilterLegalMoves(buffer, end);
        EXPECT_EQ(std::vector<ChessMove>(buffer, legalEnd), expected) << std::string(fen, fen + wcslen(fen));
    }
}

TEST(MoveGeneration, IsLegalMove)
{
    CPosition p(L"4k3/8/8/8/8/8/3P4/4K2R w K - 0 1");
    EXPECT_TRUE(p.IsLegalMove(Mv("e1g1")));
    EXPECT_TRUE(p.IsLegalMove(Mv("d2d4")));
    EXPECT_FALSE(p.IsLegalMove(Mv("d2d5")));
    EXPECT_FALSE(p.IsLegalMove(Mv("e8e7"))); // not the side to move
    EXPECT_FALSE(p.IsLegalMove(Mv("a3a4"))); // empty square
    EXPECT_TRUE(p.IsLegalMove(ChessMove())); // null move out of check
    // The rook on h1 gives check, and passing would leave the king attacked.
    CPosition check(L"4k3/8/8/8/8/8/8/4K2r w - - 0 1");
    EXPECT_FALSE(check.IsLegalMove(ChessMove()));
    // Squares run from 0 to 63, so an origin of 70 must be refused and not used as a board index.
    EXPECT_FALSE(check.IsLegalMove(ChessMove(70, 2)));
}

} // namespace

} // namespace talvorn::move_generation_test
