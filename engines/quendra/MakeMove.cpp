#include "engines/quendra/MakeMove.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/Geometry.h"
#include "engines/quendra/HashKeys.h"

namespace quendra {

namespace {

// The two hash words are read and written as one 64-bit word throughout, so
// that reading the pair never waits for two narrower writes to drain from
// the store queue (a take-back's restore is read at once by the next move).
static_assert(std::endian::native == std::endian::little, "the first hash word is the low half of the pair");

inline uint64_t HashPair(const uint32_t (&key)[2])
{
    uint64_t pair;
    std::memcpy(&pair, key, sizeof pair);
    return pair;
}

inline void SetHashPair(uint32_t (&key)[2], uint64_t pair) { std::memcpy(key, &pair, sizeof pair); }

// XOR a castling or en-passant key into the first hash word.
inline void XorSquareKey(int square)
{
    SetHashPair(g_board.hashKey, HashPair(g_board.hashKey) ^ g_board.squareKey[square]);
}

} // namespace

void XorPieceKeys(int kind, int colour, int square)
{
    SetHashPair(g_board.hashKey, HashPair(g_board.hashKey) ^ HashPair(kHashKeys.piece[kind][colour][square]));
}

namespace {

inline uint8_t NextMovedCount(uint8_t count) { return count == 255 ? 255 : static_cast<uint8_t>(count + 1); }

inline bool IsCastlingRookSquare(int colour, int square)
{
    return g_board.castlingRookSquare[colour][0] == square || g_board.castlingRookSquare[colour][1] == square;
}

inline bool KingUnmoved(int colour) { return g_board.movedFlag[g_board.pieceList[colour][0]] == 0; }

// Branch-free: whether the piece is attacked is hard to predict.
inline void MarkDirtyIfAttacked(int square)
{
    const int colour = g_board.pieceColour[square];
    const unsigned attacked = g_board.attackMap[Enemy(colour)].entry[square].attackSignature != 0;
    g_board.dirtySlots[colour] |= static_cast<uint16_t>(g_board.slotBitOfSquare[square] & (0u - attacked));
}

// Square contents changed by a move. With kRepairMaps the attack maps are
// repaired ray by ray and the en-prise state is marked for update; without,
// only the square's fields change because the caller restores the maps and
// the rest of the piece state from the copy saved when the move was made.
template <bool kRepairMaps>
inline void PutOnSquare(int square, int kind, int colour, uint32_t slotBit)
{
    if constexpr (kRepairMaps) {
        ReplaceSquareContents(square, kind, colour, slotBit);
    } else {
        // Selected without branches: a take-back puts the captured piece or
        // the empty kind on the target, which is hard to predict.
        const unsigned empty = kind == kEmpty;
        g_board.pieceKind[square] = static_cast<uint8_t>(kind);
        g_board.pieceColour[square] = static_cast<uint8_t>(colour ^ ((colour ^ kNoColour) & (0u - empty)));
        g_board.slotBitOfSquare[square] = slotBit & (empty - 1u);
    }
}

// A piece put back on a square by a take-back that restores the maps from
// the saved copy: the kind is known not to be the empty one.
inline void PutPieceBack(int square, int kind, int colour, uint32_t slotBit)
{
    g_board.pieceKind[square] = static_cast<uint8_t>(kind);
    g_board.pieceColour[square] = static_cast<uint8_t>(colour);
    g_board.slotBitOfSquare[square] = slotBit;
}

template <bool kRepairMaps>
inline void LiftPiece(int square)
{
    if constexpr (kRepairMaps) {
        DropEnPriseLoss(square);
        RemovePieceAttacks(square);
    }
}

template <bool kRepairMaps>
inline void SettlePiece(int square)
{
    if constexpr (kRepairMaps) {
        AddPieceAttacks(square);
        MarkDirty(square);
    }
}

// The en-prise losses, piece lists, kind masks, pawn traces, material and
// phase weights follow one another in the board and are saved as one block.
constexpr size_t kPieceStateStart = offsetof(EngineBoard, enPriseLoss);
constexpr size_t kPieceStateBytes =
    offsetof(EngineBoard, phaseWeight) + sizeof(EngineBoard::phaseWeight) - kPieceStateStart;
static_assert(kPieceStateStart < offsetof(EngineBoard, pieceList) &&
                  offsetof(EngineBoard, pieceList) < offsetof(EngineBoard, slotMask) &&
                  offsetof(EngineBoard, slotMask) < offsetof(EngineBoard, pawnFiles) &&
                  offsetof(EngineBoard, pawnFiles) < offsetof(EngineBoard, material) &&
                  offsetof(EngineBoard, material) < offsetof(EngineBoard, phaseWeight),
              "the saved piece state must run from the en-prise losses to the phase weights");

inline char* PieceStateOfBoard() { return reinterpret_cast<char*>(&g_board) + kPieceStateStart; }

// The attack maps and piece state from before each move on the search stack,
// indexed like the stack. Taking a move back copies them back instead of
// repairing the maps ray by ray, recomputing the en-prise losses and undoing
// each change of the piece state; both give the same state because all of it
// depends on the position only. A copy serves only the take-back of the move
// that saved it, and only when no set-up rebuilt the maps since; other
// take-backs (a game move taken back after a search) repair the maps. The
// state is copied only when the maps' version differs from the saved one:
// after a take-back the next move from the same position finds it saved
// already. A version names a position's state as a whole: a move gives the
// maps a new version before changing anything, and the only way back to an
// older version is the take-back that restores its state. A take-back copies
// back only the maps the move changed: the mover's, and the enemy's when the
// move took one of its pieces or repaired one of its sliders' rays. Each copy
// starts on a cache line, like the board's maps, so that no vector move of a
// map straddles two lines.
struct alignas(64) SavedAttackState {
    AttackMap attackMap[2];
    char pieceState[kPieceStateBytes];
    int32_t hangingTotal[2];
    uint16_t hangingSlots[2];
    uint64_t mapVersion;
    unsigned repairedRayColours;
    uint32_t rebuildCount;
    EngineMove move;
    bool pending;
};

SavedAttackState g_savedAttackStates[kMaxSearchPly + 2];

// The state is saved on about every other move and copied back on every
// take-back. Where the processor has 32-byte vector moves a map takes 16 loads
// and 16 stores instead of 64 moves of 8 bytes; the build itself targets
// processors without them, so the choice is made once at load time.
const bool g_wideVectorMoves = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// A block that is not a whole number of vectors ends with one vector
// overlapping the one before it.
template <size_t kBytes>
[[gnu::target("avx2"), gnu::always_inline]] inline void CopyBlockWide(void* to, const void* from)
{
    static_assert(kBytes >= sizeof(__m256i));
    constexpr size_t kVector = sizeof(__m256i);
    auto* target = static_cast<char*>(to);
    const auto* source = static_cast<const char*>(from);
#pragma GCC unroll 32
    for (size_t i = 0; i + kVector <= kBytes; i += kVector)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i)));
    if constexpr (kBytes % kVector != 0)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + kBytes - kVector),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + kBytes - kVector)));
}

