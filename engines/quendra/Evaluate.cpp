// The evaluation entry: draw shortcuts, the cache, the material table, the
// lazy estimate, the full evaluation and the scaling toward a draw.
#include "engines/quendra/EngineState.h"
#include "engines/quendra/Evaluation.h"
#include "engines/quendra/EvaluationTerms.h"
#include "engines/quendra/Geometry.h"
#include "engines/quendra/MaterialTable.h"
#include "engines/quendra/PawnShapeCache.h"

namespace quendra {

namespace {

int ClampScore(int score)
{
    return score > kStaticScoreLimit ? kStaticScoreLimit : score < -kStaticScoreLimit ? -kStaticScoreLimit : score;
}

// A drawn score that still leans to the side with more material, by one unit per pawn's worth: a
// rook ahead (640 >> 7) adds 5 to the draw score.
int DrawWithMaterial(int s) { return g_eval.drawScore[s] + ((g_board.material[s] - g_board.material[Enemy(s)]) >> 7); }

bool IsCorner(int square) { return square == 0 || square == 7 || square == 56 || square == 63; }

bool HasPawn(int colour) { return (g_board.pawnSlots[colour] & g_board.slotMask[colour]) != 0; }

// A White-view value seen from the side: negated for Black by arithmetic, as
// the side to move alternates too freely for a branch to follow it.
int FromSideView(int side, int whiteValue)
{
    // For White flip is 0 and the value passes unchanged. For Black it is -1, so the xor inverts
    // the bits and the subtraction adds one: 50 becomes -51, then -50.
    const int flip = -side;
    return (whiteValue ^ flip) - flip;
}

// Lone-king term of pawnless positions, White's view.
int PawnlessKingTerm()
{
    const int8_t* table = g_eval.loneKingTable;
    const int wk = g_board.pieceList[kWhite][0], bk = g_board.pieceList[kBlack][0];
    const int mw = g_board.material[kWhite], mb = g_board.material[kBlack];
    if (mw == mb) return table[wk] - table[bk];
    // The side ahead gains as its king comes nearer: at distance 2 White gets 100 - 32 = 68, less
    // the table value of Black's king square. If the side ahead has no more than 416, neither case
    // applies and the term is 0.
    if (mw > mb && mw > 416) return 100 - 16 * KingDistance(wk, bk) - table[bk];
    if (mb > mw && mb > 416) return table[wk] + 16 * KingDistance(wk, bk) - 100;
    return 0;
}

// Adds the enemy's hanging material to the returned score alone. Callers store the static score
// before calling, so neither the ply nor the cache holds the bonus. Scores already marked as a
// known result pass through unchanged, though the ply flag is set even then.
int CaptureBonus(int ply, int score, bool inCheck, uint32_t plyFlags)
{
    g_board.currentPly->flags |= kPlyCaptureBonusMode;
    if ((plyFlags & kPlyResultClass) || g_eval.endgameType == kEndingWrongBishop) return score;
    int bonus = g_board.hangingTotal[Enemy(g_board.sideToMove)];
    // 13 keeps the whole bonus in check at the first two plies, 12.1 halves it everywhere.
    if ((kVariant121 || ply > 2) && inCheck) bonus /= 2;
    if (bonus > 0) score += bonus;
    return ClampScore(score);
}

// 12.1's opposite-coloured bishops: each side one bishop, on squares of
// different colours, and equal phase weights of at most 8.
bool OppositeBishopsEnding()
{
    const EngineBoard& b = g_board;
    if (BishopCount(kWhite) != 1 || BishopCount(kBlack) != 1) return false;
    if (PhasePoints(kWhite) != PhasePoints(kBlack) || PhasePoints(kWhite) > 8) return false;
    const int wb = b.pieceList[kWhite][HighestSlot(b.bishopSlots[kWhite] & b.slotMask[kWhite])];
    const int bb = b.pieceList[kBlack][HighestSlot(b.bishopSlots[kBlack] & b.slotMask[kBlack])];
    return IsDark(wb) != IsDark(bb);
}

// Rook and two pawns against a rook with both pawns on one file.
bool DoubledPawnsOfRookEnding(int strong)
{
    const EngineBoard& b = g_board;
    const unsigned pawns = b.pawnSlots[strong] & b.slotMask[strong];
    if (!pawns) return false;
    // Any pawn will do: when there are just two, they share a file exactly if the file of either
    // one holds both. The file index is shifted by one in pawnFiles.
    const int file = FileOf(b.pieceList[strong][HighestSlot(pawns)]);
    return SlotCount(b.pawnFiles[strong][file + 1]) >= 2;
}

// The queen-ahead term against a bare king's side, White's view.
int QueenAheadTerm(int strong)
{
    const EngineBoard& b = g_board;
    const int weak = Enemy(strong);
    const int ks = b.pieceList[strong][0], kw = b.pieceList[weak][0];
    const int dr = RankOf(ks) > RankOf(kw) ? RankOf(ks) - RankOf(kw) : RankOf(kw) - RankOf(ks);
    const int df = FileOf(ks) > FileOf(kw) ? FileOf(ks) - FileOf(kw) : FileOf(kw) - FileOf(ks);
    // Grows as the kings approach: with kings on e1 and e8 the distance costs 14, leaving 136 less
    // the table value of the weak king's square.
    return (strong == kWhite ? 1 : -1) * (150 - 2 * dr - 2 * df - g_eval.loneKingTable[kw]);
}

} // namespace

// The caller adds the result to a score that already contains the material, so the d terms here
// cancel part of it. At phase weight 3 an eighth, a quarter or half of the material survives as
// the pawn lead goes from at most 1 to 2 and beyond; at other weights a half, three quarters or
// all. With White a pawn up, s = 40, d = -128, weight 3 and lead 1, the result is 20 + 16 - 128 =
// -92, and adding the 128 of material leaves 36.
int ScaleOppositeBishops(int positional, int phaseWeight, int materialBlackMinusWhite, int pawnLead)
{
    const int s = positional, d = materialBlackMinusWhite;
    if (phaseWeight == 3) {
        if (pawnLead <= 1) return (s >> 1) - (d >> 3) + d;
        if (pawnLead == 2) return (s >> 1) - (d >> 2) + d;
        return (s >> 1) + (d >> 1);
    }
    if (pawnLead <= 1) return (s >> 1) + (d >> 1);
    if (pawnLead == 2) return s - (s >> 2) + (d >> 2);
    return s;
}

// Lets the evaluation see that a king cannot escape a slider by stepping back along its line: a
// rook on e8 checking a king on e4 also gets e3. The signature, slot bit and count of an entry
// must change together. A call with remove = 1 undoes an earlier add only if the board has not
// changed in between.
void ToggleAttacksBehindKing(int side, int enemy, int remove)
{
    const int king = g_board.pieceList[side][0];
    AttackMap& map = g_board.attackMap[enemy];
    const unsigned checkers = map.entry[king].attackerSlots & g_board.allSliders[enemy];
    FOR_EACH_SLOT_DOWN(slot, checkers)
    {
        const int from = g_board.pieceList[enemy][slot];
        const int beyond = Step(DirectionBetween(from, king), king);
        // The king stands at the board's edge on this line, so there is no square behind it to
        // mark.
        if (beyond == 255) continue;
        AttackEntry& e = map.entry[beyond];
        const uint16_t weight = kAttackWeight[g_board.pieceKind[from]];
        const auto bit = static_cast<uint16_t>(1u << slot);
        if (remove) {
            e.attackSignature = static_cast<uint16_t>(e.attackSignature - weight);
            e.attackerSlots = static_cast<uint16_t>(e.attackerSlots & ~bit);
            --e.attackerCount;
        } else {
            e.attackSignature = static_cast<uint16_t>(e.attackSignature + weight);
            e.attackerSlots |= bit;
            ++e.attackerCount;
        }
    }
}

// Everything is summed in p from White's view and turned to the side to move only at the end. The
// trackers are cleared first because they are read back after the terms have run, here and again
// in Evaluate for the threat byte.
int EvalPositionalTerms(int s, int lazy, int strong, int endgameType)
{
    EngineBoard& b = g_board;
    const int o = Enemy(s);
    for (auto& t : g_eval.threatTrackers)
        t[0] = t[1] = 0;
    // 12.1 brings its trade term in here (through the piece term) and has no
    // threat term.
    if constexpr (kVariant121) EvalMaterialBalance();
    int p = kPlainEvaluation ? 0 : EvalKingSafety();
    if constexpr (!kVariant121) p += EvalPieceThreats();
    if constexpr (!kPlainEvaluation) p += EvalPawns(s == kWhite, s == kBlack);
    p += EvalPieces();
    b.ownAttacks = &b.attackMap[s];
    b.enemyAttacks = &b.attackMap[o];

    // A nonzero tracker costs its side a flat 24 plus the tracker's value reduced by that side's
    // shift. With 64 in White's tracker and a shift of 2, p drops by 24 + 16 = 40.
    const int t0 = g_eval.threatTrackers[kWhite][1], t1 = g_eval.threatTrackers[kBlack][1];
    if (t0) p -= 24;
    if (t1) p += 24;
    p += (t1 >> g_eval.enPriseShift[kBlack]) - (t0 >> g_eval.enPriseShift[kWhite]);

    const int weak = Enemy(strong);
    const int sign = strong == kWhite ? 1 : -1;
    if constexpr (kVariant121) {
        if (endgameType == kNormalEnding) {
            if (b.material[strong] >= b.material[weak] + 1248 && !HasPawn(weak)) {
                p += QueenAheadTerm(strong);
            } else if (OppositeBishopsEnding()) {
                // This replaces the sum instead of adding to it, so it has to follow all the terms
                // above.
                p = ScaleOppositeBishops(p, PhasePoints(kWhite), b.material[kBlack] - b.material[kWhite],
                                         PawnCount(strong) - PawnCount(weak));
            }
        } else if (endgameType == kEndingRookTwoPawnsVsRook && DoubledPawnsOfRookEnding(strong)) {
            p -= 64 * sign;
        }
    } else if (b.material[strong] == 896 && b.material[weak] == 640) {
        // The ending is recognised by its totals: 896 is a rook and two pawns (640 + 2 * 128), 640
        // a bare rook.
        p -= 64 * sign;
    } else if (b.material[strong] >= b.material[weak] + 1248 && !HasPawn(weak)) {
        p += QueenAheadTerm(strong);
    }

    if (s == kBlack) p = -p;
    // Keeps the largest and smallest positional sum seen for this side. Evaluate uses them as
    // bounds on what a full evaluation could add to the lazy score, so they must be updated after
    // p has been turned to the side's view.
    int* margins = g_eval.lazyMargins[s];
    if (p > margins[0])
        margins[0] = p;
    else if (p < margins[1])
        margins[1] = p;
    return lazy + p;
}

// Tries the cheap answers first: stalemate, cache, then the material table, which may settle the
// score, choose a special ending or only adjust lazy. What remains gets either the quick estimate
// or the full terms, then scaling and clamping. The board's hash keys, attack maps and hanging
// totals must already match the position.
int Evaluate(int ply, int mode, int alpha, int beta)
{
    EngineBoard& b = g_board;
    SearchPly* node = b.currentPly;
    const int s = b.sideToMove, o = Enemy(s);
    g_eval.evalScale[kWhite] = g_eval.evalScale[kBlack] = 16;
    g_eval.endgameType = kNormalEnding;
    // The threat byte is taken from this tracker even when the full terms are skipped, so a value
    // left by an earlier position must not survive.
    g_eval.threatTrackers[s][1] = 0;
    if (ply >= g_eval.depthLimit) mode = kEvalCaptureBonus;
    const bool inCheck = (node->flags & kPlyInCheck) != 0;
    int lazy = b.material[s] - b.material[o] + 12;

    // A king with at most five pawns and nothing to move: stalemate. The two
    // cheap tests are joined into one branch.
    if (!kPlainEvaluation && (!inCheck & (PieceCountWord(s) <= 5)) && LooksStalemated(s)) {
        node->flags |= kResultStalemate;
        node->staticEval = static_cast<int16_t>(g_eval.drawScore[s]);
        return g_eval.drawScore[s];
    }

    EvalCacheEntry* entry = nullptr;
    const uint32_t cacheIndex = b.hashKey[1] & g_eval.cacheMask;
    // Without a cache entry stays null, and the store at the end is skipped too.
    if (g_eval.cache[0]) {
        entry = &g_eval.cache[s][cacheIndex];
        // Different positions can share an index, so both keys must match before anything is taken
        // from the entry.
        if (entry->key1 == b.hashKey[0] && entry->key2 == b.hashKey[1]) {
            node->flags |= entry->flags;
            const int score = entry->scorePlus8192 - 8192;
            node->staticEval = static_cast<int16_t>(score);
            node->threatValue = static_cast<uint8_t>(entry->threatByte);
            node->threatMove = entry->mateThreat;
            // The bonus depends on the ply and on the check state, so it is worked out afresh on
            // each hit.
            return mode == kEvalCaptureBonus ? CaptureBonus(ply, score, inCheck, node->flags) : score;
        }
    }

    // A cache miss evaluates in full: the pawn-shape entry is read much later,
    // so its load starts now.
    if constexpr (!kPlainEvaluation) PrefetchPawnShape();

    const int strong = b.material[kWhite] >= b.material[kBlack] ? kWhite : kBlack;
    const int weak = Enemy(strong);
    // 12.1's trade term reaches the score only through the positional sum.
    if constexpr (!kVariant121) {
        EvalMaterialBalance();
        lazy += FromSideView(s, g_eval.materialImbalance);
    }

    uint32_t resultFlags = 0;
    int score = 0;
    bool decided = false; // the score is final: skip to storing it
    // 1888 is a queen and a rook (1248 + 640); with more on either side the table is not
    // consulted.
    if (b.material[kWhite] <= 1888 && b.material[kBlack] <= 1888) {
        for (int c = 0; c < 2; ++c)
            if (!HasPawn(c) && b.material[c] <= 416) g_eval.evalScale[c] = 0;
        const uint8_t code =
            kMaterialTable[MaterialClassOfWord(PieceCountWord(s)) * 256 + MaterialClassOfWord(PieceCountWord(o))];
        if (code & kMaterialSpecialBit) {
            int type = code & 63;
            if (type == kEndingCornerDraw) {
                // With the opponent's king in a corner the plain draw score is returned at once,
                // with no result flag and no cache store. On other squares the ending is handled
                // as a dead draw.
                if (IsCorner(b.pieceList[o][0])) {
                    score = g_eval.drawScore[s];
                    node->threatValue = 0;
                    node->staticEval = static_cast<int16_t>(score);
                    return mode == kEvalCaptureBonus ? CaptureBonus(ply, score, inCheck, node->flags) : score;
                }
                type = kEndingDeadDraw;
            }
            if (kPlainEvaluation && type != kEndingDeadDraw) type = kNormalEnding;
            g_eval.endgameType = type;
            if (type == kEndingDeadDraw) {
                score = DrawWithMaterial(s);
                resultFlags |= kResultDeadDraw;
                decided = true;
            } else {
                int v = 0;
                switch (type) {
                case kEndingWrongBishop:
                case kEndingLoneKingWrongBishop:
                    // The ending functions judge from the strong side's view, hence the sign
                    // change below when the other side is to move. They may also lower the scales
                    // or set a draw flag, which makes the score final.
                    v = EvalWrongBishopRookPawns(s, strong, g_eval.evalScale, resultFlags);
                    if (b.material[weak] == 0) g_eval.endgameType = kEndingLoneKing;
                    break;
                case kEndingQueenVsPawn: v = EvalQueenVsPawn(s, strong, resultFlags); break;
                case kEndingRookPawnVsRook: v = EvalRookPawnVsRook(s, strong, g_eval.evalScale); break;
                case kEndingBishopPawnVsMinor: v = EvalBishopPawnVsMinor(s, strong, g_eval.evalScale); break;
                default: break;
                }
                if (resultFlags & kResultDrawBit) {
                    score = DrawWithMaterial(s);
                    decided = true;
                } else {
                    lazy += s == strong ? v : -v;
                }
            }
        } else {
            // The low six bits hold a balance for the side to move with 32 as the neutral value:
            // 40 adds (40 - 32) * 16 = 128, one pawn.
            lazy += ((code & 63) - 32) * 16;
            // With search flag 25 (12.1's default) a pawnless drawish balance the
            // root already had keeps its full evaluation.
            const bool rootBalance = (g_engine.searchFlags & kFlagKeepRootDrawishBalance) &&
                ((b.material[kWhite] == g_eval.rootMaterial[kWhite] &&
                  b.material[kBlack] == g_eval.rootMaterial[kBlack]) ||
                 (node->flags & kPlyPvNode));
            if ((code & kMaterialPawnlessDrawBit) && !HasPawn(kWhite) && !HasPawn(kBlack) && b.hangingTotal[o] == 0 &&
                !rootBalance)
                g_eval.evalScale[kWhite] = g_eval.evalScale[kBlack] = 0;
        }
        // With both scales at 0 no score could survive for either side, so the terms are skipped
        // and the draw score is returned without being cached.
        if (!decided && g_eval.evalScale[kWhite] == 0 && g_eval.evalScale[kBlack] == 0) {
            score = DrawWithMaterial(s);
            node->threatValue = 0;
            node->staticEval = static_cast<int16_t>(score);
            if (mode == kEvalCaptureBonus) return CaptureBonus(ply, score, inCheck, node->flags);
            if (mode > 0) node->flags |= kPlyShallower;
            return score;
        }
        if (!decided && !HasPawn(kWhite) && !HasPawn(kBlack)) {
            const int term = PawnlessKingTerm();
            lazy += s == kWhite ? term : -term;
        }
    }

    if (!decided) {
        lazy += (b.hangingTotal[o] >> g_eval.enPriseShift[o]) - (b.hangingTotal[s] >> g_eval.enPriseShift[s]);
        const int parentScore = node > b.searchStack ? (node - 1)->staticEval : 0;
        // The parent's score is from the opponent's view, so it is negated, and the gain of the
        // last move is taken off as well. With a parent score of 40 and a gain of 128 the estimate
        // is 16 - 40 - 128 = -152. At the bottom of the stack there is no parent and 0 is used.
        const int quick = 16 - parentScore - b.lastMoveGain;
        const int type = g_eval.endgameType;
        const int* margins = g_eval.lazyMargins[s];
        // In check the estimate is always taken in these modes. Otherwise the window must be out
        // of reach: with lazy 50, an upper margin of 140 and alpha 200, even the best sum seen
        // gives only 190. The lazy score merely decides this; quick is what is returned.
        if (mode <= 0 &&
            (inCheck || (type < kEndingLoneKing && (lazy + margins[0] <= alpha || lazy + margins[1] >= beta)))) {
            score = quick;
        } else {
            resultFlags |= kPlyFullEvaluation;
            const bool behindKing = (b.attackMap[o].entry[b.pieceList[s][0]].attackerSlots & b.allSliders[o]) != 0;
            // The added attacks exist only for the terms below. The matching call after them must
            // run on every path, or the board's attack map would stay altered for the search.
            if (behindKing) ToggleAttacksBehindKing(s, o, 0);
            if (type <= kNormalEnding) {
                score = EvalPositionalTerms(s, lazy, strong, type);
            } else if (type == kEndingLoneKing || type == kEndingLoneKingWrongBishop) {
                score = lazy + EvalKingEndgame(s, strong, type);
                // 13 sets the known result only with the stronger side to move.
                if (ply > 5 && ply >= g_eval.iterationDepth && (kVariant121 || s == strong) &&
                    b.material[strong] - b.hangingTotal[strong] >= b.material[weak] + 640 &&
                    g_eval.rootMaterial[strong] < g_eval.rootMaterial[weak] + 640) {
                    if (score > 1000)
                        resultFlags |= kResultKnownWin;
                    else if (score < -1000)
                        resultFlags |= kResultKnownLoss;
                }
            } else if (type == kEndingPawns) {
                score = EvalPawnEnding(s, lazy, strong, weak, resultFlags);
            } else {
                score = EvalKingPawnKing(strong, resultFlags, b.attackMap[strong]);
            }
            if (behindKing) ToggleAttacksBehindKing(s, o, 1);
        }
        if (!(resultFlags & kPlyResultClass)) {
            // The scale belongs to the side the score favours, measured against the draw score. 16
            // leaves a score whole, 8 turns 200 into 100, and 0 removes it. Known results are
            // exempt, so their size is kept.
            const int scale = g_eval.evalScale[score > g_eval.drawScore[s] ? s : o];
            score = (score * scale) >> 4;
        }
        // The ending functions called above can also find a draw, which overrides whatever score
        // they returned.
        if (resultFlags & kResultDrawBit) score = DrawWithMaterial(s);
    }

    score = ClampScore(score);
    node->staticEval = static_cast<int16_t>(score);
    node->threatValue = static_cast<uint8_t>(g_eval.threatTrackers[s][1] >> 3);
    node->flags |= resultFlags;
    // Only full evaluations are stored. The quick estimate depends on the parent and the last
    // move, so it would be wrong for the same position reached by another path.
    if (entry && (resultFlags & kPlyFullEvaluation)) {
        NoteEvalCacheWrite(s, cacheIndex);
        entry->key1 = b.hashKey[0];
        entry->key2 = b.hashKey[1];
        entry->flags = static_cast<uint16_t>(node->flags & kPlyCachedEvaluationFlags);
        // The offset matches the subtraction on a cache hit. With scores held within 7000 either
        // way, the stored value runs from 1192 to 15192 and fits the 16-bit field.
        entry->scorePlus8192 = static_cast<int16_t>(score + 8192);
        entry->threatByte = node->threatValue;
        entry->mateThreat = node->threatMove;
    }
    if (mode != kEvalCaptureBonus) return score;
    return CaptureBonus(ply, score, inCheck, node->flags);
}

} // namespace quendra
