// The counts below each root move add up to the plain count.
#include <gtest/gtest.h>

#include "engines/quendra/Perft.h"
#include "engines/quendra/tests/BoardTestSupport.h"

namespace quendra {

TEST(PerftDivide, RootCountsAddUpToThePlainCount)
{
    const char* positions[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    };
    for (const char* fen : positions) {
        SetUpFen(fen);
        g_board.generateAllPromotions = true;
        const uint64_t plain = Perft(3);
        uint64_t total = 0;
        const int side = g_board.sideToMove;
        for (const auto& [move, count] : PerftDivide(3)) {
            // Every root move is one of the side to move.
            EXPECT_EQ(g_board.pieceColour[MoveFrom(move)], side) << fen;
            total += count;
        }
        EXPECT_EQ(total, plain) << fen;
        EXPECT_EQ(PerftDivide(1).size(), Perft(1)) << fen;
        g_board.generateAllPromotions = false;
    }
}

} // namespace quendra
