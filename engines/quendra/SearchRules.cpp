#include "engines/quendra/SearchRules.h"

#include "engines/quendra/PlyFlags.h"
#include "engines/quendra/Variant.h"

namespace quendra {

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
    return staticScore - 20 * depth - threatMargin - 46 >= beta;
}

bool IsFutilityNode(uint32_t searchFlags, int depth, bool scout, bool inCheck, int staticScore, int alpha)
{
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
    if (quiet) return !(c.childFlags & kPlyNoReduction121);
    if (!(searchFlags & kSearchReduceTactical) || c.exchangeBalance >= 0 || c.gainClass > 0) return false;
    return !(c.move & kMoveGivesCheckBit) || c.checkByMovedPieceOnly;
}

} // namespace quendra
