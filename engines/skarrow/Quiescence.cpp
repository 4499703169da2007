/*
 * Resolves captures, and at one level checks, before a static score is trusted.
 * QuiescenceWithChecks tries captures and then checking moves; positions in check go to
 * QuiescenceEvasions, the others to QuiescenceSearch, which recurses on captures alone. Scores are
 * from the mover's view and are negated at each ply. Move lists lie end to end, with
 * listBound[ply] and listBound[ply + 1] bounding the list of a ply. After an abort the functions
 * return a meaningless 0, so g_abortSearch must be tested before a value is used.
 */
#include "engines/skarrow/Driver.h"
#include "engines/skarrow/EngineGlobals.h"
#include "engines/skarrow/Evaluation.h"
#include "engines/skarrow/MoveGeneration.h"
#include "engines/skarrow/Search.h"

namespace skarrow {

namespace { } // namespace

int GenQuiescenceCaptures(SearchBlock& block, int ply, int side)
{
    const int other = side ^ 1;
    SearchMove* list = block.listBound[ply];
    SearchMove* end = GenCaptureMoves(block, ply, side, list);
    SearchMove* kept = list;
    for (SearchMove* move = list; move != end; ++move) {
        const int captured = MoveCaptured(*move);
        // The enemy king can be taken, so the move before was illegal. The callers then return
        // beta, which the parent reads as its own alpha, so that move gains nothing.
        if (captured == kKing) return kKingCaptured;
        // The exchange is worked out just for a capturer worth at least its victim; a pawn taking
        // a rook is kept untested. A victim that makes up all the enemy's remaining units is kept
        // as well.
        if (kOrderValue[MoveKind(*move)] >= kOrderValue[captured] &&
            block.pieceCount[other][0] != kPieceUnits[captured] &&
            StaticExchange(block, MoveFrom(*move), MoveTo(*move), side) < 0)
            continue;
        block.sortKeys[kept - list] = CaptureSortKey(*move);
        *kept++ = *move;
    }
    // sortKeys is shared by all plies, so sorting has to finish before a deeper node fills it
    // again.
    SortMovesByKey(block.sortKeys, list, static_cast<int>(kept - list));
    block.listBound[ply + 1] = kept;
    return 0;
}

namespace {

// Draw by repetition in a quiescence node: the draw score, ending the
// parent's path when it lies inside the window.
bool RepetitionValue(SearchBlock& block, int ply, int side, int beta, int& value)
{
    if (!IsDrawByRepetition(block, ply, side)) return false;
    value = g_drawScore[side];
    if (value < beta) EndParentPath(block, ply, 0);
    return true;
}

// Raises the caller's alpha through the reference when the static score lies inside the window;
// the line is cleared because standing pat plays no move.
int StandPat(SearchBlock& block, int& alpha, int beta, int side, int ply)
{
    const int value = Evaluate(block, ply, side, alpha, beta);
    if (value > alpha && value < beta) {
        ClearPath(block, ply);
        alpha = value;
    }
    return value;
}

} // namespace

int QuiescenceSearch(SearchBlock& block, int alpha, int beta, int side, int ply)
{
    ++block.nodeCount;
    if (NodeLimitReached(block.nodeCount)) {
        g_abortSearch = true;
        return 0;
    }
    if (--g_pollCountdown < 1) {
        g_pollCountdown = g_nodesBetweenPolls;
        if (g_abortSearch.load(std::memory_order_relaxed)) return 0;
        // Most polls fall here: the clock is read here as well as in AlphaBeta.
        if (CheckTime(0)) {
            ++g_search.timeUp;
            g_abortSearch = true;
            return 0;
        }
    }
    // Saved before StandPat can raise alpha, so that a raise by the static score counts as an
    // improvement too.
    const int alphaAtEntry = alpha;
    const int standPat = StandPat(block, alpha, beta, side, ply);
    if (standPat >= beta) return standPat;
    if (GenQuiescenceCaptures(block, ply, side) == kKingCaptured) return beta;
    const int other = side ^ 1;
    int searched = 0;
    for (SearchMove* move = block.listBound[ply]; move != block.listBound[ply + 1]; ++move) {
        block.currentMove[ply] = *move;
        PlayMove(block, ply, *move, side);
        // At the ply limit the move is given alpha, which changes nothing.
        const int value = ply + 1 < kMaxPly ? -QuiescenceSearch(block, -beta, -alpha, other, ply + 1) : alpha;
        TakeBackMove(block, ply, *move, side);
        if (g_abortSearch.load(std::memory_order_relaxed)) return 0;
        ++searched;
        if (value > alpha) {
            if (value >= beta) return value;
            alpha = value;
        }
    }
    // Without captures the static score is returned even below alpha: with alpha 50 and a static
    // score of 20 the result is 20, but 50 once a capture has been tried and failed.
    if (searched == 0) {
        if (standPat > alphaAtEntry) BackUpPath(block, ply);
        return standPat;
    }
    if (alpha > alphaAtEntry) BackUpPath(block, ply);
    return alpha;
}

int QuiescenceWithChecks(SearchBlock& block, int alpha, int beta, int side, int ply)
{
    ++block.nodeCount;
    int value;
    if (RepetitionValue(block, ply, side, beta, value)) return value;
    // Just counts towards the next poll; QuiescenceSearch does the polling.
    --g_pollCountdown;
    const int alphaAtEntry = alpha;
    const int standPat = StandPat(block, alpha, beta, side, ply);
    if (standPat >= beta) return standPat;
    if (GenQuiescenceCaptures(block, ply, side) == kKingCaptured) return beta;
    const int other = side ^ 1;
    // Returns false for an illegal move and leaves value untouched, so the loops must skip it
    // before reading value.
    auto tryMove = [&](SearchMove move, bool checking) -> bool {
        block.currentMove[ply] = move;
        PlayMove(block, ply, move, side);
        if (KingAttacked(block, side)) {
            TakeBackMove(block, ply, move, side);
            return false;
        }
        if (checking || KingAttacked(block, other))
            value = -QuiescenceEvasions(block, -beta, -alpha, other, ply + 1);
        else
            value = ply + 1 < kMaxPly ? -QuiescenceSearch(block, -beta, -alpha, other, ply + 1) : alpha;
        TakeBackMove(block, ply, move, side);
        return true;
    };
    for (SearchMove* move = block.listBound[ply]; move != block.listBound[ply + 1]; ++move) {
        if (!tryMove(*move, false)) continue;
        if (g_abortSearch.load(std::memory_order_relaxed)) return 0;
        if (value > alpha) {
            if (value >= beta) return value;
            alpha = value;
        }
    }
    SearchMove* checks = block.listBound[ply + 1];
    // The checks are appended behind the captures and the bound is moved past them, since child
    // nodes write their own lists from there.
    block.listBound[ply + 1] = GenCheckingMoves(block, ply, side, checks);
    for (SearchMove* move = checks; move != block.listBound[ply + 1]; ++move) {
        if (StaticExchange(block, MoveFrom(*move), MoveTo(*move), side) < 0) continue;
        if (!tryMove(*move, true)) continue;
        if (g_abortSearch.load(std::memory_order_relaxed)) return 0;
        if (value > alpha) {
            if (value >= beta) return value;
            alpha = value;
        }
    }
    if (alpha > alphaAtEntry) BackUpPath(block, ply);
    return alpha;
}

int QuiescenceEvasions(SearchBlock& block, int alpha, int beta, int side, int ply)
{
    // This beta is the parent's negated alpha, so the parent gets its alpha back.
    if (ply >= kMaxPly) return beta;
    ++block.nodeCount;
    int value;
    if (RepetitionValue(block, ply, side, beta, value)) return value;
    EmptyMoveList(block, ply);
    // Resets the picker's state for this ply, which an earlier node may have left behind; it must
    // precede the first PickNextEvasion.
    block.moveStatus[ply].phase = 1;
    block.hashMove[ply] = 0;
    const int alphaAtEntry = alpha;
    const int other = side ^ 1;
    int searched = 0;
    while (PickNextEvasion(block, ply, side)) {
        const SearchMove move = block.currentMove[ply];
        PlayMove(block, ply, move, side);
        value = ply + 1 < kMaxPly ? -QuiescenceSearch(block, -beta, -alpha, other, ply + 1) : alpha;
        TakeBackMove(block, ply, move, side);
        if (g_abortSearch.load(std::memory_order_relaxed)) return 0;
        ++searched;
        if (value > alpha) {
            if (value >= beta) return value;
            alpha = value;
        }
    }
    if (searched == 0) {
        // No move was found: mate if in check, otherwise a draw. Adding ply makes a mate at ply 3
        // worse for the loser than one at ply 5, so the winner prefers the shorter way.
        value = KingAttacked(block, side) ? ply - kMateValue : g_drawScore[side];
        if (value < alpha || value >= beta) return value;
        EndParentPath(block, ply, 0);
        return value;
    }
    if (alpha > alphaAtEntry) BackUpPath(block, ply);
    return alpha;
}

} // namespace skarrow
