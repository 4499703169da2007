// Pruning tests of the transposition search: can a target position still
// arise from this one, and does a move rule it out.

#include "core/chess/Position.h"

namespace talvorn {

namespace {

// Only captures lower this sum; a promotion swaps a pawn for a piece and leaves it unchanged,
// which makes it comparable between two positions.
int MenWithoutKings(const CPosition& p)
{
    int men = 0;
    for (int piece = 0; piece < 15; ++piece)
        if (KindOf(piece) != kKing) men += p.GetPieceCount(piece);
    return men;
}

// Tells whether a pawn of this colour could still capture from its home square onto the given
// file.
bool HasPawnOnHomeSquareBeside(const CPosition& p, int file, int colour)
{
    const int homeRank = colour ? 6 : 1;
    const int pawn = colour * 8 | kPawn;
    return (file > 0 && p.GetPiece(SquareOf(file - 1, homeRank)) == pawn) ||
        (file < 7 && p.GetPiece(SquareOf(file + 1, homeRank)) == pawn);
}

// Castling rights tied to a rook corner.
int RightOfCorner(int square)
{
    switch (square) {
    case SquareOf(0, 0): return kWhiteQueenSide;
    case SquareOf(7, 0): return kWhiteKingSide;
    case SquareOf(0, 7): return kBlackQueenSide;
    case SquareOf(7, 7): return kBlackKingSide;
    default: return 0;
    }
}

} // namespace

// Tests necessary conditions only: false proves the target out of reach, true promises nothing.
// Each test rests on something play cannot undo, such as a lost pawn, a smaller number of men, a
// pawn gone from its home square or a lost castling right.
bool CPosition::CouldReach(const CPosition& target) const
{
    if (target.m_pieceCount[kPawn] > m_pieceCount[kPawn]) return false;
    if (target.m_pieceCount[kPawn | kBlack] > m_pieceCount[kPawn | kBlack]) return false;
    if (MenWithoutKings(target) > MenWithoutKings(*this)) return false;
    for (int file = 0; file < 8; ++file) {
        const int white = SquareOf(file, 1), black = SquareOf(file, 6);
        if (target.m_board[white] == kPawn && m_board[white] != kPawn) return false;
        if (target.m_board[black] == (kPawn | kBlack) && m_board[black] != (kPawn | kBlack)) return false;
    }
    return (target.m_castling & ~m_castling) == 0;
}

// Judged on the position before the move is made. True means the target cannot arise once it is
// played; false leaves the question open.
bool CPosition::MoveRulesOutTarget(const ChessMove& move, const CPosition& target) const
{
    if (move.IsNull()) return false;
    const int from = move.from & 63, to = move.to & 63;
    const int mover = m_board[from];
    const int colour = ColourOf(mover);
    const int file = FileOf(from), rank = RankOf(from);

    if (KindOf(mover) == kPawn) {
        const int homeRank = colour ? 6 : 1;
        const int thirdRank = colour ? 5 : 2;
        // Neighbouring squares of a file differ by 1 in their number, so adding this steps one
        // rank ahead.
        const int forward = colour ? -1 : 1;
        if (rank == homeRank) {
            if (target.m_board[from] == mover) return true;
            const bool doubleStep = RankOf(to) - rank == 2 * forward;
            const bool capture = FileOf(to) != file;
            // The mover passes by the square in front of it, and only a neighbour capturing from
            // its home square could still fill it. After e2-e4 a target with a white pawn on e3
            // needs a pawn on d2 or f2.
            if ((doubleStep || capture) && target.m_board[from + forward] == mover &&
                !HasPawnOnHomeSquareBeside(*this, file, colour))
                return true;
        } else if (rank == thirdRank && target.m_board[from] == mover && m_board[from - forward] != mover &&
                   !HasPawnOnHomeSquareBeside(*this, file, colour)) {
            return true;
        }
    }

    int captured = m_board[to];
    int capturedSquare = to;
    // En passant: the pawn changes file onto an empty square, and its victim stands on the rank it
    // came from. For e5xd6 that is d5.
    if (captured == kEmpty && KindOf(mover) == kPawn && FileOf(to) != file) {
        capturedSquare = SquareOf(FileOf(to), rank);
        captured = m_board[capturedSquare];
    }
    if (captured != kEmpty) {
        if (KindOf(captured) != kPawn) {
            // With 20 men before the capture 19 remain, so a target with 20 is out.
            if (MenWithoutKings(target) >= MenWithoutKings(*this)) return true;
        } else {
            // A pawn of that colour cannot be regained, so its own count is the sharper test.
            if (target.m_pieceCount[captured] >= m_pieceCount[captured]) return true;
            const int homeRank = ColourOf(captured) ? 6 : 1;
            if (RankOf(capturedSquare) == homeRank && target.m_board[capturedSquare] == captured) return true;
        }
    }

    if (target.m_castling & ~m_castling) return true;
    if (KindOf(mover) == kKing) {
        const int rights = colour ? (kBlackKingSide | kBlackQueenSide) : (kWhiteKingSide | kWhiteQueenSide);
        // Any king move, castling included, ends both rights of its side.
        if (target.m_castling & rights) return true;
    }
    // A move from a corner takes the rook away and a move to one captures it; other squares add no
    // right to the mask.
    if (target.m_castling & (RightOfCorner(from) | RightOfCorner(to))) return true;
    return false;
}

} // namespace talvorn
