/*
 * Scores one side's knights, bishops, rooks and queens and adds the result to the shared
 * middlegame and endgame totals in block.eval. Each evaluator walks a piece bitboard bit by bit
 * and combines a square value or file and rank terms with mobility, outposts or king closeness.
 * Mobility values are cached per square and recomputed when the reachable squares change.
 * Closeness to the enemy king goes to tropism[side] instead, and just when attackPotential[side]
 * is set, so that field and the king squares must be ready before these calls.
 */
#include "engines/skarrow/EvalTables.h"
#include "engines/skarrow/Evaluation.h"

#include <algorithm>
#include <cstdlib>

namespace skarrow {

namespace {

// Callers pass values from the side's own view; SideSign gives them the sign under which both
// sides share one total.
void Add(SearchBlock& block, int side, int middlegame, int endgame)
{
    block.eval.middlegame += SideSign(side) * middlegame;
    block.eval.endgame += SideSign(side) * endgame;
}

// Squares weighted by ring (edge first); `offset` raises every weight.
int RingWeighted(Bitboard squares, int offset)
{
    // Two squares in ring 0 and one in ring 3 give 2 * 1 + 4 = 6 with offset 0, and 2 * 2 + 5 = 9
    // with offset 1.
    int sum = 0;
    for (int ring = 0; ring < 4; ++ring)
        sum += (ring + 1 + offset) * BitCount(squares & g_eval.mobilityRing[ring]);
    return sum;
}

int FileWeighted(Bitboard squares)
{
    int sum = 0;
    for (int pair = 0; pair < 4; ++pair)
        sum += (pair + 1) * BitCount(squares & g_eval.rookFilePairs[pair]);
    return sum;
}

// Outpost bonus of a knight or bishop on a square no enemy pawn can ever attack.
int Outpost(const SearchBlock& block, int side, int square, int value)
{
    const int other = side ^ 1;
    if (value <= 0 || (g_eval.attackSpan[side][square] & block.pieces[other][kPawn])) return 0;
    int bonus = value;
    // An enemy pawn standing here would attack exactly the squares from which an own pawn defends
    // this one. A value of 20 grows to 30 with such support, and to 50 if no enemy knight or
    // bishop of this square colour is left.
    if (g_tables.pawnAttacks[other][square] & block.pieces[side][kPawn]) bonus += value / 2;
    const Bitboard colour = (g_eval.darkSquares & SquareMask(square)) ? g_eval.darkSquares : ~g_eval.darkSquares;
    if (!block.pieces[other][kKnight] && !(block.pieces[other][kBishop] & colour)) bonus += value;
    return bonus;
}

// Distance 1 when the attack set reaches the squares next to the enemy king.
int TropismDistance(Bitboard attacks, int square, int enemyKing)
{
    return (attacks & g_tables.kingAttacks[enemyKing]) ? 1 : KingDistance(square, enemyKing);
}

} // namespace

void EvaluateKnights(SearchBlock& block, int side)
{
    const int other = side ^ 1;
    const Bitboard own = block.pieces[side][0];
    for (Bitboard knights = block.pieces[side][kKnight]; knights; knights &= knights - 1) {
        const int square = LowestBit(knights);
        const int relative = RelativeSquare(side, square);
        int value = g_eval.knightSquare[relative] + Outpost(block, side, square, g_eval.knightOutpost[relative]);
        MobilityCache& cache = block.eval.knightMobility[square];
        const Bitboard reach = g_tables.knightAttacks[square] & ~own;
        // The value depends on reach alone, so both sides can share the entry for a square.
        // Anything else that influences it would have to become part of the key or the index.
        if (cache.key != reach) {
            cache.key = reach;
            cache.value = -16 + RingWeighted(reach, 0);
        }
        value += cache.value;
        Add(block, side, value, value);
        if (block.eval.attackPotential[side])
            block.eval.tropism[side] += kKnightTropism[KingDistance(square, block.kingSquare[other])];
    }
}

void EvaluateBishops(SearchBlock& block, int side)
{
    const int other = side ^ 1;
    const Bitboard own = block.pieces[side][0];
    const Bitboard occupancy = block.pieces[0][0] | block.pieces[1][0];
    const Bitboard allPawns = block.pieces[0][kPawn] | block.pieces[1][kPawn];
    const bool bothWings = (allPawns & g_tables.filesAToC) && (allPawns & g_tables.filesFToH);
    // Raises each ring weight by one and also selects the cache slot, because the same reach is
    // worth more with the bishop pair.
    const int pair = block.pieceCount[side][kBishop] >= 2 ? 1 : 0;
    for (Bitboard bishops = block.pieces[side][kBishop]; bishops; bishops &= bishops - 1) {
        const int square = LowestBit(bishops);
        const int relative = RelativeSquare(side, square);
        int value = g_eval.bishopSquare[relative];
        const int outpost = g_eval.bishopOutpost[relative];
        // A negative table entry is a marker, not a score: on these squares the trap test replaces
        // the outpost bonus.
        if (outpost < 0) {
            // a7 or h7 with an enemy pawn on b6 or g6: the bishop is trapped.
            const int trap = RelativeSquare(side, FileOf(relative) == 0 ? SquareOf(1, 5) : SquareOf(6, 5));
            if (block.board[trap] == -SideSign(side) * kPawn) value -= 174;
        } else {
            value += Outpost(block, side, square, outpost);
        }
        const Bitboard attacks = BishopAttacks(square, occupancy);
        // The bishop's own square is counted too, so reach is never empty.
        const Bitboard reach = (attacks & ~own) | SquareMask(square);
        MobilityCache& cache = block.eval.bishopMobility[square][pair];
        if (cache.key != reach) {
            cache.key = reach;
            cache.value = -10 + RingWeighted(reach, pair);
        }
        value += cache.value;
        Add(block, side, value + (bothWings ? 18 : 0), value + (bothWings ? 36 : 0));
        if (block.eval.attackPotential[side]) {
            // The own queen is taken off the occupancy, so a bishop lined up behind her still
            // counts as bearing on the king.
            const Bitboard through = BishopAttacks(square, occupancy & ~block.pieces[side][kQueen]);
            block.eval.tropism[side] += kBishopTropism[TropismDistance(through, square, block.kingSquare[other])];
        }
    }
}

void EvaluateRooks(SearchBlock& block, int side)
{
    const int other = side ^ 1;
    const Bitboard own = block.pieces[side][0];
    const Bitboard occupancy = block.pieces[0][0] | block.pieces[1][0];
    const int king = block.kingSquare[side];
    for (Bitboard rooks = block.pieces[side][kRook]; rooks; rooks &= rooks - 1) {
        const int square = LowestBit(rooks);
        const int file = FileOf(square);
        const Bitboard fileMask = g_tables.fileMask[file];
        int middlegame = 0;
        int endgame = 0;
        // No own pawn on the file earns 10 and 10; with no enemy pawn either it is 40 and 20.
        if (!(block.pieces[side][kPawn] & fileMask)) {
            if (!(block.pieces[other][kPawn] & fileMask)) {
                middlegame += 40;
                endgame += 20;
            } else {
                middlegame += 10;
                endgame += 10;
            }
        }
        if (RelativeRank(side, square) == 6) {
            middlegame += 20;
            endgame += 40;
        }
        if (RelativeRank(side, square) == 0 && RankOf(king) == RankOf(square)) {
            const int kingFile = FileOf(king);
            // The king shuts the rook in on its own back rank: king g1 (file 6) with rook h1 (file
            // 7) costs 60, as does king b1 with rook a1.
            if ((kingFile >= 5 && file > kingFile) || (kingFile <= 2 && file < kingFile)) {
                middlegame -= 60;
                endgame -= 60;
            }
        }
        const Bitboard reach = (RookAttacks(square, occupancy) & ~own) | SquareMask(square);
        MobilityCache& cache = block.eval.rookMobility[square];
        if (cache.key != reach) {
            cache.key = reach;
            // The clamp keeps the index inside the table. A rook that reaches nothing but its own
            // square in pair 0 weighs 1 and so reads entry 0.
            cache.value = kRookMobility[std::clamp(FileWeighted(reach) - 1, 0, 31)];
        }
        middlegame += cache.value;
        // The own square is in the count: 14 free squares give 3 * (15 - 6) = 27, a fully blocked
        // rook 3 * (1 - 6) = -15.
        endgame += 3 * (BitCount(reach) - 6);
        Add(block, side, middlegame, endgame);
        if (block.eval.attackPotential[side]) {
            const Bitboard through =
                RookAttacks(square, occupancy & ~(block.pieces[side][kRook] | block.pieces[side][kQueen]));
            block.eval.tropism[side] += kRookTropism[TropismDistance(through, square, block.kingSquare[other])];
        }
    }
}

void EvaluateQueens(SearchBlock& block, int side)
{
    const int enemyKing = block.kingSquare[side ^ 1];
    for (Bitboard queens = block.pieces[side][kQueen]; queens; queens &= queens - 1) {
        const int square = LowestBit(queens);
        int value = g_eval.queenSquare[RelativeSquare(side, square)];
        if (block.eval.attackPotential[side]) {
            block.eval.tropism[side] += kQueenTropism[KingDistance(square, enemyKing)];
            // File and rank distances are summed: a queen on d1 against a king on g8 gets 8 - (3 +
            // 7) = -2.
            value += 8 - (std::abs(FileOf(square) - FileOf(enemyKing)) + std::abs(RankOf(square) - RankOf(enemyKing)));
        }
        Add(block, side, value, value);
    }
}

} // namespace skarrow
