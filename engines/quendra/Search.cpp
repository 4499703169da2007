/*
 * Runs one search from the current position by iterative deepening and sends the host its best
 * move. RunSearch resets g_search, builds the root list and calls SearchIteration depth after
 * depth, which sends the root moves through AlphaBeta and on into Quiescence. Scores are from the
 * view of the side to move and are negated on the way up, while the best line climbs through g_pv
 * into the root entry. The searchers share one board and one move stack, so each move made must be
 * unmade before returning, even after a stop has set the aborted flag.
 */
#include "engines/quendra/Search.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/Evaluation.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/MakeMove.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveOrdering.h"
#include "engines/quendra/Perft.h"
#include "engines/quendra/Reports.h"
#include "engines/quendra/SearchWait.h"

namespace quendra {

SearchState g_search;

namespace {

constexpr int kPollInterval = 1024;
// AlphaBeta and Quiescence make no move from this ply on, which keeps their use of index ply + 1
// inside the per-ply arrays.
constexpr int kHorizon = kMaxSearchPly - 4;
// Room the generators keep for one list; a node without it gets an empty list.
constexpr int kListCapacity = 512;

bool MoveStackFull(int ply) { return g_board.listStart[ply] + kListCapacity > kMoveStackLength; }

// Row ply holds the best line from that ply on, in columns ply to g_pvLength[ply] - 1. A length
// equal to ply means that no line was found.
EngineMove g_pv[kMaxSearchPly + 1][kMaxSearchPly + 1];
int g_pvLength[kMaxSearchPly + 1];
uint16_t g_fallbackPv[kMaxRootMoves][kPvBufferMoves];

// The square must still hold the piece, so a move's from square is looked up before MakeMove or
// after UnmakeMove.
int PieceIndex(int square) {
    const EngineBoard& b = g_board;
    return (b.pieceKind[square] - 1) + 6 * b.pieceColour[square];
}

// In other modes, such as pondering, the clock never ends the search; a ponder hit changes the
// mode to normal and so brings the limit into force.
bool TimeIsUp() {
    const int mode = g_searchMode.load();
    if (mode != kModeNormal && mode != kModeCalibration) return false;
    return ElapsedMs() >= static_cast<uint32_t>(g_engine.timeLimitMs);
}

// The hit is consumed whatever the mode is. The timer restarts only when the search was really
// pondering.
void ApplyPonderHitIfAny() {
    if (!g_ponderHit.load()) return;
    g_ponderHit.store(false);
    if (g_searchMode.load() == kModePonder) {
        g_searchMode.store(kModeNormal);
        RestartMoveTimer();
    }
}

void Poll() {
    g_search.pollCountdown = kPollInterval;
    ApplyPonderHitIfAny();
    if (g_hostStop.load() || TimeIsUp()) g_search.aborted = true;
}

// Called on entry to each AlphaBeta and Quiescence node, so the clock and the host's flags are
// read once in kPollInterval calls. Once aborted is set it stays set until the next RunSearch, and
// every later node returns at once.
bool CountDown() {
    if (--g_search.pollCountdown <= 0) Poll();
    return g_search.aborted;
}

// Guards the null move: with little but pawns left, having to move can be a disadvantage, and
// passing would then give too good a score. Bit 0 of the slot mask is left out of the count.
bool HasPiecesBesidesPawns(int side) {
    const EngineBoard& b = g_board;
    return (b.slotMask[side] & ~b.pawnSlots[side] & ~1u) != 0;
}

// Must run while row ply + 1 still belongs to the child just searched. At ply 3 with a child
// length of 6, columns 4 and 5 are copied behind the move and the length here becomes 6.
void UpdatePv(int ply, EngineMove move) {
    g_pv[ply][ply] = move;
    const int childLength = g_pvLength[ply + 1];
    for (int i = ply + 1; i < childLength; ++i) g_pv[ply][i] = g_pv[ply + 1][i];
    g_pvLength[ply] = std::max(childLength, ply + 1);
}

// Ordering score of one generated move.
int OrderScore(EngineMove move, EngineMove tableMove, int ply) {
    const EngineBoard& b = g_board;
    const EngineMove plain = move & ~kMoveGivesCheckBit;
    // The tiers do not overlap: the table move at 1 << 20, captures and promotions from 1 << 18,
    // killers just above 1 << 17, then history, which RecordQuietCutoff caps at 0x7FFF.
    if (plain == (tableMove & ~kMoveGivesCheckBit)) return 1 << 20;
    const int to = MoveTo(plain);
    const int kind = MoveKindOf(plain);
    const int from = MoveFrom(plain);
    if (b.pieceKind[to] != kEmpty || kind == kMoveEnPassant || IsPromotionKind(kind)) {
        // An en passant victim does not stand on the destination square, so its value is set by
        // hand. The factor 8 lets the victim's value outweigh the moving piece's kind, which only
        // breaks ties in favour of the lower kind.
        int victim = kind == kMoveEnPassant ? kPieceValue[kPawn] : kPieceValue[b.pieceKind[to]];
        if (IsPromotionKind(kind)) victim += kPieceValue[PromotionPieceKind(kind)];
        return (1 << 18) + victim * 8 - b.pieceKind[from];
    }
    if (ply < 64) {
        if (plain == g_ordering.killer[0][ply]) return (1 << 17) + 2;
        if (plain == g_ordering.killer[1][ply]) return (1 << 17) + 1;
    }
    return g_ordering.history[PieceIndex(from)][to];
}

// Moves the best-scored entry of [i, count) to i.
void PickBest(MoveListEntry* list, int* scores, int i, int count) {
    int best = i;
    for (int j = i + 1; j < count; ++j)
        if (scores[j] > scores[best]) best = j;
    if (best != i) {
        std::swap(list[i], list[best]);
        std::swap(scores[i], scores[best]);
    }
}

void RecordQuietCutoff(EngineMove move, int ply, int depth) {
    const EngineMove plain = move & ~kMoveGivesCheckBit;
    // The test keeps the two killers different; storing the same move again would push the older
    // one out.
    if (ply < 64 && g_ordering.killer[0][ply] != plain) {
        g_ordering.killer[1][ply] = g_ordering.killer[0][ply];
        g_ordering.killer[0][ply] = plain;
    }
    uint16_t& h = g_ordering.history[PieceIndex(MoveFrom(plain))][MoveTo(plain)];
    // Deeper cutoffs count more: depth 6 adds 36. The sum is formed in an int, so it cannot wrap
    // before the table is halved and the result capped.
    const int value = h + depth * depth;
    if (value >= 0x4000) {
        for (auto& row : g_ordering.history)
            for (uint16_t& v : row) v /= 2;
    }
    h = static_cast<uint16_t>(std::min(value, 0x7FFF));
}

// Reads the destination square, so it has to be called before the move is made.
bool IsCaptureOrPromotion(EngineMove move) {
    const int kind = MoveKindOf(move);
    return g_board.pieceKind[MoveTo(move)] != kEmpty || kind == kMoveEnPassant || IsPromotionKind(kind);
}

// Resolves captures until the position is quiet enough to evaluate. A side not in check may
// decline them all, so its static evaluation is a lower limit for the score. A side in check gets
// no such choice: its evasions are searched, and having none is mate.
int Quiescence(int ply, int alpha, int beta) {
    EngineBoard& b = g_board;
    g_pvLength[ply] = ply;
    if (CountDown()) return 0;
    if (ply > g_search.selectiveDepth) g_search.selectiveDepth = ply;
    const int side = b.sideToMove;
    const bool inCheck = KingInCheck(side);
    if (ply >= kHorizon) return Evaluate(ply, 128, alpha, beta);
    int best = -kInfinity;
    int count;
    if (inCheck) {
        count = GenerateEvasions(ply, 0, nullptr);
    } else {
        const int stand = Evaluate(ply, 128, alpha, beta);
        if (stand >= beta) return stand;
        if (stand > alpha) alpha = stand;
        best = stand;
        count = GenerateTacticalMoves(ply, kTacticalCaptures);
    }
    MoveListEntry* list = b.moveStack + b.listStart[ply];
    // An empty list for want of room must not reach the mate test below.
    if (count == 0 && MoveStackFull(ply)) return Evaluate(ply, 128, alpha, beta);
    int scores[kListCapacity];
    for (int i = 0; i < count; ++i) scores[i] = OrderScore(list[i].move, 0, ply);
    int legal = 0;
    for (int i = 0; i < count; ++i) {
        PickBest(list, scores, i, count);
        const EngineMove move = list[i].move;
        if (!IsLegalGeneratedMove(move, inCheck)) continue;
        ++legal;
        MakeMove(move);
        const int score = -Quiescence(ply + 1, -beta, -alpha);
        UnmakeMove();
        if (g_search.aborted) return 0;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                UpdatePv(ply, move);
                if (score >= beta) break;
            }
        }
    }
    // Adding ply makes a nearer mate worse for the mated side: being mated at ply 3 scores one
    // less than at ply 4.
    if (inCheck && legal == 0) return ply - kMateScore;
    return best;
}

