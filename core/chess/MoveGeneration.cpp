// Pseudo-legal move generation and attack detection.

#include "core/chess/BoardGeometry.h"
#include "core/chess/Position.h"

#include <bit>
#include <cstring>

namespace talvorn {

namespace {

using board_geometry::Geometry;

// Indexes into the geometry's rays. The order within each list decides the order in which moves
// are generated.
constexpr int kKingDirections[8] = {7, 4, 5, 6, 0, 1, 2, 3};
constexpr int kQueenDirections[8] = {6, 5, 7, 4, 1, 2, 0, 3};
constexpr int kRookDirections[4] = {1, 2, 0, 3};
constexpr int kBishopDirections[4] = {6, 5, 7, 4};

// Appends moves to a buffer and drops them once the buffer is full.
struct MoveWriter {
    ChessMove* out;
    const ChessMove* limit;
    void Add(int from, int to, int promotion = 0)
    {
        if (out < limit) *out++ = ChessMove(from, to, promotion);
    }
};

inline bool IsEnemy(int piece, int side) { return piece != kEmpty && ColourOf(piece) != side; }

} // namespace

// Lists moves of `side`, which need not be the side to move, without asking whether its king is
// left attacked; FilterLegal sorts that out. `out` must have room for kMaxMoves entries, and the
// returned pointer is one past the last move written.
ChessMove* CPosition::GenerateMoves(int side, bool capturesOnly, ChessMove* out) const
{
    const ChessMove* limit = out + kMaxMoves;
    for (int sq = 0; sq < 64; ++sq) {
        const int piece = m_board[sq];
        if (piece == kEmpty || ColourOf(piece) != side) continue;
        out = GeneratePieceMoves(piece, sq, capturesOnly, out, limit);
    }
    return out;
}

// The side comes from `piece`, not from m_sideToMove. With capturesOnly set, castling and quiet
// promotions are left out too, while en passant is still generated.
ChessMove* CPosition::GeneratePieceMoves(int piece, int sq, bool capturesOnly, ChessMove* out,
                                         const ChessMove* limit) const
{
    const auto& g = Geometry();
    const int side = ColourOf(piece);
    MoveWriter w{out, limit};

    auto step = [&](int to) {
        const int target = m_board[to];
        if (target == kEmpty) {
            if (!capturesOnly) w.Add(sq, to);
        } else if (ColourOf(target) != side) {
            w.Add(sq, to);
        }
    };
    // Walks outward until the first man, which ends the line and is a target only if it is an
    // enemy. With capturesOnly the empty squares are passed over, not treated as the end.
    auto slide = [&](int direction) {
        const int8_t* ray = g.ray[sq][direction];
        const int length = g.rayLength[sq][direction];
        for (int i = 0; i < length; ++i) {
            const int to = ray[i];
            const int target = m_board[to];
            if (target == kEmpty) {
                if (!capturesOnly) w.Add(sq, to);
                continue;
            }
            if (ColourOf(target) != side) w.Add(sq, to);
            break;
        }
    };

    switch (KindOf(piece)) {
    case kKing: {
        for (int d : kKingDirections) {
            // A length of 0 means the king stands at the edge in that direction, so there is no
            // first square to read.
            if (g.rayLength[sq][d]) step(g.ray[sq][d][0]);
        }
        if (capturesOnly) break;
        // Castling: the rights stand for the king and rook squares, but the
        // king must stand where it castles from and the rook in its corner,
        // so that inconsistent rights never produce a move of a missing piece.
        const int enemy = side ^ 1;
        if (side == 0 && sq == SquareOf(4, 0)) {
            // The king's square, the one it crosses and its target must all be free of attack.
            if ((m_castling & kWhiteKingSide) && m_board[SquareOf(7, 0)] == kRook && !m_board[SquareOf(5, 0)] &&
                !m_board[SquareOf(6, 0)] && !IsSquareAttacked(SquareOf(4, 0), enemy) &&
                !IsSquareAttacked(SquareOf(5, 0), enemy) && !IsSquareAttacked(SquareOf(6, 0), enemy))
                w.Add(sq, SquareOf(6, 0));
            // The b-file square must be empty for the rook to pass, but it may be attacked, since
            // the king never crosses it.
            if ((m_castling & kWhiteQueenSide) && m_board[SquareOf(0, 0)] == kRook && !m_board[SquareOf(3, 0)] &&
                !m_board[SquareOf(2, 0)] && !m_board[SquareOf(1, 0)] && !IsSquareAttacked(SquareOf(4, 0), enemy) &&
                !IsSquareAttacked(SquareOf(3, 0), enemy) && !IsSquareAttacked(SquareOf(2, 0), enemy))
                w.Add(sq, SquareOf(2, 0));
        } else if (side == 1 && sq == SquareOf(4, 7)) {
            if ((m_castling & kBlackKingSide) && m_board[SquareOf(7, 7)] == (kRook | kBlack) &&
                !m_board[SquareOf(5, 7)] && !m_board[SquareOf(6, 7)] && !IsSquareAttacked(SquareOf(4, 7), enemy) &&
                !IsSquareAttacked(SquareOf(5, 7), enemy) && !IsSquareAttacked(SquareOf(6, 7), enemy))
                w.Add(sq, SquareOf(6, 7));
            if ((m_castling & kBlackQueenSide) && m_board[SquareOf(0, 7)] == (kRook | kBlack) &&
                !m_board[SquareOf(3, 7)] && !m_board[SquareOf(2, 7)] && !m_board[SquareOf(1, 7)] &&
                !IsSquareAttacked(SquareOf(4, 7), enemy) && !IsSquareAttacked(SquareOf(3, 7), enemy) &&
                !IsSquareAttacked(SquareOf(2, 7), enemy))
                w.Add(sq, SquareOf(2, 7));
        }
        break;
    }
    case kQueen:
        for (int d : kQueenDirections)
            slide(d);
        break;
    case kRook:
        for (int d : kRookDirections)
            slide(d);
        break;
    case kBishop:
        for (int d : kBishopDirections)
            slide(d);
        break;
    case kKnight: {
        const int8_t* targets = g.knightMoves[sq];
        const int count = g.knightMoveCount[sq];
        for (int i = 0; i < count; ++i)
            step(targets[i]);
        break;
    }
    case kPawn: {
        const int file = FileOf(sq), rank = RankOf(sq);
        const int forward = side == 0 ? 1 : -1;
        const int lastRank = side == 0 ? 7 : 0;
        // Without this exit the front square would lie on another file or off the board: for a
        // White pawn on e8 (39), one step further is 40, which is f1.
        if (rank == lastRank) break; // nothing in front of it
        const int promotionRank = side == 0 ? 6 : 1;
        const int startRank = side == 0 ? 1 : 6;
        const int passingRank = side == 0 ? 4 : 3;
        const int colour = side * 8;
        const int front = sq + forward;
        if (!capturesOnly && m_board[front] == kEmpty) {
            // One step before the last rank each advance becomes four moves, the queen last. The
            // promotion value carries the colour bit, which MakeMove masks off.
            if (rank == promotionRank) {
                w.Add(sq, front, colour | kKnight);
                w.Add(sq, front, colour | kBishop);
                w.Add(sq, front, colour | kRook);
                w.Add(sq, front, colour | kQueen);
            } else {
                // The double step lies inside the test for an empty front square, so a pawn cannot
                // jump over a man.
                if (rank == startRank && m_board[front + forward] == kEmpty) w.Add(sq, front + forward);
                w.Add(sq, front);
            }
        }
        for (int df : {-1, 1}) {
            if (file + df < 0 || file + df > 7) continue;
            // One file is 8 squares. A White pawn on e4 (35) has 36 in front and takes on 28 (d5)
            // or 44 (f5). The file test above must come first, as a pawn on the a- or h-file has
            // only one such square.
            const int to = front + df * 8;
            if (!IsEnemy(m_board[to], side)) continue;
            if (rank == promotionRank) {
                w.Add(sq, to, colour | kKnight);
                w.Add(sq, to, colour | kBishop);
                w.Add(sq, to, colour | kRook);
                w.Add(sq, to, colour | kQueen);
            } else {
                w.Add(sq, to);
            }
        }
        // En passant: only onto an empty square beside an enemy pawn, so
        // that an en-passant file set without such a pawn produces no move.
        if (rank == passingRank && m_enPassantFile != kNoEnPassant &&
            (m_enPassantFile == file - 1 || m_enPassantFile == file + 1)) {
            // A White pawn on e5 with the en-passant file set to 3 gets d6 as its target, provided
            // d6 is empty and a Black pawn stands on d5.
            const int to = SquareOf(m_enPassantFile, rank + forward);
            if (m_board[to] == kEmpty && m_board[SquareOf(m_enPassantFile, rank)] == ((side ^ 1) * 8 | kPawn))
                w.Add(sq, to);
        }
        break;
    }
    default: break;
    }
    return w.out;
}

// Writes the squares of all men of `side` that attack `square` and returns the end of the list;
// the caller provides the room. Pinned men are included, since only the lines to `square` are
// looked at. What stands on `square` itself plays no part.
int* CPosition::GetAttackers(int square, int side, int* out) const
{
    const auto& g = Geometry();
    const int colour = side * 8;
    const int file = FileOf(square), rank = RankOf(square);
    const int pawn = colour | kPawn;
    // White pawns attack from one rank below, Black pawns from one rank above.
    const int pawnRank = side == 0 ? rank - 1 : rank + 1;
    if (pawnRank >= 0 && pawnRank <= 7) {
        if (file < 7 && m_board[SquareOf(file + 1, pawnRank)] == pawn) *out++ = SquareOf(file + 1, pawnRank);
        if (file > 0 && m_board[SquareOf(file - 1, pawnRank)] == pawn) *out++ = SquareOf(file - 1, pawnRank);
    }
    for (int d = 0; d < 8; ++d) {
        const int8_t* ray = g.ray[square][d];
        const int length = g.rayLength[square][d];
        const int slider = colour | (board_geometry::IsDiagonal(d) ? kBishop : kRook);
        for (int i = 0; i < length; ++i) {
            const int piece = m_board[ray[i]];
            if (piece == kEmpty) continue;
            // The first man met closes the line whether it attacks or not, so a rook behind
            // another rook is not listed.
            if (piece == slider || piece == (colour | kQueen)) *out++ = ray[i];
            break;
        }
    }
    for (int i = 0; i < g.knightAttackCount[square]; ++i)
        if (m_board[g.knightAttacks[square][i]] == (colour | kKnight)) *out++ = g.knightAttacks[square][i];
    for (int i = 0; i < g.kingAttackCount[square]; ++i)
        if (m_board[g.kingAttacks[square][i]] == (colour | kKing)) *out++ = g.kingAttacks[square][i];
    return out;
}

// Makes the same tests as GetAttackers but stops at the first hit, leaving the longer walks along
// the lines until last. The square itself is never read, so it may be empty or hold a man of
// either side. Legality tests rely on the current board here, and lift the king first so that it
// does not shield the squares behind it.
bool CPosition::IsSquareAttacked(int square, int side) const
{
    if (square < 0 || square > 63) return false;
    const auto& g = Geometry();
    const int colour = side * 8;
    const int file = FileOf(square), rank = RankOf(square);
    const int pawn = colour | kPawn;
    // Looks from the target back to where a pawn would stand: White pawns attacking e5 are on d4
    // or f4. On the first rank there is no such rank for White, hence the range test.
    const int pawnRank = side == 0 ? rank - 1 : rank + 1;
    if (pawnRank >= 0 && pawnRank <= 7) {
        if (file < 7 && m_board[SquareOf(file + 1, pawnRank)] == pawn) return true;
        if (file > 0 && m_board[SquareOf(file - 1, pawnRank)] == pawn) return true;
    }
    const int knight = colour | kKnight;
    for (int i = 0; i < g.knightAttackCount[square]; ++i)
        if (m_board[g.knightAttacks[square][i]] == knight) return true;
    const int king = colour | kKing;
    for (int i = 0; i < g.kingAttackCount[square]; ++i)
        if (m_board[g.kingAttacks[square][i]] == king) return true;
    const int queen = colour | kQueen;
    for (int d = 0; d < 8; ++d) {
        const int8_t* ray = g.ray[square][d];
        const int length = g.rayLength[square][d];
        const int slider = colour | (board_geometry::IsDiagonal(d) ? kBishop : kRook);
        for (int i = 0; i < length; ++i) {
            const int piece = m_board[ray[i]];
            if (piece == kEmpty) continue;
            if (piece == slider || piece == queen) return true;
            break;
        }
    }
    return false;
}

bool CPosition::IsInCheck() const
{
    const int king = m_kingSquare[m_sideToMove];
    // A negative king square means there is no king to attack, so the answer is false.
    return king >= 0 && IsSquareAttacked(king, m_sideToMove ^ 1);
}

// Writes the squares holding exactly `piece`, colour included, in ascending order and returns
// their number. `out` needs room for every match.
int CPosition::FindPieces(int piece, int* out) const
{
    // Eight squares at a time: a byte equal to the piece becomes zero, and the
    // zero bytes are found with the carry trick (a candidate is confirmed on
    // the board, the trick can mark a byte above a zero byte).
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    // The multiplication copies the piece into all eight bytes, so the XOR below leaves zero
    // exactly where a square matches.
    const uint64_t pattern = kOnes * static_cast<uint8_t>(piece);
    int count = 0;
    for (int base = 0; base < 64; base += 8) {
        uint64_t word;
        std::memcpy(&word, m_board + base, 8);
        const uint64_t x = word ^ pattern;
        // Each match leaves the top bit of its byte set, and zeros - 1 clears the lowest mark for
        // the next round. A byte of 1 directly above a zero byte is marked too, because the
        // subtraction borrows from it; the board comparison drops it.
        for (uint64_t zeros = (x - kOnes) & ~x & kHighs; zeros != 0; zeros &= zeros - 1) {
            // On a little-endian machine the lowest byte is m_board[base], so a mark at bit 23
            // gives 23 / 8 = 2, the square base + 2.
            const int square = base + std::countr_zero(zeros) / 8;
            if (m_board[square] == piece) out[count++] = square;
        }
    }
    return count;
}

// Answers for knights and sliders on the current board; a king or a pawn on `from` gives false.
// The colour of a man on `to` is not looked at, so a defended own man counts as attacked.
bool CPosition::PieceAttacks(int from, int to) const
{
    const int kind = KindOf(m_board[from]);
    if (kind == kKnight) {
        const int files = FileOf(to) - FileOf(from), ranks = RankOf(to) - RankOf(from);
        // A knight's jump is 1 and 2 squares in either order, and 1 + 4 = 5 arises from no other
        // pair of whole numbers.
        return files * files + ranks * ranks == 5;
    }
    const auto& g = Geometry();
    const int direction = g.direction[from][to];
    if (direction < 0) return false;
    if (kind != kQueen && kind != (board_geometry::IsDiagonal(direction) ? kBishop : kRook)) return false;
    // The direction was looked up for this very pair of squares, so the ray is sure to meet `to`
    // and needs no length test. Only the squares between are checked.
    for (const int8_t* square = g.ray[from][direction]; *square != to; ++square)
        if (m_board[*square] != kEmpty) return false;
    return true;
}

} // namespace talvorn
