// Taking a move back restores the attack maps and en-prise state either from
// the copy saved when the move was made or, when that copy belongs to another
// move, by repairing them; both must give exactly the state from before the
// move, slot bits included.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "engines/quendra/GameRecord.h"
#include "engines/quendra/tests/BoardTestSupport.h"

namespace quendra::take_back_test {

namespace {

const char* const kPositions[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1",
    "7k/PPPP4/8/8/8/8/4pppp/K7 w - - 0 1",
};

EngineMove RandomLegalMove(std::mt19937& random, int ply)
{
    const std::vector<EngineMove> legal = LegalMovesByMaking(ply);
    return legal.empty() ? 0 : legal[random() % legal.size()];
}

TEST(TakeBack, DeepLinesOfMovesAndNullMovesRestoreEveryPly)
{
    std::mt19937 random(20261215);
    for (const char* fen : kPositions) {
        SetUpFen(fen);
        g_board.generateAllPromotions = true;
        for (int line = 0; line < 150; ++line) {
            std::vector<BoardSnapshot> before;
            for (int ply = 0; ply < 24; ++ply) {
                const EngineMove move = RandomLegalMove(random, ply);
                if (!move) break;
                before.push_back(BoardSnapshot::Take());
                if (!KingInCheck(g_board.sideToMove) && random() % 8 == 0)
                    MakeNullMove();
                else
                    MakeMove(move);
            }
            for (int ply = static_cast<int>(before.size()) - 1; ply >= 0; --ply) {
                if (g_board.currentPly->move == kNullMove)
                    UnmakeNullMove();
                else
                    UnmakeMove();
                ASSERT_EQ(before[ply].Diff(BoardSnapshot::Take(), true), "") << fen << " line " << line;
            }
        }
        g_board.generateAllPromotions = false;
    }
}

// Game moves taken back right after they were made, and after moves were made
// and taken back from the position they reached (as a search does), which
// replaces the copy saved by the game move.
TEST(TakeBack, GameMovesTakenBackWithAndWithoutMovesMadeInBetween)
{
    std::mt19937 random(151226);
    for (const char* fen : kPositions) {
        SetUpFen(fen);
        std::vector<BoardSnapshot> before;
        for (int gamePly = 0; gamePly < 40; ++gamePly) {
            const EngineMove move = RandomLegalMove(random, 0);
            if (!move) break;
            before.push_back(BoardSnapshot::Take());
            ASSERT_EQ(MakeGameMove(g_board.sideToMove, move), 1);
            // Makes and takes back every move from the new position.
            if (random() % 2) LegalMovesByMaking(0);
            if (random() % 4 == 0) {
                TakeBackGameMove();
                ASSERT_EQ(before.back().Diff(BoardSnapshot::Take(), true), "") << fen << " ply " << gamePly;
                ASSERT_EQ(MakeGameMove(g_board.sideToMove, move), 1);
            }
        }
        for (int ply = static_cast<int>(before.size()) - 1; ply >= 0; --ply) {
            TakeBackGameMove();
            ASSERT_EQ(before[ply].Diff(BoardSnapshot::Take(), true), "") << fen << " take-back to ply " << ply;
        }
    }
}

// A copy of the whole board put back (as the set-up comparisons of the tests
// do) brings back older attack maps than the copies saved per ply since: the
// moves made from it must still take back to exactly its state.
TEST(TakeBack, BoardCopyPutBackOverNewerSavedMaps)
{
    static auto kept = std::make_unique<EngineBoard>();
    SetUpFen(kPositions[0]);
    *kept = g_board;
    const BoardSnapshot before = BoardSnapshot::Take();
    for (const char* other : {kPositions[1], kPositions[3]}) {
        SetUpFen(other);
        LegalMovesByMaking(0);
        g_board = *kept;
        for (EngineMove move : LegalMovesByMaking(0)) {
            MakeMove(move);
            LegalMovesByMaking(1);
            UnmakeMove();
            ASSERT_EQ(before.Diff(BoardSnapshot::Take(), true), "") << other << " " << MoveToText(move);
        }
    }
}

} // namespace

} // namespace quendra::take_back_test