// The maps and the piece state in one call, so that the wide registers are
// taken up and given back once.
template <int kMaps>
[[gnu::target("avx2")]] void CopyStateWide(AttackMap* mapsTo, const AttackMap* mapsFrom, void* pieceStateTo,
                                           const void* pieceStateFrom)
{
    CopyBlockWide<kMaps * sizeof(AttackMap)>(mapsTo, mapsFrom);
    CopyBlockWide<kPieceStateBytes>(pieceStateTo, pieceStateFrom);
}

template <int kMaps>
inline void CopyState(AttackMap* mapsTo, const AttackMap* mapsFrom, void* pieceStateTo, const void* pieceStateFrom)
{
    if (g_wideVectorMoves) {
        CopyStateWide<kMaps>(mapsTo, mapsFrom, pieceStateTo, pieceStateFrom);
    } else {
        std::memcpy(mapsTo, mapsFrom, kMaps * sizeof(AttackMap));
        std::memcpy(pieceStateTo, pieceStateFrom, kPieceStateBytes);
    }
}

inline SavedAttackState& SavedStateOf(const SearchPly* ply) { return g_savedAttackStates[ply - g_board.searchStack]; }

template <typename To, typename From>
inline void CopyHangingTotals(To& to, const From& from)
{
    to.hangingTotal[0] = from.hangingTotal[0];
    to.hangingTotal[1] = from.hangingTotal[1];
    to.hangingSlots[0] = from.hangingSlots[0];
    to.hangingSlots[1] = from.hangingSlots[1];
}

