#include "engines/quendra/MoveGeneration.h"

#include <cstddef>
#include <cstring>

#include "engines/quendra/ExchangeLoss.h"
#include "engines/quendra/ExchangeTables.h"
#include "engines/quendra/Geometry.h"
#include "engines/quendra/MakeMove.h"
#include "engines/quendra/MoveTables.h"
#include "engines/quendra/QuietOrdering.h"
#include "engines/quendra/SlotLanes.h"

namespace quendra {

int g_quietCheckBonus = 0;

namespace {

// Writes the entry as one 32-bit store (move in the low half, as laid out).
inline void StoreEntry(MoveListEntry* out, uint32_t move, int score)
{
    static_assert(sizeof(MoveListEntry) == 4 && offsetof(MoveListEntry, score) == 2);
    const uint32_t entry = move | static_cast<uint32_t>(static_cast<uint16_t>(score)) << 16;
    std::memcpy(out, &entry, sizeof entry);
}

inline MoveListEntry* Emit(MoveListEntry* out, int from, int to, int kind, int score)
{
    StoreEntry(out, MakeEngineMove(from, to, kind), score);
    return out + 1;
}

// A quiet move written unconditionally and kept when `keep`.
inline MoveListEntry* EmitIf(bool keep, MoveListEntry* out, int from, int to, int score)
{
    Emit(out, from, to, kMoveQuiet, score);
    return out + keep;
}

// Room one position's list can need (every piece's targets, promotions four
// times); a generator whose list could run past the move stack generates nothing.
constexpr int kMaxListLength = 512;

inline bool ListFits(int ply)
{
    return ply >= 0 && ply < kMaxSearchPly && g_board.listStart[ply] >= 0 &&
        g_board.listStart[ply] + kMaxListLength <= kMoveStackLength;
}

inline int EmptyList(int ply)
{
    if (ply >= 0 && ply < kMaxSearchPly) g_board.listStart[ply + 1] = g_board.listStart[ply];
    return 0;
}

// Slots of the enemy pieces other than the king that the side attacks,
// gathered without a branch per piece: whether a piece is attacked is hard
// to predict, and the capture loops then visit the attacked ones only.
// Every slot is tested, which costs less than walking the live ones: a free
// slot's square byte, masked onto the board, reads some square, and the
// slot mask drops its answer. Each slot's attacker bits go into its own
// 16-bit lane (slot 0, the king, stays 0), and one compare with zero answers
// all sixteen at once.
inline unsigned AttackedVictims(int side)
{
    const EngineBoard& b = g_board;
    const int enemy = Enemy(side);
    const AttackEntry* own = b.attackMap[side].entry;
    const uint8_t* squares = b.pieceList[enemy];
    // Slot 0 is the king's: its lane stays 0.
    auto attackers = [&](int v) -> int { return v == 0 ? 0 : own[squares[v] & 63].attackerSlots; };
    const unsigned unattacked = ZeroSlots(GatherSlotLanes(attackers));
    return ~unattacked & b.slotMask[enemy];
}

inline int CountOf(uint16_t mask, int side) { return SlotCount(mask & g_board.slotMask[side]); }

inline int LastTargetBonus(int square) { return square == g_board.lastTarget ? 100 : 0; }

// Under-promotions after the queen promotion.
MoveListEntry* AddUnderPromotions(int side, int from, int to, int noRookPromotion, MoveListEntry* out)
{
    const EngineBoard& b = g_board;
    const bool all = b.generateAllPromotions;
    if (all || CountOf(b.knightSlots[side], side) < 3) out = Emit(out, from, to, kMovePromoteKnight, -480);
    if (all || (!noRookPromotion && CountOf(b.rookSlots[side], side) < 3))
        out = Emit(out, from, to, kMovePromoteRook, -608);
    if (all || (kGenerateBishopPromotions && !noRookPromotion && CountOf(b.bishopSlots[side], side) < 3))
        out = Emit(out, from, to, kMovePromoteBishop, -832);
    return out;
}

MoveListEntry* EmitEnPassant(int side, MoveListEntry* out)
{
    const EngineBoard& b = g_board;
    const int ep = b.enPassantSquare;
    if (!ep) return out;
    unsigned pawns = b.attackMap[side].entry[ep].attackerSlots & b.pawnSlots[side] & b.slotMask[side];
    FOR_EACH_SLOT_DOWN(slot, pawns) out = Emit(out, b.pieceList[side][slot], ep, kMoveEnPassant, 128);
    return out;
}

// Squares strictly between a and b on a line are empty, with `vacated`
// counted as empty and `filled` as occupied.
bool ClearBetween(int a, int b, int vacated1, int vacated2, int filled)
{
    int d = DirectionBetween(a, b);
    for (int t = Step(d, a); t != b; t = Step(d, t)) {
        if (t == filled) return false;
        if (t == vacated1 || t == vacated2) continue;
        if (g_board.pieceKind[t] != kEmpty) return false;
    }
    return true;
}

// Check given by a piece of `kind` standing on `square` against the king on
// `king`, with the given squares changed: kind + 8 * direction, or 0.
int DirectCheck(int side, int kind, int square, int king, int vacated1, int vacated2, int filled)
{
    int d = DirectionBetween(square, king);
    switch (kind) {
    case kPawn:
        return (kGeometry.pawnCaptures[side][square][0] == king || kGeometry.pawnCaptures[side][square][1] == king) ? 1
                                                                                                                    : 0;
    case kKnight: return d >= 8 && d < 16 ? kKnight + 8 * d : 0;
    case kKing: return 0;
    default:
        if (!IsLine(d) || !MovesAlong(kind, d)) return 0;
        return ClearBetween(square, king, vacated1, vacated2, filled) ? kind + 8 * d : 0;
    }
}

// Check uncovered by vacating `square`: the own slider behind it on its line
// with the enemy king.
int DiscoveredCheck(int side, int square, int king, int vacated1, int vacated2, int filled)
{
    int toward = DirectionBetween(square, king);
    if (!IsLine(toward)) return 0;
    if (!ClearBetween(square, king, vacated1, vacated2, filled)) return 0;
    int away = Opposite(toward);
    for (int t = Step(away, square); t != 255; t = Step(away, t)) {
        if (t == filled) return 0;
        if (t == vacated1 || t == vacated2) continue;
        int kind = g_board.pieceKind[t];
        if (kind == kEmpty) continue;
        if (g_board.pieceColour[t] == side && MovesAlong(kind, toward)) return kind + 8 * toward;
        return 0;
    }
    return 0;
}

} // namespace

// Full and evasion lists: quiet lists take the search's ordering, tactical
// ones the capture and check scores.
void ScoreGeneratedList(int side, int flags, MoveListEntry* first, MoveListEntry* end)
{
    if (flags == 0)
        ScoreQuietMoves(side, first, end);
    else
        ScoreTacticalMoves(side, flags, first, end);
}

MoveListEntry* AddPromotionMoves(int side, int from, int to, int noRookPromotion, MoveListEntry* out)
{
    int score = 1056;
    if (g_board.pieceKind[to] != kEmpty) score += kPieceValue[g_board.pieceKind[to]] + LastTargetBonus(to);
    out = Emit(out, from, to, kMovePromoteQueen, score);
    return AddUnderPromotions(side, from, to, noRookPromotion, out);
}

namespace {
// An enemy piece the side attacks: its square, both sides' attack entries
// there, whether an enemy piece defends it, and the side's attackers that may
// take it (the king only an undefended piece).
struct CaptureVictim {
    int sq;
    const AttackEntry& own;
    const AttackEntry& opp;
    bool defended;
    unsigned attackers;
};

// Calls visit(victim) for the side's victims by slot upward.
template <class Visit>
inline void ForEachVictim(int side, Visit&& visit)
{
    const EngineBoard& b = g_board;
    const int enemy = Enemy(side);
    const AttackMap& own = b.attackMap[side];
    const AttackMap& opp = b.attackMap[enemy];
    FOR_EACH_SLOT_UP(v, AttackedVictims(side))
    {
        const int sq = b.pieceList[enemy][v];
        const bool defended = opp.entry[sq].attackSignature != 0;
        unsigned attackers = own.entry[sq].attackerSlots;
        if (defended) attackers &= ~1u;
        visit(CaptureVictim{sq, own.entry[sq], opp.entry[sq], defended, attackers});
    }
}

// The captures of the side from `out` on: by victim slot upward, each
// victim's attackers by slot downward, then en passant. With `ordering`
// (kScored) every entry gets its ordering score as it is written; the
// captures of one victim share its square's attack weights.
template <bool kScored>
MoveListEntry* WriteCaptures(int side, int noRookPromotion, MoveListEntry* out, const QuietOrdering* ordering)
{
    const EngineBoard& b = g_board;
    ForEachVictim(side, [&](const CaptureVictim& victim) {
        const int sq = victim.sq;
        const int score = kPieceValue[b.pieceKind[sq]] + LastTargetBonus(sq);
        const bool lastRank = RankOf(sq) == 0 || RankOf(sq) == 7;
        FOR_EACH_SLOT_DOWN(a, victim.attackers)
        {
            const int from = b.pieceList[side][a];
            const int kind = b.pieceKind[from];
            if (lastRank && kind == kPawn) {
                MoveListEntry* const promotions = out;
                out = Emit(out, from, sq, kMovePromoteQueen, score + 1056);
                out = AddUnderPromotions(side, from, sq, noRookPromotion, out);
                if constexpr (kScored) ordering->ScoreEntries(promotions, out);
            } else {
                int scored = score;
                if constexpr (kScored) {
                    // A capture never moves a pawn straight: the mover's
                    // weight leaves its side's attackers.
                    const exchange_loss_detail::ExchangeWeights weights{
                        static_cast<unsigned>(victim.own.attackSignature + victim.own.xrayWeight) - kAttackWeight[kind],
                        static_cast<unsigned>(victim.opp.attackSignature + victim.opp.xrayWeight)};
                    scored = QuietOrdering::TacticalScore(
                        score - (victim.defended ? exchange_loss_detail::LossOfExchange(weights, kind) : 0));
                }
                out = Emit(out, from, sq, kMoveCapture, scored);
            }
        }
    });
    MoveListEntry* const enPassant = out;
    out = EmitEnPassant(side, out);
    if constexpr (kScored) ordering->ScoreEntries(enPassant, out);
    return out;
}
} // namespace

MoveListEntry* GenerateCaptures(int side, int noRookPromotion, MoveListEntry* out)
{
    return WriteCaptures<false>(side, noRookPromotion, out, nullptr);
}

namespace {
// The full list of the side to move from `out` on: captures first, then the
// quiet moves of every piece from the highest slot down. With `ordering`
// (kScored), every entry gets its ordering score as it is written, which
// saves reading the quiet moves back; otherwise quiet moves score 0.
template <bool kScored>
MoveListEntry* WriteFullList(int side, int flags, MoveListEntry* out, const QuietOrdering* ordering)
{
    const EngineBoard& b = g_board;
    const AttackMap& opp = b.attackMap[Enemy(side)];
    const int forward = PawnForward(side);
    out = WriteCaptures<kScored>(side, flags, out, ordering);
    FOR_EACH_SLOT_DOWN(slot, b.slotMask[side])
    {
        const int sq = b.pieceList[side][slot];
        const int kind = b.pieceKind[sq];
        // The quiet moves' scores of this piece (0 unscored).
        [[maybe_unused]] const auto scores = [&] {
            if constexpr (kScored)
                return ordering->ScoresOfPiece(kind);
            else
                return 0;
        }();
        auto quiet = [&](int to, bool kept = true) -> int {
            if constexpr (kScored)
                return scores.At(to, kept);
            else
                return 0;
        };
        auto castling = [&](int to) -> int {
            if constexpr (kScored)
                return ordering->QuietScore(ordering->HistoryOf(kind), MakeEngineMove(sq, to, kMoveCastling));
            else
                return 0;
        };
        switch (kind) {
        case kPawn: {
            const int ahead = sq + forward;
            if (b.pieceKind[ahead] != kEmpty) break;
            const int rr = RelativeRank(side, sq);
            if (rr == 6) {
                MoveListEntry* const promotions = out;
                out = AddPromotionMoves(side, sq, ahead, flags, out);
                if constexpr (kScored) ordering->ScoreEntries(promotions, out);
            } else {
                out = Emit(out, sq, ahead, kMoveQuiet, quiet(ahead));
                if (rr == 1 && b.pieceKind[ahead + forward] == kEmpty)
                    out = Emit(out, sq, ahead + forward, kMoveQuiet, quiet(ahead + forward));
            }
            break;
        }
        case kKnight:
            // Each target is written and kept only when empty, which saves a
            // mispredicted branch; the list has room past its end (ListFits).
            for (const uint8_t* t = kGeometry.knightTargets[sq]; *t != 255; ++t) {
                const bool empty = b.pieceKind[*t] == kEmpty;
                out = EmitIf(empty, out, sq, *t, quiet(*t, empty));
            }
            break;
        case kKing: {
            for (const uint8_t* t = kGeometry.kingTargets[sq]; *t != 255; ++t) {
                const bool free = b.pieceKind[*t] == kEmpty && !opp.entry[*t].attackSignature;
                out = EmitIf(free, out, sq, *t, quiet(*t, free));
            }
            if (b.movedFlag[sq] != 0 || opp.entry[sq].attackSignature) break;
            if (b.customCastling) {
                const int kingSide = b.castlingRookSquare[side][0];
                const int queenSide = b.castlingRookSquare[side][1];
                if (CanCastleKingsideCustom(side, sq)) out = Emit(out, sq, kingSide, kMoveCastling, castling(kingSide));
                if (CanCastleQueensideCustom(side, sq))
                    out = Emit(out, sq, queenSide, kMoveCastling, castling(queenSide));
            } else if (FileOf(sq) == 4) {
                if (CanCastleStandard(side, sq, sq + 2, sq + 3, sq + 1))
                    out = Emit(out, sq, sq + 2, kMoveCastling, castling(sq + 2));
                if (CanCastleStandard(side, sq, sq - 2, sq - 4, sq - 1))
                    out = Emit(out, sq, sq - 2, kMoveCastling, castling(sq - 2));
            }
            break;
        }
        default: {
            // The piece's line directions in ascending order, one run of
            // codes (rook 0-3, bishop 4-7, queen 0-7); each ray up to the
            // first occupied square.
            const unsigned directions = kLineDirections[kind];
            if (!directions) break;
            // Walked by step row: one pointer advanced per direction.
            using StepRow = uint8_t[64];
            const StepRow* const last = kGeometry.step + HighestSlot(directions);
            for (const StepRow* row = kGeometry.step + LowestSlot(directions); row <= last; ++row) {
                const uint8_t* const next = *row;
                for (int t = next[sq]; t != 255 && b.pieceKind[t] == kEmpty; t = next[t])
                    out = Emit(out, sq, t, kMoveQuiet, quiet(t));
            }
            break;
        }
        }
    }
    return out;
}
} // namespace

int GenerateAllMoves(int ply, int flags, ListScoring scoring)
{
    if (!ListFits(ply)) return EmptyList(ply);
    EngineBoard& b = g_board;
    const int side = b.sideToMove;
    MoveListEntry* first = b.moveStack + b.listStart[ply];
    MoveListEntry* out;
    if (scoring == ListScoring::kOrdered && flags == 0) {
        const QuietOrdering ordering(side);
        out = WriteFullList<true>(side, flags, first, &ordering);
    } else {
        out = WriteFullList<false>(side, flags, first, nullptr);
        if (scoring == ListScoring::kOrdered) ScoreTacticalMoves(side, flags, first, out);
    }
    b.listStart[ply + 1] = static_cast<int>(out - b.moveStack);
    return static_cast<int>(out - first);
}

MoveListEntry* GenerateQuietMovesOfPiece(int side, int square, int enemyKingSquare, MoveListEntry* out)
{
    const EngineBoard& b = g_board;
    const int kind = b.pieceKind[square];
    const int line = DirectionBetween(square, enemyKingSquare);
    auto leavesLine = [&](int t) { return DirectionBetween(t, enemyKingSquare) != line; };
    auto emitUnlessDirect = [&](int t) {
        if (!leavesLine(t) || DirectCheck(side, kind, t, enemyKingSquare, square, 255, t)) return;
        out = Emit(out, square, t, kMoveQuiet, 0);
    };
    switch (kind) {
    case kPawn: {
        const int forward = PawnForward(side);
        const int ahead = square + forward;
        const int rr = RelativeRank(side, square);
        if (rr >= 6 || b.pieceKind[ahead] != kEmpty || !leavesLine(ahead)) break;
        out = Emit(out, square, ahead, kMoveQuiet, 0);
        if (rr == 1 && b.pieceKind[ahead + forward] == kEmpty) out = Emit(out, square, ahead + forward, kMoveQuiet, 0);
        break;
    }
    case kKnight:
        for (const uint8_t* t = kGeometry.knightTargets[square]; *t != 255; ++t)
            if (b.pieceKind[*t] == kEmpty) emitUnlessDirect(*t);
        break;
    case kKing:
        // Never onto an attacked square.
        for (const uint8_t* t = kGeometry.kingTargets[square]; *t != 255; ++t)
            if (b.pieceKind[*t] == kEmpty && leavesLine(*t) && !b.attackMap[Enemy(side)].entry[*t].attackSignature)
                out = Emit(out, square, *t, kMoveQuiet, 0);
        break;
    default: {
        FOR_EACH_SLOT_UP(d, kLineDirections[kind])
        {
            for (int t = Step(d, square); t != 255 && b.pieceKind[t] == kEmpty; t = Step(d, t))
                emitUnlessDirect(t);
        }
        break;
    }
    }
    return out;
}

MoveListEntry* GenerateQuietChecks(int side, int K, MoveListEntry* out)
{
    const EngineBoard& b = g_board;
    const AttackMap& own = b.attackMap[side];
    const unsigned live = b.slotMask[side];
    const uint16_t check = kMoveGivesCheckBit;
    auto emitChecks = [&](int square, unsigned movers) {
        FOR_EACH_SLOT_DOWN(slot, movers)
        {
            out = Emit(out, b.pieceList[side][slot], square, kMoveQuiet, 0);
            (out - 1)->move |= check;
        }
    };
    const AttackEntry* const ownAt = own.entry;
    auto walkLines = [&](int firstDirection, unsigned sliders, bool skipFilePawns) {
        for (int d = firstDirection; d < firstDirection + 4; ++d) {
            const uint8_t* const next = kGeometry.step[d];
            for (int s = next[K]; s != 255; s = next[s]) {
                if (b.pieceKind[s] == kEmpty) {
                    emitChecks(s, ownAt[s].attackerSlots & sliders);
                    continue;
                }
                if (b.pieceColour[s] == side && !(skipFilePawns && b.pieceKind[s] == kPawn && FileOf(s) == FileOf(K))) {
                    unsigned behind = own.entry[s].attackerSlots & sliders;
                    FOR_EACH_SLOT_DOWN(slot, behind)
                    {
                        int from = b.pieceList[side][slot];
                        if (DirectionBetween(from, s) == Opposite(d) && b.enPriseLoss[from] == 0) {
                            out = GenerateQuietMovesOfPiece(side, s, K, out);
                            break;
                        }
                    }
                }
                break;
            }
        }
    };
    const unsigned diagonal = b.diagonalSliders[side] & live;
    const unsigned orthogonal = b.orthogonalSliders[side] & live;
    if (diagonal) walkLines(4, diagonal, false);
    if (orthogonal) walkLines(0, orthogonal, true);
    const unsigned knights = b.knightSlots[side] & live;
    if (knights) {
        for (const uint8_t* t = kGeometry.knightTargets[K]; *t != 255; ++t)
            if (b.pieceKind[*t] == kEmpty) emitChecks(*t, ownAt[*t].attackerSlots & knights);
    }

    const int file = FileOf(K);
    const int rank = RankOf(K);
    auto ownPawn = [&](int sq) { return b.pieceKind[sq] == kPawn && b.pieceColour[sq] == side; };
    auto empty = [&](int sq) { return b.pieceKind[sq] == kEmpty; };
    auto push = [&](int from, int to) {
        out = Emit(out, from, to, kMoveQuiet, 0);
        (out - 1)->move |= check;
    };
    if (side == kWhite) {
        if (rank >= 3) {
            if (file > 0 && ownPawn(K - 17) && empty(K - 9)) push(K - 17, K - 9);
            if (file < 7 && ownPawn(K - 15) && empty(K - 7)) push(K - 15, K - 7);
        }
        if (rank == 4 && (b.pawnsOnRank[kWhite][1] & b.pawnSlots[kWhite] & live)) {
            if (file > 0 && ownPawn(K - 25) && empty(K - 9) && empty(K - 17)) push(K - 25, K - 9);
            if (file < 7 && ownPawn(K - 23) && empty(K - 7) && empty(K - 15)) push(K - 23, K - 7);
        }
    } else {
        if (rank <= 4) {
            if (file > 0 && ownPawn(K + 15) && empty(K + 7)) push(K + 15, K + 7);
            if (file < 7 && ownPawn(K + 17) && empty(K + 9)) push(K + 17, K + 9);
        }
        if (rank == 3 && (b.pawnsOnRank[kBlack][6] & b.pawnSlots[kBlack] & live)) {
            if (file > 0 && ownPawn(K + 23) && empty(K + 7) && empty(K + 15)) push(K + 23, K + 7);
            if (file < 7 && ownPawn(K + 25) && empty(K + 9) && empty(K + 17)) push(K + 25, K + 9);
        }
    }
    return out;
}

// Kept out of line: inlined, it made every estimate save and restore six
// registers.
[[gnu::noinline]] int PromotionExchangeLoss(EngineMove move)
{
    const EngineBoard& b = g_board;
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const int side = b.pieceColour[from];
    exchange_loss_detail::ExchangeWeights w =
        exchange_loss_detail::DestinationWeights(side, b.pieceKind[from], from, to);
    const int d = DirectionBetween(from, to);
    if (IsLine(d)) {
        for (int c = 0; c < 2; ++c) {
            const AttackEntry& e = b.attackMap[c].entry[from];
            unsigned sliders =
                (e.attackerSlots | e.xraySlots) & (IsDiagonal(d) ? b.diagonalSliders[c] : b.orthogonalSliders[c]);
            FOR_EACH_SLOT_DOWN(slot, sliders)
            {
                int sq = b.pieceList[c][slot];
                if (DirectionBetween(sq, from) != d) continue;
                (c == side ? w.own : w.enemy) += kAttackWeight[b.pieceKind[sq]];
            }
        }
    }
    return exchange_loss_detail::LossOfExchange(w, kQueen);
}

int ExchangeLoss(EngineMove move) { return EstimateExchangeLoss(move); }

namespace move_check_detail {
// Castling checks with the rook from its destination once king and rook have moved.
int CastlingGivesCheck(int from, int to, int K)
{
    const EngineBoard& b = g_board;
    const int backRank = RankOf(from) * 8;
    int kingTo, rookFrom, rookTo;
    if (b.customCastling) {
        bool queenSide = FileOf(from) >= FileOf(to);
        kingTo = backRank + (queenSide ? 2 : 6);
        rookFrom = to;
        rookTo = backRank + (queenSide ? 3 : 5);
    } else {
        bool kingSide = to > from;
        kingTo = to;
        rookFrom = kingSide ? from + 3 : from - 4;
        rookTo = kingSide ? from + 1 : from - 1;
    }
    int d = DirectionBetween(rookTo, K);
    if (!IsOrthogonal(d)) return 0;
    for (int t = Step(d, rookTo); t != K; t = Step(d, t)) {
        if (t == kingTo) return 0;
        if (t == from || t == rookFrom) continue;
        if (g_board.pieceKind[t] != kEmpty) return 0;
    }
    return kRook + 8 * d;
}

// En passant empties two squares at once: walk the lines.
int EnPassantGivesCheck(int side, int kind, int from, int to, int K)
{
    const int captured = to - PawnForward(side);
    if (int check = DirectCheck(side, kind, to, K, from, captured, to)) return check;
    if (int check = DiscoveredCheck(side, from, K, from, captured, to)) return check;
    return DiscoveredCheck(side, captured, K, from, captured, to);
}

int CheckAfterMove(int side, int newKind, int from, int to, int K, bool direct, bool discovered)
{
    if (direct) {
        if (int check = DirectCheck(side, newKind, to, K, from, 255, to)) return check;
    }
    return discovered ? DiscoveredCheck(side, from, K, from, 255, to) : 0;
}
} // namespace move_check_detail

namespace {
// The enemy king's neighbours the side does not attack (bit = direction),
// and those attacked by one piece only, by that piece's slot. Neighbours
// holding an enemy piece, or an own piece other than a rook or queen, count
// as neither.
// The slot table is left unset by default: the scorers take the picture
// only when a check needs it.
struct KingFlights {
    unsigned free = 0;
    uint8_t coveredOnlyBy[16];
};

KingFlights FlightsOfKing(int side, int K)
{
    const EngineBoard& b = g_board;
    const AttackMap& own = b.attackMap[side];
    KingFlights flights{};
    for (int d = 0; d < 8; ++d) {
        int n = Step(d, K);
        if (n == 255) continue;
        int kind = b.pieceKind[n];
        if (kind != kEmpty && b.pieceColour[n] == Enemy(side)) continue;
        if (kind != kEmpty && b.pieceColour[n] == side && kind != kRook && kind != kQueen) continue;
        const AttackEntry& e = own.entry[n];
        if (!e.attackSignature)
            flights.free |= 1u << d;
        else if (e.attackerCount == 1 && e.attackerSlots)
            flights.coveredOnlyBy[LowestSlot(e.attackerSlots)] |= static_cast<uint8_t>(1u << d);
    }
    return flights;
}

// Whether the piece of `movedKind` checking from `to` covers every king
// neighbour in `open` (bit = direction): the last flight squares the check
// leaves. Stops at the first neighbour it does not cover.
bool CoversAllFlights(int side, int movedKind, int checkerKind, int from, int to, int K, unsigned open)
{
    FOR_EACH_SLOT_UP(d, open)
    {
        const int n = Step(d, K);
        if (n == to) return false;
        const bool covered =
            (AttacksOnEmptyBoard(side, movedKind, to, n) && DirectCheck(side, movedKind, to, n, from, 255, to)) ||
            (movedKind != kKnight && checkerKind == movedKind && DirectionBetween(to, K) == DirectionBetween(K, n));
        if (!covered) return false;
    }
    return true;
}
} // namespace

namespace {
// Scores of a tactical list: the generator score less the exchange estimate
// on an attacked square, plus a share of the moving piece's en-prise loss.
// With quiet checks in the list (kWithChecks) a move that gives check is
// marked and scored by its check as well.
template <bool kWithChecks>
class TacticalScores {
public:
    explicit TacticalScores(int side) : side_(side), K_(g_board.pieceList[Enemy(side)][0]) { }

