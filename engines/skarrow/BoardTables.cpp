/*
 * Computes the bit-scan, mask, ray and attack tables once. Slider attacks use multiply-and-shift
 * hashing: for each square the relevant blockers are found, every subset of them is walked ray by
 * ray, and the result is stored where BishopAttacks and RookAttacks will look with the same mask,
 * multiplier and shift. The tables start zeroed as static storage, which the accumulating fills
 * and the entries left unset rely on. BuildBoardTables has to finish before the tables are read.
 */
#include "engines/skarrow/BoardTables.h"

#include <cstdlib>
#include <mutex>

namespace skarrow {

uint8_t g_lowestBit16[65536];
uint8_t g_highestBit16[65536];
BoardTables g_tables;

namespace {

// Full index width for every square: 5248 bishop and 102,400 rook entries.
constexpr int kBishopEntries = 5248;
// Each square takes two to the power of its relevant squares: 4 corners of 4096, 24 other edge
// squares of 2048 and 36 inner ones of 1024 make 102,400.
constexpr int kRookEntries = 102400;
Bitboard g_bishopStorage[kBishopEntries];
Bitboard g_rookStorage[kRookEntries];

// File and rank are tested apart because a bare square number would wrap: one step right of 31 is
// 32, on the other edge.
bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

Bitboard StepSet(int square, const int (*steps)[2], int count)
{
    Bitboard set = 0;
    for (int i = 0; i < count; ++i) {
        const int file = FileOf(square) + steps[i][0];
        const int rank = RankOf(square) + steps[i][1];
        if (OnBoard(file, rank)) set |= SquareMask(SquareOf(file, rank));
    }
    return set;
}

// File and rank change of each of the eight direction steps.
constexpr int kDirectionDelta[8][2] = {{1, 0}, {-1, 0}, {-1, 1}, {1, -1}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}};

// Indices into kDirectionDelta, whose order must match kDirections: entry 2, {-1, 1}, is step 7.
// DirectionIndex and the rays share these numbers.
constexpr int kBishopDirections[4] = {2, 3, 6, 7};
constexpr int kRookDirections[4] = {0, 1, 4, 5};

// The relevant occupancy: the rays without their last square.
Bitboard RelevantMask(int square, bool bishop)
{
    Bitboard mask = 0;
    for (int d : bishop ? kBishopDirections : kRookDirections) {
        int file = FileOf(square) + kDirectionDelta[d][0];
        int rank = RankOf(square) + kDirectionDelta[d][1];
        // Looking one square ahead leaves out the last one, since a man there blocks nothing
        // further. A rook on 0 keeps 12 squares: 1 to 6, and 8 to 48 in eights.
        while (OnBoard(file + kDirectionDelta[d][0], rank + kDirectionDelta[d][1])) {
            mask |= SquareMask(SquareOf(file, rank));
            file += kDirectionDelta[d][0];
            rank += kDirectionDelta[d][1];
        }
    }
    return mask;
}

void FillSliderTables(bool bishop)
{
    Bitboard* storage = bishop ? g_bishopStorage : g_rookStorage;
    for (int square = 0; square < 64; ++square) {
        const Bitboard mask = RelevantMask(square, bishop);
        // The product's top bits form the index, one bit per mask square: 12 squares give shift 52
        // and indices 0 to 4095.
        const int shift = 64 - BitCount(mask);
        const Bitboard multiplier = bishop ? kBishopMultipliers[square] : kRookMultipliers[square];
        (bishop ? g_tables.bishopMask : g_tables.rookMask)[square] = mask;
        (bishop ? g_tables.bishopShift : g_tables.rookShift)[square] = static_cast<uint8_t>(shift);
        (bishop ? g_tables.bishopAttacks : g_tables.rookAttacks)[square] = storage;
        // Every subset of the mask (carry-rippler enumeration).
        Bitboard subset = 0;
        do {
            // Subsets may share a slot only if their attacks are equal; the multipliers have to
            // ensure this, as a later write replaces the earlier one.
            storage[(subset * multiplier) >> shift] = WalkSliderAttacks(square, subset, bishop);
            // For mask 10 (binary 1010) the subsets run 0, 2, 8, 10 and back to 0, which ends the
            // loop.
            subset = (subset - mask) & mask;
        } while (subset);
        storage += Bitboard{1} << (64 - shift);
    }
}

void BuildBitScans()
{
    // An empty set falls through to the last return of each scan: 16 + 48 for the lowest bit and
    // plain 64 for the highest.
    g_lowestBit16[0] = 16;
    g_highestBit16[0] = 64;
    for (int value = 1; value < 65536; ++value) {
        int low = 0;
        while (!(value >> low & 1))
            ++low;
        int high = 15;
        while (!(value >> high & 1))
            --high;
        g_lowestBit16[value] = static_cast<uint8_t>(low);
        g_highestBit16[value] = static_cast<uint8_t>(high);
    }
    g_tables.lowestBit8[0] = 8;
    g_tables.highestBit8[0] = 8;
    for (int value = 1; value < 256; ++value) {
        g_tables.lowestBit8[value] = g_lowestBit16[value];
        g_tables.highestBit8[value] = g_highestBit16[value];
    }
}

void BuildMasks()
{
    BoardTables& t = g_tables;
    for (int square = 0; square < 64; ++square) {
        t.squareMask[square] = SquareMask(square);
        t.squareClear[square] = ~SquareMask(square);
        t.fileMask[FileOf(square)] |= SquareMask(square);
        t.rankMask[RankOf(square)] |= SquareMask(square);
    }
    t.notAFile = ~t.fileMask[0];
    t.notHFile = ~t.fileMask[7];
    t.promotionRank[kWhite] = t.rankMask[7];
    t.promotionRank[kBlack] = t.rankMask[0];
    t.secondRank[kWhite] = t.rankMask[1];
    t.secondRank[kBlack] = t.rankMask[6];
    for (int side = 0; side < 2; ++side) {
        const int base = side == kWhite ? 0 : 56;
        t.castleKingSideEmpty[side] = SquareMask(base + 5) | SquareMask(base + 6);
        // The b-file square counts because the rook passes it, though the king does not.
        t.castleQueenSideEmpty[side] = SquareMask(base + 1) | SquareMask(base + 2) | SquareMask(base + 3);
    }
    t.filesAToC = t.fileMask[0] | t.fileMask[1] | t.fileMask[2];
    t.filesAToD = t.filesAToC | t.fileMask[3];
    t.filesFToH = t.fileMask[5] | t.fileMask[6] | t.fileMask[7];
    t.filesEToH = t.filesFToH | t.fileMask[4];
    t.filesBToG = ~(t.fileMask[0] | t.fileMask[7]);
    t.innerSquares = t.filesBToG & ~(t.rankMask[0] | t.rankMask[7]);
}

void BuildAttackSets()
{
    // These step lists hide the piece kinds of the same names within this function, so kKing and
    // kKnight can't index by kind here.
    static constexpr int kKing[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    static constexpr int kKnight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static constexpr int kWhitePawn[2][2] = {{-1, 1}, {1, 1}};
    static constexpr int kBlackPawn[2][2] = {{-1, -1}, {1, -1}};
    static constexpr int kBeside[2][2] = {{-1, 0}, {1, 0}};
    static constexpr int kConnected[6][2] = {{-1, 0}, {1, 0}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    BoardTables& t = g_tables;
    for (int square = 0; square < 64; ++square) {
        t.kingAttacks[square] = StepSet(square, kKing, 8);
        t.knightAttacks[square] = StepSet(square, kKnight, 8);
        t.pawnAttacks[kWhite][square] = StepSet(square, kWhitePawn, 2);
        t.pawnAttacks[kBlack][square] = StepSet(square, kBlackPawn, 2);
        t.besideSquares[square] = StepSet(square, kBeside, 2);
        t.connectedSquares[square] = StepSet(square, kConnected, 6);
        for (int d = 0; d < 8; ++d) {
            int file = FileOf(square) + kDirectionDelta[d][0];
            int rank = RankOf(square) + kDirectionDelta[d][1];
            while (OnBoard(file, rank)) {
                const int target = SquareOf(file, rank);
                t.rays[d][square] |= SquareMask(target);
                t.direction[square][target] = static_cast<int8_t>(kDirections[d]);
                // The ray has grown only as far as target, so taking target out leaves what lies
                // between: from 0 to 3, squares 1 and 2.
                t.between[square][target] = t.rays[d][square] & ~SquareMask(target);
                file += kDirectionDelta[d][0];
                rank += kDirectionDelta[d][1];
            }
        }
        for (int d : kBishopDirections)
            t.bishopRays[square] |= t.rays[d][square];
        for (int d : kRookDirections)
            t.rookRays[square] |= t.rays[d][square];
    }
}

} // namespace

int DirectionIndex(int step)
{
    for (int d = 0; d < 8; ++d) {
        if (kDirections[d] == step) return d;
    }
    return -1;
}

Bitboard WalkSliderAttacks(int square, Bitboard occupancy, bool bishop)
{
    Bitboard attacks = 0;
    for (int d : bishop ? kBishopDirections : kRookDirections) {
        int file = FileOf(square) + kDirectionDelta[d][0];
        int rank = RankOf(square) + kDirectionDelta[d][1];
        while (OnBoard(file, rank)) {
            const Bitboard mask = SquareMask(SquareOf(file, rank));
            attacks |= mask;
            // Tested after the square is added, so the blocker counts as attacked, whichever side
            // owns it.
            if (occupancy & mask) break;
            file += kDirectionDelta[d][0];
            rank += kDirectionDelta[d][1];
        }
    }
    return attacks;
}

Bitboard LineSquares(int direction, int a, int b)
{
    const int d = DirectionIndex(direction);
    if (d < 0) return 0;
    const int beforeA = a - direction;
    if (beforeA < 0 || beforeA > 63) return 0;
    // Taking the ray of beforeA out of the ray of b leaves the squares after b up to beforeA. For
    // direction 1, b 0 and a 3, that is 1 to 7 less 3 to 7: squares 1 and 2.
    return g_tables.rays[d][b] ^ g_tables.rays[d][beforeA];
}

void BuildBoardTables()
{
    static std::once_flag once;
    // A thread arriving during the build waits here until it is done, so no caller returns to
    // half-filled tables.
    std::call_once(once, [] {
        BuildBitScans();
        BuildMasks();
        BuildAttackSets();
        FillSliderTables(true);
        FillSliderTables(false);
    });
}

} // namespace skarrow
