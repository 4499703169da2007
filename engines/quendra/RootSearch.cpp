#include <algorithm>

#include "engines/quendra/EngineState.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/MakeMove.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveOrdering.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/Strength.h"
#include "engines/quendra/TimeManagement.h"

namespace quendra {

namespace {

constexpr int kLineEnd = 63;

// Stores the entry's previous line below its move as move-only table entries,
// so the line is tried first.
void SeedPreviousLine(const RootMoveEntry& entry, int previousScore)
{
    EngineBoard& b = g_board;
    int made = 0;
    for (int i = 2; i < kLineEnd && entry.line[i]; ++i) {
        EngineMove move = entry.line[i];
        int score = 0, depth = 0;
        EngineMove stored = 0;
        if (!ProbeHashEntry(&score, &depth, i, &stored))
            StoreHashEntry(g_hash.generation, previousScore, std::max(g_search.iterationDepth - i, 0), i,
                           static_cast<EngineMove>(move & 0x7FFF));
        if (!ValidateMove(&move)) break;
        MakeMove(move);
        if (KingInCheck(Enemy(b.sideToMove))) {
            UnmakeMove();
            break;
        }
        ++made;
    }
    while (made--)
        UnmakeMove();
}

// The child's line after the move, then extended from the table.
void StoreLine(RootMoveEntry& entry)
{
    EngineBoard& b = g_board;
    int n = 1;
    entry.line[n++] = entry.move;
    for (int i = 0; n < kLineEnd - 1 && g_search.pv[2][i]; ++i)
        entry.line[n++] = g_search.pv[2][i];
    entry.line[n] = 0;
    int made = 0;
    for (int i = 2; i < n; ++i) {
        EngineMove move = entry.line[i];
        if (!ValidateMove(&move)) {
            entry.line[i] = 0;
            n = i;
            break;
        }
        MakeMove(move);
        ++made;
    }
    while (n < kLineEnd) {
        if (b.plyCount - b.reversiblePlyStart > b.fiftyMoveLimit) break;
        if (b.plyCount > b.reversiblePlyStart + 3 && IsRepetition()) break;
        int score = 0, depth = 0;
        EngineMove move = 0;
        const int flags = ProbeHashEntry(&score, &depth, n, &move);
        if (!(flags & kHashLower) || !move || !ValidateMove(&move)) break;
        MakeMove(move);
        if (KingInCheck(Enemy(b.sideToMove))) {
            UnmakeMove();
            break;
        }
        ++made;
        entry.line[n++] = static_cast<uint16_t>(move);
        entry.line[n] = 0;
    }
    while (made--)
        UnmakeMove();
}

// The time control sees a fail-low or fail-high of the best move before its
// re-search, so the re-search gets its extra time.
void RecomputeTimeForResearch(int index, int score)
{
    if (index != 0) return;
    g_search.root[0].score = score;
    UpdateIterationTimeLimit(0);
}

} // namespace

// One iteration over the root list. Its steps:
// 1. the window: open for several lines, the k-th best score as the bar;
// 2. for each root move not terminal and not searched at this depth: make it,
//    assess it for extensions, seed its previous line into the table;
// 3. its first window: the full window for the first move and while no bar
//    stands, else a null window at the bar (a wider one below alpha at depth
//    1 or for a weak player);
// 4. search it; a later move that beats the bar is searched again as a first
//    move; a fail-low widens alpha and a fail-high beta, first to the mate
//    bound, then fully, and a move failing both ways gives up;
// 5. keep its line and score; strength limiting may blur the score;
// 6. the best score, the bar, the time limit after each move;
// 7. after the list: the ordering update, and a list of terminal moves only
//    stops the search.
int SearchRoot(int depth, int alpha, int beta)
{
    EngineBoard& b = g_board;
    SearchState& s = g_search;
    // 1. The window and the bar.
    const int k = std::max(1, s.lines);
    if (k > 1) alpha = -kMateScore;
    int kth = kNoMoveSearched;
    int best = kNoMoveSearched;
    b.currentPly->flags |= kPlyPvNode;
    bool first = true;
    const int side = b.sideToMove;
    const bool weak = (g_engine.searchFlags & kFlagStrengthLimited) && g_strength.strengthElo < 1400;
    for (int i = 0; i < s.rootCount && !s.stopCode; ++i) {
        s.rootIndex = i;
        s.reportState |= 1;
        RootMoveEntry* entry = &s.root[i];
        int score;
        if (!(entry->flags & kRootTerminal) && entry->depth != depth) {
            // 2. Make the move and seed its previous line.
            MakeMove(entry->move);
            g_assessment.pendingExtension = 0;
            AssessMoveForExtension(side, MoveTo(entry->move), alpha, NodeType::Pv, !first);
            const int previous = entry->score;
            if (entry->line[2]) SeedPreviousLine(*entry, previous);
            if (g_assessment.pendingExtension < 0) g_assessment.pendingExtension = 0;
            // 3. The first window.
            int lo, hi;
            bool full = kth == kNoMoveSearched;
            if (full) {
                lo = alpha;
                hi = beta;
            } else if (kth < alpha) {
                lo = alpha;
                hi = alpha + 1;
            } else if (depth < 2 || weak) {
                lo = alpha - kRules.rootWindowBelowAlpha;
                hi = kth + 1;
            } else {
                lo = kth;
                hi = kth + 1;
            }
            NoteSearchEvent(SearchEvent::RootWindow, 1, hi - lo);
            // 4. Search, and search again while the score falls outside the window.
            int failedHigh = 0, failedLow = 0;
            bool widened = false;
            for (;;) {
                const uint64_t nodesBefore = b.nodeCount;
                const NodeType type = (first || full) ? NodeType::Pv : NodeType::ExpectedCut;
                score = depth < 2 ? -QuiescenceSearch(2, 0, -hi, -lo, 0)
                                  : -AlphaBetaSearch(2, depth - 1, 0, -hi, -lo, 0, type);
                entry->nodes = (s.searchState == 6 ? entry->nodes : 0) + (b.nodeCount - nodesBefore);
                if (s.stopCode) break;
                if (!full) {
                    if (score >= hi && score < beta) {
                        // A later move beats the bar: it is searched again as a first move.
                        entry->line[2] = 0;
                        full = true;
                        lo = score - 1;
                        hi = beta;
                        continue;
                    }
                    if (failedLow) s.failLowCounter += kRules.laterMoveFailLowCounter;
                    break;
                }
                if (score > lo && score < hi) break;
                if (score <= lo) {
                    s.searchState = 2;
                    if (failedHigh) {
                        s.failLowCounter = kRules.failedBothWaysCounter;
                        break;
                    }
                    ++failedLow;
                    s.failLowCounter = 1;
                    if (score <= -kMateBound) {
                        g_engine.rootResultFlags |= 2;
                        alpha = -kMateScore;
                    } else {
                        alpha = widened ? -kMateScore : -kMateBound;
                    }
                    widened = true;
                    RecomputeTimeForResearch(i, score);
                    NoteSearchEvent(SearchEvent::RootFailLow, 1, alpha);
                    hi = score + 1;
                    lo = alpha;
                    continue;
                }
                s.searchState = 6;
                entry->line[2] = 0;
                if (failedLow) {
                    s.failLowCounter = kRules.failedBothWaysCounter;
                    break;
                }
                ++failedHigh;
                if (score >= kMateBound) {
                    g_engine.rootResultFlags |= 2;
                    beta = kMateScore;
                } else {
                    beta = widened ? kMateScore : kMateBound;
                }
                widened = true;
                RecomputeTimeForResearch(i, score);
                lo = score - 1;
                hi = beta;
            }
            // 5. The line and the score.
            if (!s.stopCode) StoreLine(*entry);
            UnmakeMove();
            if (s.stopCode) return s.root[0].score;
            entry->score = score;
            if (score > alpha && score < beta) entry->flags |= kRootExact;
            entry->depth = depth;
        } else {
            score = entry->score;
        }
        // 6. Best score, bar and time.
        first = false;
        if (score <= kth) continue;
        if (score > best) {
            if ((g_engine.searchFlags & kFlagStrengthLimited) && g_strength.strengthElo < 1600 && score > -kMateBound &&
                score < kMateBound) {
                const uint32_t r = NextRandom();
                if (static_cast<int>(r & 1023) > g_strength.strengthElo - 650)
                    score += static_cast<int>(NextRandom() & 15) - 8;
                entry->score = score;
            }
            best = score;
            if (score > alpha) {
                if (score < beta) s.searchState = 4;
                if (score >= kMateBound) {
                    beta = kMateScore;
                    g_engine.rootResultFlags |= 2;
                }
            }
        }
        UpdateIterationTimeLimit(i);
        if (k <= s.rootCount && s.root[k - 1].depth == depth) {
            kth = s.root[k - 1].score;
            if (kth > alpha) alpha = kth;
        }
    }
    // 7. The ordering update; only terminal moves left stops the search.
    if (s.rootCount) UpdateAfterRootIteration(s.root[0].move, side, depth);
    bool allTerminal = s.rootCount > 0;
    for (int i = 0; i < s.rootCount; ++i)
        if (!(s.root[i].flags & kRootTerminal)) allTerminal = false;
    if (allTerminal) s.stopCode = kStopAllTerminal;
    return best;
}

} // namespace quendra
