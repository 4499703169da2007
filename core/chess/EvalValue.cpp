#include "core/chess/EvalValue.h"

#include <algorithm>
#include <utility>

namespace talvorn {

namespace {

// Plies to mate of a mate score, kept within what the score convention can
// express: at least 1 for White mating, at least 0 for White mated.
int MatePlies(int score)
{
    if (score > 0) return std::max(kMateForWhiteBase - score, 1);
    return std::max(score - kWhiteMatedBase, 0);
}

} // namespace

bool IsMateScore(int score) { return score > kMateScoreThreshold || score < -kMateScoreThreshold; }

int MateMovesFromScore(int score)
{
    const int moves = (MatePlies(score) + 1) / 2;
    return score > 0 ? moves : -moves;
}

int MirrorScore(int score)
{
    if (!IsMateScore(score)) return -score;
    const int plies = MatePlies(score);
    return score < 0 ? kMateForWhiteBase - plies : kWhiteMatedBase + plies;
}

int ScoreFromMateMoves(int moves)
{
    // Every count the writer produces reads back as a mate score with that
    // count: 0 only comes from White mated in the position, and the far ends
    // of the range are kept beyond the mate threshold.
    if (moves > 0) return std::max(kMateForWhiteBase - 2 * moves, kMateScoreThreshold + 1);
    if (moves == 0) return kWhiteMatedBase;
    return std::min(kWhiteMatedBase - 2 * moves, -kMateScoreThreshold - 1);
}

void EvalValue::Set(int side, int newScore, int newDepth, std::wstring newText)
{
    Assign(side == 1 ? MirrorScore(newScore) : newScore, newDepth, std::move(newText));
}

void EvalValue::Assign(int newScore, int newDepth, std::wstring newText)
{
    score = newScore;
    depth = newDepth;
    text = std::move(newText);
    inPawns = false;
}

void EvalValue::SetMateMoves(int moves, int newDepth) { Assign(ScoreFromMateMoves(moves), newDepth, {}); }

} // namespace talvorn