    // Scores the entry from its generator score.
    void Score(MoveListEntry* entry)
    {
        const EngineBoard& b = g_board;
        const EngineMove move = entry->move;
        const int from = MoveFrom(move);
        const int kind = b.pieceKind[from];
        const int loss =
            b.attackMap[Enemy(side_)].entry[MoveTo(move)].attackSignature ? EstimateExchangeLossOf(side_, move) : 0;
        // The quiet checks come marked: the moving piece itself gives check.
        const int checker = !kWithChecks ? 0 : (move & kMoveGivesCheckBit) ? kind : CheckOfMove(side_, kind, move, K_);
        Write(entry, move, from, entry->score, loss, checker);
    }

    // Writes the entry of a capture (not a promotion) by the piece of
    // `kind` from `from` to `to` with its generator score and exchange estimate.
    void ScoreCapture(MoveListEntry* entry, int kind, int from, int to, int generated, int loss)
    {
        const int checker = kWithChecks ? CheckOfPieceMove(side_, kind, from, to, K_) : 0;
        const EngineMove move = MakeEngineMove(from, to, kMoveCapture);
        // Same as Write, with the whole entry written at once.
        const int s = generated - loss + (g_board.enPriseLoss[from] >> 6);
        if (!checker) {
            StoreEntry(entry, move, s);
            return;
        }
        StoreEntry(entry, move | kMoveGivesCheckBit, s + CheckBonus(move, checker & 7, loss));
    }

private:
    void Write(MoveListEntry* entry, EngineMove move, int from, int generated, int loss, int checker)
    {
        const int s = generated - loss;
        // A shift, not a division: en-prise losses are never negative.
        const int hangingBonus = g_board.enPriseLoss[from] >> 6;
        if (!checker) {
            entry->score = static_cast<int16_t>(s + hangingBonus);
            return;
        }
        entry->move = static_cast<EngineMove>(move | kMoveGivesCheckBit);
        entry->score = static_cast<int16_t>(s + CheckBonus(move, checker & 7, loss) + hangingBonus);
    }

