// King and pawn against king: a fixed set of rules on the position seen with
// the strong side playing upward and the pawn on files a-d, and a one-move
// look-ahead for the defending king.
#include <algorithm>
#include <cstdlib>

#include "engines/quendra/EvaluationTerms.h"
#include "engines/quendra/Geometry.h"

namespace quendra {

namespace {

// Indexed by the pawn's rank counted from 0 as seen by its own side. A pawn stands on ranks 1 to
// 6, so entry 0 is only a filler and an index of 7 would read past the end.
constexpr int kWinBase[7] = {0, 1120, 1160, 1200, 1240, 1280, 1320};

// A square by coordinates; squares beyond the board are allowed and never
// equal a king's square.
struct Coord {
    int f, r;
    Coord At(int df, int dr) const { return {f + df, r + dr}; }
    bool operator==(const Coord& o) const { return f == o.f && r == o.r; }
};

// King moves between two squares on an empty board: the larger of the file and rank differences.
// Pieces in the way are not considered, so rules that depend on a clear path need an extra test.
int Dist(Coord a, Coord b) { return std::max(std::abs(a.f - b.f), std::abs(a.r - b.r)); }

// Judges the position with the strong side to move. The rules overlap and the first match decides,
// so moving one can change verdicts even when its own condition stays the same.
bool Win(Coord P, Coord K, Coord W)
{
    const int fP = P.f, rP = P.r, fK = K.f, rK = K.r, fW = W.f, rW = W.r;
    const Coord Q{fP, 7};
    // A pawn on its starting rank is measured as if one step further on, because its double step
    // gains a move in a race.
    const Coord Pp = rP == 1 ? Coord{fP, 2} : P;
    const int rp = rP == 1 ? 2 : rP;
    const int dfW = std::abs(fW - fP), dfK = std::abs(fK - fP);
    const Coord a7{0, 6}, a8{0, 7}, a6{0, 5};
    // Each rule returns a verdict when it matches: 1 win, 0 draw.
    if (P == a7 && K == a8 && fW == 2 && rW >= 6) return false;
    if (P == a6 && fK <= 2 && rK == 5 && W == Coord{2, 7}) return true;
    if (fP == 0 && fW == 0 && rW > rP) return false;
    // The drawn case with the strong king shut in on a8 has already returned, so this test has to
    // stay below it.
    if (P == a7 && fW >= 2) return true;
    if (fP == 0 && ((fW <= 2 && rW - rp >= 2) || (fK == 0 && fW == 2 && rK - rP == 1 && rW - rP == 1))) return false;
    // The weak king is outside the pawn's square. With the pawn on b4 the distance to b8 is 4; a
    // king on g8 needs 5 moves and is too late.
    if (Dist(W, Q) > Dist(Pp, Q)) return true;
    if (Dist(W, Pp) - Dist(K, Pp) < -1 && rW - rP != dfW) return false;
    if (fP == 0 && rP <= 2 && fK <= 1 && rK == 7 && fW == 3 && rW >= 6) return true;
    if (P == Coord{1, 5} && W == a8 && ((fK <= 2 && rK == 5) || K == Coord{3, 7})) return false;
    if (rP == 6) {
        if (rK < 7 && Dist(K, Pp) == 2 && W == Q) return true;
        if (rK == 5 && fK == fP && W == Q) return true;
        if (rK >= 5 && Dist(K, Pp) <= 2 && !(W == Q)) return true;
    } else if (rP == 5) {
        if (Dist(K, P.At(1, 0)) < Dist(W, P.At(1, 2)) && Dist(W, P.At(1, 0)) > 1) return true;
    }
    // Rules using the file to the pawn's left need fP > 0, since an a-pawn has no such file.
    if (fP > 0 && rP == 5) {
        if (Dist(K, P.At(-1, 0)) < Dist(W, P.At(-1, 2))) return true;
        if (rW == 7 && dfW == 1 && Dist(K, W.At(0, -2)) == 1) return true;
        if ((rW == 6 || rW == 7) && dfW == 2 && Dist(K, Coord{fW, 4}) < 2) return true;
    }
    if (P == a6 && K == a8 && W == Coord{1, 5}) return false;
    if (rP > 3 && rK == rP && rW - rP == 2 && dfK == 2 && fW == fK) return true;
    if (fP > 0 && rP == 4) {
        if (rK == 5 && dfK < 2) return true;
        if (Dist(K, P.At(1, 1)) == 1 && Dist(W, P.At(1, 1)) > 1) return true;
        if (rK > 2 && rW > 5 && dfW == 3 && fW == fK) return true;
        if (Dist(K, P.At(-1, 1)) == 1 && Dist(W, P.At(-1, 1)) > 1) return true;
    } else if (rP == 1 && rW == 2) {
        if (dfW > 1 && Dist(K, W.At(0, 2)) < 2) return true;
    }
    if (rK - rP == 2 && rW == rP && dfK > 1 && dfW == 1 && (fK - fP > 0) == (fW - fP > 0)) return false;
    if (fP == 0 && fK == 0 && fW > 2 && rK == rW) return true;
    {
        // T is where the strong king arrives beside the pawn's file if it walks diagonally down
        // towards it. From e6 with the pawn on b4, dfK is 3, so two steps lead to c4: rank 5 - 3 +
        // 1 = 3.
        const int tf = fK >= fP ? fP + 1 : fP - 1;
        const int tr = fK == fP && rW < rK ? rK - 1 : std::max(rK - dfK + 1, 0);
        const Coord T{tf, tr};
        if (rK - rW >= -1 && Dist(W, Pp) - Dist(K, T) - tr + rp >= -1 && std::abs(fK - fW) < rK - rP &&
            Dist(K, T) < Dist(W, T))
            return true;
    }
    if (fP == 0 && fW > 2) {
        // C is the c-file square the weak king heads for. Going diagonally up it gains one rank
        // per file, so from f4 it reaches c7: 5 + 3 - 2 = 6.
        const int h = rK > rW + 1 ? rW : std::clamp(fW + rW - 2, 0, 7);
        const Coord C{2, h};
        if (rp < h && (Dist(W, C) - Dist(K, C) < -1 || (Dist(W, C) <= Dist(K, C) && fW <= fK))) return false;
    }
    // The last condition leaves out a strong king on the pawn's own diagonal: from below, its
    // shortest path to the target would run through the pawn.
    if (Dist(K, P.At(1, 1)) < Dist(W, P.At(1, 1)) && Dist(W, P.At(1, 3)) > Dist(K, P.At(1, 1)) && rP - rK != fP - fK)
        return true;
    // The strong king steps to the square diagonally ahead of the pawn and faces the weak king
    // with one rank between them and the weak side to move.
    if (W == P.At(1, 3) && Dist(K, P.At(1, 1)) == 1) return true;
    if (fP > 0) {
        if (Dist(K, P.At(-1, 1)) < Dist(W, P.At(-1, 1)) && Dist(W, P.At(-1, 3)) > Dist(K, P.At(-1, 1)) &&
            rP - rK != fK - fP)
            return true;
        if (W == P.At(-1, 3) && Dist(K, P.At(-1, 1)) == 1) return true;
    }
    if (Dist(K, P.At(1, 2)) < Dist(W, P.At(1, 2))) return true;
    if (fP > 0 && Dist(K, P.At(-1, 2)) < Dist(W, P.At(-1, 2))) return true;
    if (rK - rP == -1 && rW == rP && dfK < 3 && dfW != 2) return true;
    if (rW == rP && fW - fP > 1 && Dist(K, W.At(-1, 2)) < 2) return true;
    if (rW == rP && fW - fP < -1 && Dist(K, W.At(1, 2)) < 2) return true;
    if (fP > 0) {
        if (rW == rP && dfW > 1 && Dist(K, P.At(0, -1)) < 2) return true;
        if (rW - rP > 2 && Dist(K, W.At(0, -2)) == 1) return true;
        if (rK - rP > 1 && rK < rW && dfK <= dfW) return true;
        if (rK - rP > 2 && rK - rW < 2 && dfK < 3 && fW != fP) return true;
        if (rK >= rP && rW - rP > 4 && dfW > 2 && rp == 2 && dfW - dfK > -2) return true;
        if (rP == 1 && rW == 7 && dfW - dfK > -2) return true;
    }
    {
        const Coord S = fW > fP ? W.At(-1, 0) : W.At(1, 0);
        // Adds to the two W.At rules above only for a pawn on its starting rank; otherwise rp
        // equals rP and they cover the same positions.
        if (dfW > 1 && rW == rp && Dist(K, S.At(0, 2)) < 2) return true;
    }
    if (rW == rP && fW - fP == -2 && Dist(K, P.At(2, -1)) < 2) return true;
    if (fP > 1 && rW == rP && fW - fP == 2 && Dist(K, P.At(-2, -1)) < 2) return true;
    return false;
}

} // namespace

// Expects the strong side to move and returns the score from its view. Result bits are only added
// to flags, so a caller that wants this position's result alone must pass in zero.
int EvalKingPawnKingCore(int strong, int strongKing, int weakKing, int pawn, uint32_t& flags)
{
    // XOR with 56 mirrors the ranks and with 7 the files. A black pawn on g4 is square 30, which
    // becomes 38 and then 33, b5. All three pieces get the same flips, so their relations hold.
    const int flipRank = strong == kBlack ? 56 : 0;
    const int flipFile = FileOf(pawn) >= 4 ? 7 : 0;
    auto coord = [&](int sq) {
        const int t = sq ^ flipRank ^ flipFile;
        return Coord{FileOf(t), RankOf(t)};
    };
    const Coord P = coord(pawn), K = coord(strongKing), W = coord(weakKing);
    if (!Win(P, K, W)) {
        flags |= kResultDrawnEnding;
        return g_eval.drawScore[strong];
    }
    flags |= kResultKnownWin;
    // The rank two ahead of the pawn, held at the last rank for a pawn on the seventh.
    const int g = P.r == 6 ? 7 : P.r + 2;
    const int dfK = std::abs(K.f - P.f);
    // With pawn b5, strong king b6 and weak king b8 this gives 80 + 10 - 0 + 1240 + 1 - 1 - 0 + 0
    // = 1330.
    return 16 * K.r + 2 * std::abs(7 - 2 * K.f) - 8 * dfK + kWinBase[P.r] + std::abs(W.r - g) - std::abs(K.r - g) -
        dfK + std::abs(W.f - P.f);
}

// The score is from the view of the side to move. The core only judges positions with the strong
// side to move, so for the weak side each king step is tried first and the negated results are
// compared.
int EvalKingPawnKing(int strong, uint32_t& flags, const AttackMap& strongAttacks)
{
    const EngineBoard& b = g_board;
    const int weak = Enemy(strong);
    const int strongKing = b.pieceList[strong][0], weakKing = b.pieceList[weak][0];
    const int pawn = b.pieceList[strong][HighestSlot(b.pawnSlots[strong] & b.slotMask[strong])];
    uint32_t result = 0;
    int score;
    if (b.sideToMove == strong) {
        score = EvalKingPawnKingCore(strong, strongKing, weakKing, pawn, result);
    } else {
        score = 0;
        bool any = false;
        for (const uint8_t* t = kGeometry.kingTargets[weakKing]; *t != 255; ++t) {
            // A defended pawn is skipped here too, so reaching the capture below means the pawn is
            // undefended and taking it leaves bare kings.
            if (strongAttacks.entry[*t].attackSignature || *t == strongKing) continue;
            uint32_t stepFlags = 0;
            int stepScore;
            if (*t == pawn) {
                stepScore = g_eval.drawScore[weak];
                stepFlags = kResultDrawnEnding;
            } else {
                stepScore = -EvalKingPawnKingCore(strong, strongKing, *t, pawn, stepFlags);
                // The core reports a win for the strong side, which is a loss for the side to move
                // here; a draw needs no change.
                if ((stepFlags & kPlyResultClass) == kResultKnownWin) stepFlags = kResultKnownLoss;
            }
            // The first playable step is taken whatever its score, and the flags always travel
            // with the best score. On a tie the earlier step stays.
            if (!any || stepScore > score) {
                score = stepScore;
                result = stepFlags;
                any = true;
            }
        }
        // With no playable step the position is scored as a stalemate.
        if (!any) {
            score = g_eval.drawScore[weak];
            result = kResultDrawnEnding;
        }
    }
    // A position cannot recur before four reversible plies have passed, so the callback, which may
    // be unset, is asked only after that.
    const bool repeated = g_eval.repetitionTest && b.plyCount - b.reversiblePlyStart > 3 && g_eval.repetitionTest();
    if constexpr (kVariant121) {
        // 12.1 always keeps the result and halves repetitions only in the
        // first iteration.
        flags |= result;
        if (g_eval.iterationDepth > 1) return score;
        return repeated ? score >> 1 : score;
    }
    // Returning before flags is touched keeps a halved score from being reported as a known
    // result.
    if (repeated) return score >> 1;
    // In iterations 2 and 3 the caller gets the score without the result bits.
    if (g_eval.iterationDepth < 2 || g_eval.iterationDepth >= 4) flags |= result;
    return score;
}

} // namespace quendra