void SaveAttackState(const SearchPly* ply, EngineMove move)
{
    SavedAttackState& s = SavedStateOf(ply);
    if (s.mapVersion != g_board.attackMapVersion) {
        CopyState<2>(s.attackMap, g_board.attackMap, s.pieceState, PieceStateOfBoard());
        CopyHangingTotals(s, g_board);
        s.mapVersion = g_board.attackMapVersion;
    }
    s.rebuildCount = g_attackMapRebuilds;
    s.move = move;
    s.pending = true;
}

// Takes the ply's saved state: the state when it belongs to the move being
// taken back, else null.
const SavedAttackState* ClaimSavedAttackState(const SearchPly* ply)
{
    SavedAttackState& s = SavedStateOf(ply);
    const bool usable = s.pending && s.rebuildCount == g_attackMapRebuilds &&
        ((s.move ^ ply->move) & static_cast<EngineMove>(~kMoveGivesCheckBit)) == 0;
    s.pending = false;
    return usable ? &s : nullptr;
}

void RestoreAttackState(const SearchPly* ply, const SavedAttackState& s)
{
    const unsigned changedMaps = (1u << ply->mover) | s.repairedRayColours | (ply->capturedSlotBit ? 3u : 0u);
    if (changedMaps == 3) {
        CopyState<2>(g_board.attackMap, s.attackMap, PieceStateOfBoard(), s.pieceState);
    } else {
        const int colour = ply->mover;
        CopyState<1>(&g_board.attackMap[colour], &s.attackMap[colour], PieceStateOfBoard(), s.pieceState);
    }
    g_board.attackMapVersion = s.mapVersion;
    CopyHangingTotals(g_board, s);
    g_board.dirtySlots[0] = g_board.dirtySlots[1] = 0;
}

inline void AddPawnTrace(int colour, int square, uint16_t bit)
{
    g_board.pawnsOnRank[colour][RankOf(square)] |= bit;
    g_board.pawnFiles[colour][FileOf(square) + 1] |= static_cast<uint8_t>(1u << RankOf(square));
}

inline void RemovePawnTrace(int colour, int square, uint16_t bit)
{
    g_board.pawnsOnRank[colour][RankOf(square)] &= static_cast<uint16_t>(~bit);
    g_board.pawnFiles[colour][FileOf(square) + 1] &= static_cast<uint8_t>(~(1u << RankOf(square)));
}

// Move the slot between the pawn mask and the masks of a promoted kind.
void SetPromotedMasks(int colour, uint16_t bit, int kind, bool promote)
{
    uint16_t* kindMask = kind == kQueen ? g_board.queenSlots
        : kind == kRook                 ? g_board.rookSlots
        : kind == kBishop               ? g_board.bishopSlots
                                        : g_board.knightSlots;
    if (promote) {
        g_board.pawnSlots[colour] &= static_cast<uint16_t>(~bit);
        kindMask[colour] |= bit;
        if (kind == kQueen || kind == kBishop) g_board.diagonalSliders[colour] |= bit;
        if (kind == kQueen || kind == kRook) g_board.orthogonalSliders[colour] |= bit;
        if (kind != kKnight) g_board.allSliders[colour] |= bit;
    } else {
        g_board.pawnSlots[colour] |= bit;
        kindMask[colour] &= static_cast<uint16_t>(~bit);
        g_board.diagonalSliders[colour] &= static_cast<uint16_t>(~bit);
        g_board.orthogonalSliders[colour] &= static_cast<uint16_t>(~bit);
        g_board.allSliders[colour] &= static_cast<uint16_t>(~bit);
    }
}

