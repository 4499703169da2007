#pragma once
// The engine's own conventions: sides 0 Black and 1 White, squares
// rank * 8 + file (a1 = 0, b1 = 1, a2 = 8), piece kinds 1 pawn to 6 king
// (Black's men negative on the board array), scores in centipawns from the
// side to move's view with mate at 32768.

#include <cstdint>

namespace skarrow {

using Bitboard = uint64_t;

constexpr int kBlack = 0;
constexpr int kWhite = 1;

constexpr int kNoKind = 0;
constexpr int kPawn = 1;
constexpr int kKnight = 2;
constexpr int kBishop = 3;
constexpr int kRook = 4;
constexpr int kQueen = 5;
constexpr int kKing = 6;

constexpr int kMateValue = 32768;
// Scores beyond this magnitude are mate scores.
constexpr int kMateThreshold = 32468;

// Deepest ply of the per-ply arrays; a node at this ply or deeper is not searched.
constexpr int kMaxPly = 64;
// Room of the per-ply arrays: plies 0 to kMaxPly + 2 (the play state of a move
// at ply 64 is written to ply 65, and the driver reads one beyond).
constexpr int kPlySlots = kMaxPly + 3;

// Largest number of moves one generator call can write: 16 men of one side,
// none with more than 27 targets (a queen in the centre), and two castlings.
constexpr int kMaxGeneratedMoves = 16 * 27 + 2;
// Room of one ply's move list (generators of one node write one after another
// at most captures plus quiet moves, which together are all pseudo-legal moves).
constexpr int kPlyMoveRoom = 512;

// Values in centipawns by kind, and non-pawn material in pawn units.
constexpr int kPieceValue[7] = {0, 100, 325, 325, 500, 970, 40000};
constexpr int kPieceUnits[7] = {0, 0, 3, 3, 5, 9, 0};

constexpr int SquareOf(int file, int rank) { return rank * 8 + file; }
constexpr int FileOf(int square) { return square & 7; }
constexpr int RankOf(int square) { return square >> 3; }

// A move as a 32-bit word: from 0-5, to 6-11, moving kind 12-14, captured
// kind 15-17 (pawn for en passant), promotion kind 18-20. 0 is no move.
using SearchMove = uint32_t;

constexpr SearchMove MakeSearchMove(int from, int to, int kind, int captured = 0, int promotion = 0)
{
    return static_cast<SearchMove>(from | (to << 6) | (kind << 12) | (captured << 15) | (promotion << 18));
}
constexpr int MoveFrom(SearchMove move) { return static_cast<int>(move & 63); }
constexpr int MoveTo(SearchMove move) { return static_cast<int>((move >> 6) & 63); }
constexpr int MoveKind(SearchMove move) { return static_cast<int>((move >> 12) & 7); }
constexpr int MoveCaptured(SearchMove move) { return static_cast<int>((move >> 15) & 7); }
constexpr int MovePromotion(SearchMove move) { return static_cast<int>((move >> 18) & 7); }
// Captured and promotion fields together: zero for a quiet move.
constexpr SearchMove kTacticalBits = 0x3Fu << 15;
constexpr bool IsQuietMove(SearchMove move) { return (move & kTacticalBits) == 0; }
constexpr SearchMove kMoveBits = (1u << 21) - 1;

// The state of one ply: the position in which the move at that ply is made.
struct PlyState {
    uint8_t enPassant;  // target square of a double push, 0 for none
    int8_t castling[2]; // per side: bit 1 king side, bit 2 queen side; -p castled at ply p
    uint8_t reversible; // half-moves since the last pawn move or capture, saturating at 255
};
static_assert(sizeof(PlyState) == 4);

constexpr int kCastleKingSide = 1;
constexpr int kCastleQueenSide = 2;

} // namespace skarrow