    // Kept out of line: checks are few, and inlined copies crowd the
    // capture loop's registers.
    [[gnu::noinline]] int CheckBonus(EngineMove move, int checkerKind, int loss)
    {
        const EngineBoard& b = g_board;
        const int from = MoveFrom(move);
        const int to = MoveTo(move);
        int bonus = 0;
        if (loss == 0) {
            if (!flightsTaken_) {
                flights_ = FlightsOfKing(side_, K_);
                flightsTaken_ = true;
            }
            const unsigned freeFlight = flights_.free;
            if (checkerKind == kPawn) {
                if (!freeFlight) bonus = 2000;
            } else {
                const unsigned open =
                    freeFlight | flights_.coveredOnlyBy[LowestSlot(b.slotBitOfSquare[from] | 0x10000)];
                if (open) {
                    const int movedKind =
                        IsPromotionKind(MoveKindOf(move)) ? PromotionPieceKind(MoveKindOf(move)) : b.pieceKind[from];
                    if (CoversAllFlights(side_, movedKind, checkerKind, from, to, K_, open)) bonus = 2000;
                }
            }
        }
        const int distance = (RankOf(to) > RankOf(K_) ? RankOf(to) - RankOf(K_) : RankOf(K_) - RankOf(to)) +
            (FileOf(to) > FileOf(K_) ? FileOf(to) - FileOf(K_) : FileOf(K_) - FileOf(to));
        return bonus + 8 * checkerKind - 8 * distance + g_quietCheckBonus;
    }

