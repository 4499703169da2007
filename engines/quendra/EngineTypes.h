// Basic conventions of the engine: squares, colours, piece kinds, the 16-bit
// engine move and the piece values.
#pragma once

#include <cstdint>

#include "engines/quendra/Variant.h"

namespace quendra {

// Square = rank * 8 + file (a1 = 0, h1 = 7, a8 = 56, h8 = 63).
inline constexpr int kNoSquare = 255;
inline constexpr int FileOf(int square) { return square & 7; }
inline constexpr int RankOf(int square) { return square >> 3; }
inline constexpr int MakeSquare(int file, int rank) { return rank * 8 + file; }

// Colours; the colour byte of an empty square is kNoColour.
inline constexpr int kWhite = 0;
inline constexpr int kBlack = 1;
inline constexpr int kNoColour = 2;

// Piece kinds.
inline constexpr int kEmpty = 0;
inline constexpr int kPawn = 1;
inline constexpr int kKnight = 2;
inline constexpr int kBishop = 3;
inline constexpr int kRook = 4;
inline constexpr int kQueen = 5;
inline constexpr int kKing = 6;

// Piece letters: index = kind for White, kind + 6 for Black.
inline constexpr char kPieceLetters[] = ".PNBRQKpnbrqk";

inline constexpr int32_t kPieceValue[7] = {0, 128, 416, 416, 640, 1248, 1248};

// Packed phase weight: bits 0-7 phase value, 8-15 count of pieces other
// than pawns and king, 16-31 piece counts by kind in packed fields.
inline constexpr uint32_t kPhaseWeight[7] = {0, 0x10000, 0x100103, 0x400103, 0x1000105, 0x400010A, 0};

// Attack signature weights by kind: a square's signature is the sum of the
// weights of the pieces attacking it.
inline constexpr uint16_t kAttackWeight[7] = {0, 1024, 256, 64, 16, 2, 1};

// Engine move: to square bits 0-5, from square bits 6-11, kind bits 12-14,
// bit 15 "gives check".
enum MoveKind : int {
    kMoveQuiet = 0,
    kMoveCastling = 1,
    kMovePromoteQueen = 2,
    kMovePromoteKnight = 3,
    kMoveCapture = 4,
    kMoveEnPassant = 5,
    kMovePromoteRook = 6,
    kMovePromoteBishop = 7,
};

using EngineMove = uint16_t;
inline constexpr EngineMove kNullMove = 4096;
inline constexpr uint16_t kMoveGivesCheckBit = 0x8000;

inline constexpr int MoveTo(unsigned move) { return move & 63; }
inline constexpr int MoveFrom(unsigned move) { return (move >> 6) & 63; }
inline constexpr int MoveKindOf(unsigned move) { return (move >> 12) & 7; }
inline constexpr bool IsPromotionKind(int kind) { return (kind & 2) != 0; }
inline constexpr EngineMove MakeEngineMove(int from, int to, int kind)
{
    return static_cast<EngineMove>(to | (from << 6) | (kind << 12));
}
// Move kind 2, 3, 6, 7 -> queen, knight, rook, bishop.
inline constexpr int kPromotionPieceKind[8] = {0, 0, kQueen, kKnight, 0, 0, kRook, kBishop};
inline constexpr int PromotionPieceKind(int moveKind) { return kPromotionPieceKind[moveKind & 7]; }

// One entry of a generated move list: the move and its ordering score.
struct MoveListEntry {
    EngineMove move;
    int16_t score;
};

// Whether this build generates bishop promotions (the 12.1 build does).
inline constexpr bool kGenerateBishopPromotions = kRules.bishopPromotions;

} // namespace quendra
