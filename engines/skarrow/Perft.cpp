/*
 * Counts and filters moves by playing each generated move, testing whether the mover's own king is
 * attacked and taking the move back.
 */
#include "engines/skarrow/Perft.h"

#include "engines/skarrow/MoveGeneration.h"

namespace skarrow {

SearchMove* GenLegalMoves(SearchBlock& block, int ply, int side, SearchMove* list)
{
    SearchMove* end = GenQuietMoves(block, ply, side, GenCaptureMoves(block, ply, side, list));
    SearchMove* kept = list;
    for (SearchMove* move = list; move != end; ++move) {
        PlayMove(block, ply, *move, side);
        // Compacts in place: kept never passes move, so no unread entry is overwritten.
        if (!KingAttacked(block, side)) *kept++ = *move;
        TakeBackMove(block, ply, *move, side);
    }
    return kept;
}

uint64_t Perft(SearchBlock& block, int ply, int side, int depth)
{
    if (depth <= 0) return 1;
    // Each ply starts kPlyMoveRoom entries further on, which keeps the recursive call off the list
    // being walked here.
    SearchMove* list = block.moveStorage + ply * kPlyMoveRoom;
    SearchMove* end = GenQuietMoves(block, ply, side, GenCaptureMoves(block, ply, side, list));
    uint64_t nodes = 0;
    for (SearchMove* move = list; move != end; ++move) {
        PlayMove(block, ply, *move, side);
        if (!KingAttacked(block, side)) nodes += depth == 1 ? 1 : Perft(block, ply + 1, side ^ 1, depth - 1);
        TakeBackMove(block, ply, *move, side);
    }
    return nodes;
}

} // namespace skarrow