struct CastlingSquares {
    int kingFrom, kingTo, rookFrom, rookTo;
};

CastlingSquares CastlingSquaresOf(EngineMove move)
{
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const int backRank = RankOf(from) * 8;
    if (g_board.customCastling) {
        // The move names the castling rook's square.
        bool queenSide = FileOf(from) >= FileOf(to);
        return {from, backRank + (queenSide ? 2 : 6), to, backRank + (queenSide ? 3 : 5)};
    }
    bool kingSide = to > from;
    return {from, to, kingSide ? from + 3 : from - 4, kingSide ? from + 1 : from - 1};
}

// King and rook of a castling move, made (make) or taken back. Squares are
// vacated before they are filled, so king and rook squares may coincide.
template <bool kRepairMaps>
void ApplyCastlingMove(int colour, EngineMove move, bool make)
{
    CastlingSquares c = CastlingSquaresOf(move);
    int kingFrom = make ? c.kingFrom : c.kingTo;
    int kingTo = make ? c.kingTo : c.kingFrom;
    int rookFrom = make ? c.rookFrom : c.rookTo;
    int rookTo = make ? c.rookTo : c.rookFrom;
    const uint32_t kingBit = g_board.slotBitOfSquare[kingFrom];
    const uint32_t rookBit = g_board.slotBitOfSquare[rookFrom];
    if constexpr (kRepairMaps) {
        DropEnPriseLoss(rookFrom);
        RemovePieceAttacks(kingFrom);
        RemovePieceAttacks(rookFrom);
    }
    PutOnSquare<kRepairMaps>(kingFrom, kEmpty, kNoColour, 0);
    PutOnSquare<kRepairMaps>(rookFrom, kEmpty, kNoColour, 0);
    PutOnSquare<kRepairMaps>(kingTo, kKing, colour, kingBit);
    PutOnSquare<kRepairMaps>(rookTo, kRook, colour, rookBit);
    g_board.pieceList[colour][0] = static_cast<uint8_t>(kingTo);
    g_board.pieceList[colour][LowestSlot(rookBit)] = static_cast<uint8_t>(rookTo);
    if (make) {
        XorPieceKeys(kKing, colour, kingFrom);
        XorPieceKeys(kKing, colour, kingTo);
        XorPieceKeys(kRook, colour, rookFrom);
        XorPieceKeys(kRook, colour, rookTo);
        g_board.movedFlag[kingTo] = 1;
        g_board.movedFlag[rookTo] = 1;
    } else {
        g_board.movedFlag[kingFrom] = 0;
        g_board.movedFlag[rookFrom] = 0;
        g_board.movedFlag[kingTo] = 0;
        g_board.movedFlag[rookTo] = 0;
    }
    if constexpr (kRepairMaps) {
        AddPieceAttacks(kingTo);
        AddPieceAttacks(rookTo);
        MarkDirty(rookTo);
    }
}

template <bool kRemove>
inline void CaptureBookkeeping(int colour, int square, int kind, uint16_t bit)
{
    if constexpr (kRemove) {
        g_board.slotMask[colour] &= static_cast<uint16_t>(~bit);
        g_board.material[colour] -= kPieceValue[kind];
        g_board.phaseWeight[colour] -= kPhaseWeight[kind];
        if (kind == kPawn)
            g_board.pawnFiles[colour][FileOf(square) + 1] &= static_cast<uint8_t>(~(1u << RankOf(square)));
    } else {
        g_board.slotMask[colour] |= bit;
        g_board.material[colour] += kPieceValue[kind];
        g_board.phaseWeight[colour] += kPhaseWeight[kind];
        if (kind == kPawn) g_board.pawnFiles[colour][FileOf(square) + 1] |= static_cast<uint8_t>(1u << RankOf(square));
    }
}

