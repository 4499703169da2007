#include "tools/trainingdb/MateSearch.h"

#include "core/chess/Position.h"

namespace talvorn {

namespace {

// With the move made: true when the defender is mated now or cannot avoid
// mate within `left` more moves of the attacker.
bool DefenderLosesWithin(CPosition& position, int left)
{
    std::vector<ChessMove> replies;
    if (position.GetLegalMoves(replies) == 0) return position.IsInCheck();
    if (left == 0) return false;
    for (const ChessMove& reply : replies) {
        CMoveUndo undo;
        position.MakeMove(reply, undo);
        const bool mated = MatesWithin(position, left);
        position.UnmakeMove(reply, undo);
        if (!mated) return false;
    }
    return true;
}

bool MateFollows(CPosition& position, const ChessMove& move, int moves)
{
    CMoveUndo undo;
    position.MakeMove(move, undo);
    // The last move can only mate with a check.
    const bool mates = (moves > 1 || position.IsInCheck()) && DefenderLosesWithin(position, moves - 1);
    position.UnmakeMove(move, undo);
    return mates;
}

} // namespace

bool IsCheckmated(CPosition& position) { return position.IsInCheck() && !position.SideToMoveHasLegalMove(); }

bool MatesWithin(CPosition& position, int moves)
{
    if (moves <= 0) return false;
    std::vector<ChessMove> candidates;
    position.GetLegalMoves(candidates);
    for (const ChessMove& move : candidates)
        if (MateFollows(position, move, moves)) return true;
    return false;
}

std::vector<ChessMove> MovesMatingWithin(CPosition& position, int moves)
{
    std::vector<ChessMove> candidates, mating;
    if (moves <= 0) return mating;
    position.GetLegalMoves(candidates);
    for (const ChessMove& move : candidates)
        if (MateFollows(position, move, moves)) mating.push_back(move);
    return mating;
}

} // namespace talvorn
