// 12.1's search rules: null move by selectivity, futility nodes, reduction
// admission, gain-class halving, and the root and quiescence changes.
#include <gtest/gtest.h>

#include "engines/quendra/EngineState.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/SearchRules.h"
#include "engines/quendra/tests/BoardTestSupport.h"

namespace quendra {

namespace {

// Builds search flags with the selectivity from bit 12 up: Selectivity(5, false) is 0x5000.
constexpr uint32_t Selectivity(uint32_t n, bool restraint = true)
{
    return (n << 12) | (restraint ? kSearchNullRestraint : 0);
}

// Odd selectivities try the null move and even ones do not. The reduction then depends on
// selectivity, depth, material and whether the previous move was null.
TEST(Variant121SearchTest, NullMoveBySelectivity)
{
    for (uint32_t n : {0u, 2u, 4u, 6u})
        EXPECT_FALSE(NullMoveTried(Selectivity(n))) << n;
    for (uint32_t n : {1u, 3u, 5u, 7u})
        EXPECT_TRUE(NullMoveTried(Selectivity(n))) << n;

    struct Case {
        uint32_t flags;
        int depth, material;
        bool previousNull;
        int reduction;
    };
    // With restraint, selectivity 7 gives 3 at depth 8 with material 5 but 2 at depth 7. Material
    // 9 brings back 3 even at depth 6, and a preceding null move holds it at 2. Without restraint,
    // depth 4 with material 5 already gives 3.
    const Case cases[] = {
        {Selectivity(1), 10, 20, false, 1},      {Selectivity(5), 10, 20, false, 2},
        {Selectivity(5), 2, 8, false, 1}, // restrained at low depth and material
        {Selectivity(5, false), 2, 8, false, 2}, {Selectivity(7), 8, 5, false, 3}, // from depth 8 after a non-null move
        {Selectivity(7), 7, 5, false, 2},        {Selectivity(7), 6, 9, false, 3},
        {Selectivity(7), 9, 20, true, 2},        {Selectivity(7, false), 4, 5, false, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NullMoveReduction(c.flags, c.depth, c.material, c.previousNull), c.reduction)
            << std::hex << c.flags << std::dec << " depth " << c.depth;
}

// The arguments after the flags are depth, R, s, margin, beta and the mating net mark.
TEST(Variant121SearchTest, StaticCutoffInsteadOfTheNullMove)
{
    // s - 32 * depth - margin + 32 >= beta at depth <= R.
    EXPECT_TRUE(NullMoveStaticCutoff(Selectivity(7), 2, 3, 100, 0, 68, false));
    // 100 - 64 - 0 + 32 is 68, so beta 68 is just reached and 69 is not. In the next line a margin
    // of 1 lowers the sum to 67. The three cases after that have sums far above beta, so each
    // fails by its own rule alone.
    EXPECT_FALSE(NullMoveStaticCutoff(Selectivity(7), 2, 3, 100, 0, 69, false));
    EXPECT_FALSE(NullMoveStaticCutoff(Selectivity(7), 2, 3, 100, 1, 68, false));
    EXPECT_FALSE(NullMoveStaticCutoff(Selectivity(7), 4, 3, 1000, 0, 0, false)); // deeper than R
    EXPECT_FALSE(NullMoveStaticCutoff(Selectivity(7), 1, 3, 1000, 0, 0, true));  // mating net
    EXPECT_FALSE(NullMoveStaticCutoff(Selectivity(1), 1, 1, 1000, 0, 0, false)); // selectivity 1
}

// The second argument is false for PV nodes. Extend Search spares them from halving, and
// Combinations without Extend Search turns it off for both kinds of node.
TEST(Variant121SearchTest, GainClassHalving)
{
    const uint32_t extend = kFlagExtendSearch, combinations = kFlagCombinations;
    EXPECT_TRUE(GainClassHalved(extend, true));
    EXPECT_FALSE(GainClassHalved(extend, false));
    EXPECT_TRUE(GainClassHalved(0, false)); // Extend Search off: PV nodes too
    EXPECT_FALSE(GainClassHalved(combinations, false));
    EXPECT_FALSE(GainClassHalved(combinations, true));
}

// The node test allows 128 points per ply: 100 + 128 reaches 228 at depth 1, and 100 + 256 reaches
// 356 at depth 2. Depth 3 is refused even with a score of -5000.
TEST(Variant121SearchTest, FutilityNodesAndMargins)
{
    const uint32_t futility = kSearchFutility;
    EXPECT_TRUE(IsFutilityNode(futility, 1, true, false, 100, 228));
    EXPECT_FALSE(IsFutilityNode(futility, 1, true, false, 100, 227));
    EXPECT_TRUE(IsFutilityNode(futility, 2, true, false, 100, 356));
    EXPECT_FALSE(IsFutilityNode(futility, 3, true, false, -5000, 0));
    EXPECT_FALSE(IsFutilityNode(futility, 1, false, false, -5000, 0)); // PV node
    EXPECT_FALSE(IsFutilityNode(futility, 1, true, true, -5000, 0));   // in check
    EXPECT_FALSE(IsFutilityNode(0, 1, true, false, -5000, 0));

    // The second half tests single moves. Castling counts as quiet, whereas a capture or a quiet
    // move with the check bit is never skipped here.
    const EngineMove quiet = MakeEngineMove(12, 20, kMoveQuiet);
    const EngineMove castling = MakeEngineMove(4, 6, kMoveCastling);
    const EngineMove capture = MakeEngineMove(12, 21, kMoveCapture);
    const EngineMove check = static_cast<EngineMove>(quiet | kMoveGivesCheckBit);
    // Margin 0 (Pruning 0): only moves that never cut; 256: every one.
    EXPECT_TRUE(FutilityMaySkip(quiet, false, 0, 0));
    // The third argument is held against the margin: 1 is too much for margin 0, while 255 still
    // passes at 256.
    EXPECT_FALSE(FutilityMaySkip(quiet, false, 1, 0));
    EXPECT_TRUE(FutilityMaySkip(quiet, false, 255, 256));
    EXPECT_TRUE(FutilityMaySkip(castling, false, 0, 160));
    EXPECT_FALSE(FutilityMaySkip(quiet, true, 0, 160));
    EXPECT_FALSE(FutilityMaySkip(capture, false, 0, 160));
    EXPECT_FALSE(FutilityMaySkip(check, false, 0, 160));
}

// Starts from a plain quiet move that is admitted at margin 160 and changes one field at a time,
// so each refusal points to one rule.
TEST(Variant121SearchTest, ReductionAdmission)
{
    const EngineMove quiet = MakeEngineMove(12, 20, kMoveQuiet);
    const EngineMove capture = MakeEngineMove(12, 21, kMoveCapture);
    const EngineMove capturingCheck = static_cast<EngineMove>(capture | kMoveGivesCheckBit);
    const ReductionCandidate plain{quiet, 10, false, 0, 0, 0, false};
    EXPECT_FALSE(AdmitReduction(0, 0, plain)); // margin 0 reduces nothing
    EXPECT_TRUE(AdmitReduction(0, 256, ReductionCandidate{quiet, 255, false, 0, 0, 0, false}));
    EXPECT_TRUE(AdmitReduction(0, 160, plain));
    EXPECT_FALSE(AdmitReduction(0, 160, ReductionCandidate{quiet, 10, true, 0, 0, 0, false}));
    // Any one of these three bits blocks the reduction; 0x2000 below does not, so the field is
    // tested by bit and not for being nonzero.
    for (uint32_t flag : {0x200000u, 0x8000u, 0x1000u})
        EXPECT_FALSE(AdmitReduction(0, 160, ReductionCandidate{quiet, 10, false, flag, 0, 0, false})) << flag;
    EXPECT_TRUE(AdmitReduction(0, 160, ReductionCandidate{quiet, 10, false, 0x2000, 0, 0, false}));

    // A capture needs the tactical flag, and both of its values must be negative: replacing -128
    // by 0 or -8 by 8 is enough to refuse it. If it also gives check, the last field must be true
    // as well.
    const ReductionCandidate losing{capture, 10, false, 0, -128, -8, false};
    EXPECT_FALSE(AdmitReduction(0, 160, losing));
    EXPECT_TRUE(AdmitReduction(kSearchReduceTactical, 160, losing));
    EXPECT_FALSE(AdmitReduction(kSearchReduceTactical, 160, ReductionCandidate{capture, 10, false, 0, 0, -8, false}));
    EXPECT_FALSE(AdmitReduction(kSearchReduceTactical, 160, ReductionCandidate{capture, 10, false, 0, -128, 8, false}));
    EXPECT_FALSE(
        AdmitReduction(kSearchReduceTactical, 160, ReductionCandidate{capturingCheck, 10, false, 0, -128, -8, false}));
    EXPECT_TRUE(
        AdmitReduction(kSearchReduceTactical, 160, ReductionCandidate{capturingCheck, 10, false, 0, -128, -8, true}));
}

// The window of 3000 to 3001 lies far above anything a rook can win, so a cut by gain alone would
// drop the capture. A higher node count shows that it was searched.
TEST(Variant121SearchTest, CaptureOfTheLastPieceSearchedInQuiescence)
{
    // Rook takes the defended last rook: far below alpha by its gain, but
    // with little material on the board it is tried all the same.
    SetUpFen("r7/1k6/8/8/8/8/8/R3K3 w - - 0 1");
    BeginSearchState();
    // Ahead of the root's material: captures only, no quiet checks.
    g_eval.rootMaterial[kWhite] = 0;
    // Taken after the set-up, so the comparison measures the quiescence call alone.
    const uint64_t nodes = g_board.nodeCount;
    QuiescenceSearch(1, 0, 3000, 3001, 0);
    EXPECT_GT(g_board.nodeCount, nodes);
}

} // namespace

} // namespace quendra
