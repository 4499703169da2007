/*
 * Plays and takes back moves by updating the parallel views of the position in step: bitboards,
 * board array, slider unions, hash keys, material and counts. PlayMove reads plyState[ply] and
 * writes plyState[ply + 1], so castling rights, the en-passant square and the reversible counter
 * come back by themselves when the caller returns to ply. The two keys are restored from copies
 * saved per ply; the rest is undone step by step. TakeBackMove therefore needs the same ply, move
 * and side, with later moves taken back first. PlayMove does not test whether the mover's king is
 * left attacked.
 */
#include "engines/skarrow/Board.h"
#include "engines/skarrow/EngineGlobals.h"
#include "engines/skarrow/ZobristKeys.h"

namespace skarrow {

// Deepest ply below 65 at which PlayMove has run since the drivers last reset it.
int g_selectiveDepth = 0;

namespace {

constexpr int Sign(int side) { return side == kWhite ? 1 : -1; }

// Castling corners of a side: [0] king-side rook square, [1] queen-side.
constexpr int KingSideCorner(int side) { return side == kWhite ? 7 : 63; }
constexpr int QueenSideCorner(int side) { return side == kWhite ? 0 : 56; }

// The bit must still be set, since the XOR would otherwise put the key in rather than take it out.
void DropCastlingBit(SearchBlock& block, PlyState& next, int side, int bit)
{
    next.castling[side] = static_cast<int8_t>(next.castling[side] & ~bit);
    block.hashKey ^= CastlingKey(side, bit);
}

// A rook leaving or lost on its own corner ends that wing's right.
void RookCornerTouched(SearchBlock& block, PlyState& next, int side, int square)
{
    // Zero means no rights and a negative value a king that has castled; -1 has all bits set and
    // must not be read as rights.
    if (next.castling[side] <= 0) return;
    if (square == QueenSideCorner(side) && (next.castling[side] & kCastleQueenSide))
        DropCastlingBit(block, next, side, kCastleQueenSide);
    else if (square == KingSideCorner(side) && (next.castling[side] & kCastleKingSide))
        DropCastlingBit(block, next, side, kCastleKingSide);
}

void AddSliderUnions(SearchBlock& block, int kind, Bitboard mask)
{
    if (kind == kBishop || kind == kQueen) block.bishopsQueens |= mask;
    if (kind == kRook || kind == kQueen) block.rooksQueens |= mask;
}

// Not for pawns, whose counts are changed directly. Index 0 sums kPieceUnits, and majorWeight
// counts a rook as 1 and a queen as 2.
void AddPieceCounts(SearchBlock& block, int side, int kind, int delta)
{
    block.pieceCount[side][kind] = static_cast<int8_t>(block.pieceCount[side][kind] + delta);
    block.pieceCount[side][0] = static_cast<int8_t>(block.pieceCount[side][0] + delta * kPieceUnits[kind]);
    if (kind == kKnight || kind == kBishop)
        block.minorCount[side] = static_cast<int8_t>(block.minorCount[side] + delta);
    if (kind == kRook) block.majorWeight[side] = static_cast<int8_t>(block.majorWeight[side] + delta);
    if (kind == kQueen) block.majorWeight[side] = static_cast<int8_t>(block.majorWeight[side] + 2 * delta);
}

// Moves the rook of a castling whose king arrives on kingTo; back = true
// puts it back into its corner.
void MoveCastlingRook(SearchBlock& block, int side, int kingTo, bool back)
{
    // With the king on g1 (6) the rook goes from 7 to 5, with the king on c1 (2) from 0 to 3.
    const bool kingSide = FileOf(kingTo) == 6;
    const int corner = kingSide ? kingTo + 1 : kingTo - 2;
    const int inner = kingSide ? kingTo - 1 : kingTo + 1;
    const int rookFrom = back ? inner : corner;
    const int rookTo = back ? corner : inner;
    const Bitboard fromTo = SquareMask(rookFrom) | SquareMask(rookTo);
    block.pieces[side][kRook] ^= fromTo;
    block.pieces[side][0] ^= fromTo;
    block.rooksQueens ^= fromTo;
    block.board[rookTo] = block.board[rookFrom];
    block.board[rookFrom] = 0;
    // Going back needs no key change, as TakeBackMove restores the saved one.
    if (!back) block.hashKey ^= kZobrist.piece[side][kRook][rookFrom] ^ kZobrist.piece[side][kRook][rookTo];
}

} // namespace

void PlayMove(SearchBlock& block, int ply, SearchMove move, int side)
{
    const int other = side ^ 1;
    // The key before the move goes into the mover's own list. The mask works as a modulo only
    // while kRepetitionRing is a power of two.
    block.repetitionList[side][block.repetitionCount[side] & (kRepetitionRing - 1)] = block.hashKey;
    ++block.repetitionCount[side];
    if (ply < 65 && ply > g_selectiveDepth) g_selectiveDepth = ply;

    PlyState& next = block.plyState[ply + 1];
    next = block.plyState[ply];
    block.savedHashKey[ply] = block.hashKey;
    block.savedPawnHashKey[ply] = block.pawnHashKey;
    if (next.enPassant) {
        block.hashKey ^= kZobrist.enPassant[next.enPassant];
        next.enPassant = 0;
    }
    if (next.reversible < 255) ++next.reversible;

    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const int kind = MoveKind(move);
    int captured = MoveCaptured(move);
    const int promotion = MovePromotion(move);
    const Bitboard fromTo = SquareMask(from) | SquareMask(to);
    // Read before the board is written: a pawn captured by a pawn that lands on an empty square is
    // en passant.
    const bool targetWasEmpty = block.board[to] == 0;

    block.pieces[side][kind] ^= fromTo;
    block.pieces[side][0] ^= fromTo;
    block.hashKey ^= kZobrist.piece[side][kind][from] ^ kZobrist.piece[side][kind][to];
    block.board[from] = 0;
    block.board[to] = static_cast<int8_t>(Sign(side) * kind);

    switch (kind) {
    case kPawn:
        block.pawnHashKey ^= kZobrist.piece[side][kPawn][from] ^ kZobrist.piece[side][kPawn][to];
        if (captured == kPawn && targetWasEmpty) {
            // A white pawn on e5 (36) taking on d6 (43) removes the one on d5 (35).
            const int victim = side == kWhite ? to - 8 : to + 8;
            block.pieces[other][kPawn] ^= SquareMask(victim);
            block.pieces[other][0] ^= SquareMask(victim);
            block.hashKey ^= kZobrist.piece[other][kPawn][victim];
            block.pawnHashKey ^= kZobrist.piece[other][kPawn][victim];
            block.board[victim] = 0;
            block.material -= Sign(other) * kPieceValue[kPawn];
            --block.pieceCount[other][kPawn];
            --block.totalPieces;
            // The victim is already gone, so the general capture step must not run on the empty
            // target.
            captured = 0;
        }
        // The pawn was moved to its target above and is now exchanged there; the side's occupancy
        // already holds the square.
        if (promotion) {
            --block.pieceCount[side][kPawn];
            block.material -= Sign(side) * kPieceValue[kPawn];
            block.pieces[side][kPawn] ^= SquareMask(to);
            block.hashKey ^= kZobrist.piece[side][kPawn][to] ^ kZobrist.piece[side][promotion][to];
            block.pawnHashKey ^= kZobrist.piece[side][kPawn][to];
            block.board[to] = static_cast<int8_t>(Sign(side) * promotion);
            block.pieces[side][promotion] |= SquareMask(to);
            block.material += Sign(side) * kPieceValue[promotion];
            AddPieceCounts(block, side, promotion, 1);
            AddSliderUnions(block, promotion, SquareMask(to));
        } else if (to - from == 16 || from - to == 16) {
            // Only a double step beside an enemy pawn sets the square, so other double steps leave
            // no en-passant key behind. e2 to e4 gives (12 + 28) / 2 = 20, which is e3.
            if (g_tables.besideSquares[to] & block.pieces[other][kPawn]) {
                next.enPassant = static_cast<uint8_t>((from + to) / 2);
                block.hashKey ^= kZobrist.enPassant[next.enPassant];
            }
        }
        next.reversible = 0;
        break;
    case kBishop: block.bishopsQueens ^= fromTo; break;
    case kQueen:
        block.bishopsQueens ^= fromTo;
        block.rooksQueens ^= fromTo;
        break;
    case kRook:
        block.rooksQueens ^= fromTo;
        RookCornerTouched(block, next, side, from);
        break;
    case kKing:
        block.kingSquare[side] = to;
        if (next.castling[side] > 0) {
            if (next.castling[side] & kCastleKingSide) block.hashKey ^= CastlingKey(side, kCastleKingSide);
            if (next.castling[side] & kCastleQueenSide) block.hashKey ^= CastlingKey(side, kCastleQueenSide);
            if (to - from == 2 || from - to == 2) {
                // The negative ply marks a castled king; being below zero, it also fails the tests
                // for remaining rights.
                next.castling[side] = static_cast<int8_t>(-ply);
                MoveCastlingRook(block, side, to, false);
            } else {
                next.castling[side] = 0;
            }
        }
        break;
    default: break;
    }

    if (captured) {
        next.reversible = 0;
        --block.totalPieces;
        block.hashKey ^= kZobrist.piece[other][captured][to];
        if (captured == kPawn) block.pawnHashKey ^= kZobrist.piece[other][kPawn][to];
        block.pieces[other][captured] ^= SquareMask(to);
        block.pieces[other][0] ^= SquareMask(to);
        block.material -= Sign(other) * kPieceValue[captured];
        if (captured == kPawn) {
            --block.pieceCount[other][kPawn];
        } else {
            AddPieceCounts(block, other, captured, -1);
            if (captured == kRook) RookCornerTouched(block, next, other, to);
            // The unions hold both colours. A rook taking a rook has just toggled the shared bit
            // off with its own XOR, so the bit is cleared and set again from the piece now
            // standing there.
            if (captured >= kBishop && captured <= kQueen) {
                // The captured slider leaves the unions; the piece now on the
                // square (a promoted one included) takes its own place in them.
                block.bishopsQueens &= ~SquareMask(to);
                block.rooksQueens &= ~SquareMask(to);
                AddSliderUnions(block, promotion ? promotion : kind, SquareMask(to));
            }
        }
    }
}

void TakeBackMove(SearchBlock& block, int ply, SearchMove move, int side)
{
    const int other = side ^ 1;
    block.hashKey = block.savedHashKey[ply];
    block.pawnHashKey = block.savedPawnHashKey[ply];
    --block.repetitionCount[side];

    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const int kind = MoveKind(move);
    const int captured = MoveCaptured(move);
    const int promotion = MovePromotion(move);
    const Bitboard fromTo = SquareMask(from) | SquareMask(to);
    // Here the captured pawn did not stand on the target; plyState[ply] still holds the en-passant
    // square, as PlayMove changed only the next state.
    const bool enPassant = kind == kPawn && captured == kPawn && to == block.plyState[ply].enPassant;

    block.pieces[side][0] ^= fromTo;
    block.board[from] = static_cast<int8_t>(Sign(side) * kind);
    block.board[to] = 0;
    // The promoted piece never stood on the start square, so it is only removed from the target
    // while a pawn returns to the start.
    if (promotion) {
        block.pieces[side][kPawn] |= SquareMask(from);
        block.pieces[side][promotion] &= ~SquareMask(to);
        block.bishopsQueens &= ~SquareMask(to);
        block.rooksQueens &= ~SquareMask(to);
        AddPieceCounts(block, side, promotion, -1);
        ++block.pieceCount[side][kPawn];
        block.material += Sign(side) * (kPieceValue[kPawn] - kPieceValue[promotion]);
    } else {
        block.pieces[side][kind] ^= fromTo;
        if (kind == kBishop || kind == kQueen) block.bishopsQueens ^= fromTo;
        if (kind == kRook || kind == kQueen) block.rooksQueens ^= fromTo;
        if (kind == kKing) {
            block.kingSquare[side] = from;
            if (to - from == 2 || from - to == 2) MoveCastlingRook(block, side, to, true);
        }
    }

    if (!captured) return;
    ++block.totalPieces;
    int victim = to;
    if (enPassant) victim = side == kWhite ? to - 8 : to + 8;
    block.pieces[other][captured] |= SquareMask(victim);
    block.pieces[other][0] |= SquareMask(victim);
    block.board[victim] = static_cast<int8_t>(Sign(other) * captured);
    block.material += Sign(other) * kPieceValue[captured];
    if (captured == kPawn) {
        ++block.pieceCount[other][kPawn];
    } else {
        AddPieceCounts(block, other, captured, 1);
        // Must follow the mover's own removal from the unions: set any earlier, the victim's bit
        // would be toggled away by the XOR above.
        AddSliderUnions(block, captured, SquareMask(to));
    }
}

} // namespace skarrow
