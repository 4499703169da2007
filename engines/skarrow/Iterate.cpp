/*
 * Runs one think by iterative deepening over the shared g_search state. RunThink imports the
 * position, allots the time, applies the options and hands over to the driver for one line or for
 * several. Both drivers begin with StartDriver, which restarts the clock, scans the root and
 * orders its moves, and then deepen until depth, time or an abort ends them. The single-line
 * driver searches a window around the last value and widens it on failure; the multi-line driver
 * gives the leading moves full windows and probes the others. MarkPonderHit switches a running
 * ponder search to timed.
 */
#include "engines/skarrow/Board.h"
#include "engines/skarrow/Driver.h"
#include "engines/skarrow/EngineGlobals.h"
#include "engines/skarrow/MoveGeneration.h"
#include "engines/skarrow/Search.h"
#include "engines/skarrow/TranspositionTable.h"

#include <algorithm>
#include <cstdlib>

namespace skarrow {

SearchState g_search;

namespace {

constexpr int kInfinity = 32769;

bool Aborted() { return g_abortSearch.load(std::memory_order_relaxed); }

int64_t ElapsedMilliseconds() { return NowMilliseconds() - g_search.searchStartMs; }

// Up to 100 ms the sample is too short and a rate of 25000 is assumed. 500000 nodes in 2000 ms
// give 250000; the cap of 2^30 keeps the result inside an int.
void MeasureRate(const SearchBlock& block)
{
    const int64_t elapsed = ElapsedMilliseconds();
    g_search.nodesPerSecond = elapsed > 100
        ? static_cast<int>(std::min<uint64_t>(block.nodeCount * 1000 / static_cast<uint64_t>(elapsed), 1u << 30))
        : 25000;
}

void ReportDepth(int depth)
{
    if (Aborted()) return;
    g_search.depthReport = depth;
    g_selectiveDepth = 0;
    if (g_records.depth) {
        g_records.depth->depth = static_cast<uint16_t>(depth);
        g_records.depth->selectiveDepth = static_cast<uint16_t>(depth);
    }
    if (g_reportSink) g_reportSink(kReportDepth, g_records.depth);
}

// Stores the moves of the root principal variation into the table, each after
// checking that it is generated in its position and legal.
void StorePvMoves(SearchBlock& block, int side)
{
    const PvPath& path = block.pvPath[0];
    int played = 0;
    int mover = side;
    for (int ply = 1; ply <= path.lastPly && ply < kMaxPly; ++ply) {
        const SearchMove move = path.path[ply];
        SearchMove moves[kPlyMoveRoom];
        SearchMove* end = GenQuietMoves(block, ply, mover, GenCaptureMoves(block, ply, mover, moves));
        // The path may stem from the previous search, so a move that does not fit the position
        // ends the walk.
        if (std::find(moves, end, move) == end) break;
        PlayMove(block, ply, move, mover);
        if (KingAttacked(block, mover)) {
            TakeBackMove(block, ply, move, mover);
            break;
        }
        // Taken back before the store, so that TtStorePv is called in the position the move is
        // played from, and then played again to reach the next one.
        TakeBackMove(block, ply, move, mover);
        TtStorePv(block, mover, move);
        PlayMove(block, ply, move, mover);
        ++played;
        mover ^= 1;
    }
    // Only the moves left standing are undone, last first. After White, Black, White the mover is
    // Black, and the flip before each take-back gives White for ply 3.
    for (int ply = played; ply >= 1; --ply) {
        mover ^= 1;
        TakeBackMove(block, ply, path.path[ply], mover);
    }
}

// Nodes polled between clock reads of a hard limit shorter than this.
constexpr int64_t kShortLimitMs = 1000;
// The most time between clock reads of a fixed move time, which is searched
// up to its margin.
constexpr int64_t kMoveTimePollMs = 20;

void SetPollInterval(const SearchBlock& block)
{
    if (block.nodeCount <= 25000)
        g_nodesBetweenPolls = 5000;
    else
        g_nodesBetweenPolls = std::clamp(g_search.nodesPerSecond / 10, 1, 3000000);
    // A short absolute limit is polled about ten times before it passes, and
    // a move time 32 times and at least every 20 ms, at the measured rate but
    // not more often than every 100 nodes.
    const SearchState& s = g_search;
    if (!s.timedSearch) return;
    const int64_t rate = s.nodesPerSecond;
    int64_t nodes = -1;
    // At 1000000 nodes per second a fixed time of 5000 ms gives 1000000 * 640 / 32000 = 20000
    // nodes, or 20 ms, and one of 320 ms gives 10000. Without a fixed time, an absolute limit of
    // 500 ms gives 50000 nodes, or 50 ms.
    if (s.time.fixedTime)
        nodes = rate * std::min(32 * kMoveTimePollMs, s.time.absolute) / 32000;
    else if (s.time.absolute < kShortLimitMs)
        nodes = rate * s.time.absolute / 10000;
    if (nodes < 0) return;
    g_nodesBetweenPolls = static_cast<int>(std::clamp<int64_t>(nodes, 100, g_nodesBetweenPolls));
    g_pollCountdown = std::min(g_pollCountdown, g_nodesBetweenPolls);
}

} // namespace

// Bits 1, 2 and 4 record fail lows, 8, 16 and 32 fail highs. The marks pile up, so the strongest
// is tested first: a low bound of 10 goes to -90, then -290, then fully open. Marks left on the
// other side move that bound again as well.
void WidenWindow(uint32_t flags)
{
    SearchState& s = g_search;
    if (flags & 4)
        s.aspirationLow = -kInfinity;
    else if (flags & 2)
        s.aspirationLow -= 200;
    else if (flags & 1)
        s.aspirationLow -= 100;
    if (flags & 32)
        s.aspirationHigh = kInfinity;
    else if (flags & 16)
        s.aspirationHigh += 200;
    else if (flags & 8)
        s.aspirationHigh += 100;
}

namespace {

void StartDriver(SearchBlock& block, int side)
{
    SearchState& s = g_search;
    g_abortSearch = false;
    s.timeUp = 0;
    s.searchStartMs = NowMilliseconds();
    PreAnalyseRoot(block, side);
    block.nodeCount = 0;
    OrderRootMoves(block, side);
}

} // namespace

void OrderRootMoves(SearchBlock& block, int side)
{
    SearchState& s = g_search;
    // No iteration yet: the clock polls of the root list's scoring stop nothing.
    g_iterationDepth = 0;
    g_rootSide = side;
    // Opposite signs give a draw one meaning for both players in a search that negates scores: a
    // contempt of 10 is 10 for the root side and -10 for the other.
    g_drawScore[side] = s.contempt;
    g_drawScore[side ^ 1] = -s.contempt;
    PrepareSearchFields(block);
    BuildRootMoveList(block, side);
}

SearchMove FirstOrderedRootMove()
{
    SearchState& s = g_search;
    if (!s.rootListBuilt) {
        // A stop that came before the search began must not cut the scoring
        // of the list short; it holds again afterwards.
        const bool aborted = g_abortSearch.exchange(false);
        OrderRootMoves(MainBlock(), g_importedSide);
        if (aborted) g_abortSearch = true;
    }
    return s.rootMoveCount > 0 ? s.rootMoves[0].move : 0;
}

// Sets g_sacrificePattern when a king near its corner faces a queen, a rook and an offered minor
// piece. In the first pattern White's h3 pawn can take on g4, and Black's h5 pawn then retakes and
// opens the h-file towards the king.
void PreAnalyseRoot(SearchBlock& block, int side)
{
    (void)side;
    struct Pattern {
        int defender;
        int kingA, kingB, piece, defenderPawn, attackerPawn;
    };
    // Squares a1 = 0 .. h8 = 63: kings, the attacker's knight or bishop, the two pawns.
    static constexpr Pattern kPatterns[4] = {
        {kWhite, 6, 7, 30, 23, 39},   // g1/h1, g4, h3, h5
        {kWhite, 0, 1, 25, 16, 32},   // a1/b1, b4, a3, a5
        {kBlack, 62, 63, 38, 47, 31}, // g8/h8, g5, h6, h4
        {kBlack, 56, 57, 33, 40, 24}, // a8/b8, b5, a6, a4
    };
    bool found = false;
    for (const Pattern& p : kPatterns) {
        const int attacker = p.defender ^ 1;
        const int sign = attacker == kWhite ? 1 : -1;
        const int king = block.kingSquare[p.defender];
        if (king != p.kingA && king != p.kingB) continue;
        if (!block.pieceCount[attacker][kQueen] || !block.pieceCount[attacker][kRook]) continue;
        const int piece = block.board[p.piece];
        if (piece != sign * kKnight && piece != sign * kBishop) continue;
        if (block.board[p.defenderPawn] != -sign * kPawn || block.board[p.attackerPawn] != sign * kPawn) continue;
        found = true;
    }
    g_sacrificePattern = found;
    // Scores stored under the other pattern setting no longer apply. The hash key leaves out the
    // reversible counter, so from 81 half-moves on, close to the fifty-move limit, old scores
    // would still match although the counter has changed their worth.
    if (found != g_search.previousSacrificePattern || block.plyState[1].reversible >= 81) {
        // Every entry keeps only its move: value 0, no bound; draft, move and age stay.
        for (uint64_t i = 0; g_hash.buckets && i < g_hash.bucketCount; ++i) {
            for (TtEntry& entry : g_hash.buckets[i].slot) {
                const uint64_t oldData = entry.data;
                // Zero is held as 65536 in the low 17 bits; bits 59 and 60 hold the bound.
                const uint64_t newData = (oldData & ~(uint64_t{0x1FFFF} | (uint64_t{3} << 59))) | 65536;
                // Folding the same change into check leaves check ^ data as it was, so the entry
                // still matches its position.
                entry.check ^= oldData ^ newData;
                entry.data = newData;
            }
        }
    }
    g_search.previousSacrificePattern = found;
}

// Deepens one line and returns the last score that lay strictly inside its window. The line kept
// in savedPv seeds pvPath[0] of the next call, and StorePvMoves puts it into the table before each
// depth.
int IterateSingleLine(SearchBlock& block, int side)
{
    SearchState& s = g_search;
    StartDriver(block, side);
    g_hash.age = (g_hash.age + 1) & 7;
    g_pollCountdown = g_nodesBetweenPolls;

    if (s.rootMoveCount == 0) {
        const int score = KingAttacked(block, side) ? 1 - kMateValue : g_drawScore[side];
        block.nodeCount = 1;
        if (!Aborted()) ReportPrincipalVariation(nullptr, 0, score, 1);
        s.previousIterationScore = score;
        return score;
    }
    block.pvPath[0] = s.savedPv;
    if (s.savedPv.depth > 1) {
        // A ponder search: centred on the score of the previous search.
        s.aspirationLow = s.previousIterationScore - 40;
        s.aspirationHigh = s.previousIterationScore + 40;
    } else {
        s.aspirationLow = -kInfinity;
        s.aspirationHigh = kInfinity;
    }
    // Starting at the lower bound lets the test after the iteration tell whether a move raised the
    // score.
    s.bestRootScore = s.aspirationLow;

    for (g_iterationDepth = 1;; ++g_iterationDepth) {
        const int depth = g_iterationDepth;
        if (!s.ponderActive && s.rootMoveCount == 1 && depth > 4) break;
        ReportDepth(depth);
        StorePvMoves(block, side);
        SetPollInterval(block);
        int value = 0;
        for (;;) {
            for (int i = 0; i < s.rootMoveCount; ++i) {
                if (s.rootMoves[i].flags & kPickedMove) continue;
                s.rootMoves[i].flags &= ~(kLateMove | kPickedMove);
                break;
            }
            value = AlphaBetaRoot(block, s.aspirationLow, s.aspirationHigh, side, depth);
            if (Aborted() || s.timeUp) break;
            // Strictly inside the window the value is exact; on or beyond a bound it is only a
            // limit, and the depth is searched again.
            if (value > s.aspirationLow && value < s.aspirationHigh) break;
            RootMoveSlot& first = s.rootMoves[0];
            if (value >= s.aspirationHigh) {
                const uint32_t high = first.flags & kFailHighMarks;
                first.flags |= high == 0 ? 8 : high == 8 ? 24 : 56;
            } else {
                // A fail low after a fail high contradicts it, so the depth ends here instead of
                // being searched again from both sides in turn.
                if (first.flags & kFailHighMarks) break;
                const uint32_t low = first.flags & kFailLowMarks;
                first.flags |= low == 0 ? 1 : low == 1 ? 3 : 7;
                s.easyMove = false;
            }
            WidenWindow(first.flags);
            s.bestRootScore = s.aspirationLow;
            first.flags &= ~kPickedMove;
            first.nodes = 0;
        }
        // A value on a bound is no score, so the last exact one stays.
        if (s.bestRootScore > s.aspirationLow && s.bestRootScore < s.aspirationHigh)
            s.previousIterationScore = s.bestRootScore;

        // Later moves by the nodes they took, largest first; new flags.
        std::stable_sort(s.rootMoves + 1, s.rootMoves + s.rootMoveCount,
                         [](const RootMoveSlot& a, const RootMoveSlot& b) { return a.nodes > b.nodes; });
        const uint64_t firstNodes = s.rootMoves[0].nodes;
        for (int i = 0; i < s.rootMoveCount; ++i) {
            RootMoveSlot& slot = s.rootMoves[i];
            slot.flags &= kLateMove;
            if (firstNodes > 1000 && i < 16 && slot.nodes > firstNodes / 3) slot.flags |= kHeavyMove;
            // Of 30 moves, 30 / 4 = 7, so slots 8 and up become late.
            if (i > s.rootMoveCount / 4) slot.flags |= kLateMove;
        }
        for (int i = 0; i < s.rootMoveCount; ++i)
            s.rootMoves[i].nodes = 0;
        MeasureRate(block);
        s.aspirationLow = value - 40;
        s.aspirationHigh = value + 40;
        s.bestRootScore = s.aspirationLow;

        if (s.time.depthLimit && depth >= s.time.depthLimit) break;
        if (s.timeUp || Aborted()) break;
        // timedSearch is read at each depth because MarkPonderHit may turn it on during the
        // search.
        if (s.timedSearch && ElapsedMilliseconds() >= s.time.target) break;
        if (depth + 1 > 60) break;
    }
    MeasureRate(block);
    s.savedPv = block.pvPath[0];
    return s.previousIterationScore;
}

// Keeps rootScores and rootMoves in step by index and returns the best score. The slots below the
// wanted number get a full window at each depth, so the ordering at its end decides which moves
// those are next time.
int IterateMultiPv(SearchBlock& block, int side)
{
    SearchState& s = g_search;
    StartDriver(block, side);
    g_hash.age = (g_hash.age + 1) & 7;
    if (g_hash.age == 0) g_hash.age = 1;
    g_pollCountdown = g_nodesBetweenPolls;
    s.lineCount = 0;
    s.shownCount = 0;

    if (s.rootMoveCount == 0) {
        const int score = KingAttacked(block, side) ? 1 - kMateValue : g_drawScore[side];
        block.nodeCount = 1;
        block.pvPath[1].lastPly = 0;
        block.pvPath[1].source = 0;
        ReportMultiPvLine(block, side, score, 0, 1, false);
        s.previousIterationScore = score;
        return score;
    }
    const int other = side ^ 1;
    for (int i = 0; i < s.rootMoveCount; ++i) {
        s.rootScores[i] = -kInfinity;
        s.rootMoves[i].nodes = 0;
    }
    s.aspirationLow = -kInfinity;
    s.aspirationHigh = kInfinity;
    const int wanted = std::min(s.linesWanted, kMaxLines);
    for (g_iterationDepth = 1; g_iterationDepth <= 60; ++g_iterationDepth) {
        const int depth = g_iterationDepth;
        if (!s.ponderActive && s.rootMoveCount == 1 && depth > 4) break;
        s.previousIterationScore = s.bestRootScore;
        ReportDepth(depth);
        SetPollInterval(block);
        s.bestRootScore = -kInfinity;
        bool aborted = false;
        for (int i = 0; i < s.rootMoveCount && !aborted; ++i) {
            const SearchMove move = s.rootMoves[i].move;
            ReportCurrentMove(move, i + 1, s.rootMoveCount);
            block.currentMove[1] = move;
            block.rootIndex = i;
            block.phase[1] = kPhaseHashMove;
            block.inCheck[1] = KingAttacked(block, side) ? 1 : 0;
            const uint64_t before = block.nodeCount;
            PlayMove(block, 1, move, side);
            const int d = depth + ExtendOrReduce(block, side, 1, depth) - 1;
            auto search = [&](int a, int b) {
                return d > 0 ? -AlphaBeta(block, -b, -a, other, d, 2, true)
                             : -QuiescenceSearch(block, -b, -a, other, 2);
            };
            auto fullWindow = [&]() {
                const int score = search(-kInfinity, kInfinity);
                // A score cut short by a stop is worthless, so it is neither stored nor reported.
                if (Aborted()) return;
                s.rootScores[i] = score;
                ReportMultiPvLine(block, side, score, depth, block.nodeCount, false);
                if (score > s.bestRootScore) {
                    s.bestRootScore = score;
                    block.pvPath[0] = block.pvPath[1];
                }
            };
            if (i < wanted) {
                fullWindow();
            } else {
                const int lowest = s.lowestShown;
                // With lowest at 30 the window is 30 to 31, which only tells whether the move
                // beats the weakest line shown; 31 or more earns a full search.
                const int score = search(lowest, lowest + 1);
                if (!Aborted() && score >= lowest + 1) {
                    ReportNodes(block.nodeCount);
                    if (score >= s.bestRootScore) s.bestRootScore = score;
                    fullWindow();
                }
            }
            if (Aborted()) aborted = true;
            s.rootMoves[i].nodes = block.nodeCount - before;
            // Runs after an abort too, so the block is back at the root position when the loop
            // ends.
            TakeBackMove(block, 1, move, side);
            ReportNodes(block.nodeCount);
        }
        s.timeUp += CheckTime(1);
        if (s.timeUp) g_abortSearch = true;
        if (Aborted()) break;
        if (ElapsedMilliseconds() > 1000) MeasureRate(block);
        if (depth >= 2 && (s.lowestShown > 32668 || s.highestShown < -32668)) break;
        if (s.time.depthLimit && depth >= s.time.depthLimit) break;
        if (s.timedSearch && ElapsedMilliseconds() >= s.time.target) break;
        // Best scores first, by at most `wanted` exchange passes.
        for (int pass = 0; pass < wanted; ++pass) {
            bool changed = false;
            for (int i = s.rootMoveCount - 1; i > 0; --i) {
                if (s.rootScores[i] > s.rootScores[i - 1]) {
                    std::swap(s.rootScores[i], s.rootScores[i - 1]);
                    std::swap(s.rootMoves[i], s.rootMoves[i - 1]);
                    changed = true;
                }
            }
            if (!changed) break;
        }
    }
    s.previousIterationScore = s.bestRootScore;
    return s.bestRootScore;
}

void ApplyOptionValues()
{
    SearchState& s = g_search;
    const EngineOptions& o = s.options;
    const EngineOptions defaults;
    // Once the defaults are in force, unchanged options touch nothing; if only one is changed, the
    // other takes its default.
    if (!o.futilityChanged && !o.contemptChanged) {
        if (!s.defaultsInForce) {
            s.futilityOn = defaults.futility != 0;
            s.contempt = defaults.contempt;
            s.defaultsInForce = true;
        }
        return;
    }
    s.futilityOn = (o.futilityChanged ? o.futility : defaults.futility) != 0;
    s.contempt = o.contemptChanged ? o.contempt : defaults.contempt;
    s.defaultsInForce = false;
}

// searchStartMs stays as it was, so the time already spent pondering counts towards the target at
// the next check.
void MarkPonderHit()
{
    g_search.ponderHit = true;
    g_search.ponderActive = false;
    g_search.timedSearch = true;
}

void RunThink(const EngThinkRecord& think) { RunThink(think, RecordClock(think)); }

// The order matters: the abort flag is cleared first, so that a stop during the setup skips the
// search, and the position is imported before the drivers are given g_importedSide.
void RunThink(const EngThinkRecord& think, const ThinkClock& clock)
{
    SearchState& s = g_search;
    s.ponderHit = false;
    s.rootListBuilt = false;
    g_abortSearch = false;
    ImportPosition(think);
    s.time = AllocateTime(think, clock);
    s.suddenDeath = think.movesToGo == 32767;
    ApplyOptionValues();
    if (g_reportSink) g_reportSink(kReportSearchStart, g_records.pv);
    s.lineCount = 0;
    s.shownCount = 0;

    SearchBlock& block = MainBlock();
    s.depthReport = 0;
    s.thinkStartMs = NowMilliseconds();
    g_selectiveDepth = 0;
    s.linesWanted = std::clamp<int>(think.multiPv, 1, kMaxLines);
    if (!g_abortSearch) {
        // A hit that came in during the setup starts the search timed at once; otherwise a ponder
        // search ignores the time target until MarkPonderHit.
        if (!s.ponderHit && (think.goKind == 2 || think.searchMode == 4)) {
            s.ponderActive = true;
            s.timedSearch = false;
        } else {
            s.ponderActive = false;
            s.timedSearch = true;
        }
        if (s.linesWanted < 2)
            IterateSingleLine(block, g_importedSide);
        else
            IterateMultiPv(block, g_importedSide);
    }
    s.ponderActive = false;
    s.timedSearch = false;
}

} // namespace skarrow
