// Walks the move trees of the six reference positions and 100,000 plies of
// random games and checks at every node: perft counts, incremental keys and
// counts against a fresh ComputeBoardState, bit-exact take-back, evasions
// against the legal moves, and the checking-move generator against a
// classification of every non-capture.
#include <gtest/gtest.h>

#include "engines/skarrow/MoveGeneration.h"
#include "engines/skarrow/Perft.h"
#include "engines/skarrow/tests/SkarrowTestSupport.h"

#include <random>
#include <set>

namespace skarrow::move_tree_test {
namespace {

using namespace skarrow::testing;

// Runs the node checks and keeps their result in `failure` instead of asserting, so a walk can
// stop early and the test compares one string with "". One checker may serve many positions; its
// counters add up across them.
struct TreeChecker {
    // Scratch block for recomputed state, kept apart so that ComputeBoardState never touches the
    // position being walked.
    std::unique_ptr<SearchBlock> fresh = NewBlock();
    std::string failure;
    uint64_t evasionNodes = 0;
    uint64_t checkingMoves = 0;

    // Keeps only the first mismatch, since later ones may merely follow from it. An empty string
    // means that nothing has failed.
    void Fail(const std::string& what, const SearchBlock& block)
    {
        if (failure.empty()) failure = what + " at key " + std::to_string(block.hashKey);
    }

    // Copies just the board and this ply's state into `fresh`, at slot 0 whatever `ply` is, and
    // rebuilds the rest there for comparison.
    void CheckState(const SearchBlock& block, int ply)
    {
        std::memcpy(fresh->board, block.board, sizeof(block.board));
        fresh->plyState[0] = block.plyState[ply];
        ComputeBoardState(*fresh);
        PositionFields a = PositionFields::Of(block);
        PositionFields b = PositionFields::Of(*fresh);
        // Repetition counts are left out by zeroing them in both copies; the take-back comparison
        // in Walk still covers them.
        a.repetitionCount[0] = a.repetitionCount[1] = 0;
        b.repetitionCount[0] = b.repetitionCount[1] = 0;
        if (!(a == b)) Fail("incremental state differs from ComputeBoardState", block);
    }

    // Whether the man of `side` on `from`, having moved, opened one of its own
    // sliders onto the enemy king; returns the line kind (1 diagonal, 2 straight, 0 none).
    static int DiscoveredLine(const SearchBlock& block, int side, int from)
    {
        // Must run while the move is still played, because the occupancy has to show `from`
        // vacated. Example: king e8 is 60 and a knight leaves b5, 33; the line runs in steps of 9,
        // so it is diagonal, and a bishop on a4, 24, is now seen.
        const int king = block.kingSquare[side ^ 1];
        const int step = g_tables.direction[king][from];
        if (step == 0) return 0;
        const bool straight = step == 1 || step == -1 || step == 8 || step == -8;
        const Bitboard occupancy = Occupancy(block);
        const Bitboard ray = g_tables.rays[DirectionIndex(step)][king];
        // Attacks from the king's square, cut to the one ray through `from`, reach no further than
        // the first man on it, so a slider behind another blocker does not count.
        const Bitboard seen = (straight ? RookAttacks(king, occupancy) : BishopAttacks(king, occupancy)) & ray;
        const Bitboard sliders = block.pieces[side][0] & (straight ? block.rooksQueens : block.bishopsQueens);
        return (seen & sliders) ? (straight ? 2 : 1) : 0;
    }