int LastTargetOf(EngineMove move)
{
    move &= static_cast<EngineMove>(~kMoveGivesCheckBit);
    return (move == 0 || move == kNullMove) ? 255 : MoveTo(move);
}

// The piece captured on the square leaves the board's counts, the hash and
// the attack maps; its kind and slot are noted in the ply.
[[gnu::always_inline]] inline void TakeCapturedPiece(int square)
{
    EngineBoard& b = g_board;
    DropEnPriseLoss(square);
    RemovePieceAttacks(square);
    // Read after the call rather than kept across it.
    SearchPly* ply = b.currentPly;
    const int captured = b.pieceKind[square];
    const int enemy = b.pieceColour[square];
    const uint16_t victimBit = static_cast<uint16_t>(b.slotBitOfSquare[square]);
    ply->capturedKind = static_cast<uint8_t>(captured);
    ply->capturedSlotBit = victimBit;
    CaptureBookkeeping<true>(enemy, square, captured, victimBit);
    b.reversiblePlyStart = b.plyCount;
    XorPieceKeys(captured, enemy, square);
    b.lastMoveGain = kPieceValue[captured];
    // A rook taken on its castling square takes the right with it.
    if (captured == kRook && b.movedFlag[square] == 0 && IsCastlingRookSquare(enemy, square) && KingUnmoved(enemy))
        XorSquareKey(square);
}

// The pieces of a move and their bookkeeping: attack maps, en-prise marks,
// hash, material, pawn traces. With kPlainMove the move is known to be a
// quiet move or a capture, neither promoting, so the en-passant and promotion
// branches drop out. Values are read afresh from the move and the board after
// the calls into the maps, so that few of them stay live across those calls.
template <bool kPlainMove>
[[gnu::always_inline]] inline void MovePiece(EngineMove move)
{
    EngineBoard& b = g_board;
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    DropEnPriseLoss(from);
    const bool captures = b.pieceKind[to] != kEmpty;
    const bool quietSliderMove = !captures && kLineDirections[b.pieceKind[from]] != 0;
    if (quietSliderMove)
        RemoveAttacksBeforeLineMove(from, to);
    else
        RemovePieceAttacks(from);
    if (captures)
        TakeCapturedPiece(to);
    else
        b.lastMoveGain = 0;
    // Read after the calls above rather than kept across them.
    SearchPly* ply = b.currentPly;
    const int mover = b.sideToMove;
    const int enemy = Enemy(mover);
    const int kind = b.pieceKind[from];
    const int moveKind = kPlainMove ? kMoveQuiet : MoveKindOf(move);
    const int newKind = IsPromotionKind(moveKind) ? PromotionPieceKind(moveKind) : kind;
    // The hash changes before the squares, so the kinds need not outlive the
    // ray repairs.
    XorPieceKeys(kind, mover, from);
    XorPieceKeys(newKind, mover, to);
    const uint32_t bit = b.slotBitOfSquare[from];
    ReplaceSquareContents(from, kEmpty, kNoColour, 0);
    ReplaceSquareContents(to, newKind, mover, bit);
    b.pieceList[mover][LowestSlot(bit)] = static_cast<uint8_t>(to);

    if (moveKind == kMoveEnPassant) {
        const int victim = to - PawnForward(mover);
        const uint16_t victimBit = static_cast<uint16_t>(b.slotBitOfSquare[victim]);
        DropEnPriseLoss(victim);
        RemovePieceAttacks(victim);
        ply->capturedSlotBit = victimBit;
        CaptureBookkeeping<true>(enemy, victim, kPawn, victimBit);
        XorPieceKeys(kPawn, enemy, victim);
        ReplaceSquareContents(victim, kEmpty, kNoColour, 0);
        b.lastMoveGain = kPieceValue[kPawn];
    }
    if (kind == kPawn) {
        b.reversiblePlyStart = b.plyCount;
        RemovePawnTrace(mover, from, static_cast<uint16_t>(bit));
        if (newKind != kPawn) {
            b.material[mover] += kPieceValue[newKind] - kPieceValue[kPawn];
            b.phaseWeight[mover] += kPhaseWeight[newKind] - kPhaseWeight[kPawn];
            SetPromotedMasks(mover, static_cast<uint16_t>(bit), newKind, true);
            if (newKind == kQueen) b.lastMoveGain += 1120;
        } else {
            AddPawnTrace(mover, to, static_cast<uint16_t>(bit));
            if (to - from == 2 * PawnForward(mover)) {
                const int passed = from + PawnForward(mover);
                if (b.attackMap[enemy].entry[passed].attackSignature & 0xC00) {
                    b.enPassantSquare = passed;
                    XorSquareKey(passed);
                }
            }
        }
    }
    if (quietSliderMove)
        AddAttacksAfterLineMove(from, to);
    else
        AddPieceAttacks(to);
    MarkDirtyIfAttacked(to);
    b.movedFlag[to] = NextMovedCount(b.movedFlag[from]);
}

