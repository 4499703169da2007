/*
 * Fills g_eval with lookup tables for the evaluation. BuildEvalTables runs the builders once,
 * board tables first, because the masks and the outside-passed table are made from g_tables.
 * Square tables are written from White's side, while masks and catch areas hold separate entries
 * per colour. Entries a builder skips keep the zero of static storage.
 */
#include "engines/skarrow/EvalTables.h"

#include "engines/skarrow/Board.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace skarrow {

EvalTables g_eval;

// The index must lie in 0 to 31. Entry 15 is neutral; below it the values fall to -27, above it
// they rise to 16.
const int kRookMobility[32] = {-27, -23, -21, -19, -15, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0,
                               1,   2,   3,   4,   5,   6,   7,  8,  9,  10, 11, 12, 13, 14, 15, 16};

// Rows: White major weight minus Black's (-4 to +4); columns: minor pieces likewise.
const int kImbalance[9][9] = {
    {-126, -126, -126, -126, -126, -126, -126, -126, -42}, {-126, -126, -126, -126, -126, -126, -126, -42, 42},
    {-126, -126, -126, -126, -126, -126, -42, 42, 84},     {-126, -126, -126, -126, -104, -42, 42, 84, 126},
    {-126, -126, -126, -88, 0, 88, 126, 126, 126},         {-126, -84, -42, 42, 104, 126, 126, 126, 126},
    {-84, -42, 42, 126, 126, 126, 126, 126, 126},          {-42, 42, 126, 126, 126, 126, 126, 126, 126},
    {42, 126, 126, 126, 126, 126, 126, 126, 126},
};

// The larger of the file and rank differences is the number of king moves on an empty board: a1 to
// c2 is 2.
int KingDistance(int a, int b) { return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b))); }

namespace {

// Ring of a square: 0 on the edge up to 3 on the four centre squares.
int Ring(int square)
{
    const int file = FileOf(square);
    const int rank = RankOf(square);
    return std::min(std::min(file, 7 - file), std::min(rank, 7 - rank));
}

// Distance from a square to a rectangle of files and ranks (0 inside).
int DistanceToArea(int square, int fileLow, int fileHigh, int rankLow, int rankHigh)
{
    const int file = FileOf(square);
    const int rank = RankOf(square);
    // A king closes both gaps at once, so the larger one counts: h1 to the area c5 to f6 has gaps
    // 2 and 4, giving 4.
    const int df = file < fileLow ? fileLow - file : (file > fileHigh ? file - fileHigh : 0);
    const int dr = rank < rankLow ? rankLow - rank : (rank > rankHigh ? rank - rankHigh : 0);
    return std::max(df, dr);
}

// Rows listed from the 8th rank down, stored a1 first.
void FromRows(int16_t* table, const int (&rows)[8][8])
{
    // Row 0 of the listing is the 8th rank, so 7 - rank turns it over: rows[0][0] lands on a8,
    // index 56.
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 8; ++file)
            table[SquareOf(file, rank)] = static_cast<int16_t>(rows[7 - rank][file]);
}
void FromRows(int8_t* table, const int (&rows)[8][8])
{
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 8; ++file)
            table[SquareOf(file, rank)] = static_cast<int8_t>(rows[7 - rank][file]);
}

