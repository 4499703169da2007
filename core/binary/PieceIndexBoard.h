#pragma once
// The codec board of the one-byte move code: per square the piece code plus
// 16 x the piece's instance number, and per colour, piece kind and instance
// the square of that piece. Kings have one instance, queens, rooks, bishops
// and knights three, pawns eight; a man beyond its kind's limit carries the
// value code + 16 x limit, has no list entry and its moves are escaped.
//
// Move bytes: 0 null move, 1-234 piece instance and displacement (file and
// rank changes modulo 8), 235 escape to a 16-bit move, 254 variation start,
// 255 line end.

#include "core/chess/ChessMove.h"

#include <cstdint>

namespace talvorn {

constexpr uint8_t kMoveByteNull = 0;
constexpr uint8_t kMoveByteLastPiece = 234;
constexpr uint8_t kMoveByteEscape = 235;
constexpr uint8_t kMoveByteVariationStart = 254;
constexpr uint8_t kMoveByteLineEnd = 255;

// Piece numbering order: 0 from square 0 upward (native records), 1 from
// square 63 downward (online records).
constexpr int kScanUpward = 0;
constexpr int kScanDownward = 1;

class CPosition;

class CPieceIndexBoard {
public:
    CPieceIndexBoard() { Clear(); }

    void Clear();
    // Numbers the men of the board. A scan mode other than 0 or 1 only
    // empties the piece list.
    void SetPosition(const uint8_t board[64], int scanMode);
    void SetPosition(const CPosition& position, int scanMode);

    // The move a byte of 1-234 names for the side to move (promotion 0).
    // Returns false when the byte names no piece instance on the board.
    bool DecodeMove(uint8_t byte, bool blackToMove, ChessMove& move) const;
    // The byte of a move, or kMoveByteEscape when the move must be escaped
    // (promotion, no man or one beyond its limit on the from square, a
    // displacement the piece's codes do not cover). The null move is 0.
    uint8_t EncodeMove(const ChessMove& move) const;

    // Keeps the board in step after a move.
    void ApplyMove(const ChessMove& move);
    // A captured man with that value leaves the list; the higher instances of
    // a piece kind other than pawns move down one.
    void RemovePiece(uint8_t value);

    uint8_t GetValue(int square) const { return m_values[square]; }
    // Square of the instance, -1 when it has no entry.
    int GetSquare(int piece, int instance) const;

    static int InstanceLimit(int kind);

private:
    int8_t& Entry(int piece, int instance) { return m_squares[(piece >> 3) & 1][piece & 7][instance]; }
    int8_t Entry(int piece, int instance) const { return m_squares[(piece >> 3) & 1][piece & 7][instance]; }
    static bool HasEntry(uint8_t value) { return value != 0 && (value >> 4) < InstanceLimit(value & 7); }

    uint8_t m_values[64];
    int8_t m_squares[2][8][8];
};

// A 16-bit escaped move: with order 0 the from square in bits 0-5 and the to
// square in bits 6-11, with order 1 the other way round; bits 12-13 the
// promotion piece (0 queen, 1 rook, 2 bishop, 3 knight), given only to a move
// from the 7th to the 8th rank (White) or the 2nd to the 1st (Black) with
// files at most one apart.
ChessMove DecodeEscapedMove(uint16_t value, int escapeOrder);
uint16_t EncodeEscapedMove(const ChessMove& move, int escapeOrder);

} // namespace talvorn
