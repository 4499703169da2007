// The piece-threat term reads the pieces en prise from the hanging slots
// instead of testing every piece's loss, so a slot's bit must be set exactly
// while its piece's en-prise loss is not zero: after every move, null move and
// take-back, whichever way the take-back restores the en-prise state.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engines/quendra/tests/BoardTestSupport.h"

using namespace quendra;

namespace {

const char* const kPositions[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "7k/PPPP4/8/8/8/8/4pppp/K7 w - - 0 1",
    "4k3/8/3p1p2/2r1q3/3N4/2B1R3/8/4K3 w - - 0 1",
};

// The first slot whose hanging bit disagrees with its piece's loss, empty
// when all agree.
std::string HangingSlotMismatch()
{
    for (int colour = 0; colour < 2; ++colour) {
        for (int slot = 0; slot < 16; ++slot) {
            const bool marked = (g_board.hangingSlots[colour] >> slot) & 1;
            const int square = g_board.pieceList[colour][slot];
            const bool live = (g_board.slotMask[colour] >> slot) & 1;
            const bool hanging = live && g_board.enPriseLoss[square] != 0;
            if (live ? marked != hanging : marked)
                return "colour " + std::to_string(colour) + " slot " + std::to_string(slot);
        }
    }
    return {};
}

TEST(HangingSlots, MarkExactlyThePiecesEnPriseThroughMovesAndTakeBacks)
{
    std::mt19937 random(20261215);
    for (const char* fen : kPositions) {
        SetUpFen(fen);
        g_board.generateAllPromotions = true;
        ASSERT_EQ(HangingSlotMismatch(), "") << fen;
        for (int line = 0; line < 100; ++line) {
            int made = 0;
            for (int ply = 0; ply < 20; ++ply) {
                const std::vector<EngineMove> legal = LegalMovesByMaking(ply);
                if (legal.empty()) break;
                if (!KingInCheck(g_board.sideToMove) && random() % 8 == 0)
                    MakeNullMove();
                else
                    MakeMove(legal[random() % legal.size()]);
                ++made;
                ASSERT_EQ(HangingSlotMismatch(), "") << fen << " line " << line << " ply " << ply;
            }
            for (; made > 0; --made) {
                if (g_board.currentPly->move == kNullMove)
                    UnmakeNullMove();
                else
                    UnmakeMove();
                ASSERT_EQ(HangingSlotMismatch(), "") << fen << " line " << line << " back to ply " << made - 1;
            }
        }
        g_board.generateAllPromotions = false;
    }
}

} // namespace
