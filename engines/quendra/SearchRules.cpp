/*
 * Decides how far the node search extends, reduces or prunes, with kVariant121 choosing between
 * two rule sets at compile time. The passed-pawn and late-move helpers read g_board after the move
 * was made, so there the mover is the enemy of the side to move. The other decisions rest on their
 * arguments alone and keep no state between calls.
 */
#include "engines/quendra/SearchRules.h"

#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/EngineBoard.h"

namespace quendra {

namespace {

// 12.1's extension of a pawn push near promotion in a scout node: 16 on the
// sixth and seventh rank, half again when the pawn's side holds the square in
// front at least as strongly as the other side.
int PassedPawnScoutExtension(EngineMove move)
{
    const EngineBoard& b = g_board;
    if (move == kNullMove || !move) return 0;
    const int mover = Enemy(b.sideToMove);
    const int to = MoveTo(move);
    if (RelativeRank(mover, to) < 5) return 0;
    int bonus = 16;
    const int front = to + PawnForward(mover);
    // The range test comes first because a pawn on the last rank has no square in front to index.
    // Equal counts are enough: one attacker each gives 16 + 8 = 24.
    if (front >= 0 && front < 64 &&
        b.attackMap[mover].entry[front].attackerCount >= b.attackMap[b.sideToMove].entry[front].attackerCount)
        bonus += bonus / 2;
    return bonus;
}

// After the move was made: it checks and the moved piece is the only
// attacker of the checked king's square.
bool CheckByMovedPieceOnly(EngineMove move)
{
    const EngineBoard& b = g_board;
    const int mover = Enemy(b.sideToMove);
    const int king = b.pieceList[b.sideToMove][0];
    // The whole mask is compared, so a double check fails by its extra bit and a discovered check
    // by another piece's bit.
    return b.attackMap[mover].entry[king].attackerSlots == b.slotBitOfSquare[MoveTo(move)];
}

} // namespace

bool GainClassHalved(uint32_t searchFlags, bool scout)
{
    if (searchFlags & (1u << 30)) return false;
    if (scout) return true;
    return kVariant121 && !(searchFlags & (1u << 24));
}

bool NullMoveTried(uint32_t searchFlags) { return (searchFlags & kSearchNullMove) != 0; }

int NullMoveReduction(uint32_t searchFlags, int depth, int pieceMaterial, bool previousWasNull)
{
    const uint32_t f = searchFlags;
    if (!(f & kSearchNullReduction2)) return 1;
    if (depth < 3 && pieceMaterial <= 8 && (f & kSearchNullRestraint)) return 1;
    // With all three flags set and no null move before, depth 6 gives 3 with material 9 but 2 with
    // material 8.
    if ((f & kSearchNullReduction3) && !previousWasNull &&
        (depth >= 8 || (depth >= 6 && pieceMaterial > 8) || !(f & kSearchNullRestraint)))
        return 3;
    return 2;
}

bool NullMoveStaticCutoff(uint32_t searchFlags, int depth, int reduction, int staticScore, int threatMargin, int beta,
                          bool threatened)
{
    if (depth > reduction || threatened) return false;
    if constexpr (kVariant121) {
        // Selectivity 1 always searches the null move.
        if (((searchFlags >> 12) & 7) == 1) return false;
        return staticScore - 32 * depth - threatMargin + 32 >= beta;
    }
    // At depth 1 the static score must exceed beta by the threat margin plus 66, at depth 3 by the
    // margin plus 106.
    return staticScore - 20 * depth - threatMargin - 46 >= beta;
}

bool IsFutilityNode(uint32_t searchFlags, int depth, bool scout, bool inCheck, int staticScore, int alpha)
{
    if constexpr (!kVariant121) return false;
    // The margin is one pawn value at depth 1 and two at depth 2; testing the depth first keeps
    // the shift count from going negative.
    return depth <= 2 && depth >= 1 && (searchFlags & kSearchFutility) && scout && !inCheck &&
        staticScore + (kPieceValue[kPawn] << (depth - 1)) <= alpha;
}

bool FutilityMaySkip(EngineMove move, bool hashMove, int historyRatio, int pruningMargin)
{
    return !hashMove && !(KindBit(move) & kFutilityTacticalKinds) && historyRatio <= pruningMargin;
}

bool AdmitReduction(uint32_t searchFlags, int pruningMargin, const ReductionCandidate& c)
{
    if (c.historyRatio >= pruningMargin) return false;
    const bool quiet = !(KindBit(c.move) & kReductionTacticalKinds) && !c.sideInCheck;
    // Quiet moves are settled here by the child's flags; tactical moves and those of a side in
    // check must lose material to go on.
    if (quiet) return !(c.childFlags & kPlyNoReduction121);
    if (!(searchFlags & kSearchReduceTactical) || c.exchangeBalance >= 0 || c.gainClass > 0) return false;
    return !(c.move & kMoveGivesCheckBit) || c.checkByMovedPieceOnly;
}

int CheckExtension(bool pvNode, bool losingMove, bool distantCheck, int checkerPieces)
{
    if constexpr (kVariant121) return losingMove && !distantCheck && !pvNode ? 24 : 32;
    if (pvNode) return 32;
    // Below 15 the other arguments no longer matter and each check gets half a ply.
    if (checkerPieces < 15) return 16;
    return losingMove && !distantCheck ? 16 : 32;
}

int PassedPawnExtension(bool pvNode, bool nearPromotion, bool hashOrResearch, EngineMove move)
{
    if (nearPromotion) return pvNode ? 32 : kVariant121 ? PassedPawnScoutExtension(move) : 16;
    return pvNode || (!kVariant121 && hashOrResearch) ? 16 : 0;
}

bool ReduceLateMove121(uint32_t searchFlags, int pruningMargin, const LateMove& m)
{
    // The initializer is positional: moveGain fills exchangeBalance and pendingExtension fills
    // gainClass, so reordering either struct's fields would change the rule.
    const ReductionCandidate candidate{m.move,
                                       m.historyRatio,
                                       m.nodeInCheck,
                                       m.childFlags,
                                       m.moveGain,
                                       m.pendingExtension,
                                       CheckByMovedPieceOnly(m.move)};
    return AdmitReduction(searchFlags, pruningMargin, candidate);
}

} // namespace quendra
