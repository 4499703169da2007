#include <algorithm>

#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/ChildPrefetch.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/Evaluation.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/MakeMove.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveOrdering.h"
#include "engines/quendra/Reports.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/SearchRules.h"
#include "engines/quendra/TimeManagement.h"

namespace quendra {

namespace {

constexpr int kListCapacity = 512;

int StackIndexOf(int ply) { return ply - 1; }

bool HasPawnsNearPromotion(int side)
{
    const EngineBoard& b = g_board;
    const int seventh = side == kWhite ? 6 : 1;
    const int sixth = side == kWhite ? 5 : 2;
    return ((b.pawnsOnRank[side][seventh] | b.pawnsOnRank[side][sixth]) & b.pawnSlots[side] & b.slotMask[side]) != 0;
}

int PiecesBesidesPawns(int side)
{
    const EngineBoard& b = g_board;
    return SlotCount(b.slotMask[side] & ~b.pawnSlots[side] & ~1u);
}

// A pawn move to the side's sixth or seventh rank with no pawn in front of it.
// The three tests are combined without branches: which moves pass is hard to
// predict. The square in front is read wrapped onto the board, as it lies off
// the board only where the rank test already fails.
bool FreePawnPush(int side, EngineMove move)
{
    const EngineBoard& b = g_board;
    const int to = MoveTo(move);
    const bool pawn = b.pieceKind[MoveFrom(move)] == kPawn;
    const bool nearPromotion = static_cast<unsigned>(RelativeRank(side, to) - 5) <= 1;
    const bool frontFree = b.pieceKind[(to + PawnForward(side)) & 63] != kPawn;
    return pawn & nearPromotion & frontFree;
}

struct TableProbe {
    int bound = 0;
    int score = 0;
    int depth = 0;
    EngineMove move = 0;
    bool threat = false;
};

TableProbe Probe(int ply)
{
    TableProbe p;
    const int flags = ProbeHashEntry(&p.score, &p.depth, ply, &p.move);
    p.bound = flags & kHashExact;
    p.threat = (flags & kHashSingleReply) != 0;
    if (!flags) p.move = 0;
    return p;
}

} // namespace

void (*g_iterativeDeepeningPassHook)(int ply, int depth) = nullptr;
void (*g_searchEventHook)(SearchEvent event, int ply, int value) = nullptr;

bool MoveStackFull(int stackIndex) { return g_board.listStart[stackIndex] + kListCapacity > kMoveStackLength; }

int PhaseValue(int side)
{
    const EngineBoard& b = g_board;
    const unsigned live = b.slotMask[side];
    return 3 * SlotCount((b.knightSlots[side] | b.bishopSlots[side]) & live) + 5 * SlotCount(b.rookSlots[side] & live) +
        10 * SlotCount(b.queenSlots[side] & live);
}

int DrawScore()
{
    const int contempt = g_engine.searchParameters[4];
    const int rootSide =
        (g_search.rootGamePly & 1) == (g_board.plyCount & 1) ? g_board.sideToMove : Enemy(g_board.sideToMove);
    return g_board.sideToMove == rootSide ? -contempt : contempt;
}

void CopyPv(int ply, EngineMove move)
{
    EngineMove* own = g_search.pv[ply];
    const EngineMove* child = g_search.pv[ply + 1];
    own[0] = move;
    int i = 0;
    while (i + 1 < kPvLength - ply && child[i]) {
        own[i + 1] = child[i];
        ++i;
    }
    own[i + 1] = 0;
}

bool DrawOrMateDistanceCut(int ply, int& alpha, int& beta, int* score)
{
    const EngineBoard& b = g_board;
    if (b.plyCount - b.reversiblePlyStart > b.fiftyMoveLimit) {
        *score = DrawScore();
        return true;
    }
    // No line from here is mated sooner than two plies on, nor mates sooner
    // than the next ply.
    const int lowest = MatedIn(ply + 2);
    if (lowest > alpha) {
        if (lowest >= beta) {
            *score = lowest;
            return true;
        }
        alpha = lowest;
    }
    const int highest = MateIn(ply + 1);
    if (highest < beta) {
        if (highest <= alpha) {
            *score = highest;
            return true;
        }
        beta = highest;
    }
    return false;
}

bool EnterNode(int ply)
{
    SearchState& s = g_search;
    s.pv[ply][0] = 0;
    if (--s.pollCountdown < 1) {
        CheckTime();
        if (g_engine.reportSwitch && !s.stopCode) {
            const uint32_t elapsed = ElapsedSearchMs();
            if (elapsed > 500 && !(s.reportState & 2) && g_searchMode.load() != kModeCalibration && s.rootCount) {
                const RootMoveEntry& first = s.root[0];
                ReportPv(first.line, kPvLength, 0, first.score, s.iterationDepth, s.selectiveDepth);
                s.reportState |= 2;
            }
            if ((s.reportState & 3) == 3 && (elapsed >= 2001 || (g_engine.searchFlags & 4))) {
                SendCurrentMove(s.rootIndex + 1, s.root[s.rootIndex].move);
                s.reportState &= ~1;
            }
        }
    }
    // The host's stop and node limit are read at every node, so they end the
    // search at once whatever the poll spacing.
    if (g_hostStop.load(std::memory_order_relaxed) && !s.stopCode) s.stopCode = kStopByHost;
    if (g_engine.nodeLimit && g_board.nodeCount >= g_engine.nodeLimit && !s.stopCode) s.stopCode = kStopNodeLimit;
    return s.stopCode != 0;
}

// The node search. Its steps:
//  1. node entry: clock poll, progress reports, stop;
//  2. in check: the replies, or mated; the side's in-check history;
//  3. fifty-move draw and mate-distance bounds; the ply horizon;
//  4. hash probe: a deeper entry ends a null-window node or bounds it;
//  5. static evaluation: a result class or the capture-bonus mode ends the node;
//  6. a reduced move that walks into a new mate threat fails low at once;
//  7. the node's bounds: optimistic (and 12.1's pessimistic) in null-window
//     nodes, PV nodes marked;
//  8. extensions in thirty-seconds of a ply: gain class, check, mate threat,
//     passed pawn, recapture, at most one ply;
//  9. hash cut-off again at the extended depth;
// 10. null move: static cut-off near the leaves, reduced search, verification;
// 11. the move list: the replies to check, or every move with the threat move
//     as hash move; no move is a stalemate;
// 12. internal iterative deepening of a PV node without a hash move;
// 13. the hash move first;
// 14. the move loop, each move:
//     14.1 futility: 12.1's futility nodes, 13's late quiet moves;
//     14.2 make it; an illegal move is dropped;
//     14.3 a repetition is a draw;
//     14.4 at the horizon: quiescence search, null window after the first;
//     14.5 the first move: full window, with the single-reply extension;
//     14.6 later moves: late-move reduction, then null window, then the
//          full window as a PV child when it lands inside;
//     14.7 best, alpha, principal variation, cut-off;
// 15. after the last pass: the history update of a quiet cut-off move;
// 16. internal iterative deepening: the next pass, deeper or with an open
//     window;
// 17. the hash store and the result; no move searched is a draw.
int AlphaBetaSearch(int ply, int depth, int fraction, int alpha, int beta, int pathFlags, NodeType nodeType)
{
    EngineBoard& b = g_board;
    SearchState& s = g_search;
    // 1. Node entry.
    if (EnterNode(ply)) return 0;
    const int stack = StackIndexOf(ply);
    SearchPly& node = *b.currentPly;
    const int side = b.sideToMove;
    const int opponent = Enemy(side);
    const bool inCheck = KingInCheck(side) != 0;
    int count = 0;
    int evasionInfo = 0;
    // 2. In check: the replies now, and no reply is mate.
    if (inCheck) {
        node.flags |= kPlyInCheck;
        count = GenerateEvasions(stack, 0, &evasionInfo);
        if (count == 0 && !MoveStackFull(stack)) return MatedIn(ply);
        s.inCheckHistory[side] |= 1u << (((ply - 1) / 2) & 31);
    } else {
        s.inCheckHistory[side] &= ~(1u << (((ply - 1) / 2) & 31));
        b.listStart[stack + 1] = b.listStart[stack];
    }
    // 3. Fifty-move draw, mate-distance bounds, the ply horizon.
    if (int score = 0; DrawOrMateDistanceCut(ply, alpha, beta, &score)) return score;
    if (ply >= s.plyHorizon) return Evaluate(ply, kEvalCaptureBonus, alpha, beta);

    const int alphaAtEntry = alpha;
    int best = kNoMoveSearched;
    int optimistic = 0;
    bool haveOptimistic = false;
    // 4. Hash probe: a null-window node ends with a deeper entry that decides
    // it, or takes its bound.
    TableProbe table = Probe(ply);
    EngineMove hashMove = table.move;
    uint16_t keepBits = 0;
    if (table.bound) {
        keepBits = static_cast<uint16_t>(table.threat ? kHashSingleReply : 0);
        if (nodeType != NodeType::Pv && table.depth > depth) {
            s.pv[ply][0] = hashMove;
            s.pv[ply][1] = 0;
            if (table.bound == kHashExact) return table.score;
            if (table.bound == kHashLower) {
                if (table.score >= beta) return table.score;
                best = table.score;
            }
            if (table.bound == kHashUpper) {
                if (table.score <= alpha) return table.score;
                optimistic = table.score;
                haveOptimistic = true;
            }
        }
    }

    // 5. Static evaluation.
    // The hash move is tried first: its child's entries load while this
    // node evaluates and generates its moves.
    if (hashMove) PrefetchChildEntries(hashMove, true);
    const int staticScore = Evaluate(ply, depth, alpha, beta);
    if (node.flags & (kPlyResultClass | kPlyCaptureBonusMode)) return staticScore;
    const SearchPly& parent = *(&node - 1);
    const bool threatNew = MateThreatAgainst(node.flags, side) && !MateThreatAgainst(parent.flags, side);
    // 6. The parent re-searches a reduced move that walks into a new mate threat.
    if ((node.flags & kPlyReduced) && g_moveGain[stack] >= 0 && threatNew) return alpha;

    // 7. Bounds: how high a null-window node may score by its static score,
    // threats and the table; 12.1 also bounds it from below.
    int pessimistic = -kMateScore;
    if (nodeType != NodeType::Pv) {
        if (node.flags & kPlyShallower) --depth;
        if (!haveOptimistic) {
            optimistic = staticScore + 64 * depth + b.hangingTotal[opponent];
            if (HasPawnsNearPromotion(side)) optimistic += PawnPromotionThreat(opponent, depth, 0);
            if (table.bound & kHashUpper && table.depth < depth)
                optimistic = std::max(optimistic, table.score + 64 * (depth - table.depth));
        }
        if constexpr (kRules.scoutLowerBound) {
            if (!inCheck && !MatingNetAgainst(node.flags, side)) {
                pessimistic = staticScore - 64 * depth - b.hangingTotal[side];
                if (HasPawnsNearPromotion(opponent)) pessimistic -= PawnPromotionThreat(side, depth, 0);
                if ((table.bound & kHashLower) && table.bound != kHashExact && table.depth < depth)
                    pessimistic = std::min(pessimistic, table.score - 64 * (depth - table.depth));
            }
        }
    } else {
        node.flags |= kPlyPvNode;
        optimistic = kMateScore;
    }
    if (MateThreatAgainst(node.flags, opponent)) optimistic = kMateScore;
    pessimistic = std::min(pessimistic, optimistic);
    // 8. Extensions, in thirty-seconds of a ply, while the bounds leave the
    // window reachable; a whole ply carries into the depth.
    int pending = g_assessment.pendingExtension;
    const bool extendPv = ExtendHashMoveInCheck(g_engine.searchFlags);
    if (GainClassHalved(g_engine.searchFlags, nodeType != NodeType::Pv)) pending >>= 1;

    const bool hashOrResearch = (node.flags & kPlyHashOrResearch) != 0;
    int extension = 0;
    if (optimistic > alpha && pessimistic < beta) {
        if (nodeType != NodeType::Pv ? (pending < 0 && !hashOrResearch) : pending > 0) extension += pending;
        if (inCheck) {
            const bool distant = (evasionInfo & (kEvasionDoubleCheck | kEvasionDistantSlider)) != 0;
            extension += CheckExtension(nodeType == NodeType::Pv, g_moveGain[stack] < 0 && !hashOrResearch, distant,
                                        PiecesBesidesPawns(opponent));
        } else if (table.threat || threatNew) {
            extension += 16;
        }
        if (node.flags & kPlyPassedPawn)
            extension += PassedPawnExtension(nodeType == NodeType::Pv, (node.flags & kPlyPassedPawnNear) != 0,
                                             hashOrResearch, node.move);
        const int moveKind = MoveKindOf(node.move);
        if (ply > 2 && node.move != kNullMove && (moveKind >= 4) && MoveTo(node.move) == MoveTo(parent.move) &&
            parent.move != kNullMove && (parent.capturedKind || IsPromotionKind(MoveKindOf(parent.move)))) {
            if (nodeType == NodeType::Pv) {
                extension += 32;
            } else if (!(g_moveGain[stack - 1] < 0 && !(parent.flags & kPlyHashOrResearch))) {
                if ((g_moveGain[stack] >= 0 || hashOrResearch) && staticScore < beta &&
                    alpha < staticScore + kPieceValue[node.capturedKind])
                    extension += 32;
            }
        }
        extension = std::min(extension, 32);
    } else if (pending < 0 && !hashOrResearch) {
        extension = pending;
    }
    fraction += extension;
    if (fraction >= 32) {
        ++depth;
        fraction -= 32;
    }

    // 9. Hash cut-off at the extended depth, an equal stored depth now enough.
    if (nodeType != NodeType::Pv && table.bound && table.depth >= depth) {
        if (table.bound == kHashExact) return table.score;
        if (table.bound == kHashLower && table.score >= beta) return table.score;
        if (table.bound == kHashUpper && table.score <= alpha) return table.score;
    }

    // 10. Null move: not for PV nodes, in check, after a null move, for a side
    // with only pawns, under a mate threat, or when the table says it fails.
    const int margin =
        b.hangingTotal[side] + (HasPawnsNearPromotion(opponent) ? PawnPromotionThreat(side, depth, 0) : 0);
    const bool nullAllowed = !MateThreatAgainst(node.flags, side) && !inCheck && staticScore - margin >= beta &&
        !table.threat && !(pathFlags & kPathVerification) && NullMoveTried(g_engine.searchFlags) &&
        node.move != kNullMove && PiecesBesidesPawns(side) > 0 && nodeType != NodeType::Pv &&
        !((table.bound & kHashUpper) && table.score < beta && table.depth >= depth - 4);
    if (nullAllowed) {
        const int reduction =
            NullMoveReduction(g_engine.searchFlags, depth, PhaseValue(side), parent.move == kNullMove);
        if (NullMoveStaticCutoff(g_engine.searchFlags, depth, reduction, staticScore, margin, beta,
                                 MatingNetAgainst(node.flags, side)))
            return staticScore;
        const int childFlags = pathFlags & ~(kPathVerification | kPathSearchAll);
        NoteSearchEvent(SearchEvent::NullMove, ply, depth);
        PrefetchNullMoveChildEntries();
        MakeNullMove();
        g_assessment.pendingExtension = 0;
        g_moveGain[stack + 1] = 0;
        int score = depth > reduction + 1 ? -AlphaBetaSearch(ply + 1, depth - reduction - 1, fraction, -beta, 1 - beta,
                                                             childFlags, ChildType(nodeType))
                                          : -QuiescenceSearch(ply + 1, 0, -beta, 1 - beta, childFlags);
        UnmakeNullMove();
        if (s.stopCode) return 0;
        if (score < -kMateBound) keepBits |= kHashSingleReply;
        if (score >= beta) {
            constexpr int kVerifyFrom = kRules.nullVerificationFrom;
            if (PiecesBesidesPawns(side) <= 1 && depth >= kVerifyFrom) {
                NoteSearchEvent(SearchEvent::NullMoveVerification, ply, depth);
                const int verified = AlphaBetaSearch(ply, depth - (kVerifyFrom - 1), fraction, alpha, beta,
                                                     pathFlags | kPathVerification, nodeType);
                if (s.stopCode) return 0;
                if (verified < beta)
                    score = kNoMoveSearched;
                else
                    score = verified;
            }
            if (score >= beta) {
                StoreHashEntry(g_hash.generation | kHashLower, score, depth, ply, 0);
                return score;
            }
        }
    }

    // 11. The move list; the ply's mate-threat move serves as hash move.
    if (!inCheck) {
        if (!hashMove && (node.flags & kPlyThreatMove)) {
            EngineMove threat = node.threatMove;
            if (ValidateMove(&threat))
                hashMove = threat;
            else
                node.flags &= ~kPlyThreatMove;
        }
        count = GenerateAllMoves(stack, 0);
        if (count == 0) return MoveStackFull(stack) ? staticScore : DrawScore();
    }
    MoveListEntry* list = b.moveStack + b.listStart[stack];
    MoveListEntry* last = list + count - 1;

    // 12. Internal iterative deepening: a PV node without a hash move starts at
    // depth 1 or 2.
    int targetDepth = depth;
    bool iterating = false;
    bool lowWindowPass = false;
    if (nodeType == NodeType::Pv && !hashMove && depth >= 3 && IterativeDeepeningAllowed(g_engine.searchFlags)) {
        iterating = true;
        depth = 2 - (depth % 2);
    }
    // 13. The hash move first.
    if (hashMove)
        for (MoveListEntry* e = list; e <= last; ++e)
            if ((e->move & 0x7FFF) == (hashMove & 0x7FFF)) {
                e->score = kHashMoveScore;
                break;
            }

    // 14. The move loop (one pass per iterative-deepening depth).
    const bool futilityNode = kUsesFutilityNodes &&
        IsFutilityNode(g_engine.searchFlags, depth, nodeType != NodeType::Pv, inCheck, staticScore, alpha);
    const int futilityScore = futilityNode ? staticScore + (kPieceValue[kPawn] << (depth - 1)) : 0;
    EngineMove bestMove = 0;
    int nonLosingReplies = count;
    for (;;) {
        if (iterating && g_iterativeDeepeningPassHook) g_iterativeDeepeningPassHook(ply, depth);
        int searched = 0;
        NodeType state = nodeType;
        best = std::max(best, kNoMoveSearched);
        if (iterating) best = kNoMoveSearched;
        bool cut = false;
        MoveListEntry* cutEntry = nullptr;
        // The entry picked after the current one, once worked out: the entries
        // behind the current one stay as they are while it is searched.
        MoveListEntry* nextBest = nullptr;
        // The move whose child entries were last asked for: the hash move at
        // the node's entry, then each picked next move. Asking again costs the
        // key and the prefetches for nothing.
        EngineMove loaded = table.move;
        for (MoveListEntry* e = list; e <= last; ++e) {
            BringToFront(e, nextBest ? nextBest : BestEntry(e, last));
            nextBest = nullptr;
            const EngineMove move = e->move;
            const int moveKind = MoveKindOf(move);
            const bool quiet = IsQuietKind(moveKind);
            const int newDepth = depth - 1;
            const int ratio = g_ordering.ratio[ColouredHistoryIndex(side, move)];
            // 14.1 Futility: moves that cannot lift the score to alpha are counted
            // with an estimate instead.
            if (futilityNode && FutilityMaySkip(move, e->score >= kHashMoveScore, ratio, s.pruningThreshold) &&
                !FreePawnPush(side, move) && !MoveGivesCheck(move)) {
                best = std::max(best, futilityScore);
                continue;
            }
            const bool quietNoCheck = quiet & !(move & kMoveGivesCheckBit);
            if (LateMoveFutile(depth, searched, best, e->score, quietNoCheck, staticScore, alpha, ratio,
                               s.pruningThreshold)) {
                if (!FreePawnPush(side, move) && !MoveGivesCheck(move)) {
                    best = std::max(best, LateMoveFutilityScore(staticScore, newDepth));
                    NoteSearchEvent(SearchEvent::FutilityPrune, ply, searched);
                    continue;
                }
            }
            if (move != loaded) PrefetchChildEntries(move, true);
            // The next move's entries load while this one is searched, unless
            // this is the first move of a node expected to cut off with it.
            if (e < last && (nodeType != NodeType::ExpectedCut || searched > 0)) {
                nextBest = BestEntry(e + 1, last);
                loaded = nextBest->move;
                PrefetchChildEntries(loaded, true);
            }
            // 14.2 Make the move; an illegal one is dropped and counts nowhere.
            MakeMove(move);
            if (KingInCheck(side)) {
                UnmakeMove();
                e->score = kIllegalMoveScore;
                continue;
            }
            SearchPly& child = *b.currentPly;
            child.flags &= ~(kPlyHashOrResearch | kPlyReduced);
            const int childFlags = pathFlags & ~(kPathVerification | kPathSearchAll);
            const NodeType childType = ChildType(state);
            int score;
            ++searched;
            // 14.3 A repetition is a draw; 14.4 at the horizon the quiescence search.
            if (b.plyCount > b.reversiblePlyStart + 3 && IsRepetition()) {
                score = DrawScore();
            } else if (newDepth < 1) {
                g_assessment.pendingExtension = 0;
                AssessMoveForExtension(side, MoveTo(move), alpha, nodeType, e->score >= kHashMoveScore);
                if (searched == 1) {
                    score = -QuiescenceSearch(ply + 1, 0, -beta, -alpha, childFlags);
                } else {
                    score = -QuiescenceSearch(ply + 1, 0, -alpha - 1, -alpha, childFlags);
                    if (!s.stopCode && score > alpha && score < beta)
                        score = -QuiescenceSearch(ply + 1, 0, -beta, -score, childFlags);
                }
            } else {
                if (e->score >= kHashMoveScore) child.flags |= kPlyHashOrResearch;
                AssessMoveForExtension(side, MoveTo(move), alpha, nodeType, e->score >= kHashMoveScore);
                // 14.5 The first move with the full window; a single reply to check, or
                // one the table marked, is extended.
                if (searched == 1) {
                    int childFraction = fraction;
                    if (inCheck && optimistic > alpha && pessimistic < beta && (table.threat || count == 1))
                        childFraction += (e->score >= kHashMoveScore && nodeType == NodeType::Pv && extendPv) ? 24 : 16;
                    score = -AlphaBetaSearch(ply + 1, newDepth, childFraction, -beta, -alpha, childFlags, childType);
                } else {
                    // 14.6 From the fourth searched move on, a late move may be reduced; a
                    // reduced search that beats alpha, and every other later move, goes to
                    // the null window at full depth, and into the window as a PV child.
                    bool reduce = false;
                    if (searched >= 4) {
                        const LateMove late{move,
                                            ratio,
                                            inCheck,
                                            quiet,
                                            (node.flags & kPlyPvNode) && best <= -kMateBound,
                                            child.flags,
                                            g_moveGain[stack + 1],
                                            g_assessment.pendingExtension};
                        reduce = ReduceLateMove(g_engine.searchFlags, s.pruningThreshold, late);
                    }
                    score = alpha + 1;
                    if (reduce) {
                        NoteSearchEvent(SearchEvent::LateMoveReduction, ply, searched - 1);
                        child.flags |= kPlyReduced;
                        int r = newDepth;
                        if (ReduceOnePlyMore(nodeType != NodeType::Pv, e->score, child.flags,
                                             g_moveGain[stack + 1] + g_assessment.threatBalance, ratio,
                                             s.pruningThreshold))
                            r = newDepth - 1;
                        score = r < 2
                            ? -QuiescenceSearch(ply + 1, 0, -alpha - 1, -alpha, childFlags)
                            : -AlphaBetaSearch(ply + 1, r - 1, fraction, -alpha - 1, -alpha, childFlags, childType);
                        child.flags &= ~kPlyReduced;
                        if (score > alpha) child.flags |= kPlyHashOrResearch;
                    }
                    if (!s.stopCode && score > alpha) {
                        score =
                            -AlphaBetaSearch(ply + 1, newDepth, fraction, -alpha - 1, -alpha, childFlags, childType);
                        if (!s.stopCode && score > alpha && score < beta) {
                            if (g_assessment.pendingExtension < 0) g_assessment.pendingExtension = 0;
                            score =
                                -AlphaBetaSearch(ply + 1, newDepth, fraction, -beta, -score, childFlags, NodeType::Pv);
                        }
                    }
                }
            }
            // 14.7 Best score, alpha and line; a cut-off ends the loop.
            if (state == NodeType::Pv || state == NodeType::ExpectedAll) state = NodeType::ExpectedAll;
            if (inCheck && score < -kMateBound) --nonLosingReplies;
            if (score > best) {
                best = score;
                if (score > alpha) {
                    alpha = score;
                    bestMove = move;
                    EngineMove marked = static_cast<EngineMove>(move & ~kMoveGivesCheckBit);
                    if (KingInCheck(b.sideToMove)) marked |= kMoveGivesCheckBit;
                    CopyPv(ply, marked);
                    if (score >= beta) e->score = static_cast<int16_t>(std::min(depth + kHashMoveScore, 32767));
                }
            }
            UnmakeMove();
            if (s.stopCode) return 0;
            if (best >= beta) {
                cut = true;
                cutEntry = e;
                break;
            }
        }
        // 15. A node that does not iterate is done: the history update of a
        // quiet cut-off move.
        if (!iterating) {
            if (cut && cutEntry && IsQuietKind(MoveKindOf(cutEntry->move)))
                UpdateAfterCutoff(stack, depth, list, cutEntry);
            break;
        }
        // 16. Internal iterative deepening: the pass's best move leads the next
        // pass; a pass that failed low is repeated once with an open window.
        if (bestMove)
            for (MoveListEntry* e = list; e <= last; ++e)
                if ((e->move & 0x7FFF) == (bestMove & 0x7FFF)) e->score = static_cast<int16_t>(depth + kHashMoveScore);
        if (depth >= targetDepth) {
            if (cut && cutEntry && IsQuietKind(MoveKindOf(cutEntry->move)))
                UpdateAfterCutoff(stack, depth, list, cutEntry);
            break;
        }
        if (alpha <= alphaAtEntry && !lowWindowPass) {
            lowWindowPass = true;
            alpha = -kMateScore;
        } else {
            lowWindowPass = false;
            depth = depth + 1 >= targetDepth ? targetDepth : depth + 2;
            alpha = alphaAtEntry;
        }
        best = kNoMoveSearched;
        bestMove = 0;
    }

    // 17. The hash store: the bound, the kept bits and a single reply to check.
    if (best > kNoMoveSearched) {
        int bound = best >= beta ? kHashLower : best > alphaAtEntry ? kHashExact : kHashUpper;
        int bits = keepBits & kHashKeptBits;
        if (inCheck && nonLosingReplies == 1) bits |= kHashSingleReply;
        StoreHashEntry(g_hash.generation | bound | bits, best, std::clamp(depth, 0, 63), ply,
                       static_cast<EngineMove>(bestMove & ~kMoveGivesCheckBit));
        return best;
    }
    return DrawScore();
}

} // namespace quendra