// Castling, en passant and promotions: rare, and out of line, so that their
// values do not crowd the registers of the common move.
[[gnu::noinline]] void MakeSpecialMove(EngineMove move)
{
    if (MoveKindOf(move) == kMoveCastling) {
        ApplyCastlingMove<true>(g_board.sideToMove, move, true);
        g_board.lastMoveGain = 64;
    } else {
        MovePiece<false>(move);
    }
}

// The ply record of a move about to be made, the en-passant square and the
// castling rights it clears.
inline void RecordPly(EngineMove move)
{
    EngineBoard& b = g_board;
    SearchPly* ply = b.currentPly;
    const int mover = b.sideToMove;
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const int kind = b.pieceKind[from];
    NewAttackMapVersion();
    g_repairedRayColours = 0;
    ++b.plyCount;
    ++b.nodeCount;
    ply->mover = static_cast<uint8_t>(mover);
    ply->previousEnPassant = static_cast<uint8_t>(b.enPassantSquare);
    ply->targetMovedFlag = b.movedFlag[to];
    ply->originMovedFlag = b.movedFlag[from];
    ply->previousReversibleStart = static_cast<uint16_t>(b.reversiblePlyStart);
    SetHashPair(ply->hashKey, HashPair(b.hashKey));
    ply->searchByte = (ply - 1)->searchByte;
    ply->capturedKind = 0;
    ply->capturedSlotBit = 0;
    b.lastTarget = to;

    if (b.enPassantSquare) {
        XorSquareKey(b.enPassantSquare);
        b.enPassantSquare = 0;
    }

    // Castling rights lost by this move leave their keys in the hash. Only an
    // unmoved king or rook can lose any: one test for both conditions.
    constexpr unsigned kCastlingKinds = (1u << kKing) | (1u << kRook);
    const unsigned unmoved = b.movedFlag[from] == 0;
    if ((kCastlingKinds >> kind) & unmoved) {
        if (kind == kKing) {
            for (int side = 0; side < 2; ++side) {
                int r = b.castlingRookSquare[mover][side];
                if (b.pieceKind[r] == kRook && b.pieceColour[r] == mover && b.movedFlag[r] == 0) XorSquareKey(r);
            }
        } else if (kind == kRook && IsCastlingRookSquare(mover, from) && KingUnmoved(mover)) {
            XorSquareKey(from);
        }
    }

    ply->move = move;
    b.dirtySlots[0] = b.dirtySlots[1] = 0;
    b.savedHangingTotal[0] = b.hangingTotal[0];
    b.savedHangingTotal[1] = b.hangingTotal[1];
}

