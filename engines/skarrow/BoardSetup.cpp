/*
 * Turns a board of signed piece codes into the full position part of a SearchBlock. The start
 * position and host boards both end in ComputeBoardState, which derives sets, keys, material and
 * counts from the board array and the ply-0 state, so those two must be written before it runs. A
 * host board is first translated and checked in local storage, and the block is touched only once
 * no check can fail. Both ways of loading also reset g_gamePly.
 */
#include "engines/skarrow/BoardSetup.h"

#include "engines/skarrow/Board.h"
#include "engines/skarrow/EngineGlobals.h"
#include "engines/skarrow/ZobristKeys.h"

#include <cstdlib>
#include <cstring>

namespace skarrow {

int g_gamePly = 0;

namespace {

// Sets of a board array, enough to validate a position before it is taken.
struct BoardSets {
    // Index 0 of a side unites all its men, the other indices are piece kinds; the slider sets
    // below mix both colours.
    Bitboard pieces[2][7] = {};
    Bitboard rooksQueens = 0;
    Bitboard bishopsQueens = 0;
};

BoardSets SetsOf(const int8_t* board)
{
    BoardSets sets;
    for (int square = 0; square < 64; ++square) {
        const int piece = board[square];
        if (piece == 0) continue;
        const int side = piece > 0 ? kWhite : kBlack;
        const int kind = std::abs(piece);
        sets.pieces[side][kind] |= SquareMask(square);
        sets.pieces[side][0] |= SquareMask(square);
        if (kind == kRook || kind == kQueen) sets.rooksQueens |= SquareMask(square);
        if (kind == kBishop || kind == kQueen) sets.bishopsQueens |= SquareMask(square);
    }
    return sets;
}

// Same test as IsSquareAttacked, but on sets that belong to no block yet. The board tables must be
// built, which ImportBoard does before anything else.
bool Attacks(const BoardSets& sets, int square, int side)
{
    const Bitboard occupancy = sets.pieces[0][0] | sets.pieces[1][0];
    const Bitboard* own = sets.pieces[side];
    return (g_tables.pawnAttacks[side ^ 1][square] & own[kPawn]) || (g_tables.knightAttacks[square] & own[kKnight]) ||
        (BishopAttacks(square, occupancy) & sets.bishopsQueens & own[0]) ||
        (RookAttacks(square, occupancy) & sets.rooksQueens & own[0]) || (g_tables.kingAttacks[square] & own[kKing]);
}

} // namespace

int HostCodeToEngine(int hostCode)
{
    static constexpr int kKinds[7] = {0, kKing, kQueen, kKnight, kBishop, kRook, kPawn};
    const int kind = hostCode & 7;
    // Codes above 14 are refused because their low bits alone would mislead: 17 would read as a
    // king. Code 13 has low bits 5 and bit 8 set, so it gives -kRook.
    if (kind == 0 || kind == 7 || hostCode > 14) return 0;
    return hostCode & 8 ? -kKinds[kind] : kKinds[kind];
}

void ComputeBoardState(SearchBlock& block)
{
    // LoadStartPosition does not build the tables itself, so this call makes attack lookups usable
    // after it as well.
    BuildBoardTables();
    std::memset(block.pieces, 0, sizeof(block.pieces));
    std::memset(block.pieceCount, 0, sizeof(block.pieceCount));
    block.rooksQueens = block.bishopsQueens = 0;
    // The keys grow by XOR and material by addition, so leftovers from an earlier position would
    // corrupt them.
    block.hashKey = block.pawnHashKey = 0;
    block.material = 0;
    // 64 lies off the board and stands for a missing king, which IsPinnedOnKing tests for.
    block.kingSquare[0] = block.kingSquare[1] = 64;
    for (int square = 0; square < 64; ++square) {
        const int piece = block.board[square];
        if (piece == 0) continue;
        const int side = piece > 0 ? kWhite : kBlack;
        const int kind = std::abs(piece);
        block.pieces[side][kind] |= SquareMask(square);
        block.pieces[side][0] |= SquareMask(square);
        block.hashKey ^= kZobrist.piece[side][kind][square];
        if (kind == kPawn) block.pawnHashKey ^= kZobrist.piece[side][kind][square];
        block.material += (side == kWhite ? 1 : -1) * kPieceValue[kind];
        if (kind == kKing) block.kingSquare[side] = square;
        if (kind == kRook || kind == kQueen) block.rooksQueens |= SquareMask(square);
        if (kind == kBishop || kind == kQueen) block.bishopsQueens |= SquareMask(square);
    }
    const PlyState& state = block.plyState[0];
    // Square 0 can't be an en passant target, so 0 serves as none. The side to move has no part in
    // the key built here.
    if (state.enPassant) block.hashKey ^= kZobrist.enPassant[state.enPassant];
    for (int side = 0; side < 2; ++side) {
        if (state.castling[side] > 0) {
            if (state.castling[side] & kCastleKingSide) block.hashKey ^= CastlingKey(side, kCastleKingSide);
            if (state.castling[side] & kCastleQueenSide) block.hashKey ^= CastlingKey(side, kCastleQueenSide);
        }
        int units = 0;
        for (int kind = kPawn; kind <= kKing; ++kind) {
            const int count = BitCount(block.pieces[side][kind]);
            block.pieceCount[side][kind] = static_cast<int8_t>(count);
            units += count * kPieceUnits[kind];
        }
        // Slot 0 of the counts holds no man count but the weighted sum of units over all kinds.
        block.pieceCount[side][0] = static_cast<int8_t>(units);
        // A queen weighs as much as two rooks, so the start position gives 4 for each side.
        block.majorWeight[side] =
            static_cast<int8_t>(block.pieceCount[side][kRook] + 2 * block.pieceCount[side][kQueen]);
        block.minorCount[side] = static_cast<int8_t>(block.pieceCount[side][kKnight] + block.pieceCount[side][kBishop]);
        block.repetitionCount[side] = 0;
    }
    block.totalPieces = static_cast<uint8_t>(BitCount(block.pieces[0][0] | block.pieces[1][0]));
}

void LoadStartPosition(SearchBlock& block)
{
    static constexpr int8_t kBackRank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
    std::memset(block.board, 0, sizeof(block.board));
    for (int file = 0; file < 8; ++file) {
        block.board[file] = kBackRank[file];
        block.board[8 + file] = kPawn;
        block.board[48 + file] = -kPawn;
        block.board[56 + file] = static_cast<int8_t>(-kBackRank[file]);
    }
    block.plyState[0] = PlyState{0, {3, 3}, 0};
    ComputeBoardState(block);
    g_gamePly = 0;
}

int ImportBoard(SearchBlock& block, const HostBoard& host)
{
    BuildBoardTables();
    int8_t board[64];
    int kings[2] = {0, 0};
    for (int rank = 0; rank < 8; ++rank) {
        for (int file = 0; file < 8; ++file) {
            // Host squares run up the files: e1 is 4 * 8 + 0 = 32 there and 4 here.
            const int piece = HostCodeToEngine(host.squares[file * 8 + rank]);
            board[SquareOf(file, rank)] = static_cast<int8_t>(piece);
            if (piece == kKing) ++kings[kWhite];
            if (piece == -kKing) ++kings[kBlack];
            if ((piece == kPawn || piece == -kPawn) && (rank == 0 || rank == 7)) return -1;
        }
    }
    if (kings[0] != 1 || kings[1] != 1) return -1;
    const int side = host.sideToMove == 0 ? kWhite : kBlack;
    const BoardSets sets = SetsOf(board);
    // The king count above guarantees a set bit, so the scan can't return 64. If the side to move
    // already attacks this king, the position is illegal.
    const int waitingKing = LowestBit(sets.pieces[side ^ 1][kKing]);
    if (Attacks(sets, waitingKing, side)) return -1;

    PlyState state{0, {0, 0}, 0};
    // A right the host claims is dropped without failure when king or rook is not on its home
    // square.
    if (board[4] == kKing) {
        if ((host.castling & 2) && board[7] == kRook) state.castling[kWhite] |= kCastleKingSide;
        if ((host.castling & 1) && board[0] == kRook) state.castling[kWhite] |= kCastleQueenSide;
    }
    if (board[60] == -kKing) {
        if ((host.castling & 8) && board[63] == -kRook) state.castling[kBlack] |= kCastleKingSide;
        if ((host.castling & 4) && board[56] == -kRook) state.castling[kBlack] |= kCastleQueenSide;
    }
    // The target is kept only when an enemy pawn could take on it, as after
    // the double push itself, so a position has one key however it arose.
    if (host.enPassantFile >= 1 && host.enPassantFile <= 8) {
        // After White's e2-e4 Black is to move: target 20, pushed 28, origin 12, and a black pawn
        // on 27 or 29 is needed to keep the target.
        const int file = host.enPassantFile - 1;
        const int target = side == kBlack ? SquareOf(file, 2) : SquareOf(file, 5);
        const int pushed = side == kBlack ? target + 8 : target - 8;
        const int pusher = side == kBlack ? kPawn : -kPawn;
        const int origin = side == kBlack ? target - 8 : target + 8;
        if (board[pushed] == pusher && board[target] == 0 && board[origin] == 0 &&
            (g_tables.besideSquares[pushed] & sets.pieces[side][kPawn]))
            state.enPassant = static_cast<uint8_t>(target);
    }

    std::memcpy(block.board, board, sizeof(board));
    block.plyState[0] = state;
    ComputeBoardState(block);
    g_gamePly = 0;
    return side;
}

} // namespace skarrow
