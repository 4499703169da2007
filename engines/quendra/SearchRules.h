// The node search's small decisions as pure functions of their inputs: the
// null move's reduction and static cut-off, and 12.1's futility nodes and
// late-move-reduction admission.
#pragma once

#include <cstdint>

#include "engines/quendra/EngineTypes.h"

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
bool IsFutilityNode(uint32_t searchFlags, int depth, bool scout, bool inCheck, int staticScore, int alpha);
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

} // namespace quendra
