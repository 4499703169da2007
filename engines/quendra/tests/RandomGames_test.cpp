// Plays seeded random legal games and checks after every move that the
// incrementally kept state equals a fresh set-up of the position reached, and
// after every take-back that it equals the state before the move.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "engines/quendra/GameRecord.h"
#include "engines/quendra/Perft.h"
#include "engines/quendra/tests/BoardTestSupport.h"

namespace quendra {

namespace {

// Stresses making and taking back moves on the global g_board. Before each real game move, an
// excursion of up to 40 moves, null moves among them, leaves the game position and is unwound in
// reverse against the snapshots taken on the way out. After a move, CompareWithFreshSetUp writes
// the board as FEN, parses it and compares the two states, then puts the saved board back so that
// play can go on.
const char* const kStartPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    // Castling rooks on other files.
    "nrbkqbrn/pppppppp/8/8/8/8/PPPPPPPP/NRBKQBRN w GBgb - 0 1",
    "1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w HBhb - 0 1",
    "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w AHah - 0 1",
    // Promotion races.
    "7k/PPPP4/8/8/8/8/4pppp/K7 w - - 0 1",
    // Castling and en passant chances.
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1",
    "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1",
};

bool FreshSetUpApplies()
{
    for (int c = 0; c < 2; ++c) {
        // Promotions can give a side a fourth knight, bishop or rook, and a set-up from text
        // refuses more pieces of a kind than it can hold. Such boards cannot be compared.
        if (SlotCount(g_board.knightSlots[c] & g_board.slotMask[c]) > 3 ||
            SlotCount(g_board.bishopSlots[c] & g_board.slotMask[c]) > 3 ||
            SlotCount(g_board.rookSlots[c] & g_board.slotMask[c]) > 3)
            return false;
    }
    return true;
}

// Compares the board with a fresh set-up of its FEN; the board is restored.
std::string CompareWithFreshSetUp()
{
    // An empty result means no difference, so a skipped board counts as a match; its take-back is
    // still checked by the caller.
    if (!FreshSetUpApplies()) return {};
    static auto saved = std::make_unique<EngineBoard>();
    // Snapshot, FEN and copy must all be taken before the parser overwrites g_board.
    const BoardSnapshot incremental = BoardSnapshot::Take();
    const std::string fen = CurrentFen();
    *saved = g_board;
    std::string diff;
    if (ParsePositionText(fen.c_str()) != 1 || g_board.plyCount != 1)
        diff = "fresh set-up refused " + fen;
    else
        diff = incremental.Diff(BoardSnapshot::Take(), false);
    // Runs after a refusal too; otherwise the next move or take-back would start from the wrong
    // board.
    g_board = *saved;
    return diff.empty() ? diff : diff + " after set-up of " + fen;
}

std::vector<EngineMove> LegalMoves(int ply)
{
    const bool inCheck = KingInCheck(g_board.sideToMove);
    // In check the evasion generator is used instead of the full one. Either list may hold illegal
    // moves, so the filter below is told which case applies.
    const int count = inCheck ? GenerateEvasions(ply, 0, nullptr) : GenerateAllMoves(ply, 0);
    std::vector<EngineMove> legal;
    for (EngineMove m : ListAt(ply, count))
        if (IsLegalGeneratedMove(m, inCheck)) legal.push_back(m);
    return legal;
}

} // namespace

TEST(RandomGames, IncrementalStateMatchesFreshSetUpAndTakeBacksRestoreIt)
{
    std::mt19937 random(20261214);
    long plies = 0;
    int nullMoves = 0;
    int castlings = 0;
    int promotions = 0;
    int enPassants = 0;
    std::vector<BoardSnapshot> before;
    // The total number of plies ends the run, not the number of games; the start positions are
    // used in rotation, so game 12 starts from index 2.
    for (int game = 0; plies < 100000; ++game) {
        SetUpFen(kStartPositions[game % std::size(kStartPositions)]);
        g_board.generateAllPromotions = true;
        for (int gamePly = 0; gamePly < 160; ++gamePly) {
            if (LegalMoves(0).empty()) break;
            // An excursion of made moves, then every one taken back.
            const int length = 1 + static_cast<int>(random() % 40);
            before.clear();
            int made = 0;
            for (; made < length; ++made) {
                const int ply = made;
                const bool inCheck = KingInCheck(g_board.sideToMove);
                before.push_back(BoardSnapshot::Take());
                // No null move while in check, since passing would leave the king open to capture.
                if (!inCheck && random() % 12 == 0) {
                    MakeNullMove();
                    ++nullMoves;
                } else {
                    std::vector<EngineMove> legal = LegalMoves(ply);
                    if (legal.empty()) {
                        // No move follows this snapshot, so it is dropped to keep before[i] the
                        // state ahead of move i.
                        before.pop_back();
                        break;
                    }
                    EngineMove move = legal[random() % legal.size()];
                    // Castling and en passant are rare in random play: take them
                    // half the time they are there.
                    for (EngineMove m : legal)
                        if ((MoveKindOf(m) == kMoveCastling || MoveKindOf(m) == kMoveEnPassant) && random() % 2)
                            move = m;
                    int kind = MoveKindOf(move);
                    castlings += kind == kMoveCastling;
                    promotions += IsPromotionKind(kind);
                    enPassants += kind == kMoveEnPassant;
                    MakeMove(move);
                }
                ++plies;
                std::string diff = CompareWithFreshSetUp();
                ASSERT_EQ(diff, "") << "game " << game << " ply " << gamePly << "+" << made;
            }
            for (int i = made - 1; i >= 0; --i) {
                if (g_board.currentPly->move == kNullMove)
                    UnmakeNullMove();
                else
                    UnmakeMove();
                ASSERT_EQ(before[i].Diff(BoardSnapshot::Take(), true), "") << "take-back in game " << game;
            }
            // Not empty, because the unwinding restored the position in which the loop head found
            // a legal move; an empty list would make the remainder below divide by zero.
            std::vector<EngineMove> legal = LegalMoves(0);
            ASSERT_EQ(MakeGameMove(g_board.sideToMove, legal[random() % legal.size()]), 1);
            ++plies;
            ASSERT_EQ(CompareWithFreshSetUp(), "") << "game move in game " << game;
        }
        g_board.generateAllPromotions = false;
    }
    // These floors fail the test if the random play hardly reached the rare kinds of move, which
    // would leave their update code unchecked.
    EXPECT_GT(nullMoves, 1000);
    EXPECT_GT(castlings, 100);
    EXPECT_GT(promotions, 100);
    EXPECT_GT(enPassants, 10);
}

} // namespace quendra