// Principal variation search: the first legal move gets the whole window, and later ones only have
// to be proved no better by a null window. The result may lie outside alpha and beta. allowNull is
// false straight after a null move, so two never follow each other.
int AlphaBeta(int ply, int depth, int alpha, int beta, bool allowNull) {
    EngineBoard& b = g_board;
    g_pvLength[ply] = ply;
    if (CountDown()) return 0;
    if (ply > g_search.selectiveDepth) g_search.selectiveDepth = ply;
    // Tested before the table probe, because a stored score knows nothing of the moves that led
    // here. A single earlier occurrence already counts as a draw.
    if (b.plyCount - b.reversiblePlyStart >= 100 || IsRepetition(ply)) return DrawScore(ply);
    // No score here can beat mating with the next move or be worse than being mated now. At ply 3
    // the best possible is kMateScore - 4, so a shorter mate found elsewhere closes the window at
    // once.
    alpha = std::max(alpha, ply - kMateScore);
    beta = std::min(beta, kMateScore - 1 - ply);
    if (alpha >= beta) return alpha;
    const int side = b.sideToMove;
    const bool inCheck = KingInCheck(side);
    // The extension comes before the depth test, so a node in check at depth 0 is searched at
    // depth 1 instead of dropping into Quiescence.
    if (inCheck) ++depth;
    if (depth <= 0) return Quiescence(ply, alpha, beta);
    if (ply >= kHorizon) return Evaluate(ply, 128, alpha, beta);
    const bool pvNode = beta - alpha > 1;

    int tableScore = 0, tableDepth = 0;
    EngineMove tableMove = 0;
    const int bound = ProbeHashEntry(&tableScore, &tableDepth, ply + 1, &tableMove);
    // Nodes with an open window skip this cutoff, as it would leave their line empty. The table
    // move still serves the ordering, however shallow its entry.
    if (bound && !pvNode && tableDepth >= depth) {
        const int kind = bound & kHashExact;
        if (kind == kHashExact || (kind == kHashLower && tableScore >= beta) ||
            (kind == kHashUpper && tableScore <= alpha))
            return tableScore;
    }

    // This node has no list yet: a null-move search below it builds its lists
    // from here, never over the lists of the nodes above.
    b.listStart[ply + 1] = b.listStart[ply];
    if (!pvNode && !inCheck && allowNull && depth >= 2 && HasPiecesBesidesPawns(side) &&
        Evaluate(ply, 0, alpha, beta) >= beta) {
        // At depth 6 the reply is searched at 6 - 1 - 3 = 2; at depth 2 the result is -1, which
        // goes to Quiescence unless the side to move is in check.
        const int reduction = depth >= 6 ? 3 : 2;
        MakeNullMove();
        const int score = -AlphaBeta(ply + 1, depth - 1 - reduction, -beta, -beta + 1, false);
        UnmakeNullMove();
        if (g_search.aborted) return 0;
        // A mate found after passing is not proved for a real move, so only beta is returned for
        // it.
        if (score >= beta) return score >= kMateBound ? beta : score;
    }

    // Generated after the null-move search, which uses the same stretch of the move stack.
    const int count = inCheck ? GenerateEvasions(ply, 0, nullptr) : GenerateAllMoves(ply, 0);
    // A list left empty for want of room is no mate or stalemate.
    if (count == 0 && MoveStackFull(ply)) return Evaluate(ply, 128, alpha, beta);
    MoveListEntry* list = b.moveStack + b.listStart[ply];
    int scores[kListCapacity];
    const int n = count;
    for (int i = 0; i < n; ++i) scores[i] = OrderScore(list[i].move, tableMove, ply);

    const int originalAlpha = alpha;
    int best = -kInfinity;
    EngineMove bestMove = 0;
    int legal = 0;
    for (int i = 0; i < n; ++i) {
        PickBest(list, scores, i, n);
        const EngineMove move = list[i].move;
        if (!IsLegalGeneratedMove(move, inCheck)) continue;
        ++legal;
        const bool quiet = !IsCaptureOrPromotion(move);
        MakeMove(move);
        const bool givesCheck = KingInCheck(b.sideToMove);
        int score;
        if (legal == 1) {
            score = -AlphaBeta(ply + 1, depth - 1, -beta, -alpha, true);
        } else {
            int reduction = 0;
            // Late quiet moves are reduced: the 4th to 8th legal move by one ply, later ones by
            // two. At depth 5 the 9th is tried at depth 2, again at depth 4 if it beats alpha, and
            // then with the open window if it also stays below beta. With a null window that last
            // step cannot occur.
            if (legal > 3 && depth >= 3 && quiet && !inCheck && !givesCheck) reduction = legal > 8 ? 2 : 1;
            score = -AlphaBeta(ply + 1, depth - 1 - reduction, -alpha - 1, -alpha, true);
            if (score > alpha && reduction) score = -AlphaBeta(ply + 1, depth - 1, -alpha - 1, -alpha, true);
            if (score > alpha && score < beta) score = -AlphaBeta(ply + 1, depth - 1, -beta, -alpha, true);
        }
        UnmakeMove();
        // Tested after UnmakeMove, so the board is restored, and before the score is used, so no
        // aborted result reaches the line or the table.
        if (g_search.aborted) return 0;
        if (score > best) {
            best = score;
            bestMove = move;
            if (score > alpha) {
                alpha = score;
                UpdatePv(ply, move);
                if (score >= beta) {
                    if (quiet) RecordQuietCutoff(move, ply, depth);
                    break;
                }
            }
        }
    }
    if (legal == 0) return inCheck ? ply - kMateScore : DrawScore(ply);
    // A cutoff proves only a lower bound, and a node where no move beat alpha only an upper one.
    // The ply + 1 passed to the store has to match the probe above.
    const int flags = best >= beta ? kHashLower : best > originalAlpha ? kHashExact : kHashUpper;
    StoreHashEntry(flags | g_hash.generation, best, std::min(depth, 63), ply + 1,
                   static_cast<EngineMove>(bestMove & ~kMoveGivesCheckBit));
    return best;
}

