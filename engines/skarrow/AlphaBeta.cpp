/*
 * Searches one node of the game tree by principal variation search, with scores seen from the side
 * to move. A node first checks limits, draws and the hash table, may try a null move, then plays
 * the picked moves in turn, searching the first with the full window and later ones with a window
 * of one point. Per-ply arrays in the search block carry moves, checks and best lines between
 * parent and child. Once the global abort flag is set, returned values mean nothing, so callers
 * undo their move and drop them.
 */
#include "engines/skarrow/Board.h"
#include "engines/skarrow/Driver.h"
#include "engines/skarrow/EngineGlobals.h"
#include "engines/skarrow/EvalTables.h"
#include "engines/skarrow/Search.h"
#include "engines/skarrow/TranspositionTable.h"
#include "engines/skarrow/ZobristKeys.h"

#include <algorithm>
#include <cstdlib>

namespace skarrow {

namespace {

// Relaxed order is enough, because the flag announces no other data.
bool Aborted() { return g_abortSearch.load(std::memory_order_relaxed); }

// Quiescence below a node whose depth ran out; alpha at the last ply.
int LeafValue(SearchBlock& block, int alpha, int beta, int side, int ply)
{
    // Without a next ply the move returns alpha and so cannot improve the node.
    return ply + 1 < kMaxPly ? -QuiescenceWithChecks(block, -beta, -alpha, side ^ 1, ply + 1) : alpha;
}

} // namespace

// Call it after the move is played: it looks at the resulting board. It returns 1 for a check, -1
// for a quiet late move and otherwise 0, and records the check for the child on both paths, since
// the child and the futility test read that entry.
int ExtendOrReduce(SearchBlock& block, int side, int ply, int depth)
{
    if (IsSquareAttacked(block, block.kingSquare[side ^ 1], side)) {
        block.inCheck[ply + 1] = 1;
        return 1;
    }
    block.inCheck[ply + 1] = 0;
    const SearchMove move = block.currentMove[ply];
    // Depth 2 or less, evasions and moves from earlier phases are never reduced.
    if (block.phase[ply] != kPhaseRemaining || depth - 2 < 1 || block.inCheck[ply] || !IsQuietMove(move)) return 0;
    if (MoveKind(move) != kPawn) return -1;
    // A pawn move is reduced only while enemy pawns stand in the mask of its target square; a
    // passed pawn keeps its depth.
    return (g_eval.passedMask[side][MoveTo(move)] & block.pieces[side ^ 1][kPawn]) ? -1 : 0;
}

// The caller must test the abort flag before using the result. allowNull is false right after a
// null move, so two never follow each other.
int AlphaBeta(SearchBlock& block, int alpha, int beta, int side, int depth, int ply, bool allowNull)
{
    ++block.nodeCount;
    if (NodeLimitReached(block.nodeCount)) {
        g_abortSearch = true;
        return 0;
    }
    // The clock is read once per g_nodesBetweenPolls nodes to keep its cost down.
    if (--g_pollCountdown < 1) {
        g_pollCountdown = g_nodesBetweenPolls;
        if (Aborted()) return 0;
        if (CheckTime(0)) {
            ++g_search.timeUp;
            g_abortSearch = true;
            return 0;
        }
    }
    // Guards the arrays indexed by ply + 1. The caller negates beta into its own alpha, so the
    // move does not count as an improvement.
    if (ply >= kMaxPly) return beta;
    if (IsDrawByRepetition(block, ply, side)) {
        const int value = g_drawScore[side];
        if (value >= beta) return value;
        // Below beta the value beats the parent's alpha, so the parent's line must end here.
        EndParentPath(block, ply, 0);
        return value;
    }
    switch (TtProbe(block, ply, depth, side, alpha, beta)) {
    case kTtCutLower: return beta;
    case kTtCutUpper: return alpha;
    case kTtExactHit:
        if (alpha >= beta) return alpha;
        EndParentPath(block, ply, 1);
        return alpha;
    case kTtNullFails: allowNull = false; break;
    default: break;
    }
    block.inCheck[ply + 1] = 0;
    EmptyMoveList(block, ply);
    const int other = side ^ 1;

    // With 0 units no null move is tried, and with 1 to 9 only below depth 7: 5 units pass at
    // depth 6 but not at 7.
    const int units = block.pieceCount[side][0];
    if (allowNull && alpha == beta - 1 && !block.inCheck[ply] && units != 0 && (units > 9 || depth < 7)) {
        block.currentMove[ply] = 0;
        block.phase[ply] = 0;
        PlyState& next = block.plyState[ply + 1];
        next = block.plyState[ply];
        next.reversible = 0;
        const uint64_t savedKey = block.hashKey;
        // The en passant right lapses with the pass, so it must leave the key too. The side to
        // move is not in the key here; the table calls receive it separately.
        if (next.enPassant) {
            block.hashKey ^= kZobrist.enPassant[next.enPassant];
            next.enPassant = 0;
        }
        int value;
        if (depth - 4 > 0)
            value = -AlphaBeta(block, -beta, 1 - beta, other, depth - 4, ply + 1, false);
        else if (ply + 1 < kMaxPly)
            value = -QuiescenceWithChecks(block, -beta, 1 - beta, other, ply + 1);
        else
            value = beta - 1;
        // Restored before the abort test, so the caller gets its key back on that path too.
        block.hashKey = savedKey;
        if (Aborted()) return 0;
        if (value >= beta) {
            TtStore(block, ply, depth, side, kTtLower, value, 0);
            return value;
        }
    }

    block.moveStatus[ply].phase = 1;
    // Upper bound for the next move: beta for the first, alpha + 1 once one has been searched.
    int t = beta;
    int searched = 0;
    const int alphaAtEntry = alpha;
    for (;;) {
        const int phase = block.inCheck[ply] ? PickNextEvasion(block, ply, side) : PickNextMove(block, ply, side);
        block.phase[ply] = static_cast<uint8_t>(phase);
        if (!phase) break;
        const SearchMove move = block.currentMove[ply];
        PlayMove(block, ply, move, side);
        // Generated evasions are legal; a hash move offered in check is tested like any other.
        if ((!block.inCheck[ply] || phase == kPhaseHashMove) && KingAttacked(block, side)) {
            ++block.nodeCount;
            TakeBackMove(block, ply, move, side);
            continue;
        }
        const int ext = ExtendOrReduce(block, side, ply, depth);
        // A check keeps the full depth (0), a normal move costs one ply (-1) and a reduced one two
        // (-2).
        int delta = ext - 1;
        bool pruned = false;
        // Needs one searched move, so a node never rests on pruned moves alone. At depth 2 with
        // material 0 and alpha 125 a move goes straight to quiescence; at depth 4 it loses one
        // more ply instead.
        if (g_search.futilityOn && searched > 0 && ext <= 0 && !block.inCheck[ply] && !block.inCheck[ply + 1] &&
            std::abs(alpha) < 32268 && depth < 5) {
            const int material = side == kWhite ? block.material : -block.material;
            if (depth == 2 && material + 125 <= alpha)
                pruned = true;
            else if (depth == 3 && material + 300 <= alpha)
                pruned = true;
            else if (depth == 4 && material + 300 <= alpha)
                delta -= 1;
        }
        const int newDepth = depth + delta;
        int value;
        if (newDepth <= 0 || pruned) {
            value = LeafValue(block, alpha, t, side, ply);
        } else {
            value = -AlphaBeta(block, -t, -alpha, other, newDepth, ply + 1, true);
            // A reduced move that beats alpha must prove it at normal depth.
            if (value > alpha && ext < 0) value = -AlphaBeta(block, -t, -alpha, other, depth - 1, ply + 1, true);
        }
        if (Aborted()) {
            TakeBackMove(block, ply, move, side);
            return 0;
        }
        // A value inside the window came from the narrow search and is just a bound, so the move
        // is searched again with the real beta. Reductions are dropped but a check extension
        // stays: delta -2 becomes -1.
        if (value > alpha && value < beta && searched > 0) {
            const int d = depth + std::max(delta, -1);
            value = d > 0 ? -AlphaBeta(block, -beta, -alpha, other, d, ply + 1, true)
                          : LeafValue(block, alpha, beta, side, ply);
            if (Aborted()) {
                TakeBackMove(block, ply, move, side);
                return 0;
            }
        }
        if (value > alpha) {
            if (value >= beta) {
                UpdateKillers(block, ply, move);
                TakeBackMove(block, ply, move, side);
                TtStore(block, ply, depth, side, kTtLower, value, move);
                return value;
            }
            alpha = value;
        }
        t = alpha + 1;
        ++searched;
        TakeBackMove(block, ply, move, side);
        if (Aborted()) return 0;
    }

    if (searched == 0) {
        // Adding ply makes a later mate less bad for the losing side: 5 - kMateValue is above 3 -
        // kMateValue.
        const int value = KingAttacked(block, side) ? ply - kMateValue : g_drawScore[side];
        if (value < alpha || value >= beta) return value;
        EndParentPath(block, ply, 0);
        return value;
    }
    // No move raised alpha, so the value is an upper bound and there is no best move to store.
    if (alpha == alphaAtEntry) {
        TtStore(block, ply, depth, side, kTtUpper, alpha, 0);
        return alpha;
    }
    const SearchMove best = block.pvPath[ply].path[ply];
    BackUpPath(block, ply);
    UpdateKillers(block, ply, best);
    TtStore(block, ply, depth, side, kTtExact, alpha, best);
    return alpha;
}

} // namespace skarrow
