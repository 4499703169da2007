#include "engines/quendra/MakeMove.h"

#include <algorithm>

#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/Geometry.h"
#include "engines/quendra/HashKeys.h"

namespace quendra {

void XorPieceKeys(int kind, int colour, int square)
{
    g_board.hashKey[0] ^= kHashKeys.piece[kind][colour][square][0];
    g_board.hashKey[1] ^= kHashKeys.piece[kind][colour][square][1];
}

int KingInCheck(int colour)
{
    return g_board.attackMap[Enemy(colour)].entry[g_board.pieceList[colour][0]].attackSignature != 0;
}

namespace {

inline uint8_t NextMovedCount(uint8_t count) { return count == 255 ? 255 : static_cast<uint8_t>(count + 1); }

inline bool IsCastlingRookSquare(int colour, int square)
{
    return g_board.castlingRookSquare[colour][0] == square || g_board.castlingRookSquare[colour][1] == square;
}

inline bool KingUnmoved(int colour) { return g_board.movedFlag[g_board.pieceList[colour][0]] == 0; }

inline void MarkDirtyIfAttacked(int square)
{
    const int colour = g_board.pieceColour[square];
    if (g_board.attackMap[Enemy(colour)].entry[square].attackSignature)
        g_board.dirtySlots[colour] |= static_cast<uint16_t>(g_board.slotBitOfSquare[square]);
}

inline void MarkDirty(int square)
{
    g_board.dirtySlots[g_board.pieceColour[square]] |= static_cast<uint16_t>(g_board.slotBitOfSquare[square]);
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
void ApplyCastlingMove(int colour, EngineMove move, bool make)
{
    CastlingSquares c = CastlingSquaresOf(move);
    int kingFrom = make ? c.kingFrom : c.kingTo;
    int kingTo = make ? c.kingTo : c.kingFrom;
    int rookFrom = make ? c.rookFrom : c.rookTo;
    int rookTo = make ? c.rookTo : c.rookFrom;
    const uint32_t kingBit = g_board.slotBitOfSquare[kingFrom];
    const uint32_t rookBit = g_board.slotBitOfSquare[rookFrom];
    DropEnPriseLoss(rookFrom);
    RemovePieceAttacks(kingFrom);
    RemovePieceAttacks(rookFrom);
    ReplaceSquareContents(kingFrom, kEmpty, kNoColour, 0);
    ReplaceSquareContents(rookFrom, kEmpty, kNoColour, 0);
    ReplaceSquareContents(kingTo, kKing, colour, kingBit);
    ReplaceSquareContents(rookTo, kRook, colour, rookBit);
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
    AddPieceAttacks(kingTo);
    AddPieceAttacks(rookTo);
    MarkDirty(rookTo);
}

void CaptureBookkeeping(int colour, int square, int kind, uint16_t bit, bool remove)
{
    if (remove) {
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

} // namespace

void MakeMove(EngineMove move)
{
    EngineBoard& b = g_board;
    move &= static_cast<EngineMove>(~kMoveGivesCheckBit);
    const int mover = b.sideToMove;
    const int enemy = Enemy(mover);
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const int moveKind = MoveKindOf(move);
    const int kind = b.pieceKind[from];

    SearchPly* ply = ++b.currentPly;
    ++b.plyCount;
    ++b.nodeCount;
    ply->mover = static_cast<uint8_t>(mover);
    ply->previousEnPassant = static_cast<uint8_t>(b.enPassantSquare);
    ply->targetMovedFlag = b.movedFlag[to];
    ply->originMovedFlag = b.movedFlag[from];
    ply->previousReversibleStart = static_cast<uint16_t>(b.reversiblePlyStart);
    ply->hashKey[0] = b.hashKey[0];
    ply->hashKey[1] = b.hashKey[1];
    ply->searchByte = (ply - 1)->searchByte;
    ply->capturedKind = 0;
    ply->capturedSlotBit = 0;
    b.lastTarget = to;

    if (b.enPassantSquare) {
        b.hashKey[0] ^= b.squareKey[b.enPassantSquare];
        b.enPassantSquare = 0;
    }

    // Castling rights lost by this move leave their keys in the hash.
    if (b.movedFlag[from] == 0) {
        if (kind == kKing) {
            for (int side = 0; side < 2; ++side) {
                int r = b.castlingRookSquare[mover][side];
                if (b.pieceKind[r] == kRook && b.pieceColour[r] == mover && b.movedFlag[r] == 0)
                    b.hashKey[0] ^= b.squareKey[r];
            }
        } else if (kind == kRook && IsCastlingRookSquare(mover, from) && KingUnmoved(mover)) {
            b.hashKey[0] ^= b.squareKey[from];
        }
    }

    ply->move = move;
    b.dirtySlots[0] = b.dirtySlots[1] = 0;
    b.savedHangingTotal[0] = b.hangingTotal[0];
    b.savedHangingTotal[1] = b.hangingTotal[1];

    if (moveKind == kMoveCastling) {
        ApplyCastlingMove(mover, move, true);
        b.lastMoveGain = 64;
    } else {
        DropEnPriseLoss(from);
        const int newKind = IsPromotionKind(moveKind) ? PromotionPieceKind(moveKind) : kind;
        RemovePieceAttacks(from);
        const int captured = b.pieceKind[to];
        ply->capturedKind = static_cast<uint8_t>(captured);
        if (captured != kEmpty) {
            const uint16_t victimBit = static_cast<uint16_t>(b.slotBitOfSquare[to]);
            DropEnPriseLoss(to);
            RemovePieceAttacks(to);
            ply->capturedSlotBit = victimBit;
            CaptureBookkeeping(enemy, to, captured, victimBit, true);
            b.reversiblePlyStart = b.plyCount;
            XorPieceKeys(captured, enemy, to);
            b.lastMoveGain = kPieceValue[captured];
            // A rook taken on its castling square takes the right with it.
            if (captured == kRook && b.movedFlag[to] == 0 && IsCastlingRookSquare(enemy, to) && KingUnmoved(enemy))
                b.hashKey[0] ^= b.squareKey[to];
        } else {
            b.lastMoveGain = 0;
        }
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
            CaptureBookkeeping(enemy, victim, kPawn, victimBit, true);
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
                        b.hashKey[0] ^= b.squareKey[passed];
                    }
                }
            }
        }
        XorPieceKeys(kind, mover, from);
        XorPieceKeys(newKind, mover, to);
        AddPieceAttacks(to);
        MarkDirtyIfAttacked(to);
        b.movedFlag[to] = NextMovedCount(b.movedFlag[from]);
    }

