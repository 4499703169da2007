// The pawn shape table: the pawn terms with the table agree with those
// computed afresh on real and random positions, and a slot never answers for
// a structure other than the one it holds.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

#include "engines/quendra/PawnShapeCache.h"
#include "engines/quendra/PawnTerms.h"
#include "engines/quendra/tests/EvaluationTestSupport.h"

namespace quendra {

namespace {

bool SameShape(const PawnShapeEntry& a, const PawnShapeEntry& b)
{
    for (int c = 0; c < 2; ++c) {
        const PawnShapeSide &x = a.side[c], &y = b.side[c];
        if (std::memcmp(x.traits, y.traits, sizeof x.traits) || x.placementValue != y.placementValue ||
            x.isolated != y.isolated || x.doubled != y.doubled || x.exposed != y.exposed ||
            std::memcmp(x.badBishopBase, y.badBishopBase, sizeof x.badBishopBase) ||
            x.readsMorePlaces != y.readsMorePlaces)
            return false;
    }
    return a.whiteKey == b.whiteKey && a.blackKey == b.blackKey;
}

bool SameContextEntry(const PawnContextEntry& a, const PawnContextEntry& b)
{
    return a.whiteKey == b.whiteKey && a.blackKey == b.blackKey && a.context[0] == b.context[0] &&
        a.context[1] == b.context[1] && a.sum[0] == b.sum[0] && a.sum[1] == b.sum[1];
}

// Whether the pawn terms' bad-bishop counts are those each pawn on its own
// adds up to.
bool BadBishopsMatchSinglePawns(const EvaluationState& after)
{
    std::memset(g_eval.badBishopCount, 0, sizeof g_eval.badBishopCount);
    for (int sq = 0; sq < 64; ++sq)
        if (g_board.pieceKind[sq] == kPawn) EvalSinglePawn(sq, true, false);
    return std::memcmp(after.badBishopCount, g_eval.badBishopCount, sizeof after.badBishopCount) == 0;
}

// The pawn terms of the current position with and without the table, with
// what they leave behind: the bad-bishop counts and the threat trackers.
std::string TableDifference()
{
    FreshEvaluationState();
    const bool whiteToMove = g_board.sideToMove == kWhite;
    const uint64_t white = PawnPlacement(kWhite), black = PawnPlacement(kBlack);
    if (!SameShape(CachedPawnShape(white, black), ComputePawnShape(white, black))) return "stored shape";
    const int cached = EvalPawns(whiteToMove, !whiteToMove);
    EvaluationState after = g_eval;
    std::memset(g_eval.threatTrackers, 0, sizeof g_eval.threatTrackers);
    std::memset(g_eval.badBishopCount, 0, sizeof g_eval.badBishopCount);
    const int fresh = EvalPawnsUncached(whiteToMove, !whiteToMove);
    if (cached != fresh) return "value " + std::to_string(cached) + " / " + std::to_string(fresh);
    if (std::memcmp(after.badBishopCount, g_eval.badBishopCount, sizeof after.badBishopCount)) return "bad bishops";
    if (std::memcmp(after.threatTrackers, g_eval.threatTrackers, sizeof after.threatTrackers)) return "threats";
    if (!BadBishopsMatchSinglePawns(after)) return "bad bishops of single pawns";
    return "";
}

// A placement of up to eight pawns on ranks 2-7.
uint64_t RandomPlacement(std::mt19937_64& random)
{
    uint64_t placement = 0;
    const int count = static_cast<int>(random() % 9);
    for (int i = 0; i < count; ++i)
        placement |= 1ull << (8 * (random() % 8) + 1 + random() % 6);
    return placement;
}

} // namespace

TEST(PawnShapeCache, AgreesWithFreshShapesOnGamePositions)
{
    g_pawnShapes.Clear();
    g_pawnContexts.Clear();
    long failures = 0;
    std::string first;
    const long count = ForEachGamePosition(SharedDataPath("pgn/masters.pgn"), 12000, [&]() {
        const std::string diff = TableDifference();
        if (!diff.empty() && failures++ == 0) first = diff + " in " + CurrentFen();
        return true;
    });
    if (count < 0) GTEST_SKIP() << "the shared data file pgn/masters.pgn is absent";
    EXPECT_GE(count, 10000);
    EXPECT_EQ(failures, 0) << first;
}

TEST(PawnShapeCache, AgreesWithFreshShapesOnRandomPlayouts)
{
    long failures = 0;
    std::string first;
    const long positions = ForEachRandomPlayoutPosition(2026, 40, 200, [&]() {
        const std::string diff = TableDifference();
        if (!diff.empty() && failures++ == 0) first = diff + " in " + CurrentFen();
    });
    EXPECT_GT(positions, 4000);
    EXPECT_EQ(failures, 0) << first;
}

TEST(PawnShapeCache, ASlotAnswersOnlyForTheStructureItHolds)
{
    g_pawnShapes.Clear();
    EXPECT_FALSE(g_pawnShapes.EntryFor(0, 0).Holds(0, 0)) << "a cleared slot must not stand for no pawns";
    EXPECT_TRUE(SameShape(CachedPawnShape(0, 0), ComputePawnShape(0, 0)));

    // Two structures with different shapes in one slot.
    std::mt19937_64 random(7);
    std::map<uint32_t, std::pair<uint64_t, uint64_t>> seen;
    std::pair<uint64_t, uint64_t> a{}, b{};
    for (int tries = 0; tries < 100000; ++tries) {
        const std::pair<uint64_t, uint64_t> next{RandomPlacement(random), RandomPlacement(random)};
        if (next.first & next.second) continue;
        const auto [it, added] = seen.emplace(PawnShapeCache::SlotOf(next.first, next.second), next);
        if (added || it->second == next) continue;
        if (SameShape(ComputePawnShape(it->second.first, it->second.second), ComputePawnShape(next.first, next.second)))
            continue;
        a = it->second;
        b = next;
        break;
    }
    ASSERT_NE(a, b) << "no two structures share a slot";
    ASSERT_EQ(&g_pawnShapes.EntryFor(a.first, a.second), &g_pawnShapes.EntryFor(b.first, b.second));

    const PawnShapeEntry freshA = ComputePawnShape(a.first, a.second), freshB = ComputePawnShape(b.first, b.second);
    ASSERT_FALSE(SameShape(freshA, freshB));
    EXPECT_TRUE(SameShape(CachedPawnShape(a.first, a.second), freshA));
    EXPECT_TRUE(SameShape(CachedPawnShape(b.first, b.second), freshB));
    EXPECT_FALSE(g_pawnShapes.EntryFor(a.first, a.second).Holds(a.first, a.second));
    EXPECT_TRUE(SameShape(CachedPawnShape(a.first, a.second), freshA));
}

TEST(PawnShapeCache, AContextEntryAnswersOnlyForItsKingsStormsAndPhase)
{
    // One pawn placement under different kings, castling rights and
    // material. The first position's entry fills every slot of the context
    // table; each other position must find it stale.
    const char* const positions[] = {
        "r1bq1rk1/pp3ppp/2n2n2/2ppp3/4P3/2PP1N2/PP1N1PPP/R1BQKB1R w KQ - 0 1",
        "r1bq1rk1/pp3ppp/2n2n2/2ppp3/4P3/2PP1N2/PP1N1PPP/R1BQKB1R w K - 0 1", // no queen-side castling
        "r1bq1rk1/pp3ppp/2n2n2/2ppp3/4P3/2PP1N2/PP1N1PPP/R1BQ1BKR w - - 0 1", // the white king on g1
        "r1bqk2r/pp3ppp/2n2n2/2ppp3/4P3/2PP1N2/PP1N1PPP/R1BQKB1R w KQ - 0 1", // the black king on e8
        "r1bq2k1/pp3ppp/2n2n2/2ppp3/4P3/2PP1N2/PP1N1PPP/R1BQKB1R w KQ - 0 1", // a black rook fewer
        "r1b2rk1/pp3ppp/2n2n2/2ppp3/4P3/2PP1N2/PP1N1PPP/R1BQKB1R w KQ - 0 1", // the black queen gone
        "r1bq1rk1/pp3ppp/2n2n2/2ppp3/4P3/2PP1N2/PP1N1PPP/R2QKB1R w KQ - 0 1", // a white bishop fewer
        "2k5/pp3ppp/8/2ppp3/4P3/2PP4/PP3PPP/4K3 w - - 0 1",                   // kings and pawns alone
    };
    g_pawnContexts.Clear();
    SetUpFen(positions[0]);
    ASSERT_EQ(TableDifference(), "");
    const uint64_t white = PawnPlacement(kWhite), black = PawnPlacement(kBlack);
    PawnContextEntry first{};
    for (uint32_t slot = 0; slot < (1u << PawnContextCache::kSlotBits); ++slot)
        if (g_pawnContexts.SlotAt(slot).whiteKey == ~white) first = g_pawnContexts.SlotAt(slot);
    ASSERT_EQ(first.blackKey, ~black) << "the first position left no entry";

    for (const char* fen : positions) {
        for (uint32_t slot = 0; slot < (1u << PawnContextCache::kSlotBits); ++slot)
            g_pawnContexts.SlotAt(slot) = first;
        SetUpFen(fen);
        ASSERT_EQ(PawnPlacement(kWhite), white) << fen;
        ASSERT_EQ(PawnPlacement(kBlack), black) << fen;
        EXPECT_EQ(TableDifference(), "") << fen;
        // Each position after the first has a context of its own: it
        // replaces the entry of its slot.
        int replaced = 0;
        for (uint32_t slot = 0; slot < (1u << PawnContextCache::kSlotBits); ++slot)
            replaced += !SameContextEntry(g_pawnContexts.SlotAt(slot), first);
        EXPECT_EQ(replaced, fen == positions[0] ? 0 : 1) << fen;
    }
}

TEST(PawnShapeCache, FourKnightsOnASquareKeepTheAttackMapsPawnCounts)
{
    // A fourth knight (under-promoted with every promotion generated) makes
    // four on d7, which carry into the pawn count of its attack signature:
    // the attack map has d6's front square guarded by a pawn, the placement
    // has not. The pawn terms read the attack map, as each pawn alone does.
    SetUpFen("7k/1P5p/1N1P4/2N1N3/8/8/8/6K1 w - - 0 1");
    g_board.generateAllPromotions = true;
    const int b7 = MakeSquare(1, 6), b8 = MakeSquare(1, 7), d6 = MakeSquare(3, 5), d7 = MakeSquare(3, 6);
    const int h7 = MakeSquare(7, 6);
    EngineMove promotion = 0;
    for (EngineMove move : LegalMovesByMaking(0))
        if (MoveFrom(move) == b7 && MoveTo(move) == b8 && MoveKindOf(move) == kMovePromoteKnight) promotion = move;
    g_board.generateAllPromotions = false;
    ASSERT_NE(promotion, 0);
    ASSERT_EQ(MakeGameMove(kWhite, promotion), 1);
    LoadRootPly();
    FreshEvaluationState();
    ASSERT_EQ(PawnCountAt(kWhite, d7), 1);
    ASSERT_FALSE(ComputePawnShape(PawnPlacement(kWhite), PawnPlacement(kBlack)).side[kWhite].traits[0] &
                 pawn_trait::kDefendsFront);

    std::memset(g_eval.badBishopCount, 0, sizeof g_eval.badBishopCount);
    int expected = EvalSinglePawn(d6, false, true) - EvalSinglePawn(h7, false, true);
    const int side = g_eval.searchSide;
    const int half = (g_eval.badBishopCount[side][0] + g_eval.badBishopCount[side][1]) / 2;
    expected += side == kWhite ? -half : half;
    EXPECT_EQ(EvalPawns(false, true), expected);
}

} // namespace quendra
