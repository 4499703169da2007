// Evaluators of the special endings named by the material table, and the
// cheap stalemate test.
#include <cstdlib>

#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/Evaluation.h"
#include "engines/quendra/EvaluationTerms.h"
#include "engines/quendra/Geometry.h"
#include "engines/quendra/MaterialTable.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/EvaluationTables.h"

namespace quendra {

// Returns 1 when neither the king nor a pawn of the side seems to have a move. Slots other than
// the king's are all tried as pawns, so the answer means something only for a side with just king
// and pawns. Pins and checks are not looked at. An unattacked king target counts as a flight
// square even when the side's own pawn stands on it, so the test errs towards 0 there.
int LooksStalemated(int side)
{
    const EngineBoard& b = g_board;
    const int enemy = Enemy(side);
    const AttackMap& theirs = b.attackMap[enemy];
    for (const uint8_t* t = kGeometry.kingTargets[b.pieceList[side][0]]; *t != 255; ++t)
        if (theirs.entry[*t].attackSignature == 0) return 0;
    FOR_EACH_SLOT_DOWN(slot, b.slotMask[side] & ~1u)
    {
        const int sq = b.pieceList[side][slot];
        if (b.pieceKind[sq + PawnForward(side)] == kEmpty) return 0;
        for (int i = 0; i < 2; ++i) {
            const int t = kGeometry.pawnCaptures[side][sq][i];
            if (t == 255) continue;
            // Square 0 doubles as "no en passant", so the field must be tested for non-zero before
            // the comparison.
            if (b.pieceColour[t] == enemy || (b.enPassantSquare && t == b.enPassantSquare)) return 0;
        }
    }
    return 1;
}

namespace {

// Square of the live piece in the highest of the given slots, or -1 when none is live. The result
// may index a board array only after that -1 is ruled out, by a test or by the known material.
int HighestPieceOf(int colour, unsigned kindSlots)
{
    const unsigned live = kindSlots & g_board.slotMask[colour];
    return live ? g_board.pieceList[colour][HighestSlot(live)] : -1;
}

// The colour's pawn nearest its promotion square.
int MostAdvancedPawn(int colour)
{
    int best = -1;
    FOR_EACH_SLOT_DOWN(slot, g_board.pawnSlots[colour] & g_board.slotMask[colour])
    {
        const int sq = g_board.pieceList[colour][slot];
        // The strict comparison keeps the pawn met first when two are equally far advanced.
        // Without pawns the result stays -1, which callers pass straight to FileOf or
        // RelativeRank, so they need at least one pawn.
        if (best < 0 || RelativeRank(colour, sq) > RelativeRank(colour, best)) best = sq;
    }
    return best;
}

bool Attacks(int colour, int square) { return g_board.attackMap[colour].entry[square].attackSignature != 0; }

} // namespace

// Judges a bishop that cannot control the corner where its rook pawns promote. The return value is
// 0 on each path; the verdict travels through scales[strong] and flags, and an early return leaves
// the scale as it came in.
int EvalWrongBishopRookPawns(int side, int strong, int* scales, uint32_t& flags)
{
    const EngineBoard& b = g_board;
    const int weak = Enemy(strong);
    const uint8_t* files = b.pawnFiles[strong];
    bool onlyA = files[1] != 0, onlyH = files[8] != 0;
    for (int f = 0; f < 8; ++f) {
        // Entry f + 1 holds the count for file f. One pawn on another file clears both flags, and
        // pawns on both edge files clear each other's.
        if (!files[f + 1]) continue;
        onlyA = onlyA && f == 0;
        onlyH = onlyH && f == 7;
    }
    if (!onlyA && !onlyH) return 0;
    const int corner = MakeSquare(onlyA ? 0 : 7, strong == kWhite ? 7 : 0);
    const int bishop = HighestPieceOf(strong, b.bishopSlots[strong]);
    if (bishop < 0 || IsDark(bishop) == IsDark(corner)) return 0;
    int d = KingDistance(b.pieceList[weak][0], corner);
    // The weak king is on the corner or beside it and cannot be driven off. The drawn flag needs a
    // weak side without material, whereas the zero scale applies in either case.
    if (d < 2) {
        if (b.material[weak] == 0) flags |= kResultDrawnEnding;
        scales[strong] = 0;
        return 0;
    }
    if (side == weak) --d;
    const int pawn = MostAdvancedPawn(strong);
    // The pawn arrives before the king. With the weak king 3 from the corner and on move, d is 2;
    // a pawn on relative rank 4 still needs 3 steps, so the test goes on.
    if (d > 7 - RelativeRank(strong, pawn)) return 0;
    const int e = d - KingDistance(b.pieceList[strong][0], corner);
    if (e > 0) return 0;
    // Here e is zero or negative, the weak king's lead in the race to the corner. A lead of 0, 1,
    // 2 or 3 gives scale 9, 7, 5 or 3, and a larger one gives 1.
    scales[strong] = e >= -3 ? 2 * e + 9 : 1;
    return 0;
}

// Returns a score that grows as the strong king gets nearer the promotion square than the weak
// one, or sets the drawn flag and returns 0. The draw is considered only for a pawn one step from
// promotion, and then only on a rook or bishop file. The score is not turned to the side to move.
int EvalQueenVsPawn(int side, int strong, uint32_t& flags)
{
    const EngineBoard& b = g_board;
    const int weak = Enemy(strong);
    const int p = MostAdvancedPawn(weak);
    const int t = MakeSquare(FileOf(p), weak == kWhite ? 7 : 0);
    const int ks = b.pieceList[strong][0], kw = b.pieceList[weak][0];
    const int q = HighestPieceOf(strong, b.queenSlots[strong]);
    const int base = 2 * (ManhattanDistance(kw, t) - ManhattanDistance(ks, t));
    if (RelativeRank(weak, p) != 6 || q < 0) return base;
    if (b.pieceKind[t] == kQueen) return base + 96;
    const int file = FileOf(p);
    const bool cf = file == 2 || file == 5;
    const bool weakOnT = b.pieceKind[t] != kEmpty && b.pieceColour[t] == weak;
    const bool strongToMove = side == strong;
    const bool corner = kw == 0 || kw == 7 || kw == 56 || kw == 63;
    // The weak side does not hold the promotion square. Only a bishop pawn whose king is exactly
    // two squares away can still pass the inner test and go on to the drawing rules.
    if (!Attacks(weak, t) && !weakOnT && (Attacks(strong, p) || Attacks(strong, t) || KingDistance(kw, t) != 2)) {
        if (!cf || KingDistance(kw, t) != 2 || (strongToMove && !corner) || (strongToMove && Attacks(strong, t)))
            return base + 32;
    }
    int a = 0;
    if (weakOnT) {
        a = 1;
    } else if (IsPinnedToKing(strong, p)) {
        a = 1;
    } else if (strongToMove && (b.attackMap[strong].entry[ks].attackerSlots & b.slotBitOfSquare[q])) {
        // Both kings lie in the same direction from the queen with nothing between them, so the
        // strong king can step off the line and uncover a check, which gains a move.
        const int d = DirectionBetween(ks, q);
        if (IsLine(d) && DirectionBetween(kw, q) == d) a = LineIsClear(kw, ks);
    }
    // n counts the tempi credited to the strong king, from 0 to 2. The distance tests below
    // subtract it, so a king one square too far still wins with a tempo in hand.
    int n = a + (strongToMove || Attacks(strong, kw) ? 1 : 0);
    if (file == 0 || file == 7) {
        const int m = n + (weakOnT ? 1 : 0);
        if (KingDistance(ks, t) - m < 4 && ManhattanDistance(ks, t) - 2 * m < 6) return base;
    } else if (!cf) {
        return base;
    } else if (FileOf(kw) <= 1 || FileOf(kw) >= 6) {
        if (kCentrality[kw] == 1) {
            // The square two ranks above (below) the defending king; off the
            // board it never counts.
            if (RankOf(kw) == 0 && KingDistance(p, q) >= 2) {
                if (RankOf(q) == 1 && KingDistance(kw + 16, ks) < 3) ++n;
            } else if (RankOf(q) == 6 && RankOf(kw) >= 2 && KingDistance(kw - 16, ks) < 3) {
                ++n;
            }
        }
        if (KingDistance(p, ks) - n < 2) return base;
    } else if (KingDistance(t, ks) - n < 4) {
        return base;
    }
    flags |= kResultDrawnEnding;
    return 0;
}

int EvalRookPawnVsRook(int side, int strong, int* scales)
{
    const EngineBoard& b = g_board;
    const int weak = Enemy(strong);
    const int pawnSquare = MostAdvancedPawn(strong);
    // Mirrors the board so that the pawn moves up and stands on files 0 to 3; the literal squares,
    // files and ranks below are all in this frame. A black pawn on g3 (22) becomes 22 ^ 56 ^ 7 =
    // 41, b6. Board arrays must still be indexed with unmirrored squares.
    const int flipRank = strong == kBlack ? 56 : 0;
    const int flipFile = FileOf(pawnSquare) >= 4 ? 7 : 0;
    auto transform = [&](int sq) { return sq ^ flipRank ^ flipFile; };
    const int P = transform(pawnSquare);
    const int pf = FileOf(P), pr = RankOf(P);
    const int t = MakeSquare(pf, 7);
    const int ks = transform(b.pieceList[strong][0]), kw = transform(b.pieceList[weak][0]);
    const int rs = transform(HighestPieceOf(strong, b.rookSlots[strong]));
    const int rw = transform(HighestPieceOf(weak, b.rookSlots[weak]));
    const int fd = std::abs(pf - FileOf(kw));
    const bool toMove = side == strong;
    const bool inCheck = (b.currentPly->flags & kPlyInCheck) != 0;
    int scale = scales[strong];

    // The scaling rules presume that the weak side is not about to lose material, so they are
    // skipped when something of it hangs.
    if (b.hangingTotal[weak] == 0) {
        bool cornerRules = kw == t;
        if (!cornerRules) {
            if (fd < 2 && RankOf(kw) > pr && KingDistance(kw, t) < KingDistance(ks, t)) {
                // The strong rook is shut in before its own pawn on the seventh, and the weak rook
                // holds the file from behind. Unless the strong king is near enough to free it,
                // the scale drops to 1.
                cornerRules = true;
            } else if (rs == t && pr == 6 && (kw == 54 || kw == 55) && FileOf(rw) == pf) {
                if (KingDistance(ks, P) >= (RankOf(rw) >= 3 ? 3 : 2)) scale = 1;
            }
        }
        if (cornerRules) {
            // The reductions compound. A scale of 64 with a b-pawn on the sixth, the weak king on
            // the promotion square, the weak rook on rank 0 and weak to move goes 64, 32, 8, 4.
            if (pf < 2) scale /= 2;
            if (pr == 5) {
                if (RankOf(rw) != 0 && !toMove && std::abs(FileOf(rw) - pf) >= 3) scale /= 2;
                if (RankOf(rw) == 0) scale /= 4;
            }
            // The weak rook bars the rank just ahead of the pawn while the strong king is still
            // below it.
            if (pr < 5 && RankOf(rw) == pr + 1 && pr + 1 > RankOf(ks)) scale /= 2;
            if (pr > 4 && kw == t && RankOf(rw) == 0 && !(toMove && !inCheck && KingDistance(P, ks) < 2)) scale /= 2;
        }
    }
    const int rookFileGap = std::abs(FileOf(rw) - pf);
    const int base = (-16 - KingDistance(P, rw) - rookFileGap) * 4;
    int v = base + (FileOf(kw) > pf ? 16 : 4) * fd + 4 * (RankOf(ks) - pr);
    if (FileOf(rw) == pf && RankOf(rw) < pr) v -= 16;
    if (fd >= 3) {
        if (pf >= 1) {
            if (KingDistance(P, ks) < 3) {
                v += 8 * fd;
                // As fd is at least 3 here, the exception bites only for a b-pawn no further than
                // rank 3 with the weak king exactly three files off.
                if (!(pr <= 3 && fd < (pf == 1 ? 4 : 3))) {
                    v += 64;
                    if (pr == 6 && RankOf(rs) == 3) v += 128;
                }
            } else {
                // Indexed by pawn file; entry 0 is not reached because the rook pawn has its own
                // branch with a limit of 5.
                constexpr int kThreshold[4] = {5, 4, 3, 3};
                if (fd >= kThreshold[pf]) v += 128;
            }
        } else if (fd >= 5) {
            v += 128;
        }
    }
    if (rookFileGap >= 3 &&
        ((FileOf(rw) < pf && FileOf(kw) > FileOf(ks)) || (FileOf(rw) > pf && FileOf(kw) < FileOf(ks))))
        v -= 8 * rookFileGap;
    if (pf == 0) {
        v -= 64;
        if (pr == 6) {
            if (rs == t) scale /= 4;
            // The king in front of its rook pawn gets out only if its rook holds the neighbouring
            // file and the weak king is far enough away.
            if (ks == t && !(FileOf(rs) == 1 && ManhattanDistance(ks, kw) > 3)) scale /= 4;
        }
    }
    // The divisions can round down to 0, which would wipe out the score, so the scale is kept at 1
    // or more.
    scales[strong] = scale < 1 ? 1 : scale;
    return v;
}

int EvalBishopPawnVsMinor(int /*side*/, int strong, int* scales)
{
    const EngineBoard& b = g_board;
    const int weak = Enemy(strong);
    const int pawn = MostAdvancedPawn(strong);
    const int kw = b.pieceList[weak][0];
    const int bishop = HighestPieceOf(strong, b.bishopSlots[strong]);
    if (FileOf(kw) == FileOf(pawn) && RelativeRank(strong, kw) > RelativeRank(strong, pawn)) {
        // A king ahead of the pawn on a square of the other colour can never be attacked by the
        // bishop. On the bishop's own colour the blockade is trusted only up to relative rank 5.
        if (IsDark(kw) != IsDark(bishop) || RelativeRank(strong, kw) <= 5) {
            scales[strong] = 0;
            return 0;
        }
    }
    // Beyond this point the weak bishop's square is used without a test for -1, so only material
    // that includes a bishop may pass.
    if (PieceCountWord(weak) != (1u << 6)) return 0;
    const int weakBishop = HighestPieceOf(weak, b.bishopSlots[weak]);
    if (IsDark(weakBishop) == IsDark(bishop)) return 0;
    if (RelativeRank(strong, pawn) <= 4) {
        scales[strong] = 0;
        return 0;
    }
    // The defence holds when its king stands on the pawn's path or its bishop
    // guards a square of the path that strong does not cover.
    for (int q = pawn + PawnForward(strong); q >= 0 && q < 64; q += PawnForward(strong)) {
        const AttackEntry& guard = b.attackMap[weak].entry[q];
        const bool bishopGuards = (guard.attackerSlots & b.slotBitOfSquare[weakBishop]) != 0;
        if (q == kw || (bishopGuards && !Attacks(strong, q))) {
            scales[strong] = 0;
            break;
        }
    }
    return 0;
}

namespace {
// Rows are indexed by colour, columns by rank. A pawn on its starting rank needs 5 steps, not 6,
// because of the double step; the race tables therefore end at index 5.
constexpr int kStepsToPromotion[2][8] = {{0, 5, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 5, 0}};
constexpr int kUncatchableRace[6] = {0, 996, 904, 828, 750, 696};
constexpr int kOrdinaryRace[6] = {0, 196, 137, 90, 54, 30};

int KingTableDifference(int strong)
{
    const int weak = Enemy(strong);
    return PieceSquareValue(kKing, strong, g_board.pieceList[strong][0]) -
        PieceSquareValue(kKing, weak, g_board.pieceList[weak][0]);
}

// The best table value among neighbouring squares the strong side does not attack, or that of the
// king's own square when there is none. The start value of -1 marks "none found", so table values
// must not be negative.
int LoneKingEscape(int strong, int weakKing)
{
    const int8_t* table = g_eval.loneKingTable;
    int escape = -1;
    for (const uint8_t* t = kGeometry.kingTargets[weakKing]; *t != 255; ++t)
        if (!g_board.attackMap[strong].entry[*t].attackSignature && table[*t] > escape) escape = table[*t];
    return escape < 0 ? table[weakKing] : escape;
}
} // namespace

int EvalKingEndgame(int side, int strong, int /*type*/)
{
    const EngineBoard& b = g_board;
    const int weak = Enemy(strong);
    const int ks = b.pieceList[strong][0], kw = b.pieceList[weak][0];
    int v = KingTableDifference(strong);
    const bool inCheck = (b.currentPly->flags & kPlyInCheck) != 0;
    // A strong side on move and not in check is measured by its full material, otherwise by what
    // remains after its hanging pieces. With 1000 against 200 and 300 hanging, the first test
    // passes (1000 >= 840) and the second fails (700 < 840).
    const bool mating = PhasePoints(strong) >= 5 &&
        ((side == strong && !inCheck && b.material[strong] >= b.material[weak] + 640) ||
         b.material[strong] - b.hangingTotal[strong] >= b.material[weak] + 640);
    if (mating) {
        const int dr = RankOf(ks) > RankOf(kw) ? RankOf(ks) - RankOf(kw) : RankOf(kw) - RankOf(ks);
        const int df = FileOf(ks) > FileOf(kw) ? FileOf(ks) - FileOf(kw) : FileOf(kw) - FileOf(ks);
        const int distance = 16 * dr + 16 * df;
        const int escape = LoneKingEscape(strong, kw);
        const bool heavy = (b.orthogonalSliders[strong] & b.slotMask[strong]) != 0;
        // Replaces the king-table difference. The score rises as the kings approach each other and
        // as the weak king's present and best reachable squares get worse.
        v = heavy ? 1680 - distance - escape - g_eval.loneKingTable[kw]
                  : 1460 + PieceSquareValue(kKing, strong, ks) - distance - escape - g_eval.loneKingTable[kw];
    }
    const int weakToMove = side == weak ? 1 : 0;
    FOR_EACH_SLOT_DOWN(slot, b.pawnSlots[strong] & b.slotMask[strong])
    {
        const int pawn = b.pieceList[strong][slot];
        const int n = kStepsToPromotion[strong][RankOf(pawn)];
        const int promotion = MakeSquare(FileOf(pawn), strong == kWhite ? 7 : 0);
        // For a pawn 2 steps away and a weak king at distance 3, the large bonus of 904 applies
        // with strong to move (2 < 3), but only 137 with weak to move. Since v grows in the loop,
        // once it reaches 1000 further pawns earn just the ordinary amount.
        if (v < 1000 && n < KingDistance(kw, promotion) - weakToMove)
            v += kUncatchableRace[n];
        else
            v += kOrdinaryRace[n];
    }
    // Up to here v is from the strong side's view; the caller gets it from the view of the side to
    // move.
    return side == strong ? v : -v;
}

} // namespace quendra
