/*
 * Searches the root position: ranks the legal root moves by quiescence score, hands them out one
 * by one, searches each against a rising alpha and publishes the line when it changes.
 * BuildRootMoveList fills g_search.rootMoves first; AlphaBetaRoot then calls PickNextRootMove
 * until it returns 0. A move that beats alpha goes through RootPvUpdate, which puts it at the
 * front and may lengthen its line from the hash table. The root is ply 1, so replies are searched
 * from ply 2.
 */
#include "engines/skarrow/Board.h"
#include "engines/skarrow/Driver.h"
#include "engines/skarrow/EngineGlobals.h"
#include "engines/skarrow/MoveGeneration.h"
#include "engines/skarrow/Search.h"
#include "engines/skarrow/TranspositionTable.h"

#include <algorithm>
#include <cstring>

namespace skarrow {

namespace {

bool Aborted() { return g_abortSearch.load(std::memory_order_relaxed); }

bool SameMove(SearchMove a, SearchMove b) { return (a & kMoveBits) == (b & kMoveBits); }

bool SameEngMove(const EngMove& a, const EngMove& b)
{
    return a.from == b.from && a.to == b.to && a.promotion == b.promotion;
}

// Whether the host's list of moves to search names the move (an empty list names all).
bool Listed(SearchMove move)
{
    const SearchState& s = g_search;
    if (s.searchMoveCount == 0) return true;
    const EngMove engMove = ToEngMove(move);
    for (int i = 0; i < s.searchMoveCount; ++i)
        if (SameEngMove(s.searchMoves[i], engMove)) return true;
    return false;
}

} // namespace

// Plays each pseudo-legal move and scores it with a full-window quiescence search of the reply.
// Illegal and unlisted moves get -4000000, so sorting sinks them below the -3000000 mark at which
// the tail is cut off.
void BuildRootMoveList(SearchBlock& block, int side)
{
    g_search.easyMove = false;
    block.listBound[1] = block.moveStorage;
    SearchMove* list = block.listBound[1];
    SearchMove* end = GenQuietMoves(block, 1, side, GenCaptureMoves(block, 1, side, list));
    const int count = static_cast<int>(end - list);
    // The ply 2 searches below put their moves behind this bound; without it they would overwrite
    // the root list while it is being scored.
    block.listBound[2] = end;
    // Scores of all pseudo-legal moves; only legal ones (at most 218) are
    // kept, and of those only the ones the host's list names when it names a
    // legal one.
    bool anyListed = false;
    // Stops at the first legal move that is listed. With an empty host list nothing is filtered
    // out below; if the host names only illegal moves, the flag stays false and all legal moves
    // are kept.
    for (int i = 0; i < count && !anyListed; ++i) {
        if (!Listed(list[i])) continue;
        PlayMove(block, 1, list[i], side);
        anyListed = !KingAttacked(block, side);
        TakeBackMove(block, 1, list[i], side);
    }
    int scores[kPlyMoveRoom];
    const SearchMove saved = g_search.savedPv.lastPly >= 1 ? g_search.savedPv.path[1] : 0;
    for (int i = 0; i < count; ++i) {
        const SearchMove move = list[i];
        PlayMove(block, 1, move, side);
        if (KingAttacked(block, side) || (anyListed && !Listed(move))) {
            scores[i] = -4000000;
        } else {
            block.currentMove[1] = move;
            scores[i] = -QuiescenceSearch(block, -kMateValue, kMateValue, side ^ 1, 2);
            if (saved && SameMove(move, saved)) scores[i] += 2000000;
            const int promotion = MovePromotion(move);
            if (promotion && promotion != kQueen) scores[i] -= 50;
        }
        TakeBackMove(block, 1, move, side);
    }
    SortMovesByKey(scores, list, count);
    int kept = count;
    while (kept > 0 && scores[kept - 1] <= -3000000)
        --kept;
    kept = std::min(kept, kMaxRootMoves);

    if (kept > 0) {
        int best = scores[0];
        // Removes the saved move's bonus so that the gap is real: a saved move worth 40 sorts as
        // 2000040, and against a second move worth 90 the gap is -50, not easy.
        if (best > 1000000) best -= 2000000;
        const int second = kept > 1 ? scores[1] : -kMateValue;
        const SearchMove last = g_search.lastGameMove;
        const bool recapture = last && MoveTo(list[0]) == MoveTo(last) && MoveCaptured(list[0]) == MoveKind(last);
        if (best - second > 200 && (recapture || best < 100)) g_search.easyMove = true;
    }
    g_search.rootMoveCount = kept;
    for (int i = 0; i < kept; ++i)
        g_search.rootMoves[i] = RootMoveSlot{0, list[i], kLateMove};
    if (kept > 0) g_search.rootMoves[0].flags = 0;
    g_search.rootListBuilt = true;
    // The kept moves now live in g_search, so ply 2 may reuse the storage from its start.
    block.listBound[2] = block.listBound[1];
}

// Returns the phase of the next unpicked move, left in currentMove[1], or 0 when the pass ends
// through time, abort or an exhausted list. The marks are not cleared here, so a new pass needs
// them removed beforehand.
int PickNextRootMove(SearchBlock& block, int side)
{
    (void)side;
    SearchState& s = g_search;
    s.timeUp += CheckTime(1);
    if (s.timeUp) return 0;
    if (!s.ponderActive && s.rootMoveCount == 1 && g_iterationDepth >= 5) {
        g_abortSearch = true;
        return 0;
    }
    int picked = 0;
    for (int i = 0; i < s.rootMoveCount; ++i)
        if (s.rootMoves[i].flags & kPickedMove) ++picked;
    // With only the first move searched, a best score still at the window's lower bound means it
    // failed low, and the other moves are not tried.
    if (picked == 1 && (s.rootMoves[0].flags & kPickedMove) && s.bestRootScore == s.aspirationLow &&
        !(s.rootMoves[0].flags & kFailHighMarks))
        return 0;
    for (int i = 0; i < s.rootMoveCount; ++i) {
        RootMoveSlot& slot = s.rootMoves[i];
        if (slot.flags & kPickedMove) continue;
        slot.flags |= kPickedMove;
        block.currentMove[1] = slot.move;
        block.rootIndex = i;
        if (block.nodeCount > 10000) ReportCurrentMove(slot.move, i + 1, s.rootMoveCount);
        return (slot.flags & kLateMove) ? kPhaseRemaining : kPhaseHashMove;
    }
    return 0;
}

// Leaves the appended moves played on the board and returns their number, so the caller must take
// them back. On entry the position must stand after path.lastPly with mover to move.
int AppendTableMoves(SearchBlock& block, PvPath& path, int& mover, int lastPly)
{
    int played = 0;
    for (int ply = path.lastPly + 1; ply <= lastPly; ++ply) {
        int alpha = -kMateValue;
        // Only hashMove[ply] is wanted here; alpha is a local because an exact hit overwrites it.
        TtProbe(block, ply, 0, mover, alpha, kMateValue);
        const SearchMove move = block.hashMove[ply];
        if (!move || !IsPlausibleMove(block, ply, mover, move)) break;
        bool repeated = false;
        for (int i = 1; i < ply; ++i)
            repeated = repeated || SameMove(path.path[i], move);
        if (repeated) break;
        PlayMove(block, ply, move, mover);
        if (KingAttacked(block, mover)) {
            TakeBackMove(block, ply, move, mover);
            break;
        }
        path.path[ply] = move;
        path.lastPly = static_cast<uint8_t>(ply);
        ++played;
        mover ^= 1;
    }
    return played;
}

void ExtendPvFromTt(SearchBlock& block, int side, PvPath& path)
{
    int played = 0;
    int mover = side;
    for (int ply = 1; ply <= path.lastPly && ply <= kMaxPly; ++ply) {
        PlayMove(block, ply, path.path[ply], mover);
        ++played;
        mover ^= 1;
    }
    if (path.source == 1) played += AppendTableMoves(block, path, mover, kMaxPly);
    // mover is the side to move after the last played move, hence the flip before each take-back.
    // Three path moves plus two table moves undo plies 5 to 1.
    for (int ply = played; ply >= 1; --ply) {
        mover ^= 1;
        TakeBackMove(block, ply, path.path[ply], mover);
    }
}

void RootPvUpdate(SearchBlock& block, int value, int beta)
{
    if (Aborted()) return;
    SearchState& s = g_search;
    const SearchMove current = block.currentMove[1];
    for (int i = 1; i < s.rootMoveCount; ++i) {
        if (s.rootMoves[i].move != current) continue;
        const RootMoveSlot slot = s.rootMoves[i];
        std::memmove(&s.rootMoves[1], &s.rootMoves[0], sizeof(RootMoveSlot) * static_cast<size_t>(i));
        s.rootMoves[0] = slot;
        s.easyMove = false;
        break;
    }
    s.lastPvChangeMs = NowMilliseconds();
    PvPath& path = block.pvPath[1];
    const bool rootMovePlayed = path.lastPly >= 1;
    if (rootMovePlayed) {
        // After a fail high the path can still begin with an older move; it is then cut down to
        // the current one.
        if (value >= beta && path.path[1] != current) {
            path.path[1] = current;
            path.lastPly = 1;
            path.source = 0;
            path.depth = static_cast<uint8_t>(g_iterationDepth);
        } else {
            // The root move is still played: take it back to walk the path from the root.
            const int side = g_rootSide;
            TakeBackMove(block, 1, current, side);
            ExtendPvFromTt(block, side, path);
            PlayMove(block, 1, current, side);
        }
    }
    block.pvPath[0] = path;
    MainBlock().pvPath[0] = path;
    ReportPrincipalVariation(&path.path[1], path.lastPly, value, block.nodeCount);
}

// Returns 0 after an abort or when time is up; that is no score, so the caller must check those
// flags.
int AlphaBetaRoot(SearchBlock& block, int alpha, int beta, int side, int depth)
{
    SearchState& s = g_search;
    const int other = side ^ 1;
    block.inCheck[1] = KingAttacked(block, side) ? 1 : 0;
    bool first = true;
    bool any = false;
    for (;;) {
        const int phase = PickNextRootMove(block, side);
        block.phase[1] = static_cast<uint8_t>(phase);
        if (!phase) break;
        any = true;
        const SearchMove move = block.currentMove[1];
        const int index = block.rootIndex;
        PlayMove(block, 1, move, side);
        const int ext = ExtendOrReduce(block, side, 1, depth);
        const uint64_t nodesBefore = block.nodeCount;
        if (nodesBefore > 10000) ReportNodes(nodesBefore);
        const int d = depth - 1 + ext;
        auto search = [&](int a, int b, int searchDepth) {
            return searchDepth > 0 ? -AlphaBeta(block, -b, -a, other, searchDepth, 2, true)
                                   : -QuiescenceWithChecks(block, -b, -a, other, 2);
        };
        int value;
        if (first) {
            value = search(alpha, beta, d);
            first = false;
        } else {
            // Later moves must first beat alpha in a one-point window. At depth 8 with ext -1 that
            // search runs at depth 6, is repeated at 7 if it beats alpha, and only a value still
            // below beta gets the full window at 7.
            value = search(alpha, alpha + 1, d);
            if (value > alpha && ext < 0) value = search(alpha, alpha + 1, depth - 1);
            if (Aborted()) {
                TakeBackMove(block, 1, move, side);
                return 0;
            }
            if (value > alpha && value < beta) value = search(alpha, beta, depth - 1 + std::max(ext, 0));
        }
        if (Aborted()) {
            TakeBackMove(block, 1, move, side);
            return 0;
        }
        // The slot may have moved to the front by an earlier update; find it by its move.
        for (int i = 0; i < s.rootMoveCount; ++i)
            if (s.rootMoves[i].move == move) s.rootMoves[i].nodes = block.nodeCount - nodesBefore;
        (void)index;
        if (value > alpha) {
            RootPvUpdate(block, value, beta);
            if (value >= beta) {
                s.bestRootScore = alpha;
                UpdateKillers(block, 1, move);
                TakeBackMove(block, 1, move, side);
                return value;
            }
            alpha = value;
        }
        s.bestRootScore = alpha;
        TakeBackMove(block, 1, move, side);
        if (Aborted()) return 0;
    }
    if (Aborted() || s.timeUp) return 0;
    if (any) {
        UpdateKillers(block, 1, block.pvPath[1].path[1]);
        return alpha;
    }
    // No move was handed out: mate when in check, otherwise a draw. The path is emptied so that
    // RootPvUpdate does not take back a move that was never played.
    const int value = block.inCheck[1] ? 1 - kMateValue : g_drawScore[side];
    if (value < alpha || value >= beta) return value;
    block.pvPath[1].lastPly = 0;
    block.pvPath[1].source = 0;
    block.pvPath[1].depth = static_cast<uint8_t>(g_iterationDepth);
    RootPvUpdate(block, value, beta);
    return value;
}

} // namespace skarrow