    // Derives the expected checks by playing every non-capture and classifying the result, then
    // compares them with GenCheckingMoves. Moves that leave the own king attacked are not filtered
    // out on either side.
    void CheckCheckingMoves(SearchBlock& block, int ply, int side)
    {
        SearchMove all[kPlyMoveRoom];
        // The capture list is needed too, because queen promotions by a plain push are generated
        // there; real captures are skipped in the loop.
        SearchMove* end = GenQuietMoves(block, ply, side, GenCaptureMoves(block, ply, side, all));
        std::multiset<SearchMove> expected;
        const int enemyKing = block.kingSquare[side ^ 1];
        for (SearchMove* it = all; it != end; ++it) {
            const SearchMove move = *it;
            if (MoveCaptured(move)) continue;
            const int kind = MoveKind(move);
            const int from = MoveFrom(move);
            const int to = MoveTo(move);
            const int promotion = MovePromotion(move);
            // A double push differs by 16, so it is never expected in the list, even when it gives
            // check.
            const bool singlePush = kind == kPawn && (to - from == 8 || from - to == 8);
            PlayMove(block, ply, move, side);
            const Bitboard attackers = SquareAttackers(block, enemyKing) & block.pieces[side][0];
            const bool direct = (attackers & SquareMask(to)) != 0;
            const int line = DiscoveredLine(block, side, from);
            TakeBackMove(block, ply, move, side);
            bool listed = false;
            // A direct check counts for knight to queen and for a single push without promotion;
            // promotions that check directly are not expected.
            if (direct && ((kind >= kKnight && kind <= kQueen) || (singlePush && !promotion))) listed = true;
            // A bishop or queen standing on the diagonal would already attack the king itself, so
            // only other men can open it. Of the promotions only the queen counts here.
            if (line == 1 && (kind == kKnight || kind == kRook || (singlePush && (!promotion || promotion == kQueen))))
                listed = true;
            // A pawn pushed along the king's file stays on that line and opens nothing, hence the
            // demand for an equal rank.
            if (line == 2 &&
                (kind == kKnight || kind == kBishop ||
                 (singlePush && RankOf(from) == RankOf(enemyKing) && (!promotion || promotion == kQueen))))
                listed = true;
            if (listed) expected.insert(move);
        }
        SearchMove checks[kPlyMoveRoom];
        SearchMove* checksEnd = GenCheckingMoves(block, ply, side, checks);
        // Multisets ignore the order but keep duplicates, so a move generated twice is a mismatch.
        const std::multiset<SearchMove> generated(checks, checksEnd);
        checkingMoves += generated.size();
        if (generated != expected) {
            std::string text = "checking moves differ: generated";
            for (SearchMove m : generated)
                text += " " + MoveText(m);
            text += "; expected";
            for (SearchMove m : expected)
                text += " " + MoveText(m);
            Fail(text, block);
        }
    }

    // Applies only in check. The evasion generator has to yield exactly the legal moves, with no
    // illegal one left for the caller to filter.
    void CheckEvasions(SearchBlock& block, int ply, int side)
    {
        if (!KingAttacked(block, side)) return;
        ++evasionNodes;
        SearchMove legal[kPlyMoveRoom];
        SearchMove evasions[kPlyMoveRoom];
        SearchMove* legalEnd = GenLegalMoves(block, ply, side, legal);
        SearchMove* evasionEnd = GenEvasionMoves(block, ply, side, evasions);
        const std::multiset<SearchMove> a(legal, legalEnd);
        const std::multiset<SearchMove> b(evasions, evasionEnd);
        if (a != b) Fail("evasions differ from the legal moves", block);
    }

    // The state check comes first, so a wrong incremental state is reported as such and not as a
    // generator mismatch.
    void CheckNode(SearchBlock& block, int ply, int side)
    {
        CheckState(block, ply);
        CheckEvasions(block, ply, side);
        CheckCheckingMoves(block, ply, side);
    }

