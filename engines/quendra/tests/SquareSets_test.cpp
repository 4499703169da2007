// The square sets of the line terms against walking the board square by
// square: first squares met along every ray, the squares passed before
// them (one ray at a time and along a rank and file at once), and the
// occupied squares of real positions.
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "engines/quendra/SquareSets.h"
#include "engines/quendra/tests/BoardTestSupport.h"

using namespace quendra;

namespace {

// Checks one direction's ray functions from all 64 squares against a plain walk with Step, which
// gives 255 once it leaves the board. The tests below run it over seeded random sets, then use the
// single rays as the reference for the combined rank and file count, and compare the board's own
// sets with its piece array.
template <int d>
void ExpectRayAgreesWithWalk(uint64_t set)
{
    for (int sq = 0; sq < 64; ++sq) {
        // The walk begins one step out, so a set bit on sq itself must not count. The square that
        // stops it is not counted as passed; with nothing met, the count runs to the edge and
        // first must be 255.
        int walked = Step(d, sq), passed = 0;
        while (walked != 255 && !((set >> walked) & 1)) {
            ++passed;
            walked = Step(d, walked);
        }
        const int first = FirstOnRay<d>(sq, set);
        ASSERT_EQ(first, walked) << "direction " << d << " square " << sq << " set " << set;
        ASSERT_EQ(SquaresBefore<d>(sq, first), passed) << "direction " << d << " square " << sq << " set " << set;
    }
}

TEST(SquareSetsTest, FirstOnRayAndSquaresBeforeAgreeWithWalking)
{
    std::mt19937_64 random(2024);
    for (int round = 0; round < 400; ++round) {
        // Sparse, dense and empty sets.
        uint64_t set = random();
        // Two more ANDs leave about 8 squares set; the OR below gives about 48, and the remaining
        // rounds keep about 32.
        if (round % 3 == 0) set &= random() & random();
        if (round % 3 == 1) set |= random();
        if (round == 0) set = 0;
        // The direction is a template argument, so a fold over 0 to 7 replaces a loop.
        [set]<int... d>(std::integer_sequence<int, d...>) { (ExpectRayAgreesWithWalk<d>(set), ...); }
        (std::make_integer_sequence<int, 8>{});
    }
}

TEST(SquareSetsTest, OrthogonalSquaresPassedAgreeWithTheFourRays)
{
    std::mt19937_64 random(77);
    for (int round = 0; round < 400; ++round) {
        uint64_t set = random();
        if (round % 2 == 0) set &= random() & random();
        if (round == 0) set = 0;
        for (int sq = 0; sq < 64; ++sq) {
            // On the empty set this is 14 from every square, 7 along the rank and 7 along the
            // file.
            const int rays = SquaresBefore<0>(sq, FirstOnRay<0>(sq, set)) +
                SquaresBefore<1>(sq, FirstOnRay<1>(sq, set)) + SquaresBefore<2>(sq, FirstOnRay<2>(sq, set)) +
                SquaresBefore<3>(sq, FirstOnRay<3>(sq, set));
            ASSERT_EQ(OrthogonalSquaresPassed(sq, set), rays) << "square " << sq << " set " << set;
        }
    }
}

TEST(SquareSetsTest, OccupiedAndRookAndQueenSquaresMatchTheBoard)
{
    // The bare kings cover all four corners between them and require an empty rook and queen set.
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "7k/8/8/8/8/8/8/K7 w - - 0 1", "k7/8/8/8/8/8/8/7K b - - 0 1"}) {
        SetUpFen(fen);
        uint64_t expected = 0, rooksAndQueens = 0;
        for (int sq = 0; sq < 64; ++sq) {
            const int kind = g_board.pieceKind[sq];
            if (kind != kEmpty) expected |= uint64_t{1} << sq;
            if (kind == kRook || kind == kQueen) rooksAndQueens |= uint64_t{1} << sq;
        }
        EXPECT_EQ(OccupiedSquares(), expected) << fen;
        EXPECT_EQ(RookAndQueenSquares(), rooksAndQueens) << fen;
    }
}

} // namespace
