// Pawn structure and passed pawns.
#include "engines/quendra/EvaluationTerms.h"

namespace quendra {

// Stand-in until the pawn terms arrive: no score, no bad-bishop counts.
int EvalPawns(bool /*whiteToMove*/, bool /*blackToMove*/)
{
    for (auto& counts : g_eval.badBishopCount) counts[0] = counts[1] = 0;
    return 0;
}

} // namespace quendra
