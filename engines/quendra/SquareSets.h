// 64-bit square sets (bit s = square s) for the evaluation terms that walk
// lines: the squares of each ray, the occupied squares of the board, and the
// first square of a set met along a ray. They replace square-by-square walks
// with one mask and one bit scan per line.
#pragma once

#include <array>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/Geometry.h"

namespace quendra {

// Squares met from a square along each line direction (0-7), the square
// itself excluded.
inline constexpr auto kRaySquares = [] {
    std::array<std::array<uint64_t, 64>, 8> rays{};
    for (int d = 0; d < 8; ++d)
        for (int sq = 0; sq < 64; ++sq)
            for (int t = kGeometry.step[d][sq]; t != 255; t = kGeometry.step[d][t])
                rays[d][sq] |= uint64_t{1} << t;
    return rays;
}();

// Number of squares from a square to the board's edge along each direction.
inline constexpr auto kRayLength = [] {
    std::array<std::array<uint8_t, 64>, 8> lengths{};
    for (int d = 0; d < 8; ++d)
        for (int sq = 0; sq < 64; ++sq)
            for (int t = kGeometry.step[d][sq]; t != 255; t = kGeometry.step[d][t])
                ++lengths[d][sq];
    return lengths;
}();

// East, north, north-west and north-east lead to higher square numbers.
inline constexpr bool RayLeadsUp(int direction) { return direction < 2 || direction == 4 || direction == 5; }

// The first square of the set met along the direction from the square, 255
// when the ray holds none of them.
template <int direction>
inline int FirstOnRay(int square, uint64_t set)
{
    const uint64_t met = kRaySquares[direction][square] & set;
    if (!met) return 255;
    // 63 ^ clz is 63 - clz here and compiles to the bare reverse bit scan.
    return RayLeadsUp(direction) ? __builtin_ctzll(met) : 63 ^ __builtin_clzll(met);
}

// Squares passed from the square along the direction before reaching
// `stop` (a square on that ray), or up to the edge when stop is 255: the
// steps to the stop less one, where along a rank the square numbers differ
// by the steps and along the other lines the ranks do.
template <int direction>
inline int SquaresBefore(int square, int stop)
{
    if (stop == 255) return kRayLength[direction][square];
    const int steps = direction == 0 || direction == 2 ? stop - square : RankOf(stop) - RankOf(square);
    return (RayLeadsUp(direction) ? steps : -steps) - 1;
}

// Squares passed both ways along a line of eight from position `at` before
// the first stops, by the stops on the line (bit i = the line's square i;
// the bit of `at` itself is ignored).
inline constexpr auto kLineSquaresPassed = [] {
    std::array<std::array<uint8_t, 256>, 8> passed{};
    for (int at = 0; at < 8; ++at)
        for (int stops = 0; stops < 256; ++stops) {
            int n = 0;
            for (int i = at + 1; i < 8 && !((stops >> i) & 1); ++i)
                ++n;
            for (int i = at - 1; i >= 0 && !((stops >> i) & 1); --i)
                ++n;
            passed[at][stops] = static_cast<uint8_t>(n);
        }
    return passed;
}();

// Squares passed along the square's rank and file before the first square
// of the set each way. The file's eight bits are gathered into one byte by
// a multiplication (bit r = rank r).
inline int OrthogonalSquaresPassed(int square, uint64_t set)
{
    const unsigned rankBits = static_cast<unsigned>(set >> (square & 56)) & 0xFFu;
    const uint64_t fileBits = (set >> FileOf(square)) & 0x0101010101010101ull;
    const auto fileByte = static_cast<unsigned>((fileBits * 0x0102040810204080ull) >> 56);
    return kLineSquaresPassed[FileOf(square)][rankBits] + kLineSquaresPassed[RankOf(square)][fileByte];
}

// The squares whose piece kind, masked with kindMask, equals kind. With
// SSE2 each sixteen squares take one compare and one byte-mask gather.
inline uint64_t SquaresOfKind(uint8_t kindMask, uint8_t kind)
{
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi8(static_cast<char>(kindMask));
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(kind));
    uint64_t squares = 0;
    for (int block = 0; block < 4; ++block) {
        const __m128i kinds = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g_board.pieceKind + 16 * block));
        // The byte mask holds sixteen bits and the instruction clears the rest:
        // read as unsigned, it needs no further zero extension.
        const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(kinds, mask), wanted)));
        squares |= uint64_t{hits} << (16 * block);
    }
    return squares;
#else
    uint64_t squares = 0;
    for (int sq = 0; sq < 64; ++sq)
        if ((g_board.pieceKind[sq] & kindMask) == kind) squares |= uint64_t{1} << sq;
    return squares;
#endif
}

inline uint64_t OccupiedSquares() { return ~SquaresOfKind(0xFF, kEmpty); }

// Rooks and queens of both colours: kinds 4 and 5 differ in bit 0 alone.
static_assert(kRook == 4 && kQueen == 5 && (kKing & 6) != 4);
inline uint64_t RookAndQueenSquares() { return SquaresOfKind(6, kRook); }

} // namespace quendra
