#pragma once
// Lookup tables of the board, the move generators and the evaluation masks,
// built once at start-up (BuildBoardTables) in static storage.

#include "engines/skarrow/BitScan.h"

namespace skarrow {

// The eight directions as square steps, and their index in the ray table.
constexpr int kDirections[8] = {1, -1, 7, -7, 8, -8, 9, -9};
int DirectionIndex(int step);

struct BoardTables {
    Bitboard squareMask[64];
    Bitboard squareClear[64];
    Bitboard fileMask[8];
    Bitboard rankMask[8];
    Bitboard notAFile;
    Bitboard notHFile;
    Bitboard promotionRank[2];
    Bitboard secondRank[2];
    Bitboard castleKingSideEmpty[2];  // f and g
    Bitboard castleQueenSideEmpty[2]; // b, c and d
    Bitboard filesAToC, filesAToD, filesEToH, filesFToH, filesBToG, innerSquares;
    uint8_t lowestBit8[256];
    uint8_t highestBit8[256];
    Bitboard kingAttacks[64];
    Bitboard knightAttacks[64];
    Bitboard pawnAttacks[2][64];
    Bitboard besideSquares[64];    // same rank, next files
    Bitboard connectedSquares[64]; // beside and diagonally next to it
    Bitboard rays[8][64];          // by DirectionIndex, the square excluded
    Bitboard bishopRays[64];
    Bitboard rookRays[64];
    int8_t direction[64][64]; // step from the first square towards the second, 0 when not on a line
    Bitboard between[64][64]; // squares strictly between two squares on a line
    Bitboard bishopMask[64];
    Bitboard rookMask[64];
    uint8_t bishopShift[64];
    uint8_t rookShift[64];
    const Bitboard* bishopAttacks[64];
    const Bitboard* rookAttacks[64];
};

extern BoardTables g_tables;
extern const Bitboard kBishopMultipliers[64];
extern const Bitboard kRookMultipliers[64];

// Builds every table once; later calls return at once. Safe from any thread.
void BuildBoardTables();

// Attack set of a slider on empty board squares up to and including the
// first occupied square of each ray (the slow reference the tables are filled from).
Bitboard WalkSliderAttacks(int square, Bitboard occupancy, bool bishop);

inline Bitboard BishopAttacks(int square, Bitboard occupancy)
{
    const Bitboard index =
        ((occupancy & g_tables.bishopMask[square]) * kBishopMultipliers[square]) >> g_tables.bishopShift[square];
    return g_tables.bishopAttacks[square][index];
}

inline Bitboard RookAttacks(int square, Bitboard occupancy)
{
    const Bitboard index =
        ((occupancy & g_tables.rookMask[square]) * kRookMultipliers[square]) >> g_tables.rookShift[square];
    return g_tables.rookAttacks[square][index];
}

inline Bitboard QueenAttacks(int square, Bitboard occupancy)
{
    return BishopAttacks(square, occupancy) | RookAttacks(square, occupancy);
}

inline Bitboard SquareMask(int square) { return Bitboard{1} << square; }

// For a direction that leads from b towards a: the squares strictly between
// b and a; 0 for any other direction value.
Bitboard LineSquares(int direction, int a, int b);

} // namespace skarrow