void BuildSquareTables()
{
    EvalTables& e = g_eval;
    // The outer rows are zero because no pawn stands there. A centre pawn gains 22 by its first
    // step, from -12 on e2 to 10 on e3.
    static constexpr int kPawnRows[8][8] = {{0, 0, 0, 0, 0, 0, 0, 0},         {70, 70, 70, 70, 70, 70, 70, 70},
                                            {10, 10, 10, 30, 30, 10, 10, 10}, {6, 6, 6, 16, 16, 6, 6, 6},
                                            {3, 3, 3, 13, 13, 3, 3, 3},       {1, 1, 1, 10, 10, 1, 1, 1},
                                            {0, 0, 0, -12, -12, 0, 0, 0},     {0, 0, 0, 0, 0, 0, 0, 0}};
    static constexpr int kKnightRows[8][8] = {{-29, -19, -19, -9, -9, -19, -19, -29},
                                              {1, 12, 18, 22, 22, 18, 12, 1},
                                              {1, 14, 23, 27, 27, 23, 14, 1},
                                              {1, 14, 23, 28, 28, 23, 14, 1},
                                              {1, 12, 21, 24, 24, 21, 12, 1},
                                              {1, 2, 19, 17, 17, 19, 2, 1},
                                              {1, 2, 2, 2, 2, 2, 2, 1},
                                              {-19, -19, -19, -19, -19, -19, -19, -19}};
    static constexpr int kKnightOutpostRows[8][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 4, 4, 4, 4, 1, 0}, {0, 2, 6, 8, 8, 6, 2, 0},
        {0, 1, 4, 4, 4, 4, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
    static constexpr int kBishopOutpostRows[8][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0, -1}, {0, 0, 1, 1, 1, 1, 0, 0}, {0, 1, 3, 3, 3, 3, 1, 0},
        {0, 3, 5, 5, 5, 5, 3, 0}, {0, 1, 2, 2, 2, 2, 1, 0},   {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
    FromRows(e.pawnSquare, kPawnRows);
    FromRows(e.knightSquare, kKnightRows);
    FromRows(e.knightOutpost, kKnightOutpostRows);
    FromRows(e.bishopOutpost, kBishopOutpostRows);

    static constexpr int kBishopFirstRank[8] = {-10, -10, -8, -6, -6, -8, -10, -10};
    for (int square = 0; square < 64; ++square) {
        const int file = FileOf(square);
        const int rank = RankOf(square);
        const int ring = Ring(square);
        const int fromSide = std::min(file, 7 - file); // 0 on the a/h-files .. 3 on d/e
        // Queen: 0 on the edge, 4 and 6 on the rings around the centre, 8 in it.
        static constexpr int kQueenRing[4] = {0, 4, 6, 8};
        e.queenSquare[square] = static_cast<int16_t>(kQueenRing[ring]);
        // Bishop: 16 in the centre, 12 on the corners of the ring around it
        // and 14 between them, 8 on the next ring, 4 on the side edges; the
        // 8th rank rises from 0 in its corners, the first rank as listed.
        static constexpr int kBishopRing[4] = {4, 8, 14, 16};
        int bishop = kBishopRing[ring];
        if (ring == 2 && fromSide == 2 && (rank == 2 || rank == 5)) bishop = 12;
        // Both end ranks lie on ring 0 and would otherwise keep 4, so these overrides must follow
        // the ring lookup.
        if (rank == 7) bishop = 2 * fromSide;
        if (rank == 0) bishop = kBishopFirstRank[file];
        e.bishopSquare[square] = static_cast<int16_t>(bishop);

        // King in the endgame: 60 on the best area, 20 less per step away,
        // the edge (or the far file) fixed at its listed value.
        const int centre = DistanceToArea(square, 2, 5, 4, 5);
        // The best area is c5 to f6: e4 is one step away and gets 40, e2 is three away and gets 0,
        // while an edge square gets -40 at any distance.
        e.kingCentre[square] = static_cast<int16_t>(ring == 0 ? -40 : std::max(60 - 20 * centre, -20));
        const int kingSide = DistanceToArea(square, 4, 6, 4, 5);
        // The area is e5 to g6 here, and only the a-file is fixed: h1 is four steps away and gets
        // 60 - 80 = -20.
        e.kingKingSide[square] = static_cast<int16_t>(file == 0 ? -60 : std::max(60 - 20 * kingSide, -40));
        const int queenSide = DistanceToArea(square, 1, 3, 4, 5);
        e.kingQueenSide[square] = static_cast<int16_t>(file == 7 ? -60 : std::max(60 - 20 * queenSide, -40));

        // Bare king: 200 in the corners, 140 in the middle of the edge, the
        // inner rings lower with the same rise towards their corners.
        static constexpr int kRingBase[4] = {140, 80, 40, 20};
        static constexpr int kRingRise[4] = {20, 10, 10, 0};
        // Zero in the middle of a ring's side and larger towards its corners: a1 has spread 3 and
        // gets 140 + 60 = 200, b2 has spread 2 and gets 80 + 20 = 100.
        const int spread = 3 - std::max(fromSide, std::min(rank, 7 - rank));
        e.mateEdge[square] = static_cast<int16_t>(kRingBase[ring] + kRingRise[ring] * spread);

        // Bishop and knight: 99 in the two corners of the bishop's colour
        // falling to 30 in the other two.
        const int toA1H8 = std::min(KingDistance(square, 0), KingDistance(square, 63));
        const int toA8H1 = std::min(KingDistance(square, 56), KingDistance(square, 7));
        // Multiplying before the integer division keeps the slope: distance 3 gives 30 + 276 / 7 =
        // 69, whereas 4 / 7 alone would be 0. Index 0 belongs to the dark-squared bishop because
        // a1 and h8 are dark.
        e.bishopKnight[0][square] = static_cast<int16_t>(30 + 69 * (7 - toA1H8) / 7);
        e.bishopKnight[1][square] = static_cast<int16_t>(30 + 69 * (7 - toA8H1) / 7);
    }
}

void BuildMasks()
{
    EvalTables& e = g_eval;
    const BoardTables& t = g_tables;
    for (int file = 0; file < 8; ++file) {
        e.adjacentFiles[file] = (file > 0 ? t.fileMask[file - 1] : 0) | (file < 7 ? t.fileMask[file + 1] : 0);
    }
    for (int ring = 0; ring < 4; ++ring)
        e.mobilityRing[ring] = 0;
    for (int square = 0; square < 64; ++square) {
        e.mobilityRing[Ring(square)] |= SquareMask(square);
        // An even sum of file and rank means dark, as on a1. Bits are only added to darkSquares,
        // so it relies on starting at zero.
        if ((FileOf(square) + RankOf(square)) % 2 == 0) e.darkSquares |= SquareMask(square);
    }
    for (int pair = 0; pair < 4; ++pair)
        e.rookFilePairs[pair] = t.fileMask[pair] | t.fileMask[7 - pair];
    for (int side = 0; side < 2; ++side) {
        for (int square = 0; square < 64; ++square) {
            Bitboard ahead = 0;
            // Collects whole ranks strictly in front of the square, downwards for Black. For White
            // on e4 these are ranks 5 to 8, so passedMask becomes d5 to f8 and attackSpan the same
            // without the e-file.
            for (int rank = RankOf(square) + (side == kWhite ? 1 : -1); rank >= 0 && rank < 8;
                 rank += side == kWhite ? 1 : -1)
                ahead |= t.rankMask[rank];
            const int file = FileOf(square);
            e.attackSpan[side][square] = ahead & e.adjacentFiles[file];
            e.passedMask[side][square] = ahead & (e.adjacentFiles[file] | t.fileMask[file]);
        }
        const Bitboard sixthSeventh = side == kWhite ? t.rankMask[5] | t.rankMask[6] : t.rankMask[2] | t.rankMask[1];
        for (int file = 0; file < 8; ++file) {
            Bitboard right = 0, left = 0;
            // Right means towards the h-file for both colours, and the board edge cuts the range:
            // from the g-file, right holds only h, left holds f and e.
            for (int f = file + 1; f <= file + 2 && f < 8; ++f)
                right |= t.fileMask[f];
            for (int f = file - 1; f >= file - 2 && f >= 0; --f)
                left |= t.fileMask[f];
            e.hiddenPassed[side][file][0] = right & sixthSeventh;
            e.hiddenPassed[side][file][1] = left & sixthSeventh;
        }
    }
}

// Stores for each pawn square and side to move the king squares that InSquareOfPawn accepts,
// turning the race test into a mask lookup. The 1st and 8th ranks are skipped, as no pawn stands
// there.
void BuildCatchAreas()
{
    for (int colour = 0; colour < 2; ++colour) {
        for (int square = 8; square < 56; ++square) {
            // A pawn on its 2nd rank counts one rank further for its double step.
            int pawn = square;
            // An e2 pawn is measured from e3, since both need five moves to reach e8.
            if (RelativeRank(colour, square) == 1) pawn += colour == kWhite ? 8 : -8;
            const int queen = colour == kWhite ? SquareOf(FileOf(square), 7) : SquareOf(FileOf(square), 0);
            for (int toMove = 0; toMove < 2; ++toMove) {
                Bitboard area = 0;
                for (int king = 0; king < 64; ++king)
                    if (InSquareOfPawn(pawn, king, queen, toMove)) area |= SquareMask(king);
                g_eval.catchArea[colour][square][toMove] = area;
            }
        }
    }
}

// Counts the wings on which the passed files lie at least two files beyond the enemy pawns: passed
// bits 0 and 7 against enemy bits 3 and 4 give 2. The loop starts at 1 because an empty set has no
// lowest or highest bit.
void BuildOutsidePassed()
{
    for (int passed = 1; passed < 256; ++passed) {
        const int low = g_tables.lowestBit8[passed];
        const int high = g_tables.highestBit8[passed];
        for (int enemy = 0; enemy < 256; ++enemy) {
            int value = 0;
            if (enemy == 0 || low <= g_tables.lowestBit8[enemy] - 2) ++value;
            if (enemy == 0 || high >= g_tables.highestBit8[enemy] + 2) ++value;
            // The expression is zero for a single file, which counts once at most; without enemy
            // pawns both tests above would have counted it.
            if ((passed & (passed - 1)) == 0) value = std::min(value, 1);
            g_eval.outsidePassed[passed][enemy] = static_cast<uint8_t>(value);
        }
    }
}

// Shelter and tropism multiply, so together they cost more than apart: s = 10 alone gives 126, t =
// 8 alone gives 57, both give 223. Entry [0][0] is 0, and the largest, 927 at [15][15], fits
// int16_t.
void BuildKingSafety()
{
    static constexpr int kTropism[16] = {0, 1, 2, 3, 4, 5, 11, 20, 32, 47, 65, 86, 110, 137, 167, 200};
    for (int s = 0; s < 16; ++s)
        for (int t = 0; t < 16; ++t)
            g_eval.kingSafety[s][t] =
                static_cast<int16_t>(((7 * s + 100) * (kTropism[t] + 100) / 100 - 100) * 180 / 100);
}

} // namespace

void BuildEvalTables()
{
    // A thread that arrives during the build waits in call_once until the tables are complete;
    // later calls return without rebuilding them.
    static std::once_flag once;
    std::call_once(once, [] {
        BuildBoardTables();
        BuildSquareTables();
        BuildMasks();
        BuildCatchAreas();
        BuildOutsidePassed();
        BuildKingSafety();
    });
}

} // namespace skarrow
