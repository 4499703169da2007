/*
 * Brings a position into one canonical form and hashes its key, so that symmetric positions lead
 * to the same entry. NormalisePagedBookPosition changes the board and returns flags, the only
 * record of what was done; the square and move functions replay those flags forwards or undo them
 * backwards. Flags must therefore stay with the position they came from. The two move byte tables
 * are independent of this and form a fixed pair, each undoing the other.
 */
#include "databases/books/PagedBookFormat.h"

#include <algorithm>
#include <utility>

namespace talvorn {

namespace {

constexpr int16_t kHashSteps[16] = {61, 57, 53, 49, 45, 41, 37, 33, 29, 25, 21, 17, 13, 9, 5, 1};

constexpr uint32_t kHashValues[64] = {
    0x3100D2BF, 0x3118E3DE, 0x34AB1372, 0x2807A847, 0x1633F566, 0x2143B359, 0x26D56488, 0x3B9E6F59,
    0x37755656, 0x3089CA7B, 0x18E92D85, 0x0CD0E9D8, 0x1A9E3B54, 0x3EAA902F, 0x0D9BFAAE, 0x2F32B45B,
    0x31ED6102, 0x3D3C8398, 0x146660E3, 0x0F8D4B76, 0x02C77A5F, 0x146C8799, 0x1C47F51F, 0x249F8F36,
    0x24772043, 0x1FBC1E4D, 0x1E86B3FA, 0x37DF36A6, 0x16ED30E4, 0x02C3148E, 0x216E5929, 0x0636B34E,
    0x317F9F56, 0x15F09D70, 0x131026FB, 0x38C784B1, 0x29AC3305, 0x2B485DC5, 0x3C049DDC, 0x35A9FBCD,
    0x31D5373B, 0x2B246799, 0x0A2923D3, 0x08A96E9D, 0x30031A9F, 0x08F525B5, 0x33611C06, 0x2409DB98,
    0x0CA4FEB2, 0x1000B71E, 0x30566E32, 0x39447D31, 0x194E3752, 0x08233A95, 0x0F38FE36, 0x29C7CD57,
    0x0F7B3A39, 0x328E8A16, 0x1E7D1388, 0x0FBA78F5, 0x274C7E7C, 0x1E8BE65C, 0x2FA0B0BB, 0x1EB6C371,
};

// Seed and multiplier/increment of the 32-bit linear congruential generator
// that shuffles the move permutation.
constexpr uint32_t kPermutationSeed = 0x54564F47;
constexpr uint32_t kPermutationMultiplier = 1664525;
constexpr uint32_t kPermutationIncrement = 1013904223;

// Expects each value from 0 to 255 exactly once; a missing value would silently keep the inverse
// 0.
std::array<uint8_t, 256> Invert(const std::array<uint8_t, 256>& table)
{
    std::array<uint8_t, 256> inverse{};
    for (size_t i = 0; i < table.size(); ++i)
        inverse[table[i]] = static_cast<uint8_t>(i);
    return inverse;
}

// Squares count file by file, as file * 8 + rank, so this exchanges file and rank: square 10 (file
// 1, rank 2) becomes 17.
int Transpose(int square) { return (square & 7) * 8 + square / 8; }
int SwapColour(int piece) { return piece == kEmpty ? kEmpty : piece ^ kBlack; }

// Scans upward, so of several equal pieces the lowest square wins; -1 means there is none.
int FindPiece(const PositionSetup& position, int piece)
{
    for (int square = 0; square < 64; ++square)
        if (position.board[square] == piece) return square;
    return -1;
}

// Moves every man to map(square), changing its colour when asked.
template <class Map>
void Remap(PositionSetup& position, Map map, bool swapColours)
{
    // A scratch board is needed because source and target squares overlap. The map must reach each
    // square exactly once, or uninitialised bytes would be copied back.
    uint8_t board[64];
    for (int square = 0; square < 64; ++square) {
        const int piece = position.board[square];
        board[map(square)] = static_cast<uint8_t>(swapColours ? SwapColour(piece) : piece);
    }
    std::copy(std::begin(board), std::end(board), position.board);
}

} // namespace

// The permutation is a Fisher-Yates shuffle of 0..255: for i from 255 down to
// 1, the generator steps x = x * 1664525 + 1013904223 (mod 2^32) from the
// seed 0x54564F47, and entries i and (x >> 8) % (i + 1) are exchanged.
std::array<uint8_t, 256> GeneratePagedMovePermutation()
{
    std::array<uint8_t, 256> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(i);
    uint32_t x = kPermutationSeed;
    for (uint32_t i = 255; i > 0; --i) {
        x = x * kPermutationMultiplier + kPermutationIncrement;
        // The lowest bits of a generator modulo 2^32 repeat after few steps, so eight of them are
        // dropped. The remainder by i + 1 also allows entry i to stay where it is.
        std::swap(table[i], table[(x >> 8) % (i + 1)]);
    }
    return table;
}

const std::array<uint8_t, 256> kPagedMovePermutation = {
    222, 249, 109, 153, 152, 68,  188, 157, 4,   98,  173, 15,  81,  69,  1,   90,  97,  128, 87,  134, 209, 164,
    57,  233, 44,  167, 248, 99,  63,  224, 108, 23,  183, 198, 186, 185, 47,  13,  189, 25,  245, 228, 2,   75,
    226, 112, 207, 176, 146, 84,  210, 231, 250, 239, 179, 168, 181, 234, 212, 225, 242, 52,  251, 139, 33,  133,
    149, 202, 121, 174, 194, 243, 104, 119, 253, 196, 93,  27,  0,   6,   169, 148, 29,  17,  62,  37,  78,  79,
    122, 187, 100, 35,  138, 172, 85,  96,  118, 40,  236, 7,   240, 206, 126, 30,  135, 53,  107, 215, 39,  219,
    241, 227, 158, 144, 114, 113, 12,  22,  208, 89,  102, 72,  73,  180, 147, 131, 58,  74,  60,  20,  178, 95,
    66,  223, 201, 8,   175, 195, 137, 88,  165, 34,  64,  151, 94,  59,  232, 110, 216, 80,  150, 115, 61,  218,
    140, 159, 32,  213, 105, 16,  237, 229, 36,  197, 51,  166, 42,  247, 246, 155, 38,  136, 117, 145, 18,  130,
    106, 238, 161, 204, 156, 71,  43,  184, 192, 141, 26,  203, 143, 132, 10,  103, 70,  116, 127, 217, 19,  92,
    31,  125, 124, 177, 255, 65,  82,  221, 171, 48,  200, 76,  9,   214, 3,   77,  182, 24,  101, 56,  154, 254,
    91,  129, 111, 45,  142, 220, 170, 21,  193, 191, 28,  199, 160, 252, 211, 205, 55,  86,  41,  244, 54,  235,
    14,  11,  46,  120, 230, 162, 123, 50,  163, 49,  190, 83,  5,   67,
};

// Computed from the table above, so it has to be defined after it in this file. Initialisers of
// globals in other files must not count on it being filled already.
const std::array<uint8_t, 256> kPagedMoveInverse = Invert(kPagedMovePermutation);

// Each nibble, the low one first, advances a running sum by its step, and the sum's low six bits
// pick the value to add. As the sum carries over, the order of the bytes matters. A first byte of
// 0x1F has the steps 1 and 57: it adds kHashValues[1] and kHashValues[58], and the next byte
// continues from 58.
uint32_t PagedBookPageHash(const uint8_t* key, size_t length)
{
    uint32_t hash = 0;
    int16_t sum = 0;
    for (size_t i = 0; i < length; ++i) {
        const int16_t t1 = kHashSteps[key[i] & 15];
        const int16_t t2 = kHashSteps[key[i] >> 4];
        hash += kHashValues[(sum + t1) & 63] + kHashValues[(sum + t1 + t2) & 63];
        sum = static_cast<int16_t>(sum + t1 + t2);
    }
    return hash;
}

// The steps build on each other, each narrowing where the White king can stand. Castling rights of
// either side rule out mirroring the files, and pawns rule out mirroring the ranks or the
// diagonal, because those moves depend on direction.
int NormalisePagedBookPosition(PositionSetup& position)
{
    int flags = 0;
    if (position.sideToMove != 0) {
        Remap(
            position, [](int s) { return s ^ 7; }, true);
        // The two castling bits of one side trade places with those of the other: 1 becomes 4, and
        // 12 becomes 3.
        const int c = position.castling;
        position.castling = ((c << 2) & 15) | ((c >> 2) & 3);
        position.sideToMove = 0;
        flags |= kPagedColoursSwapped;
    }
    if (position.castling != 0) return flags;
    int king = FindPiece(position, kKing);
    if (king < 0) return flags;
    if (FileOf(king) <= 3) {
        Remap(
            position, [](int s) { return s ^ 56; }, false);
        if (position.enPassantFile >= 0 && position.enPassantFile < 8)
            position.enPassantFile = 7 - position.enPassantFile;
        flags |= kPagedFilesMirrored;
    }
    if (FindPiece(position, kPawn) >= 0 || FindPiece(position, kPawn | kBlack) >= 0) return flags;
    // Without pawns an en passant file means nothing, and a leftover one could give the same
    // position a second key.
    position.enPassantFile = kNoEnPassant;
    king = FindPiece(position, kKing);
    if (RankOf(king) >= 4) {
        Remap(
            position, [](int s) { return s ^ 7; }, false);
        flags |= kPagedRanksMirrored;
    }
    king = FindPiece(position, kKing);
    const int f = FileOf(king), r = RankOf(king);
    // The king now stands on files e to h and ranks 1 to 4, with f and r counted from 0. It lies
    // beyond the diagonal when f + r exceeds 7: on h4 (7 and 3) it is reflected to e1, still
    // inside that quarter.
    bool diagonal = 7 - r < f;
    // The reflection does not move a king on the diagonal, so the black king decides; if that one
    // is on it too, or absent, nothing is reflected.
    if (7 - r == f) {
        const int other = FindPiece(position, kKing | kBlack);
        diagonal = other >= 0 && 7 - RankOf(other) < FileOf(other);
    }
    if (diagonal) {
        Remap(
            position, [](int s) { return Transpose(s ^ 63); }, false);
        flags |= kPagedDiagonal;
    }
    return flags;
}

// Must apply the same maps in the same order as NormalisePagedBookPosition, or moves would no
// longer fit the stored board.
int NormalisePagedBookSquare(int square, int flags)
{
    if (flags & kPagedColoursSwapped) square ^= 7;
    if (flags & kPagedFilesMirrored) square ^= 56;
    if (flags & kPagedRanksMirrored) square ^= 7;
    if (flags & kPagedDiagonal) square = Transpose(square ^ 63);
    return square;
}

// Undoes the steps last to first, since the diagonal and the rank mirror give different results
// when exchanged. With flags 12, square 60 normalises to 59 and then 32; here 32 goes back to 59
// and then 60.
int RestorePagedBookSquare(int square, int flags)
{
    if (flags & kPagedDiagonal) square = Transpose(square) ^ 63;
    if (flags & kPagedRanksMirrored) square ^= 7;
    if (flags & kPagedFilesMirrored) square ^= 56;
    if (flags & kPagedColoursSwapped) square ^= 7;
    return square;
}

ChessMove RestorePagedBookMove(const ChessMove& move, int flags)
{
    const int promotion = (flags & kPagedColoursSwapped) ? SwapColour(move.promotion) : move.promotion;
    return ChessMove(RestorePagedBookSquare(move.from, flags), RestorePagedBookSquare(move.to, flags), promotion);
}

ChessMove NormalisePagedBookMove(const ChessMove& move, int flags)
{
    const int promotion = (flags & kPagedColoursSwapped) ? SwapColour(move.promotion) : move.promotion;
    return ChessMove(NormalisePagedBookSquare(move.from, flags), NormalisePagedBookSquare(move.to, flags), promotion);
}

} // namespace talvorn