// Writes the layout ReportPv reads: slot 0 unused, moves from slot 1, then a 0, for which the loop
// leaves room. Call it before another root move is searched, since that overwrites row 1 of g_pv.
void CopyRootPv(RootMove& r) {
    r.pv[0] = 0;
    int n = 1;
    r.pv[n++] = r.move;
    for (int i = 1; i < g_pvLength[1] && n < kPvBufferMoves - 1; ++i) r.pv[n++] = g_pv[1][i];
    r.pv[n] = 0;
}

// Searches one root move with the window; returns its score from the root's view.
int SearchRootMove(RootMove& r, int depth, int alpha, int beta, bool fullWindowFirst) {
    MakeMove(r.move);
    int score;
    if (fullWindowFirst) {
        score = -AlphaBeta(1, depth - 1, -beta, -alpha, true);
    } else {
        score = -AlphaBeta(1, depth - 1, -alpha - 1, -alpha, true);
        if (!g_search.aborted && score > alpha && score < beta) score = -AlphaBeta(1, depth - 1, -beta, -alpha, true);
    }
    UnmakeMove();
    return score;
}

// Stability matters: moves that failed the bar share one score and so keep their order from the
// iteration before.
void SortRoot() {
    std::stable_sort(g_search.root, g_search.root + g_search.rootCount,
                     [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
}

void ReportLines(int depth) {
    for (int k = 0; k < g_search.lines && k < g_search.rootCount; ++k) {
        const RootMove& r = g_search.root[k];
        ReportPv(r.pv, kPvBufferMoves, k + 1, r.score, depth, g_search.selectiveDepth);
    }
}

// One iteration over the root moves; false when it was aborted.
bool SearchIteration(int depth) {
    SearchState& s = g_search;
    const int lines = s.lines;
    int previousBest = s.root[0].score;
    // The bar below must count only scores of this iteration.
    for (int i = 0; i < s.rootCount; ++i) s.root[i].exact = false;
    for (int i = 0; i < s.rootCount; ++i) {
        RootMove& r = s.root[i];
        if (ElapsedMs() > 1000) SendCurrentMove(i + 1, r.move);
        int score;
        if (i < lines) {
            int alpha = -kInfinity, beta = kInfinity;
            // A single line starts with a window of 32 on each side of the last best score, a
            // quarter pawn in host units, and is searched again fully open if it falls outside.
            // Several lines, depth 1 and mate scores start open.
            if (lines == 1 && depth > 1 && std::abs(previousBest) < kMateBound) {
                alpha = previousBest - 32;
                beta = previousBest + 32;
            }
            // The lowest exact score so far bounds later lines of a multi-line search from below.
            score = SearchRootMove(r, depth, alpha, beta, true);
            if (!s.aborted && (score <= alpha || score >= beta) && (alpha > -kInfinity || beta < kInfinity))
                score = SearchRootMove(r, depth, -kInfinity, kInfinity, true);
            // Returning before the entry is written keeps its old score and line. Moves already
            // finished at this depth keep their new place, so a better move found in a broken-off
            // iteration can still be played.
            if (s.aborted) return false;
            r.score = score;
            r.exact = true;
            CopyRootPv(r);
        } else {
            // The k-th best score found so far is the bar for a new line.
            int bar = kInfinity;
            int found = 0;
            // The first lines entries are exact by now, so the bar is always finite. With two
            // lines at 50 and 20 the bar is 20; a move scoring 35 moves up to second place and
            // raises it to 35.
            for (int j = 0; j < i && found < lines; ++j) {
                if (s.root[j].exact) {
                    ++found;
                    bar = std::min(bar, s.root[j].score);
                }
            }
            score = SearchRootMove(r, depth, bar, kInfinity, false);
            if (s.aborted) return false;
            if (score > bar) {
                r.score = score;
                r.exact = true;
                CopyRootPv(r);
                // Keep the exact lines in front so the bar stays the k-th best.
                for (int j = i; j > 0 && s.root[j].score > s.root[j - 1].score; --j) std::swap(s.root[j], s.root[j - 1]);
            } else {
                // The null window gave only a bound, so the move gets a score that sorts it behind
                // the exact ones.
                r.score = -kInfinity + 1;
            }
        }
        if (i < lines && lines > 1) {
            for (int j = i; j > 0 && s.root[j].score > s.root[j - 1].score; --j) std::swap(s.root[j], s.root[j - 1]);
        }
    }
    SortRoot();
    return true;
}

void BuildRootList() {
    EngineBoard& b = g_board;
    SearchState& s = g_search;
    const bool inCheck = KingInCheck(b.sideToMove);
    const int count = inCheck ? GenerateEvasions(0, 0, nullptr) : GenerateAllMoves(0, 0);
    const MoveListEntry* list = b.moveStack + b.listStart[0];
    s.rootCount = 0;
    for (int i = 0; i < count && s.rootCount < kMaxRootMoves; ++i) {
        const EngineMove move = list[i].move;
        if (!IsLegalGeneratedMove(move, inCheck)) continue;
        // The host's move list is compared on the low 15 bits only. It holds for one search, as
        // the count is cleared below.
        if (g_engine.searchMoveCount > 0) {
            bool listed = false;
            for (int j = 0; j < g_engine.searchMoveCount; ++j)
                if ((g_engine.searchMoves[j] & 0x7FFF) == (move & 0x7FFF)) listed = true;
            if (!listed) continue;
        }
        RootMove& r = s.root[s.rootCount];
        r.move = static_cast<EngineMove>(move & ~kMoveGivesCheckBit);
        r.score = -kInfinity;
        r.exact = false;
        r.pv = RootPvBuffer(s.rootCount);
        if (!r.pv) r.pv = g_fallbackPv[s.rootCount];
        r.pv[0] = 0;
        // Each entry starts with a line of just its own move, so there is something to report even
        // if depth 1 is never finished.
        r.pv[1] = r.move;
        r.pv[2] = 0;
        ++s.rootCount;
    }
    g_engine.searchMoveCount = 0;
    // A first ordering by a shallow look at each move.
    for (int i = 0; i < s.rootCount; ++i) {
        MakeMove(s.root[i].move);
        s.root[i].score = -Quiescence(1, -kInfinity, kInfinity);
        UnmakeMove();
    }
    SortRoot();
}

}  // namespace

// Even plies have the root side to move. With a contempt of 10 a draw is -10 there and 10 on odd
// plies, which negation turns into the same -10 for the root side.
int DrawScore(int ply) {
    const int contempt = g_engine.searchParameters[4];
    return (ply & 1) ? contempt : -contempt;
}

int IsRepetition(int ply) {
    const EngineBoard& b = g_board;
    const int current = b.plyCount;
    const int root = g_search.rootGamePly;
    // Steps of two keep the same side to move, and four plies is the shortest way back to a
    // position. The walk ends at the last irreversible move, beyond which nothing can repeat.
    for (int q = current - 4; q >= b.reversiblePlyStart && q >= 0; q -= 2) {
        const uint32_t* key;
        if (q >= root) {
            // Slot 1 of the search stack is the root. With the root at game ply 20, ply 22 is read
            // from slot 3, while ply 18 comes from the game record.
            const int index = q - root + 1;
            if (index > ply) continue;
            key = b.searchStack[index].hashKey;
        } else {
            key = b.gameRecord[q].hashKey;
        }
        if (key[0] == b.hashKey[0] && key[1] == b.hashKey[1]) return 1;
    }
    return 0;
}

// Returns the stop code combined with kResultMovePlayed, or 0 when there was no root move. A soft
// time limit must be set before each call, as it is cleared at the end; left at 0 it takes the
// hard limit.
int RunSearch(int mode) {
    EngineBoard& b = g_board;
    SearchState& s = g_search;
    g_searchMode.store(mode);
    const bool calibration = mode == kModeCalibration;
    if (!calibration) SendSearchStarted();
    LoadRootPly();
    b.listStart[0] = 0;
    b.nodeCount = 0;
    s.aborted = false;
    s.pollCountdown = kPollInterval;
    s.selectiveDepth = 0;
    s.completedDepth = 0;
    s.rootGamePly = b.plyCount;
    const bool timed = g_searchMode.load() == kModeNormal && g_engine.timeLimitMs < kNoTimeLimit;
    if (s.softTimeLimitMs == 0) s.softTimeLimitMs = static_cast<uint32_t>(g_engine.timeLimitMs);
    AdvanceHashGeneration();
    BuildRootList();
    s.lines = std::max(1, std::min(g_engine.multiPv, s.rootCount));
    int stopCode = 0;
    // Reached on mate, on stalemate, or when none of the host's listed moves is legal.
    if (s.rootCount == 0) {
        SendDepth(0, 0);
        if (!calibration) SendBestMove(0, 0);
        g_searchMode.store(kModeNone);
        s.softTimeLimitMs = 0;
        return 0;
    }
    const int depthLimit = std::clamp(g_engine.depthLimit, 1, kMaxDepthLimit);
    for (int depth = 1; depth <= depthLimit; ++depth) {
        s.iterationDepth = depth;
        if (!SearchIteration(depth)) break;
        s.completedDepth = depth;
        ReportLines(depth);
        const int best = s.root[0].score;
        // kMateScore - best is the distance to mate in plies. A mate in 3 plies ends the search
        // once depth 3 is complete; at a lower depth it goes on.
        if (best >= kMateBound && kMateScore - best <= depth) {
            stopCode = kStopMateFound;
            break;
        }
        if (s.rootCount == 1 && timed && depth >= 3) {
            stopCode = kStopSingleMove;
            break;
        }
        ApplyPonderHitIfAny();
        if (g_hostStop.load()) break;
        // The mode is read afresh instead of using timed, because a ponder hit may have turned the
        // search into a timed one.
        if (g_searchMode.load() == kModeNormal && g_engine.timeLimitMs < kNoTimeLimit &&
            ElapsedMs() >= s.softTimeLimitMs)
            break;
    }
    if (s.completedDepth == 0) ReportLines(1);
    // Ponder and infinite searches wait for the host before they report.
    WaitForHostRelease();
    SendDepth(std::max(s.completedDepth, 1), s.selectiveDepth);
    const RootMove& best = s.root[0];
    // The second move of the line is offered for pondering; a line of one move has a 0 there,
    // which the host receives as a null pointer.
    if (!calibration) SendBestMove(best.move, best.pv[1] == best.move ? best.pv[2] : 0);
    g_searchMode.store(kModeNone);
    s.softTimeLimitMs = 0;
    return stopCode | kResultMovePlayed;
}

} // namespace quendra
