#include <algorithm>

#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/ChildPrefetch.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/Evaluation.h"
#include "engines/quendra/EvaluationTerms.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/MakeMove.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveOrdering.h"
#include "engines/quendra/Search.h"

namespace quendra {

namespace {

// Level tables by -qdepth.
constexpr int kEvasionLimit[6] = {15, 15, 4, 3, 2, 1};
constexpr int kQuietCheckBonus[6] = {152, 152, 88, 88, 56, 56};

int EvasionLimit(int qdepth) { return -qdepth < 6 ? kEvasionLimit[-qdepth] : 0; }
int QuietCheckBonus(int qdepth) { return -qdepth < 6 ? kQuietCheckBonus[-qdepth] : 56; }

bool HasPawnsOnSeventh(int side)
{
    const EngineBoard& b = g_board;
    const int seventh = side == kWhite ? 6 : 1;
    return (b.pawnsOnRank[side][seventh] & b.pawnSlots[side] & b.slotMask[side]) != 0;
}

// The colour's pieces besides pawns and king.
int PiecesOf(int colour)
{
    const EngineBoard& b = g_board;
    return SlotCount(b.slotMask[colour] & ~b.pawnSlots[colour] & ~1u);
}

int CapturedValue(EngineMove move)
{
    const EngineBoard& b = g_board;
    const int kind = MoveKindOf(move);
    if (kind == kMoveEnPassant) return kPieceValue[kPawn];
    return kPieceValue[b.pieceKind[MoveTo(move)]];
}

} // namespace

// The quiescence search, below the alpha-beta search's horizon (qdepth 0,
// -1, ...). Its steps:
//  1. node entry;
//  2. in check: the replies, or mated; ten checks in a row by the same side
//     make a perpetual-check candidate;
//  3. fifty-move draw, mate-distance bounds, selective depth, ply horizon;
//  4. hash probe at the first two levels;
//  5. stand pat (the static evaluation): a result class or the capture-bonus
//     mode ends the node;
//  6. in check: search every reply (counter mode) or stand on an estimate,
//     and mark an easy escape on the path; not in check: threats against the
//     side lower the stand pat or make the node search all moves;
//  7. which moves: captures, with quiet checks or pushes to the seventh rank
//     near the root's material;
//  8. the stand-pat cut-off and the move list;
//  9. the move loop: whether a move is worth searching (counter mode, mate
//     threat, score, delta gain, check, repetition), make it, search it with
//     a null window after the first, best and alpha;
// 10. the result: a perpetual-check candidate halves a winning score; level
//     0 stores its best move.
int QuiescenceSearch(int ply, int qdepth, int alpha, int beta, int pathFlags)
{
    EngineBoard& b = g_board;
    SearchState& s = g_search;
    // 1. Node entry.
    if (EnterNode(ply)) return 0;
    const int stack = ply - 1;
    SearchPly& node = *b.currentPly;
    const SearchPly& parent = *(&node - 1);
    const int side = b.sideToMove;
    const int opponent = Enemy(side);
    const bool inCheck = KingInCheck(side) != 0;
    const int sideBit = side + 1;
    const int opponentBit = opponent + 1;
    int count = 0;
    int evasionInfo = 0;
    bool perpetualCandidate = false;
    // 2. In check: the replies now.
    if (inCheck) {
        node.flags |= kPlyInCheck;
        count = GenerateEvasions(stack, 1, &evasionInfo);
        if (count == 0 && !MoveStackFull(stack)) return MatedIn(ply);
        const int bit = ((ply - 1) / 2) & 31;
        s.inCheckHistory[side] |= 1u << bit;
        if (bit >= 9) {
            const uint32_t ten = 0x3FFu << (bit - 9);
            if ((s.inCheckHistory[side] & ten) == ten) perpetualCandidate = true;
        }
    } else {
        s.inCheckHistory[side] &= ~(1u << (((ply - 1) / 2) & 31));
        b.listStart[stack + 1] = b.listStart[stack];
    }
    // 3. Fifty-move draw, mate-distance bounds, the ply horizon.
    if (int score = 0; DrawOrMateDistanceCut(ply, alpha, beta, &score)) return score;
    if (ply > s.selectiveDepth) s.selectiveDepth = ply;
    if (ply >= s.plyHorizon) return Evaluate(ply, kEvalCaptureBonus, alpha, beta);
    int alphaBeforeLoop = alpha;
    uint16_t keepBits = 0;
    EngineMove hashMove = 0;
    // 4. Hash probe, at levels 0 and -1 only.
    if (qdepth >= -1) {
        int score = 0, depth = 0;
        const int flags = ProbeHashEntry(&score, &depth, ply, &hashMove);
        if (flags) {
            keepBits = static_cast<uint16_t>(flags & kHashKeptBits);
            s.pv[ply][0] = hashMove;
            s.pv[ply][1] = 0;
            const int bound = flags & kHashExact;
            if (bound == kHashExact) return score;
            if (bound == kHashLower) {
                if (score >= beta) return score;
                alpha = std::max(alpha, score);
            }
            if (bound == kHashUpper) {
                if (score <= alpha) return score;
                beta = std::min(beta, score);
            }
        } else {
            hashMove = 0;
        }
    }
    // 5. Stand pat.
    // A hash move is usually tried first: its child's entries load while
    // this node evaluates and generates its moves.
    if (hashMove) PrefetchChildEntries(hashMove, qdepth >= 0);
    int standPat = Evaluate(ply, qdepth, alpha, beta);
    if (node.flags & (kPlyResultClass | kPlyCaptureBonusMode)) return standPat;

    // 6. Check and threats: counter mode searches every move until one holds.
    int counterMode = 0;
    int best = kNoMoveSearched;
    int estimate = kNoStandPat;
    bool searchAll = (pathFlags & kPathSearchAll) != 0;
    if (inCheck) {
        if (standPat > alpha) {
            counterMode = 1;
        } else if (!(pathFlags & (opponentBit | kPathFullWidthCount)) &&
                   (MateThreatAgainst(node.flags, opponent) || MateThreatAgainst(parent.flags, opponent) ||
                    (HasPawnsOnSeventh(side) && PawnPromotionThreat(opponent, qdepth, alpha - standPat + 1)) ||
                    (b.hangingTotal[opponent] && alpha < b.hangingTotal[opponent] + standPat &&
                     ThreatsExceedMargin(opponent, alpha - standPat + 1)) ||
                    (PhaseValue(side) >= 13 && DetectKingMateThreat(opponent)))) {
            counterMode = 2;
        } else {
            best = estimate = standPat - b.hangingTotal[side] - 1;
        }
        const bool distant = (evasionInfo & (kEvasionDoubleCheck | kEvasionDistantSlider)) != 0;
        const bool easyEscape =
            !(pathFlags & sideBit) && count > EvasionLimit(qdepth) && !distant && !MateThreatAgainst(node.flags, side);
        if (easyEscape) {
            if (PhaseValue(opponent) < 13 || (node.flags & kPlyFullEvaluation) || !DetectKingMateThreat(side)) {
                pathFlags |= sideBit;
                NoteSearchEvent(SearchEvent::CheckEscapeBit, ply, count);
            }
        }
    } else {
        int threat = 0;
        if (standPat > alpha) {
            threat = node.threatValue * 8;
            if (!(node.flags & kPlyFullEvaluation)) {
                if (standPat - 1120 < beta && HasPawnsOnSeventh(opponent))
                    threat = std::max(threat, PawnPromotionThreat(side, qdepth, standPat - beta));
                if (b.hangingTotal[side] && standPat - b.hangingTotal[side] < beta)
                    threat = std::max(threat, ThreatsExceedMargin(side, standPat - beta));
                // 12.1 looks for mate threats also against two minor pieces or a rook and a minor.
                const int attackers = PhaseValue(opponent);
                const bool strongAttack = attackers >= 13 || (kVariant121 && attackers >= 8 && PiecesOf(opponent) >= 2);
                if (strongAttack && !MateThreatAgainst(parent.flags, side)) DetectKingMateThreat(side);
            }
            const bool narrowed = (pathFlags & (sideBit | kPathFullWidthCount)) != 0;
            if (MateThreatAgainst(node.flags, side)) {
                if (!(MateThreatAgainst(parent.flags, side) && (threat == 0 || standPat - threat >= beta))) {
                    if (narrowed)
                        standPat -= threat / 4 + 416;
                    else
                        searchAll = true;
                }
            } else if (threat > 0 && standPat - threat < beta) {
                if (narrowed)
                    standPat -= threat / 4;
                else
                    searchAll = true;
            }
        }
    }

    // 7. Quiet checks or seventh-rank pushes join the captures near the root's
    // material, unless the opponent stood pat or escaped easily.
    int tacticalFlags = kTacticalCaptures;
    if (!(pathFlags & opponentBit) && b.material[side] <= g_eval.rootMaterial[side]) {
        const bool add = qdepth >= -3 || (qdepth >= -5 && MatingNetAgainst(node.flags, opponent)) ||
            (qdepth >= -7 && MateThreatAgainst(node.flags, opponent)) ||
            (qdepth >= -7 && !(node.flags & kPlyFullEvaluation) && DetectKingMateThreat(opponent));
        if (add) {
            tacticalFlags = (pathFlags & kPathFullWidthCount) ? kTacticalQuietChecks : kTacticalSeventhRankPushes;
            g_quietCheckBonus = QuietCheckBonus(qdepth);
        }
    }
    // 8. Stand-pat cut-off, then the list: captures, or every move.
    if (!inCheck) {
        if (!searchAll) {
            if (standPat >= beta) return standPat;
            count = GenerateTacticalMoves(stack, tacticalFlags);
            if (count == 0) return standPat;
            if (standPat > alpha) {
                alpha = standPat;
                pathFlags |= sideBit;
            }
            best = standPat;
            estimate = standPat;
        } else {
            count = GenerateAllMoves(stack, tacticalFlags);
            if (count == 0) return MoveStackFull(stack) ? standPat : DrawScore();
            counterMode = 1;
            pathFlags = (pathFlags & ~kPathFullWidthCount) | std::min((pathFlags & kPathFullWidthCount) + 4, 12);
            best = kNoMoveSearched;
            estimate = kNoStandPat;
        }
    } else if (counterMode) {
        best = kNoMoveSearched;
        estimate = kNoStandPat;
    }
    alphaBeforeLoop = alpha;
    int childFlags = pathFlags & ~(kPathVerification | kPathSearchAll);
    const bool rememberThreat = !(childFlags & opponentBit) && !MateThreatAgainst(node.flags, opponent) &&
        MateThreatAgainst(parent.flags, opponent);
    const int lastTarget = node.move && node.move != kNullMove ? MoveTo(node.move) : -1;

    // 9. The move loop.
    MoveListEntry* list = b.moveStack + b.listStart[stack];
    MoveListEntry* last = list + count - 1;
    if (hashMove)
        for (MoveListEntry* e = list; e <= last; ++e)
            if ((e->move & 0x7FFF) == (hashMove & 0x7FFF)) e->score = kHashMoveScore;
    EngineMove bestMove = 0;
    int searched = 0;
    int nonLosingReplies = count;
    const int deltaDepth = g_engine.searchParameters[1];
    for (MoveListEntry* e = list; e <= last; ++e) {
        BringToFront(e, BestEntry(e, last));
        const EngineMove move = e->move;
        const int kind = MoveKindOf(move);
        const bool checkMark = (move & kMoveGivesCheckBit) != 0;
        bool search = counterMode != 0 || (rememberThreat && MoveTo(move) == lastTarget);
        if (!search && (node.flags & kPlyThreatMove) && (node.threatMove & 0xFFF) == (move & 0xFFF)) search = true;
        // Combined without branches: whether the score test or the check
        // mark decides is hard to predict.
        if (!search) search = ((e->score >= 0) | inCheck) & ((standPat + e->score > alpha) | checkMark);
        if (!search && qdepth >= deltaDepth && !IsQuietKind(kind)) {
            int gain;
            if (kind == kMovePromoteQueen)
                gain = kPieceValue[b.pieceKind[MoveTo(move)]] + 1056;
            else if (IsPromotionKind(kind))
                gain = kPieceValue[b.pieceKind[MoveTo(move)]] - 64;
            else {
                gain = CapturedValue(move) + 64;
                const int victim = kind == kMoveEnPassant ? MoveTo(move) - PawnForward(side) : MoveTo(move);
                if (b.pieceKind[victim] == kPawn && RelativeRank(opponent, victim) == 6) gain += 256;
            }
            if (standPat + gain > alpha || checkMark) {
                const int e1 = std::max(std::min(e->score - b.hangingTotal[side] + b.hangingTotal[opponent] -
                                                     b.enPriseLoss[MoveTo(move)] + b.enPriseLoss[MoveFrom(move)],
                                                 gain),
                                        static_cast<int>(e->score));
                // Without branches, as for the score-or-check test above.
                search = (e1 >= 0) & ((standPat + e1 > alpha) | checkMark);
            }
        }
        // 12.1 tries every capture of a lone piece of the opponent while its own
        // stand-pat is modest.
        if (kVariant121 && !search && qdepth >= deltaDepth && (kind & 4) && standPat < 416 && e->score > -224 &&
            CapturedValue(move) != kPieceValue[kPawn] && PiecesOf(opponent) == 1)
            search = true;
        if (!search && IsQuietKind(kind) && b.plyCount > b.reversiblePlyStart + 2 && DrawScore() > best &&
            MoveRepeatsPosition(move))
            search = true;
        if (!search) {
            if (estimate > kNoStandPat) best = std::max(best, std::min(alpha, estimate + e->score));
            continue;
        }
        // Quiescence nodes probe the table only at their first two levels (0 and -1).
        PrefetchChildEntries(move, qdepth >= 0);
        MakeMove(move);
        if (KingInCheck(side)) {
            UnmakeMove();
            continue;
        }
        int score;
        if (b.plyCount > b.reversiblePlyStart + 3 && IsRepetition()) {
            score = DrawScore();
        } else if (searched == 0) {
            score = -QuiescenceSearch(ply + 1, qdepth - 1, -beta, -alpha, childFlags);
        } else {
            score = -QuiescenceSearch(ply + 1, qdepth - 1, -alpha - 1, -alpha, childFlags);
            if (!s.stopCode && score > alpha && score < beta)
                score = -QuiescenceSearch(ply + 1, qdepth - 1, -beta, -score, childFlags);
        }
        ++searched;
        if (inCheck && score < -kMateBound) --nonLosingReplies;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                if (score > kNoStandPat) {
                    childFlags |= sideBit;
                    counterMode = 0;
                }
                EngineMove marked = static_cast<EngineMove>(move & ~kMoveGivesCheckBit);
                if (KingInCheck(b.sideToMove)) marked |= kMoveGivesCheckBit;
                bestMove = marked;
                CopyPv(ply, marked);
            } else if (counterMode && score > kNoStandPat) {
                --counterMode;
            }
        }
        UnmakeMove();
        if (s.stopCode) return 0;
        if (best >= beta) break;
    }
    // 10. The result.
    if (best > kNoMoveSearched) {
        if (perpetualCandidate && best > DrawScore() && best < -kNoStandPat) return best / 2;
        if (qdepth != 0 || !bestMove) return best;
        int bound = best >= beta ? kHashLower : best > alphaBeforeLoop ? kHashExact : kHashUpper;
        int bits = keepBits;
        if (inCheck && nonLosingReplies == 1) bits |= kHashSingleReply;
        StoreHashEntry(g_hash.generation | bound | bits, best, 0, ply, static_cast<EngineMove>(bestMove & 0x7FFF));
        return best;
    }
    return DrawScore();
}

} // namespace quendra
