// Flight-square coverage of checking pieces around a king, shared by the king
// safety term and the mate-threat test. Bit d of a set stands for the king's
// neighbour square in direction d (0 east, 1 north, 2 west, 3 south,
// 4 north-west, 5 north-east, 6 south-west, 7 south-east).
#pragma once

#include <cstdint>

#include "engines/quendra/EngineTypes.h"

namespace quendra {

// The kinds of enemy piece that make a flight square count as blocked: any
// but a rook or queen (bit k for kind k).
inline constexpr unsigned kBlockingKinds = 1u << kPawn | 1u << kKnight | 1u << kBishop | 1u << kKing;

// A checker on the line in direction d from the king (0-7), or on the knight
// jump d (8-15: -17, -10, +6, +15, +17, +10, -6, -15).
inline constexpr uint8_t kLineCheckCover[16] = {5, 10, 5, 10, 144, 96, 96, 144, 128, 16, 64, 32, 16, 128, 32, 64};
// A queen checking from two squares away on an orthogonal line.
inline constexpr uint8_t kQueenDistantCheckCover[4] = {165, 58, 85, 202};
// A rook contact check, or a defended queen contact check, on an orthogonal line.
inline constexpr uint8_t kRookContactCover[4] = {164, 56, 81, 194};
// A queen contact check by direction, by the set of occupied orthogonal
// flight squares (bits 0-3 of the blocked set).
inline constexpr uint8_t kQueenContactCover[16][8] = {
    {174, 61, 91, 199, 230, 211, 188, 121}, {174, 61, 91, 199, 230, 83, 188, 89},
    {174, 61, 91, 199, 198, 195, 188, 121}, {174, 61, 91, 199, 198, 67, 188, 89},
    {174, 61, 91, 199, 166, 211, 172, 121}, {174, 61, 91, 199, 166, 83, 172, 89},
    {174, 61, 91, 199, 134, 195, 172, 121}, {174, 61, 91, 199, 134, 67, 172, 89},
    {174, 61, 91, 199, 230, 211, 60, 57},   {174, 61, 91, 199, 230, 83, 60, 25},
    {174, 61, 91, 199, 198, 195, 60, 57},   {174, 61, 91, 199, 198, 67, 60, 25},
    {174, 61, 91, 199, 166, 211, 44, 57},   {174, 61, 91, 199, 166, 83, 44, 25},
    {174, 61, 91, 199, 134, 195, 44, 57},   {174, 61, 91, 199, 134, 67, 44, 25},
};

} // namespace quendra
