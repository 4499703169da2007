#pragma once
// Plain moves, the undo record of make/unmake and the piece and square
// conventions shared by the rules code.

#include <cstdint>

namespace talvorn {

// Piece codes: colour in bit 3 (Black), kind in bits 0-2; 0 is an empty square.
enum PieceCode : int {
    kEmpty = 0,
    kKing = 1,
    kQueen = 2,
    kKnight = 3,
    kBishop = 4,
    kRook = 5,
    kPawn = 6,
    kBlack = 8,
};

// Castling-right bits.
enum CastlingRight : int {
    kWhiteQueenSide = 1,
    kWhiteKingSide = 2,
    kBlackQueenSide = 4,
    kBlackKingSide = 8,
    kAllCastling = 15,
};

constexpr int kNoEnPassant = 8;
// Room of every move buffer handed to the generator; it never writes more.
constexpr int kMaxMoves = 256;
// Room of an attacker list: at most 8 line pieces, 8 knights, 2 pawns and
// 8 kings can attack one square, whatever a set-up position holds.
constexpr int kMaxAttackers = 32;

// Squares are file * 8 + rank: a1 = 0, a2 = 1, b1 = 8, h8 = 63.
constexpr int SquareOf(int file, int rank) { return file * 8 + rank; }
constexpr int FileOf(int square) { return square >> 3; }
constexpr int RankOf(int square) { return square & 7; }
constexpr bool IsLightSquare(int square) { return ((FileOf(square) + RankOf(square)) & 1) != 0; }
constexpr int ColourOf(int piece) { return (piece >> 3) & 1; }
constexpr int KindOf(int piece) { return piece & 7; }

struct ChessMove {
    int8_t from = 0;
    int8_t to = 0;
    uint8_t promotion = 0; // piece code with colour bit, 0 for none

    constexpr ChessMove() = default;
    constexpr ChessMove(int fromSquare, int toSquare, int promotionPiece = 0)
        : from(static_cast<int8_t>(fromSquare)), to(static_cast<int8_t>(toSquare)),
          promotion(static_cast<uint8_t>(promotionPiece))
    { }

    constexpr bool IsNull() const { return from == 0 && to == 0; }
    friend constexpr bool operator==(const ChessMove&, const ChessMove&) = default;
};

// What MakeMove saves and UnmakeMove restores.
struct CMoveUndo {
    uint8_t captured = 0; // piece on the target; 0 for none and for en passant
    uint8_t mover = 0;
    int32_t castling = 0;
    int32_t enPassantFile = kNoEnPassant;
    int32_t reversiblePlies = 0;
    uint32_t hashKey = 0;
    uint64_t stateKey = 0; // the position's 64-bit placement key
};

} // namespace talvorn
