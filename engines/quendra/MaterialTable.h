// The material table: one byte per pair of material classes (side to move,
// other side), generated here from the rules for drawish piece combinations
// and the special endings.
//
// A side's class is 4 * (knights + 3 * bishops + 9 * rooks + 27 * queens)
// plus its pawn class (0, 1, 2 for that many pawns, 3 for more); a side with
// three or more knights, bishops or rooks, or two or more queens, has class
// 216 + pawn class. A byte with bit 7 set names a special ending in bits 0-5;
// otherwise bits 0-5 hold a correction c worth (c - 32) * 16 to the side to
// move, and bit 6 marks a pawnless pair that is scored as a draw.
#pragma once

#include <array>
#include <cstdint>

namespace quendra {

inline constexpr uint8_t kMaterialSpecialBit = 0x80;
inline constexpr uint8_t kMaterialPawnlessDrawBit = 0x40;
inline constexpr int kTooManyPiecesClass = 216;

// Ending types of the special entries.
enum EndgameType : int {
    kEndingWrongBishop = 1,
    kEndingQueenVsPawn = 2,
    kEndingRookPawnVsRook = 3,
    kEndingRookTwoPawnsVsRook = 4,
    kEndingBishopPawnVsMinor = 5,
    kEndingLoneKing = 16,
    kEndingLoneKingWrongBishop = 17,
    kEndingPawns = 18,
    kEndingKingPawnKing = 19,
    kEndingCornerDraw = 20,
    kEndingDeadDraw = 21,
};

namespace material_detail {

struct Side {
    int n, b, r, q, p; // p: pawn class 0-3
    bool tooMany;
    constexpr int Minors() const { return n + b; }
    constexpr int PieceMaterial() const { return 416 * (n + b) + 640 * r + 1248 * q; }
    constexpr bool NoPieces() const { return n + b + r + q == 0; }
    constexpr bool Bare() const { return NoPieces() && p == 0; }
    constexpr bool Is(int kn, int kb, int kr, int kq, int kp) const
    {
        return n == kn && b == kb && r == kr && q == kq && p == kp;
    }
};

constexpr Side DecodeClass(int cls)
{
    Side s{};
    s.p = cls & 3;
    if (cls >= kTooManyPiecesClass) {
        s.tooMany = true;
        return s;
    }
    const int x = cls >> 2;
    s.n = x % 3;
    s.b = (x / 3) % 3;
    s.r = (x / 9) % 3;
    s.q = x / 27;
    return s;
}

constexpr bool LoneMinorOrNone(const Side& s) { return s.p == 0 && s.r == 0 && s.q == 0 && s.Minors() <= 1; }

// Special type of the unordered pair, 0 when none.
constexpr int SpecialType(const Side& a, const Side& b)
{
    for (int order = 0; order < 2; ++order) {
        const Side& x = order == 0 ? a : b; // the side with more (or the bare king's opponent)
        const Side& y = order == 0 ? b : a;
        if (y.Bare() && LoneMinorOrNone(x)) return kEndingDeadDraw;
        if (x.p == 0 && y.p == 0 && x.r == 0 && x.q == 0 && y.r == 0 && y.q == 0) {
            const bool xN = x.Is(1, 0, 0, 0, 0), xNN = x.Is(2, 0, 0, 0, 0), xB = x.Is(0, 1, 0, 0, 0);
            const bool yN = y.Is(1, 0, 0, 0, 0), yB = y.Is(0, 1, 0, 0, 0), yBare = y.Bare();
            if ((yBare && xNN) || (yN && xN) || (yN && xNN) || (yN && xB) || (yB && xB) || (yB && xNN))
                return kEndingCornerDraw;
        }
        if (y.Bare() && x.Is(0, 1, 0, 0, x.p) && x.p >= 1) return kEndingLoneKingWrongBishop;
        if (y.Bare() && !x.NoPieces() && !x.Is(1, 0, 0, 0, 0) && !x.Is(2, 0, 0, 0, 0) && !x.Is(0, 1, 0, 0, x.p))
            return kEndingLoneKing;
        if (x.NoPieces() && y.NoPieces()) {
            if (x.p == 1 && y.p == 0) return kEndingKingPawnKing;
            if (x.p + y.p >= 2) return kEndingPawns;
        }
        if (x.Is(0, 1, 0, 0, x.p) && x.p >= 1 && y.NoPieces() && y.p >= 1) return kEndingWrongBishop;
        if (x.Is(0, 0, 0, 1, 0) && y.Is(0, 0, 0, 0, 1)) return kEndingQueenVsPawn;
        if (x.Is(0, 0, 1, 0, 1) && y.Is(0, 0, 1, 0, 0)) return kEndingRookPawnVsRook;
        if (x.Is(0, 0, 1, 0, 2) && y.Is(0, 0, 1, 0, 0)) return kEndingRookTwoPawnsVsRook;
        if (x.Is(0, 1, 0, 0, 1) && (y.Is(1, 0, 0, 0, 0) || y.Is(0, 1, 0, 0, 0))) return kEndingBishopPawnVsMinor;
    }
    return 0;
}

struct Correction {
    int value; // for the side ahead in piece material
    bool pawnlessDraw;
};

// Whether s against w is exactly the pair given by their counts.
constexpr bool Pair(const Side& s, const Side& w, int sn, int sb, int sr, int sq, int sp, int wn, int wb, int wr,
                    int wq, int wp)
{
    return s.Is(sn, sb, sr, sq, sp) && w.Is(wn, wb, wr, wq, wp);
}

// Correction for s, the side ahead in piece material (or, at equal piece
// material, the side with more pawns), against w.
constexpr Correction CorrectionFor(const Side& s, const Side& w)
{
    const int sm = s.Minors(), wm = w.Minors();
    const bool pawnless = s.p == 0 && w.p == 0;
    Correction c{0, false};

    // One minor piece more, rooks and queens equal.
    if (s.r == w.r && s.q == w.q && sm == wm + 1) {
        if (s.b == 2 && w.b == 0) {
            if (s.p == 0) {
                const bool kbbnVsKnn = Pair(s, w, 1, 2, 0, 0, 0, 2, 0, 0, 0, 0);
                c.value = kbbnVsKnn ? -128 : 0;
                c.pawnlessDraw = kbbnVsKnn;
            }
            return c;
        }
        if (s.p == 0 && w.p == 0) return {-384, true};
        if (s.p == 0 && w.p == 1) {
            const bool lone = s.Is(1, 0, 0, 0, 0) || s.Is(0, 1, 0, 0, 0);
            return {lone && w.NoPieces() ? -224 : -256, false};
        }
        if (s.p == 0 && w.p == 2) return {-128, false};
        if (s.p == 1 && w.p == 0 && Pair(s, w, 2, 0, 0, 0, 1, 1, 0, 0, 0, 0)) return {-256, false};
        return c;
    }
    // A rook in place of one of w's minor pieces, queens equal.
    if (s.q == w.q && s.r == w.r + 1 && sm == wm - 1) {
        // Rook and bishop against two knights, with the same further rooks
        // and queen: no correction.
        const bool rookBishopVsKnights = s.n == 0 && s.b == 1 && w.n == 2 && w.b == 0;
        const bool rookBishopVsMinors = s.Is(0, 1, 1, 0, s.p) && w.Is(1, 1, 0, 0, w.p); // KRB v KBN
        if (s.p == 0 && w.p == 0) {
            if (rookBishopVsKnights) return c;
            if (rookBishopVsMinors) return {-64, false};
            return {-192, true};
        }
        if (s.p == 0 && w.p == 1) {
            if (rookBishopVsKnights || rookBishopVsMinors) return c;
            return {-64, false};
        }
        return c;
    }
    // Two minor pieces in place of one of w's rooks, queens equal.
    if (s.q == w.q && s.r == w.r - 1 && sm == wm + 2) {
        if (pawnless) return {-160, true};
        if (s.p == 0 && w.p == 1) return {-32, false};
        return c;
    }
    // A queen in place of a rook and a minor piece.
    if (s.q == w.q + 1 && s.r == w.r - 1 && sm == wm - 1) {
        if (pawnless) return {-128, true};
        return c;
    }
    // A rook and two minor pieces in place of a queen.
    if (s.q == w.q - 1 && s.r == w.r + 1 && sm == wm + 2) {
        if (pawnless && s.b <= 1) return {-128, true};
        return c;
    }
    if (s.Is(0, 0, 0, 1, 0) && w.r == 0 && w.q == 0 && w.Minors() == 2 && w.p <= 1) {
        if (w.p == 0) return {w.n == 2 ? -160 : -32, false};
        if (w.n == 2) return {-32, false}; // KQ v KNNP
        return c;
    }
    if (Pair(s, w, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0)) return {-160, false};
    if (Pair(s, w, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1)) return {-32, false};
    if (Pair(s, w, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1)) return {-64, false};
    if (s.Is(2, 0, 0, 0, 0) && w.NoPieces() && w.p >= 1) return {w.p == 1 ? -480 : w.p == 2 ? -352 : -224, false};
    // Equal piece material with the same queens, rooks and number of minors.
    if (s.q == w.q && s.r == w.r && sm == wm) {
        if (s.p == 1 && w.p == 0) {
            if (Pair(s, w, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0)) return {-96, false};
            // Rooks without minor pieces: KRRP v KRR, KQRP v KQR, KQRRP v KQRR.
            if (sm == 0 && (s.r == 2 || (s.r == 1 && s.q == 1))) return c;
            return {-64, false};
        }
        if (s.p == 2 && w.p == 1 && sm == 0 && s.r + s.q == 1) return {-32, false};
        return c;
    }
    return c;
}

constexpr uint8_t Code(int toMove, int other)
{
    const Side a = DecodeClass(toMove), b = DecodeClass(other);
    if (a.tooMany || b.tooMany) return 32;
    if (const int type = SpecialType(a, b)) {
        const int drawBit = type == kEndingCornerDraw || type == kEndingDeadDraw ? kMaterialPawnlessDrawBit : 0;
        return static_cast<uint8_t>(kMaterialSpecialBit | drawBit | type);
    }
    const int pa = a.PieceMaterial(), pb = b.PieceMaterial();
    const bool aAhead = pa != pb ? pa > pb : a.p > b.p;
    const Correction c = aAhead ? CorrectionFor(a, b) : CorrectionFor(b, a);
    int value = 32 + (aAhead ? c.value : -c.value) / 16;
    bool draw = c.pawnlessDraw;
    if (a.p == 0 && b.p == 0) {
        // Equal piece material and two rooks against a queen (other pieces
        // equal) are drawn too.
        if (pa == pb) draw = true;
        const bool rooksVsQueen = (a.r == b.r + 2 && b.q == a.q + 1 && a.n == b.n && a.b == b.b) ||
            (b.r == a.r + 2 && a.q == b.q + 1 && a.n == b.n && a.b == b.b);
        if (rooksVsQueen) draw = true;
        if (pa - pb == 192 || pb - pa == 192) draw = true;
    }
    return static_cast<uint8_t>(value | (draw ? kMaterialPawnlessDrawBit : 0));
}

constexpr std::array<uint8_t, 65536> BuildMaterialTable()
{
    std::array<uint8_t, 65536> t{};
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            t[a * 256 + b] = a >= 220 || b >= 220 ? 32 : Code(a, b);
    return t;
}

} // namespace material_detail

extern const std::array<uint8_t, 65536> kMaterialTable;

// Material class of the side from its piece-count word (pawns bits 0-3,
// knights 4-5, bishops 6-7, rooks 8-9, queens 10-12).
inline int MaterialClassOfWord(uint32_t word)
{
    const int pawns = word & 15, knights = (word >> 4) & 3, bishops = (word >> 6) & 3, rooks = (word >> 8) & 3,
              queens = (word >> 10) & 7;
    const int pawnClass = pawns >= 3 ? 3 : pawns;
    if (knights >= 3 || bishops >= 3 || rooks >= 3 || queens >= 2) return kTooManyPiecesClass + pawnClass;
    return 4 * (knights + 3 * bishops + 9 * rooks + 27 * queens) + pawnClass;
}

} // namespace quendra