    int side_;
    int K_;
    // Flight picture of the enemy king, taken when the first safe check needs it.
    KingFlights flights_;
    bool flightsTaken_ = false;
};

template <bool kWithChecks>
void ScoreTacticalList(int side, MoveListEntry* first, MoveListEntry* end)
{
    TacticalScores<kWithChecks> scores(side);
    for (MoveListEntry* entry = first; entry != end; ++entry)
        scores.Score(entry);
}
} // namespace

void ScoreTacticalMoves(int side, int flags, MoveListEntry* first, MoveListEntry* end)
{
    if (flags & kTacticalQuietChecks)
        ScoreTacticalList<true>(side, first, end);
    else
        ScoreTacticalList<false>(side, first, end);
}

namespace {
// The tactical list of the side to move from `out` on: pawn pushes to the
// last rank (with kTacticalSeventhRankPushes also pushes to the seventh),
// captures, en passant and with kTacticalQuietChecks the quiet checks, each
// entry scored as it is written. The captures of one victim share its
// square's attack weights.
template <bool kWithChecks>
MoveListEntry* WriteTacticalList(int side, int flags, MoveListEntry* out)
{
    const EngineBoard& b = g_board;
    const int enemy = Enemy(side);
    const int forward = PawnForward(side);
    TacticalScores<kWithChecks> scores(side);
    auto scoreFrom = [&](MoveListEntry* entry, MoveListEntry* end) {
        for (; entry != end; ++entry)
            scores.Score(entry);
    };
    MoveListEntry* const pushes = out;
    const int seventh = side == kWhite ? 6 : 1;
    const int sixth = side == kWhite ? 5 : 2;
    unsigned pawns = (b.pawnsOnRank[side][seventh] | b.pawnsOnRank[side][sixth]) & b.pawnSlots[side] & b.slotMask[side];
    FOR_EACH_SLOT_DOWN(slot, pawns)
    {
        const int sq = b.pieceList[side][slot];
        const int ahead = sq + forward;
        if (b.pieceKind[ahead] != kEmpty) continue;
        if (RankOf(sq) == seventh) {
            out = Emit(out, sq, ahead, kMovePromoteQueen, 1120);
            continue;
        }
        if (flags != kTacticalSeventhRankPushes) continue;
        const int beyond = ahead + forward;
        if (b.pieceKind[beyond] != kEmpty) {
            bool enemyInFront = false;
            for (int i = 0; i < 2; ++i) {
                int t = kGeometry.pawnCaptures[side][ahead][i];
                if (t != 255 && b.pieceKind[t] != kEmpty && b.pieceColour[t] == enemy) enemyInFront = true;
            }
            if (!enemyInFront) continue;
        }
        if (MoveGivesCheck(MakeEngineMove(sq, ahead, kMoveQuiet))) continue;
        out = Emit(out, sq, ahead, kMoveQuiet, 1056);
    }
    scoreFrom(pushes, out);

    ForEachVictim(side, [&](const CaptureVictim& victim) {
        const int sq = victim.sq;
        const exchange_loss_detail::ExchangeWeights weights{
            static_cast<unsigned>(victim.own.attackSignature + victim.own.xrayWeight),
            static_cast<unsigned>(victim.opp.attackSignature + victim.opp.xrayWeight)};
        const int victimKind = b.pieceKind[sq];
        int score = kPieceValue[victimKind] + LastTargetBonus(sq);
        if (victimKind == kPawn && RelativeRank(enemy, sq) == 6) score += 256;
        const bool lastRank = RankOf(sq) == 0 || RankOf(sq) == 7;
        FOR_EACH_SLOT_DOWN(a, victim.attackers)
        {
            const int from = b.pieceList[side][a];
            const int kind = b.pieceKind[from];
            if (lastRank && kind == kPawn) {
                out = Emit(out, from, sq, kMovePromoteQueen, kPieceValue[victimKind] + LastTargetBonus(sq) + 1120);
                scores.Score(out - 1);
            } else {
                // A capture never moves a pawn straight: the mover's weight
                // leaves its side's attackers.
                const int loss = victim.defended
                    ? exchange_loss_detail::LossOfExchange({weights.own - kAttackWeight[kind], weights.enemy}, kind)
                    : 0;
                scores.ScoreCapture(out++, kind, from, sq, score, loss);
            }
        }
    });
    MoveListEntry* const rest = out;
    out = EmitEnPassant(side, out);
    if (flags & kTacticalQuietChecks) out = GenerateQuietChecks(side, b.pieceList[enemy][0], out);
    scoreFrom(rest, out);
    return out;
}
} // namespace

int GenerateTacticalMoves(int ply, int flags)
{
    if (!ListFits(ply)) return EmptyList(ply);
    EngineBoard& b = g_board;
    MoveListEntry* first = b.moveStack + b.listStart[ply];
    MoveListEntry* const out = flags & kTacticalQuietChecks ? WriteTacticalList<true>(b.sideToMove, flags, first)
                                                            : WriteTacticalList<false>(b.sideToMove, flags, first);
    b.listStart[ply + 1] = static_cast<int>(out - b.moveStack);
    return static_cast<int>(out - first);
}

int GenerateEvasions(int ply, int flags, int* checkInfo, ListScoring scoring)
{
    if (checkInfo) *checkInfo = 0;
    if (!ListFits(ply)) return EmptyList(ply);
    EngineBoard& b = g_board;
    const int side = b.sideToMove;
    const int enemy = Enemy(side);
    const int K = b.pieceList[side][0];
    const AttackMap& own = b.attackMap[side];
    const AttackMap& opp = b.attackMap[enemy];
    MoveListEntry* first = b.moveStack + b.listStart[ply];
    MoveListEntry* out = first;
    int info = 0;

    const unsigned checkers = opp.entry[K].attackerSlots;
    unsigned steps = 0xFF;
    const unsigned sliderCheckers = checkers & b.allSliders[enemy];
    FOR_EACH_SLOT_DOWN(slot, sliderCheckers)
    {
        const int sq = b.pieceList[enemy][slot];
        const int d = DirectionBetween(sq, K);
        steps &= ~(1u << d);
        if (Step(d, sq) != K) steps &= ~(1u << Opposite(d));
        info = (info & ~kEvasionDistantSlider) | (sq != b.lastTarget ? kEvasionDistantSlider : 0);
    }
    if (SlotCount(checkers) >= 2) info |= kEvasionDoubleCheck;

    for (int d = 0; d < 8; ++d) {
        if (!(steps & (1u << d))) continue;
        const int t = Step(d, K);
        if (t == 255) continue;
        if (b.pieceKind[t] != kEmpty && b.pieceColour[t] == side) continue;
        if (opp.entry[t].attackSignature) continue;
        if (b.pieceKind[t] != kEmpty)
            out = Emit(out, K, t, kMoveCapture, kPieceValue[b.pieceKind[t]] + LastTargetBonus(t));
        else
            out = Emit(out, K, t, kMoveQuiet, 0);
        ++info;
    }

    if (SlotCount(checkers) == 1) {
        const int checkerSquare = b.pieceList[enemy][LowestSlot(checkers)];
        const int checkerKind = b.pieceKind[checkerSquare];
        const int forward = PawnForward(side);
        const unsigned live = b.slotMask[side];
        const int ep = b.enPassantSquare;
        if (checkerKind == kPawn && ep && ep - forward == checkerSquare) {
            unsigned pawns = own.entry[ep].attackerSlots & b.pawnSlots[side] & live;
            FOR_EACH_SLOT_DOWN(slot, pawns)
            {
                const int from = b.pieceList[side][slot];
                if (!IsPinnedToKing(enemy, from)) out = Emit(out, from, ep, kMoveEnPassant, 128);
            }
        }
        const bool slider = checkerKind >= kBishop && checkerKind <= kQueen;
        const int towardKing = DirectionBetween(checkerSquare, K);
        for (int q = checkerSquare; q != K; q = slider ? Step(towardKing, q) : K) {
            const bool occupied = b.pieceKind[q] != kEmpty;
            unsigned movers = own.entry[q].attackerSlots & live & ~1u;
            FOR_EACH_SLOT_DOWN(slot, movers)
            {
                const int from = b.pieceList[side][slot];
                const bool pawn = b.pieceKind[from] == kPawn;
                if (pawn && !occupied) continue;
                if (IsPinnedToKing(enemy, from)) continue;
                if (pawn && (RankOf(q) == 0 || RankOf(q) == 7)) {
                    out =
                        Emit(out, from, q, kMovePromoteQueen, kPieceValue[b.pieceKind[q]] + 1056 + LastTargetBonus(q));
                    out = AddUnderPromotions(side, from, q, flags, out);
                } else if (occupied) {
                    out = Emit(out, from, q, kMoveCapture, kPieceValue[b.pieceKind[q]] + LastTargetBonus(q));
                } else {
                    out = Emit(out, from, q, kMoveQuiet, 0);
                }
            }
            if (occupied) continue;
            // A capture en passant that lands between a sliding checker and the king.
            if (q == ep && checkerKind != kPawn) {
                unsigned pawns = own.entry[ep].attackerSlots & b.pawnSlots[side] & live;
                FOR_EACH_SLOT_DOWN(slot, pawns)
                {
                    const int from = b.pieceList[side][slot];
                    if (!IsPinnedToKing(enemy, from)) out = Emit(out, from, ep, kMoveEnPassant, 128);
                }
            }
            // Interposition by pawn pushes.
            const int behind = q - forward;
            if (behind >= 0 && behind < 64) {
                if (b.pieceKind[behind] == kPawn && b.pieceColour[behind] == side) {
                    if (!IsPinnedToKing(enemy, behind)) {
                        if (RankOf(q) == 0 || RankOf(q) == 7) {
                            out = Emit(out, behind, q, kMovePromoteQueen, 1056);
                            out = AddUnderPromotions(side, behind, q, flags, out);
                        } else {
                            out = Emit(out, behind, q, kMoveQuiet, 0);
                        }
                    }
                } else if (b.pieceKind[behind] == kEmpty && RelativeRank(side, q) == 3) {
                    const int start = behind - forward;
                    if (b.pieceKind[start] == kPawn && b.pieceColour[start] == side && !IsPinnedToKing(enemy, start))
                        out = Emit(out, start, q, kMoveQuiet, 0);
                }
            }
        }
    }

    b.listStart[ply + 1] = static_cast<int>(out - b.moveStack);
    if (scoring == ListScoring::kOrdered) ScoreGeneratedList(side, flags, first, out);
    if (checkInfo) *checkInfo = info;
    return static_cast<int>(out - first);
}

int CanCastleStandard(int side, int kingSquare, int kingDestination, int rookSquare, int crossingSquare)
{
    const EngineBoard& b = g_board;
    const AttackMap& opp = b.attackMap[Enemy(side)];
    if (b.pieceKind[kingDestination] != kEmpty || b.pieceKind[crossingSquare] != kEmpty) return 0;
    if (b.pieceKind[rookSquare] != kRook || b.pieceColour[rookSquare] != side || b.movedFlag[rookSquare] != 0) return 0;
    const int beside = rookSquare < kingSquare ? kingDestination - 1 : crossingSquare;
    if (b.pieceKind[beside] != kEmpty) return 0;
    if (opp.entry[kingSquare].attackSignature || opp.entry[kingDestination].attackSignature ||
        opp.entry[crossingSquare].attackSignature)
        return 0;
    return 1;
}

namespace {
bool IsCastlingRook(int side, int square)
{
    const EngineBoard& b = g_board;
    return b.pieceKind[square] == kRook && b.pieceColour[square] == side && b.movedFlag[square] == 0;
}

// The squares from `first` to `last` (inclusive, along the back rank) are
// unattacked and empty or the castling rook's square; the king's own square is
// passed over.
bool RankPathFree(int side, int first, int last, int rook, int king)
{
    const EngineBoard& b = g_board;
    const AttackMap& opp = b.attackMap[Enemy(side)];
    const int step = last >= first ? 1 : -1;
    for (int sq = first;; sq += step) {
        if (sq != king) {
            if (opp.entry[sq].attackSignature) return false;
            if (b.pieceKind[sq] != kEmpty && sq != rook) return false;
        }
        if (sq == last) return true;
    }
}
// The king's destination is not attacked along the back rank once king and
// rook have left their squares: the castling rook may have shielded it.
bool DestinationSafeOnRank(int side, int kingSquare, int rook, int kingTo, int rookTo)
{
    const EngineBoard& b = g_board;
    for (int d : {0, 2}) {
        for (int t = Step(d, kingTo); t != 255; t = Step(d, t)) {
            if (t == rookTo) break;
            if (t == kingSquare || t == rook || b.pieceKind[t] == kEmpty) continue;
            if (b.pieceColour[t] != side && (b.pieceKind[t] == kRook || b.pieceKind[t] == kQueen)) return false;
            break;
        }
    }
    return true;
}
} // namespace

int CanCastleKingsideCustom(int side, int kingSquare)
{
    const EngineBoard& b = g_board;
    const int rook = b.castlingRookSquare[side][0];
    if (!IsCastlingRook(side, rook) || rook <= kingSquare) return 0;
    const int backRank = RankOf(kingSquare) * 8;
    const int g = backRank + 6;
    const int f = backRank + 5;
    // The rook's path to the f-file must be empty apart from the king.
    for (int sq = rook < f ? rook + 1 : f; sq <= (rook < f ? f : rook - 1); ++sq)
        if (sq != kingSquare && b.pieceKind[sq] != kEmpty) return 0;
    if (b.pieceKind[f] != kEmpty && f != rook && f != kingSquare) return 0;
    if (!DestinationSafeOnRank(side, kingSquare, rook, g, f)) return 0;
    if (FileOf(kingSquare) == 6) return 1;
    return RankPathFree(side, kingSquare + 1, g, rook, kingSquare) ? 1 : 0;
}

int CanCastleQueensideCustom(int side, int kingSquare)
{
    const EngineBoard& b = g_board;
    const int rook = b.castlingRookSquare[side][1];
    if (!IsCastlingRook(side, rook) || rook >= kingSquare) return 0;
    const int backRank = RankOf(kingSquare) * 8;
    const int c = backRank + 2;
    const int d = backRank + 3;
    const AttackMap& opp = b.attackMap[Enemy(side)];
    // The rook's path to the d-file must be empty apart from the king.
    for (int sq = rook < d ? rook + 1 : d; sq <= (rook < d ? d : rook - 1); ++sq)
        if (sq != kingSquare && b.pieceKind[sq] != kEmpty) return 0;
    if (b.pieceKind[d] != kEmpty && d != rook && d != kingSquare) return 0;
    if (!DestinationSafeOnRank(side, kingSquare, rook, c, d)) return 0;
    const int file = FileOf(kingSquare);
    if (file == 1) {
        if (b.pieceKind[c] != kEmpty && c != rook) return 0;
        if (opp.entry[c].attackSignature) return 0;
        return 1;
    }
    if (file == 2) return 1;
    return RankPathFree(side, kingSquare - 1, c, rook, kingSquare) ? 1 : 0;
}

int IsPinnedToKing(int pinnerSide, int square)
{
    const EngineBoard& b = g_board;
    const int king = b.pieceList[Enemy(pinnerSide)][0];
    const int toward = DirectionBetween(square, king);
    if (!IsLine(toward)) return 0;
    const unsigned lineSliders =
        (IsDiagonal(toward) ? b.diagonalSliders[pinnerSide] : b.orthogonalSliders[pinnerSide]) & b.slotMask[pinnerSide];
    unsigned pinners = b.attackMap[pinnerSide].entry[square].attackerSlots & lineSliders;
    FOR_EACH_SLOT_DOWN(slot, pinners)
    {
        const int from = b.pieceList[pinnerSide][slot];
        if (DirectionBetween(from, square) != toward) continue;
        for (int t = Step(toward, square);; t = Step(toward, t)) {
            if (t == king) return 1;
            if (b.pieceKind[t] != kEmpty) return 0;
        }
    }
    return 0;
}

int ValidateMove(EngineMove* movePointer)
{
    const EngineBoard& b = g_board;
    EngineMove move = static_cast<EngineMove>(*movePointer & ~kMoveGivesCheckBit);
    const int side = b.sideToMove;
    const int enemy = Enemy(side);
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    int moveKind = MoveKindOf(move);
    const int kind = b.pieceKind[from];
    if (move == 0 || move == kNullMove || from == to) return 0;
    if (kind == kEmpty || b.pieceColour[from] != side) return 0;
    const bool lastRankPawnMove = kind == kPawn && RelativeRank(side, to) == 7;
    int promotion = IsPromotionKind(moveKind) && lastRankPawnMove ? moveKind : 0;
    const int targetKind = b.pieceKind[to];
    const bool ownTarget = targetKind != kEmpty && b.pieceColour[to] == side;
    const bool enemyTarget = targetKind != kEmpty && b.pieceColour[to] == enemy;
    const AttackMap& own = b.attackMap[side];
    const AttackMap& opp = b.attackMap[enemy];

    if (kind == kKing) {
        if (b.customCastling && ownTarget && targetKind == kRook) {
            if (b.movedFlag[from] != 0 || opp.entry[from].attackSignature || RankOf(to) != RankOf(from)) return 0;
            int ok = to < from ? (to == b.castlingRookSquare[side][1] && CanCastleQueensideCustom(side, from))
                               : (to == b.castlingRookSquare[side][0] && CanCastleKingsideCustom(side, from));
            if (!ok) return 0;
            *movePointer = MakeEngineMove(from, to, kMoveCastling);
            return 1;
        }
        if (ownTarget) return 0;
        if (DirectionBetween(from, to) < 8 && Step(DirectionBetween(from, to), from) == to) {
            if (opp.entry[to].attackSignature) return 0;
            *movePointer = MakeEngineMove(from, to, enemyTarget ? kMoveCapture : kMoveQuiet);
            return 1;
        }
        // A king move of two files along its back rank is castling.
        if (b.customCastling || b.movedFlag[from] != 0 || FileOf(from) != 4 || RankOf(from) != RankOf(to)) return 0;
        int ok = 0;
        if (to == from + 2)
            ok = CanCastleStandard(side, from, to, from + 3, from + 1);
        else if (to == from - 2)
            ok = CanCastleStandard(side, from, to, from - 4, from - 1);
        if (!ok) return 0;
        *movePointer = MakeEngineMove(from, to, kMoveCastling);
        return 1;
    }
    if (ownTarget) return 0;

    if (kind != kPawn) {
        if (!(own.entry[to].attackerSlots & b.slotBitOfSquare[from])) return 0;
        *movePointer = MakeEngineMove(from, to, enemyTarget ? kMoveCapture : kMoveQuiet);
        return 1;
    }

    const int forward = PawnForward(side);
    const bool diagonal = kGeometry.pawnCaptures[side][from][0] == to || kGeometry.pawnCaptures[side][from][1] == to;
    if (diagonal) {
        if (targetKind == kEmpty) {
            if (to != b.enPassantSquare || b.enPassantSquare == 0) return 0;
            *movePointer = MakeEngineMove(from, to, kMoveEnPassant);
            return 1;
        }
        moveKind = lastRankPawnMove ? (promotion ? promotion : kMovePromoteQueen) : kMoveCapture;
        *movePointer = MakeEngineMove(from, to, moveKind);
        return 1;
    }
    if (targetKind != kEmpty) return 0;
    if (to == from + forward) {
        moveKind = lastRankPawnMove ? (promotion ? promotion : kMovePromoteQueen) : kMoveQuiet;
        *movePointer = MakeEngineMove(from, to, moveKind);
        return 1;
    }
    if (to == from + 2 * forward && RelativeRank(side, from) == 1 && b.pieceKind[from + forward] == kEmpty) {
        *movePointer = MakeEngineMove(from, to, kMoveQuiet);
        return 1;
    }
    return 0;
}

int HasNoLegalMoves(int side)
{
    EngineBoard& b = g_board;
    const int enemy = Enemy(side);
    const AttackMap& opp = b.attackMap[enemy];
    const int king = b.pieceList[side][0];
    if (!b.slotMask[side]) return 1;
    FOR_EACH_SLOT_DOWN(slot, b.slotMask[side])
    {
        const int sq = b.pieceList[side][slot];
        const int kind = b.pieceKind[sq];
        if (kind == kKing) {
            for (const uint8_t* t = kGeometry.kingTargets[sq]; *t != 255; ++t)
                if ((b.pieceKind[*t] == kEmpty || b.pieceColour[*t] != side) && !opp.entry[*t].attackSignature)
                    return 0;
            continue;
        }
        const int line = DirectionBetween(sq, king);
        const bool pinned = IsLine(line) && IsPinnedToKing(enemy, sq);
        if (kind == kPawn) {
            const int forward = PawnForward(side);
            const int ahead = sq + forward;
            const bool pushFree = b.pieceKind[ahead] == kEmpty;
            if (pinned) {
                if (IsOrthogonal(line)) {
                    if (FileOf(sq) == FileOf(king) && pushFree) return 0;
                    continue;
                }
                // Pinned on a diagonal: only a capture toward the pinner along it.
                const int away = Opposite(line);
                const int t = Step(away, sq);
                const bool captureDirection =
                    t != 255 && (kGeometry.pawnCaptures[side][sq][0] == t || kGeometry.pawnCaptures[side][sq][1] == t);
                if (captureDirection && b.pieceKind[t] != kEmpty && b.pieceColour[t] == enemy) return 0;
                if (captureDirection && t == b.enPassantSquare && b.enPassantSquare) {
                    if (!MoveLeavesKingInCheck(MakeEngineMove(sq, t, kMoveEnPassant))) return 0;
                }
                continue;
            }
            if (pushFree) return 0;
            for (int i = 0; i < 2; ++i) {
                const int t = kGeometry.pawnCaptures[side][sq][i];
                if (t == 255) continue;
                if (b.pieceKind[t] != kEmpty && b.pieceColour[t] == enemy) return 0;
                if (t == b.enPassantSquare && b.enPassantSquare &&
                    !MoveLeavesKingInCheck(MakeEngineMove(sq, t, kMoveEnPassant)))
                    return 0;
            }
            continue;
        }
        if (pinned) {
            // A pinned piece moves only along the pin line, always able to reach the pinner.
            if (MovesAlong(kind, line)) return 0;
            continue;
        }
        if (kind == kKnight) {
            for (const uint8_t* t = kGeometry.knightTargets[sq]; *t != 255; ++t)
                if (b.pieceKind[*t] == kEmpty || b.pieceColour[*t] != side) return 0;
            continue;
        }
        const unsigned directions = kLineDirections[kind];
        for (int d = 0; d < 8; ++d) {
            if (!(directions & (1u << d))) continue;
            const int t = Step(d, sq);
            if (t != 255 && (b.pieceKind[t] == kEmpty || b.pieceColour[t] != side)) return 0;
        }
    }
    return 1;
}

int MoveLeavesKingInCheck(EngineMove move)
{
    const int side = g_board.sideToMove;
    MakeMove(move);
    const int inCheck = KingInCheck(side);
    UnmakeMove();
    return inCheck;
}

} // namespace quendra
