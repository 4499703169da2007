// The node search's small decisions, and every one in which Quendra 12.1
// differs from 13: the null move's reduction and static cut-off, the check
// and passed-pawn extensions, futility and the late-move reduction. Most are
// pure functions of their inputs; the few that look at the board say so.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engines/quendra/EngineTypes.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/PlyFlags.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/Variant.h"

namespace quendra {

// Search flag bits read here.
inline constexpr uint32_t kSearchReduceTactical = 1u << 4;
inline constexpr uint32_t kSearchNullMove = 1u << 12;
inline constexpr uint32_t kSearchNullReduction2 = 1u << 14;
inline constexpr uint32_t kSearchNullReduction3 = 1u << 13;
inline constexpr uint32_t kSearchNullRestraint = 1u << 15;
inline constexpr uint32_t kSearchFutility = 1u << 18;
inline constexpr uint32_t kSearchIterativeDeepening = 1u << 22;

// Move kinds, with bit 3 for "gives check", as a bit each: the moves that
// count as tactical for 12.1's futility (castling is not) and for the
// late-move reduction.
inline constexpr uint32_t kFutilityTacticalKinds = 0x3734;
inline constexpr uint32_t kReductionTacticalKinds = 0x3736;
inline constexpr uint32_t KindBit(EngineMove move) { return 1u << (move >> 12); }

// Whether the gain class of the move into a node is halved: in scout nodes,
// and in 12.1 in every node without "Extend Search" (bit 24); never while the
// search plays for combinations (bit 30).
bool GainClassHalved(uint32_t searchFlags, bool scout);

// Whether the selectivity bits let the null move be tried (12-14 nonzero,
// with bit 12 set).
bool NullMoveTried(uint32_t searchFlags);

// The null move's reduction R (1 to 3) by the search flags, the remaining
// depth, the side's non-pawn material (knights and bishops 3, rooks 5,
// queens 10) and whether the move before was a null move.
int NullMoveReduction(uint32_t searchFlags, int depth, int pieceMaterial, bool previousWasNull);

// At depth <= R the node ends with its static score instead of the null-move
// search when this holds. `threatened`: the side's mating-net bit is set.
bool NullMoveStaticCutoff(uint32_t searchFlags, int depth, int reduction, int staticScore, int threatMargin, int beta,
                          bool threatened);

// 12.1: a scout node near the leaves whose static score stays far below alpha.
// Never in 13 (kUsesFutilityNodes).
bool IsFutilityNode(uint32_t searchFlags, int depth, bool scout, bool inCheck, int staticScore, int alpha);
inline constexpr bool kUsesFutilityNodes = kVariant121;
// 12.1: a move of a futility node that may be skipped before it is made
// (checks and free pawn pushes to the sixth and seventh rank are kept by the
// caller).
bool FutilityMaySkip(EngineMove move, bool hashMove, int historyRatio, int pruningMargin);

// 12.1's late-move reduction of a non-first move after three searched.
struct ReductionCandidate {
    EngineMove move;
    int historyRatio;
    bool sideInCheck;
    uint32_t childFlags;        // flags of the ply the move made
    int exchangeBalance;        // the move's gain class inputs: negative loses material
    int gainClass;              // positive: the move wins material
    bool checkByMovedPieceOnly; // a checking move whose only attacker on the king is the moved piece
};
bool AdmitReduction(uint32_t searchFlags, int pruningMargin, const ReductionCandidate& candidate);

// Whether a PV node in check gives its first move 24 thirty-seconds rather
// than 16 when that is the hash move: always in 13, with "Extend Search" in
// 12.1. Inline, as the per-node and per-move tests below: asked at every node.
inline bool ExtendHashMoveInCheck(uint32_t searchFlags) { return !kVariant121 || (searchFlags & kFlagExtendSearch); }

// Whether a PV node without a hash move deepens iteratively: always in 13;
// 12.1 only with search flag 22, which none of its options sets.
inline bool IterativeDeepeningAllowed(uint32_t searchFlags)
{
    return !kVariant121 || (searchFlags & kSearchIterativeDeepening);
}

// The extension of a node in check, in thirty-seconds. `losingMove`: the
// checking move lost material and is neither a hash move nor a re-search;
// `distantCheck`: a double check or one by a slider away from the moved
// piece; `checkerPieces`: the checking side's pieces besides pawns and king.
int CheckExtension(bool pvNode, bool losingMove, bool distantCheck, int checkerPieces);

// The extension of a passed-pawn advance (the move into the node carries the
// passed-pawn mark): `nearPromotion` within two steps of promotion. Reads the
// board for 12.1's scout-node push near promotion.
int PassedPawnExtension(bool pvNode, bool nearPromotion, bool hashOrResearch, EngineMove move);

// Ordering scores above this belong to the hash move, the killers and the
// captures and promotions that win material: moves never pruned by futility
// nor reduced further.
inline constexpr int kPlainMoveScoreLimit = 30000;

// What a move pruned by 13's late-move futility counts with: the static
// score plus a margin that doubles with the move's new depth.
inline int LateMoveFutilityScore(int staticScore, int newDepth) { return staticScore + (16 << std::max(newDepth, 0)); }

// 13's futility pruning of a late quiet move without a check mark in a node
// near the leaves whose static score stays that far below alpha (never in
// 12.1). The caller still keeps free pawn pushes and checks. Inline: it is
// asked for nearly every move.
inline bool LateMoveFutile(int depth, int searched, int best, int orderingScore, bool quietNoCheck, int staticScore,
                           int alpha, int historyRatio, int pruningMargin)
{
    if constexpr (kVariant121) return false;
    // The per-move tests are cheap and hard to predict: combined without
    // branches.
    return depth < 9 && searched >= 3 &&
        ((best > -kMateBound) & (orderingScore <= kPlainMoveScoreLimit) & quietNoCheck &
         (LateMoveFutilityScore(staticScore, depth - 1) <= alpha) & (historyRatio <= pruningMargin));
}

// A move from the fourth searched on that may be reduced. `pvNodeWithoutBest`:
// a PV node whose best is still a mated score; `quiet`: 13's quiet kinds.
struct LateMove {
    EngineMove move;
    int historyRatio;
    bool nodeInCheck;
    bool quiet;
    bool pvNodeWithoutBest;
    uint32_t childFlags;
    int moveGain;         // negative loses material
    int pendingExtension; // the gain class of the move
};
// 12.1's admission, which reads the board (after the move) for its test of a
// check by the moved piece alone.
bool ReduceLateMove121(uint32_t searchFlags, int pruningMargin, const LateMove& m);
inline bool IsUnderPromotion(EngineMove move)
{
    const int kind = MoveKindOf(move);
    return IsPromotionKind(kind) && kind != kMovePromoteQueen;
}
inline bool ReduceLateMove(uint32_t searchFlags, int pruningMargin, const LateMove& m)
{
    if constexpr (kVariant121) return ReduceLateMove121(searchFlags, pruningMargin, m);
    if (m.pvNodeWithoutBest || m.historyRatio >= pruningMargin) return false;
    const bool plain =
        m.quiet && !(m.move & kMoveGivesCheckBit) && !IsUnderPromotion(m.move) && !(m.childFlags & kPlyNoReduction);
    if (!m.nodeInCheck && plain) return true;
    return (searchFlags & kSearchReduceTactical) && m.moveGain < 0 && m.pendingExtension <= 0 &&
        !(m.childFlags & kPlyInCheck);
}

// 13 reduces a scout node's late move by one ply more when it loses material
// or threat value, or is even and rarely cuts off (never in 12.1).
inline bool ReduceOnePlyMore(bool scout, int orderingScore, uint32_t childFlags, int balance, int historyRatio,
                             int pruningMargin)
{
    if constexpr (kVariant121) return false;
    return scout && orderingScore <= kPlainMoveScoreLimit && !(childFlags & kPlyNoReduction) &&
        (balance < 0 || (balance == 0 && historyRatio < pruningMargin / 2));
}

} // namespace quendra
