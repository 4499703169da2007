/*
 * Works out the material result of a capture sequence on one square without playing any move. Both
 * sides capture in turn with their least valuable attacker, sliders behind a used piece join in,
 * and the recorded gains are then folded back to the first capture.
 */
#include "engines/skarrow/Board.h"
#include "engines/skarrow/Search.h"

#include <algorithm>
#include <cstdlib>

namespace skarrow {

namespace {

Bitboard RevealedSliders(const SearchBlock& block, int kind, int to, Bitboard occupancy)
{
    Bitboard revealed = 0;
    if (kind == kPawn || kind == kBishop || kind == kQueen)
        revealed |= BishopAttacks(to, occupancy) & block.bishopsQueens;
    if (kind == kRook || kind == kQueen) revealed |= RookAttacks(to, occupancy) & block.rooksQueens;
    return revealed;
}

} // namespace

int StaticExchange(const SearchBlock& block, int from, int to, int side)
{
    Bitboard occupancy = Occupancy(block);
    Bitboard attackers = SquareAttackers(block, to);
    int gain[40];
    gain[0] = kOrderValue[std::abs(block.board[to])];
    const int mover = std::abs(block.board[from]);
    int pending = kOrderValue[mover];
    occupancy &= ~SquareMask(from);
    if (mover != kKnight && mover != kKing) attackers |= RevealedSliders(block, mover, to, occupancy);
    attackers &= occupancy;

    int s = side ^ 1;
    int n = 1;
    while (attackers && n < 39) {
        int kind = kPawn;
        Bitboard candidates = 0;
        for (; kind <= kKing; ++kind) {
            candidates = attackers & block.pieces[s][kind];
            if (candidates) break;
        }
        if (!candidates) break;
        const int square = LowestBit(candidates);
        occupancy &= ~SquareMask(square);
        attackers |= RevealedSliders(block, kind, to, occupancy);
        // RevealedSliders can return pieces that have already captured; masking with the occupancy
        // keeps them from being used twice.
        attackers &= occupancy;
        gain[n] = pending - gain[n - 1];
        pending = kOrderValue[kind];
        ++n;
        s ^= 1;
    }
    // Either side may decline to recapture. A rook taking a pawn guarded by a pawn gives gains 100
    // and 500 - 100 = 400, which fold to -400.
    for (int i = n - 1; i >= 1; --i)
        gain[i - 1] = -std::max(-gain[i - 1], gain[i]);
    return gain[0];
}

} // namespace skarrow