// Check flag, en-prise update and side to move once the pieces have moved.
inline void FinishMove()
{
    EngineBoard& b = g_board;
    SearchPly* ply = b.currentPly;
    const int mover = b.sideToMove;
    const int enemy = Enemy(mover);
    ply->flags = b.attackMap[mover].entry[b.pieceList[enemy][0]].attackSignature ? kPlyInCheck : 0;
    if (b.dirtySlots[0] | b.dirtySlots[1]) UpdateHangingPieces();
    SavedStateOf(ply).repairedRayColours = g_repairedRayColours;
    b.ownAttacks = &b.attackMap[enemy];
    b.enemyAttacks = &b.attackMap[mover];
    b.sideToMove = enemy;
}

} // namespace

void MakeMove(EngineMove move)
{
    move &= static_cast<EngineMove>(~kMoveGivesCheckBit);
    // The maps are saved first, so that only the move lives across the copy.
    SaveAttackState(++g_board.currentPly, move);
    RecordPly(move);
    if (const int moveKind = MoveKindOf(move); moveKind == kMoveQuiet || moveKind == kMoveCapture)
        MovePiece<true>(move);
    else
        MakeSpecialMove(move);
    FinishMove();
}

namespace {

// A move being taken back, read from its ply record.
struct TakenBackMove {
    EngineMove move;
    int mover, enemy, from, to, moveKind;

    static TakenBackMove Of(const SearchPly* ply)
    {
        const EngineMove move = ply->move;
        return {move, ply->mover, Enemy(ply->mover), MoveFrom(move), MoveTo(move), MoveKindOf(move)};
    }
};

// The pieces of a move taken back and their bookkeeping (hash, en passant and
// counters aside), the attack maps and en-prise marks included.
void TakeBackPieces(const SearchPly* ply)
{
    constexpr bool kRepairMaps = true;
    EngineBoard& b = g_board;
    const auto [move, mover, enemy, from, to, moveKind] = TakenBackMove::Of(ply);

    if (moveKind == kMoveCastling) {
        ApplyCastlingMove<kRepairMaps>(mover, move, false);
        return;
    }
    const int kindNow = b.pieceKind[to];
    const int originalKind = IsPromotionKind(moveKind) ? kPawn : kindNow;
    const uint32_t bit = b.slotBitOfSquare[to];
    LiftPiece<kRepairMaps>(to);
    // Without a capture the kind put back is the empty one, which ignores the
    // colour and slot bit.
    const int captured = ply->capturedKind;
    PutOnSquare<kRepairMaps>(to, captured, enemy, ply->capturedSlotBit);
    PutOnSquare<kRepairMaps>(from, originalKind, mover, bit);
    b.pieceList[mover][LowestSlot(bit)] = static_cast<uint8_t>(from);
    if (originalKind == kPawn) {
        if (kindNow != kPawn) {
            b.material[mover] -= kPieceValue[kindNow] - kPieceValue[kPawn];
            b.phaseWeight[mover] -= kPhaseWeight[kindNow] - kPhaseWeight[kPawn];
            SetPromotedMasks(mover, static_cast<uint16_t>(bit), kindNow, false);
        } else {
            RemovePawnTrace(mover, to, static_cast<uint16_t>(bit));
        }
        AddPawnTrace(mover, from, static_cast<uint16_t>(bit));
    }
    if (captured != kEmpty) {
        CaptureBookkeeping<false>(enemy, to, captured, ply->capturedSlotBit);
        SettlePiece<kRepairMaps>(to);
    }
    if (moveKind == kMoveEnPassant) {
        const int victim = to - PawnForward(mover);
        PutOnSquare<kRepairMaps>(victim, kPawn, enemy, ply->capturedSlotBit);
        CaptureBookkeeping<false>(enemy, victim, kPawn, ply->capturedSlotBit);
        SettlePiece<kRepairMaps>(victim);
    }
    SettlePiece<kRepairMaps>(from);
    b.movedFlag[from] = ply->originMovedFlag;
    b.movedFlag[to] = ply->targetMovedFlag;
}

// The squares of a move taken back when its saved state serves: the rest of
// the piece state comes back with the copy. The target gets its captured
// piece back, or the empty kind, which ignores colour and slot.
void PutBackSquares(const SearchPly* ply)
{
    EngineBoard& b = g_board;
    const auto [move, mover, enemy, from, to, moveKind] = TakenBackMove::Of(ply);

    if (moveKind == kMoveCastling) {
        ApplyCastlingMove<false>(mover, move, false);
        return;
    }
    const int originalKind = IsPromotionKind(moveKind) ? kPawn : b.pieceKind[to];
    const uint32_t bit = b.slotBitOfSquare[to];
    PutOnSquare<false>(to, ply->capturedKind, enemy, ply->capturedSlotBit);
    PutPieceBack(from, originalKind, mover, bit);
    if (moveKind == kMoveEnPassant) PutPieceBack(to - PawnForward(mover), kPawn, enemy, ply->capturedSlotBit);
    b.movedFlag[from] = ply->originMovedFlag;
    b.movedFlag[to] = ply->targetMovedFlag;
}

// A take-back without a usable saved copy repairs the maps ray by ray and
// recomputes the en-prise losses; it is rare, so it is kept out of line to
// leave the common take-back small.
[[gnu::noinline]] void TakeBackRepairingMaps(const SearchPly* ply)
{
    g_board.dirtySlots[0] = g_board.dirtySlots[1] = 0;
    NewAttackMapVersion();
    TakeBackPieces(ply);
    if (g_board.dirtySlots[0] | g_board.dirtySlots[1]) UpdateHangingPieces();
}

} // namespace

