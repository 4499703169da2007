// Walks the move trees of well-known test positions and checks, at every
// node, the generators against make-and-test legality: perft counts, the
// replies to check, MoveGivesCheck and the cheap legality test.
#include <gtest/gtest.h>

#include "engines/quendra/Perft.h"
#include "engines/quendra/tests/BoardTestSupport.h"

namespace quendra {

namespace {

// Compares the move generators with the plain method of making a move and looking whether a king
// stands in check. One test matches leaf counts against known totals. The other walks each tree
// recursively and tests the evasions, the tactical list, the quick legality test and the check
// prediction on the way down. Both work on the global board, so a made move must be unmade on
// every exit path, and the promotion setting is put back after each position.
struct TreePosition {
    const char* fen;
    int depth;
    uint64_t nodes;
    int checkedDepth; // depth of the node-by-node comparison
};

// `nodes` counts the move sequences of exactly `depth` half-moves: the start position has 20 * 20
// = 400 at depth 2 and 197281 at depth 4.
const TreePosition kPositions[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281, 3},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862, 3},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624, 5},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467, 3},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379, 3},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890, 3},
};

struct TreeChecker {
    int evasionNodes = 0;
    // Holds the first mismatch; empty means none so far. Recording text instead of asserting lets
    // the recursion unwind and restore the board.
    std::string failure;

    // Quiescence lists: every move is one the position allows, and a move
    // marked as giving check does so.
    void CheckTacticalList(int ply)
    {
        const int side = g_board.sideToMove;
        const int count = GenerateTacticalMoves(ply, kTacticalSeventhRankPushes);
        for (int i = 0; i < count; ++i) {
            const EngineMove marked = g_board.moveStack[g_board.listStart[ply] + i].move;
            EngineMove move = static_cast<EngineMove>(marked & ~kMoveGivesCheckBit);
            // Only the from and to squares are kept, so ValidateMove has to work out the kind
            // again and the comparison also tests the generator's kind. Promotions keep theirs,
            // since a bare pawn move to the last rank would be completed as a queen promotion.
            EngineMove validated = static_cast<EngineMove>(move & 0x0FFF);
            if (IsPromotionKind(MoveKindOf(move))) validated = move;
            if (!ValidateMove(&validated) || validated != move) {
                failure = std::string("tactical move ") + MoveToText(move) + "not valid in " + CurrentFen();
                return;
            }
            if (!(marked & kMoveGivesCheckBit)) continue;
            MakeMove(move);
            const bool legal = !KingInCheck(side);
            const bool checks = KingInCheck(g_board.sideToMove);
            UnmakeMove();
            // The list may hold moves that expose the mover's own king; their check mark is not
            // judged.
            if (legal && !checks) {
                failure = std::string("quiet check ") + MoveToText(move) + "gives no check in " + CurrentFen();
                return;
            }
        }
    }

    // Depth 3 visits the positions after 0, 1 and 2 half-moves and tests the moves out of each.
    void Visit(int ply, int depth)
    {
        if (!failure.empty()) return;
        const int side = g_board.sideToMove;
        const bool inCheck = KingInCheck(side);
        std::vector<EngineMove> legal = LegalMovesByMaking(ply);
        if (inCheck) {
            ++evasionNodes;
            int info = 0;
            std::vector<EngineMove> evasions;
            for (EngineMove m : ListAt(ply, GenerateEvasions(ply, 0, &info))) {
                if (!MoveLeavesKingInCheck(m)) {
                    evasions.push_back(m);
                } else if (MoveKindOf(m) != kMoveEnPassant) {
                    failure = std::string("illegal evasion ") + MoveToText(m) + "in " + CurrentFen();
                    return;
                }
            }
            // Vector equality depends on order, so the evasions are sorted first.
            std::sort(evasions.begin(), evasions.end());
            if (evasions != legal) {
                failure =
                    "evasions differ in " + CurrentFen() + ": " + MovesText(evasions) + "| legal: " + MovesText(legal);
                return;
            }
        }
        if (!inCheck) CheckTacticalList(ply);
        if (!failure.empty()) return;
        // Generated afresh, because the checks above wrote their own lists at this ply.
        const int count = inCheck ? GenerateEvasions(ply, 0, nullptr) : GenerateAllMoves(ply, 0);
        for (EngineMove move : ListAt(ply, count)) {
            const bool legalByMaking = !MoveLeavesKingInCheck(move);
            if (IsLegalGeneratedMove(move, inCheck) != legalByMaking) {
                failure = std::string("legality of ") + MoveToText(move) + "in " + CurrentFen();
                return;
            }
            if (!legalByMaking) continue;
            const int gives = MoveGivesCheck(move);
            MakeMove(move);
            const bool checks = KingInCheck(g_board.sideToMove);
            // A check is reported as piece plus 8 * direction, so only zero or nonzero is
            // compared.
            if ((gives != 0) != checks) {
                // Unmade first, so that the message shows the position before the move.
                UnmakeMove();
                failure = std::string("MoveGivesCheck of ") + MoveToText(move) + "in " + CurrentFen();
                return;
            }
            if (depth > 1) Visit(ply + 1, depth - 1);
            UnmakeMove();
            if (!failure.empty()) return;
        }
    }
};

} // namespace

TEST(MoveGenerationTree, PerftCountsOfStandardPositions)
{
    for (const TreePosition& p : kPositions) {
        SetUpFen(p.fen);
        // Without this the generator leaves out bishop promotions, among others, and the counts
        // would fall short.
        g_board.generateAllPromotions = true;
        EXPECT_EQ(Perft(p.depth), p.nodes) << p.fen;
        g_board.generateAllPromotions = false;
    }
}

TEST(MoveGenerationTree, EvasionsChecksAndLegalityAgreeWithMaking)
{
    int evasionNodes = 0;
    for (const TreePosition& p : kPositions) {
        SetUpFen(p.fen);
        g_board.generateAllPromotions = true;
        TreeChecker checker;
        checker.Visit(0, p.checkedDepth);
        g_board.generateAllPromotions = false;
        EXPECT_EQ(checker.failure, "") << p.fen;
        evasionNodes += checker.evasionNodes;
    }
    // Guards against the evasion comparison passing merely because few checks were met.
    EXPECT_GT(evasionNodes, 100);
}

} // namespace quendra
