/*
 * Answers attack and pin questions from a SearchBlock's piece sets without changing them, and
 * measures a king against a running pawn. The attack tests look outward from the target square,
 * since a piece reaches it exactly when the same kind standing there would reach back; pawns need
 * the opposite colour's table. BuildBoardTables must have run first.
 */
#include "engines/skarrow/Board.h"

#include <cstdlib>

namespace skarrow {

Bitboard SquareAttackers(const SearchBlock& block, int square)
{
    const BoardTables& t = g_tables;
    const Bitboard occupancy = Occupancy(block);
    return (RookAttacks(square, occupancy) & block.rooksQueens) |
        (BishopAttacks(square, occupancy) & block.bishopsQueens) |
        (t.knightAttacks[square] & (block.pieces[0][kKnight] | block.pieces[1][kKnight])) |
        (t.kingAttacks[square] & (block.pieces[0][kKing] | block.pieces[1][kKing])) |
        (t.pawnAttacks[kWhite][square] & block.pieces[kBlack][kPawn]) |
        (t.pawnAttacks[kBlack][square] & block.pieces[kWhite][kPawn]);
}

bool IsSquareAttacked(const SearchBlock& block, int square, int side)
{
    const BoardTables& t = g_tables;
    const Bitboard* own = block.pieces[side];
    if (t.pawnAttacks[side ^ 1][square] & own[kPawn]) return true;
    if (t.knightAttacks[square] & own[kKnight]) return true;
    const Bitboard occupancy = Occupancy(block);
    // The slider sets hold both colours, so own[0] keeps only this side's men.
    if (BishopAttacks(square, occupancy) & block.bishopsQueens & own[0]) return true;
    if (RookAttacks(square, occupancy) & block.rooksQueens & own[0]) return true;
    return (t.kingAttacks[square] & own[kKing]) != 0;
}

bool IsPinnedOnKing(const SearchBlock& block, int side, int square)
{
    const int king = block.kingSquare[side];
    if (king < 0 || king > 63) return false;
    const int step = g_tables.direction[square][king];
    if (step == 0) return false;
    const Bitboard occupancy = Occupancy(block);
    const Bitboard enemy = block.pieces[side ^ 1][0];
    const int forward = DirectionIndex(step);
    const int backward = DirectionIndex(-step);
    const Bitboard line = g_tables.rays[forward][square] | g_tables.rays[backward][square];
    const bool straight = step == 1 || step == -1 || step == 8 || step == -8;
    // Each ray ends at its first man, so king and slider must lie on opposite sides of the square.
    // King on 4, man on 28, rook on 60: step is -8, and both ends are seen if the squares between
    // are empty.
    const Bitboard seen = (straight ? RookAttacks(square, occupancy) : BishopAttacks(square, occupancy)) & line;
    if (!(seen & block.pieces[side][kKing])) return false;
    return (seen & enemy & (straight ? block.rooksQueens : block.bishopsQueens)) != 0;
}

bool InSquareOfPawn(int pawnSq, int kingSq, int queenSq, int pawnSideToMove)
{
    // With the pawn on rank index 3 and queening on 7, the distance is 4, or 5 when pawnSideToMove
    // is 0; a king 5 files away is inside only then.
    const int pawnDistance = std::abs(RankOf(pawnSq) - RankOf(queenSq)) + (pawnSideToMove == 0 ? 1 : 0);
    const int fileGap = std::abs(FileOf(kingSq) - FileOf(queenSq));
    const int rankGap = std::abs(RankOf(kingSq) - RankOf(queenSq));
    return pawnDistance >= (fileGap > rankGap ? fileGap : rankGap);
}

} // namespace skarrow