void UnmakeMove()
{
    EngineBoard& b = g_board;
    SearchPly* ply = b.currentPly;
    const int mover = ply->mover;

    b.ownAttacks = &b.attackMap[mover];
    b.enemyAttacks = &b.attackMap[Enemy(mover)];
    b.sideToMove = mover;

    if (const SavedAttackState* saved = ClaimSavedAttackState(ply)) {
        PutBackSquares(ply);
        RestoreAttackState(ply, *saved);
    } else {
        TakeBackRepairingMaps(ply);
    }

    b.enPassantSquare = ply->previousEnPassant;
    b.reversiblePlyStart = ply->previousReversibleStart;
    SetHashPair(b.hashKey, HashPair(ply->hashKey));
    --b.plyCount;
    b.currentPly = ply - 1;
    b.lastTarget = LastTargetOf(b.currentPly->move);
}

void MakeNullMove()
{
    EngineBoard& b = g_board;
    SearchPly* ply = ++b.currentPly;
    // A copy saved at this ply by an earlier move serves no take-back from here.
    SavedStateOf(ply).pending = false;
    ply->move = kNullMove;
    ply->mover = static_cast<uint8_t>(b.sideToMove);
    ply->previousEnPassant = static_cast<uint8_t>(b.enPassantSquare);
    ply->previousReversibleStart = static_cast<uint16_t>(b.reversiblePlyStart);
    SetHashPair(ply->hashKey, HashPair(b.hashKey));
    ply->searchByte = (ply - 1)->searchByte;
    ply->capturedKind = 0;
    ply->capturedSlotBit = 0;
    ++b.plyCount;
    ++b.nodeCount;
    b.lastTarget = 255;
    ply->flags = 0;
    if (b.enPassantSquare) {
        XorSquareKey(b.enPassantSquare);
        b.enPassantSquare = 0;
    }
    ply->searchByte = 0;
    std::swap(b.ownAttacks, b.enemyAttacks);
    b.sideToMove = Enemy(b.sideToMove);
}

void UnmakeNullMove()
{
    EngineBoard& b = g_board;
    SearchPly* ply = b.currentPly;
    std::swap(b.ownAttacks, b.enemyAttacks);
    b.sideToMove = ply->mover;
    b.enPassantSquare = ply->previousEnPassant;
    b.reversiblePlyStart = ply->previousReversibleStart;
    SetHashPair(b.hashKey, HashPair(ply->hashKey));
    --b.plyCount;
    b.currentPly = ply - 1;
    b.lastTarget = LastTargetOf(b.currentPly->move);
}

} // namespace quendra