    ply->flags = b.attackMap[mover].entry[b.pieceList[enemy][0]].attackSignature ? kPlyInCheck : 0;
    if (b.dirtySlots[0] | b.dirtySlots[1]) UpdateHangingPieces();
    b.ownAttacks = &b.attackMap[enemy];
    b.enemyAttacks = &b.attackMap[mover];
    b.sideToMove = enemy;
}

void UnmakeMove()
{
    EngineBoard& b = g_board;
    SearchPly* ply = b.currentPly;
    const EngineMove move = ply->move;
    const int mover = ply->mover;
    const int enemy = Enemy(mover);
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const int moveKind = MoveKindOf(move);

    b.ownAttacks = &b.attackMap[mover];
    b.enemyAttacks = &b.attackMap[enemy];
    b.sideToMove = mover;
    b.dirtySlots[0] = b.dirtySlots[1] = 0;

    if (moveKind == kMoveCastling) {
        ApplyCastlingMove(mover, move, false);
    } else {
        const int kindNow = b.pieceKind[to];
        const int originalKind = IsPromotionKind(moveKind) ? kPawn : kindNow;
        const uint32_t bit = b.slotBitOfSquare[to];
        DropEnPriseLoss(to);
        RemovePieceAttacks(to);
        const int captured = ply->capturedKind;
        if (captured != kEmpty)
            ReplaceSquareContents(to, captured, enemy, ply->capturedSlotBit);
        else
            ReplaceSquareContents(to, kEmpty, kNoColour, 0);
        ReplaceSquareContents(from, originalKind, mover, bit);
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
            CaptureBookkeeping(enemy, to, captured, ply->capturedSlotBit, false);
            AddPieceAttacks(to);
            MarkDirty(to);
        }
        if (moveKind == kMoveEnPassant) {
            const int victim = to - PawnForward(mover);
            ReplaceSquareContents(victim, kPawn, enemy, ply->capturedSlotBit);
            CaptureBookkeeping(enemy, victim, kPawn, ply->capturedSlotBit, false);
            AddPieceAttacks(victim);
            MarkDirty(victim);
        }
        AddPieceAttacks(from);
        MarkDirty(from);
        b.movedFlag[from] = ply->originMovedFlag;
        b.movedFlag[to] = ply->targetMovedFlag;
    }

    b.enPassantSquare = ply->previousEnPassant;
    b.reversiblePlyStart = ply->previousReversibleStart;
    b.hashKey[0] = ply->hashKey[0];
    b.hashKey[1] = ply->hashKey[1];
    --b.plyCount;
    b.currentPly = ply - 1;
    b.lastTarget = LastTargetOf(b.currentPly->move);
    if (b.dirtySlots[0] | b.dirtySlots[1]) UpdateHangingPieces();
}

void MakeNullMove()
{
    EngineBoard& b = g_board;
    SearchPly* ply = ++b.currentPly;
    ply->move = kNullMove;
    ply->mover = static_cast<uint8_t>(b.sideToMove);
    ply->previousEnPassant = static_cast<uint8_t>(b.enPassantSquare);
    ply->previousReversibleStart = static_cast<uint16_t>(b.reversiblePlyStart);
    ply->hashKey[0] = b.hashKey[0];
    ply->hashKey[1] = b.hashKey[1];
    ply->searchByte = (ply - 1)->searchByte;
    ply->capturedKind = 0;
    ply->capturedSlotBit = 0;
    ++b.plyCount;
    ++b.nodeCount;
    b.lastTarget = 255;
    ply->flags = 0;
    if (b.enPassantSquare) {
        b.hashKey[0] ^= b.squareKey[b.enPassantSquare];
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
    b.hashKey[0] = ply->hashKey[0];
    b.hashKey[1] = ply->hashKey[1];
    --b.plyCount;
    b.currentPly = ply - 1;
    b.lastTarget = LastTargetOf(b.currentPly->move);
}

} // namespace quendra