    // Returns the number of leaves like a perft, but checks each node on entry, leaves included.
    // After a failure it returns 1 at once, so the count then means nothing.
    uint64_t Walk(SearchBlock& block, int ply, int side, int depth)
    {
        CheckNode(block, ply, side);
        if (depth == 0 || !failure.empty()) return 1;
        // Each ply has its own slice of the storage, so the recursion does not overwrite the list
        // this loop is still reading.
        SearchMove* list = block.moveStorage + ply * kPlyMoveRoom;
        SearchMove* end = GenQuietMoves(block, ply, side, GenCaptureMoves(block, ply, side, list));
        uint64_t nodes = 0;
        for (SearchMove* move = list; move != end; ++move) {
            const PositionFields before = PositionFields::Of(block);
            const PlyState state = block.plyState[ply];
            PlayMove(block, ply, *move, side);
            // Generated moves may leave the mover's king attacked; these are found only after
            // playing them, are not counted, and still have to be taken back.
            if (!KingAttacked(block, side)) nodes += Walk(block, ply + 1, side ^ 1, depth - 1);
            TakeBackMove(block, ply, *move, side);
            if (!(PositionFields::Of(block) == before) || std::memcmp(&state, &block.plyState[ply], 4) != 0)
                Fail("take-back of " + MoveText(*move) + " changed the position", block);
        }
        return nodes;
    }
};

// `nodes` is the count of leaves exactly `depth` plies below the position, not of all nodes
// visited.
struct TreePosition {
    const char* fen;
    int depth;
    uint64_t nodes;
};

const TreePosition kPositions[] = {
    {"startpos", 4, 197281},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
};

TEST(SkarrowMoveTree, ReferenceTreesCountAndCheckEveryNode)
{
    for (const TreePosition& position : kPositions) {
        SCOPED_TRACE(position.fen);
        auto block = NewBlock();
        const int side = LoadFen(*block, position.fen);
        ASSERT_GE(side, 0);
        // The plain count runs first, so a wrong total can be told apart from trouble in the
        // checked walk.
        EXPECT_EQ(Perft(*block, 1, side, position.depth), position.nodes);
        TreeChecker checker;
        EXPECT_EQ(checker.Walk(*block, 1, side, position.depth), position.nodes);
        EXPECT_EQ(checker.failure, "");
    }
}

TEST(SkarrowMoveTree, RandomGamesKeepEveryInvariant)
{
    auto block = NewBlock();
    TreeChecker checker;
    // A fixed seed with a plain remainder, rather than a library distribution, gives the same
    // number sequence on every platform.
    std::mt19937 random(20261214);
    int plies = 0;
    int games = 0;
    while (plies < 100000 && checker.failure.empty()) {
        LoadFen(*block, "startpos");
        ++games;
        int side = kWhite;
        for (int gamePly = 0; gamePly < 300 && plies < 100000; ++gamePly, ++plies) {
            checker.CheckNode(*block, 1, side);
            SearchMove moves[kPlyMoveRoom];
            SearchMove* end = GenLegalMoves(*block, 1, side, moves);
            // Leaving here skips the increment, so the final position of a game is checked but not
            // counted as a ply.
            if (end == moves || block->totalPieces <= 3) break;
            const SearchMove move = moves[random() % (end - moves)];
            const PositionFields before = PositionFields::Of(*block);
            PlayMove(*block, 1, move, side);
            TakeBackMove(*block, 1, move, side);
            if (!(PositionFields::Of(*block) == before)) checker.Fail("take-back of " + MoveText(move), *block);
            PlayMove(*block, 1, move, side);
            // PlayMove at ply 1 leaves the new state in slot 2. Copying it back lets a game of up
            // to 300 plies run at ply 1 throughout.
            block->plyState[1] = block->plyState[2];
            side ^= 1;
        }
    }
    EXPECT_EQ(checker.failure, "");
    EXPECT_GE(plies, 100000);
    // These minimums keep the test from passing without having exercised the evasion and
    // checking-move comparisons.
    EXPECT_GT(checker.evasionNodes, 100u);
    EXPECT_GT(checker.checkingMoves, 1000u);
    std::printf("random games: %d games, %d plies, %llu nodes in check\n", games, plies,
                static_cast<unsigned long long>(checker.evasionNodes));
}

} // namespace
} // namespace skarrow::move_tree_test
