#pragma once
// Tables of the static evaluation: square tables, weights, the start-up masks
// of the pawn evaluation, the pawn-race catch areas, the outside-passed-pawn
// table and the king-safety table.

#include "engines/skarrow/BoardTables.h"

namespace skarrow {

struct EvalTables {
    // Square tables from White's side (a1 = 0); Black reads square ^ 56.
    int16_t pawnSquare[64];
    int16_t knightSquare[64];
    int16_t bishopSquare[64];
    int16_t queenSquare[64];
    int8_t knightOutpost[64];
    int8_t bishopOutpost[64];
    int16_t kingCentre[64];
    int16_t kingKingSide[64];
    int16_t kingQueenSide[64];
    int16_t mateEdge[64];
    int16_t bishopKnight[2][64]; // [0] dark-squared bishop, [1] light-squared
    int16_t kingSafety[16][16];  // [shelter weakness][enemy tropism]
    Bitboard mobilityRing[4];    // edge, next ring, next ring, the four centre squares
    Bitboard rookFilePairs[4];   // a/h, b/g, c/f, d/e
    Bitboard adjacentFiles[8];
    Bitboard passedMask[2][64];     // squares ahead on the same and adjacent files
    Bitboard attackSpan[2][64];     // squares of the adjacent files ahead
    Bitboard hiddenPassed[2][8][2]; // relative 6th and 7th ranks of the two files [0] right, [1] left
    Bitboard darkSquares;
    Bitboard catchArea[2][64][2];    // [pawn colour][pawn square][pawn side to move]
    uint8_t outsidePassed[256][256]; // [passed files][enemy pawn files]
};

extern EvalTables g_eval;

// Builds the tables once (after the board tables).
void BuildEvalTables();

// Indexed by relative rank 0-7 (the side's first rank is 0).
constexpr int kPassedMg[8] = {0, 0, 0, 20, 80, 120, 200, 0};
constexpr int kPassedEg[8] = {0, 2, 2, 24, 95, 140, 234, 0};
constexpr int kBlockedPassed[8] = {0, 0, 0, 10, 40, 60, 100, 0};
constexpr int kCandidateMg[8] = {0, 4, 4, 8, 16, 36, 0, 0};
constexpr int kCandidateEg[8] = {0, 9, 9, 16, 32, 48, 0, 0};
constexpr int kConnectedPassed[8] = {0, 0, 0, 2, 6, 12, 20, 0};
constexpr int kKingDistancePassed[8] = {0, 0, 0, 2, 6, 15, 24, 0};
constexpr int kKnightTropism[8] = {0, 3, 3, 2, 1, 0, 0, 0};
constexpr int kBishopTropism[8] = {0, 2, 2, 1, 0, 0, 0, 0};
constexpr int kRookTropism[8] = {0, 4, 3, 2, 1, 1, 1, 1};
constexpr int kQueenTropism[8] = {0, 6, 5, 4, 3, 2, 2, 2};
extern const int kRookMobility[32];
extern const int kImbalance[9][9];

// Relative rank 0-7 of a square for a side, and the square seen from White.
constexpr int RelativeRank(int side, int square) { return side == kWhite ? RankOf(square) : 7 - RankOf(square); }
constexpr int RelativeSquare(int side, int square) { return side == kWhite ? square : square ^ 56; }
int KingDistance(int a, int b);

} // namespace skarrow
