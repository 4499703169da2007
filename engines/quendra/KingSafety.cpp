// King safety and mate threats.
#include "engines/quendra/EvaluationTerms.h"

namespace quendra {

// Stand-in until the king safety terms arrive.
int EvalKingSafety() { return 0; }

} // namespace quendra
