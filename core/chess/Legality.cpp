// The legality filter. A move is legal when it does not leave the mover's
// king attacked. With exactly one king the filter decides from the checkers
// and pinned pieces found once per position; en-passant captures, castling
// and positions without exactly one king are decided by making the move.

#include "core/chess/BoardGeometry.h"
#include "core/chess/Position.h"

namespace talvorn {

namespace {

using board_geometry::Geometry;

// Checkers and pins of the side to move's king.
struct KingSafety {
    int king;
    uint64_t evasionTargets; // targets that answer a check (all when none)
    uint64_t pinned;
};

KingSafety AnalyseKing(const CPosition& pos)
{
    const auto& g = Geometry();
    const int side = pos.m_sideToMove;
    const int enemy = side ^ 1;
    const int enemyColour = enemy * 8;
    KingSafety safety{pos.m_kingSquare[side], ~uint64_t{0}, 0};
    const int king = safety.king;
    int checkers = 0;
    uint64_t evasions = 0;
    auto addChecker = [&](int square, uint64_t blockSquares) {
        ++checkers;
        evasions |= (uint64_t{1} << square) | blockSquares;
    };

    // Pawns, knights and (in a set-up position) the enemy king.
    const int file = FileOf(king), rank = RankOf(king);
    const int pawnRank = enemy == 0 ? rank - 1 : rank + 1;
    if (pawnRank >= 0 && pawnRank <= 7) {
        if (file < 7 && pos.m_board[SquareOf(file + 1, pawnRank)] == (enemyColour | kPawn))
            addChecker(SquareOf(file + 1, pawnRank), 0);
        if (file > 0 && pos.m_board[SquareOf(file - 1, pawnRank)] == (enemyColour | kPawn))
            addChecker(SquareOf(file - 1, pawnRank), 0);
    }
    for (int i = 0; i < g.knightAttackCount[king]; ++i)
        if (pos.m_board[g.knightAttacks[king][i]] == (enemyColour | kKnight)) addChecker(g.knightAttacks[king][i], 0);
    for (int i = 0; i < g.kingAttackCount[king]; ++i)
        if (pos.m_board[g.kingAttacks[king][i]] == (enemyColour | kKing)) addChecker(g.kingAttacks[king][i], 0);

    // Lines: the first piece checks when it is an enemy slider of that line;
    // an own piece with such a slider behind it is pinned.
    for (int d = 0; d < 8; ++d) {
        const int8_t* ray = g.ray[king][d];
        const int length = g.rayLength[king][d];
        const int slider = enemyColour | (board_geometry::IsDiagonal(d) ? kBishop : kRook);
        const int queen = enemyColour | kQueen;
        int own = -1;
        for (int i = 0; i < length; ++i) {
            const int square = ray[i];
            const int piece = pos.m_board[square];
            if (piece == kEmpty) continue;
            if (own < 0) {
                if (ColourOf(piece) == side) {
                    own = square;
                    continue;
                }
                if (piece == slider || piece == queen) addChecker(square, g.between[king][square]);
                break;
            }
            if (piece == slider || piece == queen) safety.pinned |= uint64_t{1} << own;
            break;
        }
    }
    if (checkers == 1) safety.evasionTargets = evasions;
    if (checkers > 1) safety.evasionTargets = 0;
    return safety;
}

} // namespace

bool CPosition::MayMovePieceTo(int from, int to) const
{
    if (m_pieceCount[m_sideToMove * 8 + kKing] != 1) return true;
    const KingSafety safety = AnalyseKing(*this);
    const int king = safety.king;
    return ((safety.evasionTargets >> to) & 1) != 0 &&
        (!((safety.pinned >> from) & 1) || Geometry().direction[king][to] == Geometry().direction[king][from]);
}

bool CPosition::IsLegalSlow(const ChessMove& move)
{
    const int side = m_sideToMove;
    CMoveUndo undo;
    MakeMove(move, undo);
    const bool legal = m_pieceCount[side * 8 + kKing] == 0 || !IsSquareAttacked(m_kingSquare[side], side ^ 1);
    UnmakeMove(move, undo);
    return legal;
}

bool CPosition::IsLegalOwnMove(const ChessMove& move)
{
    // Castling and en passant move a second man: made in full. Any other move
    // is tried on the board alone: the man leaves its square and stands on the
    // target (a captured man is gone), then the king is looked at.
    const int side = m_sideToMove;
    const int from = move.from, to = move.to;
    const uint8_t mover = m_board[from];
    const int kind = KindOf(mover);
    if ((kind == kKing && (to - from == 16 || from - to == 16)) ||
        (kind == kPawn && FileOf(from) != FileOf(to) && m_board[to] == kEmpty))
        return IsLegalSlow(move);
    const uint8_t captured = m_board[to];
    m_board[to] = mover;
    m_board[from] = kEmpty;
    const bool legal = !IsSquareAttacked(kind == kKing ? to : m_kingSquare[side], side ^ 1);
    m_board[from] = mover;
    m_board[to] = captured;
    return legal;
}

ChessMove* CPosition::FilterLegal(ChessMove* begin, ChessMove* end, bool stopAtFirst)
{
    const int side = m_sideToMove;
    ChessMove* out = begin;
    if (m_pieceCount[side * 8 + kKing] != 1) {
        for (ChessMove* m = begin; m != end; ++m)
            if (IsLegalSlow(*m)) {
                *out++ = *m;
                if (stopAtFirst) break;
            }
        return out;
    }
    if (end - begin == 1 && begin->from >= 0 && begin->from < 64 && begin->to >= 0 && begin->to < 64 &&
        m_board[begin->from] != kEmpty && ColourOf(m_board[begin->from]) == side) {
        // One move (a move read from text): testing it alone is cheaper than
        // finding all checkers and pins.
        if (IsLegalOwnMove(*begin)) ++out;
        return out;
    }
    const auto& g = Geometry();
    const KingSafety safety = AnalyseKing(*this);
    const int king = safety.king;
    const int enemy = side ^ 1;
    for (ChessMove* m = begin; m != end; ++m) {
        const ChessMove move = *m;
        const int from = move.from, to = move.to;
        bool legal;
        if (from == king) {
            if (to - from == 16 || from - to == 16) {
                legal = IsLegalSlow(move); // castling
            } else {
                m_board[king] = kEmpty;
                legal = !IsSquareAttacked(to, enemy);
                m_board[king] = static_cast<uint8_t>(side * 8 | kKing);
            }
        } else if (KindOf(m_board[from]) == kPawn && FileOf(from) != FileOf(to) && m_board[to] == kEmpty) {
            legal = IsLegalSlow(move); // en passant
        } else {
            legal = ((safety.evasionTargets >> to) & 1) != 0 &&
                (!((safety.pinned >> from) & 1) || g.direction[king][to] == g.direction[king][from]);
        }
        if (legal) {
            *out++ = move;
            if (stopAtFirst) break;
        }
    }
    return out;
}

ChessMove* CPosition::FilterLegalMoves(ChessMove* begin, ChessMove* end) { return FilterLegal(begin, end, false); }

bool CPosition::HasLegalMove(ChessMove* begin, ChessMove* end)
{
    // Works on a copy: the caller's buffer keeps its moves.
    ChessMove buffer[kMaxMoves];
    ChessMove* last = buffer;
    for (ChessMove* m = begin; m != end && last - buffer < kMaxMoves; ++m)
        *last++ = *m;
    return FilterLegal(buffer, last, true) != buffer;
}

bool CPosition::SideToMoveHasLegalMove()
{
    ChessMove buffer[kMaxMoves];
    const int king = m_kingSquare[m_sideToMove];
    if (m_pieceCount[m_sideToMove * 8 + kKing] == 1) {
        // The king's own moves first: in check they are the likeliest way
        // out, and they are few.
        ChessMove* kingEnd = GeneratePieceMoves(m_board[king], king, false, buffer, buffer + kMaxMoves);
        for (ChessMove* m = buffer; m != kingEnd; ++m)
            if (IsLegalOwnMove(*m)) return true;
    }
    ChessMove* end = GenerateMoves(m_sideToMove, false, buffer);
    return FilterLegal(buffer, end, true) != buffer;
}

int CPosition::CountLegalMoves()
{
    ChessMove buffer[kMaxMoves];
    ChessMove* end = GenerateMoves(m_sideToMove, false, buffer);
    return static_cast<int>(FilterLegalMoves(buffer, end) - buffer);
}

int CPosition::GetLegalMoves(std::vector<ChessMove>& moves)
{
    moves.resize(kMaxMoves);
    ChessMove* end = GenerateMoves(m_sideToMove, false, moves.data());
    end = FilterLegalMoves(moves.data(), end);
    moves.resize(static_cast<size_t>(end - moves.data()));
    return static_cast<int>(moves.size());
}

bool CPosition::IsLegalMove(const ChessMove& move)
{
    if (move.IsNull()) return !IsInCheck();
    if (move.from < 0 || move.from > 63 || move.to < 0 || move.to > 63) return false;
    const int piece = m_board[move.from];
    if (piece == kEmpty || ColourOf(piece) != m_sideToMove) return false;
    ChessMove buffer[kMaxMoves];
    ChessMove* end = GeneratePieceMoves(piece, move.from, false, buffer, buffer + kMaxMoves);
    ChessMove* out = buffer;
    for (ChessMove* m = buffer; m != end; ++m)
        if (*m == move) *out++ = *m;
    return FilterLegalMoves(buffer, out) != buffer;
}

namespace {

// The first man on the line from `square` in `direction`, or -1.
int FirstManOnRay(const CPosition& pos, int square, int direction)
{
    const auto& g = Geometry();
    const int8_t* ray = g.ray[square][direction];
    for (int i = 0; i < g.rayLength[square][direction]; ++i)
        if (pos.m_board[ray[i]] != kEmpty) return ray[i];
    return -1;
}

// Whether `piece` slides along lines of `direction`.
bool SlidesAlong(int piece, int direction)
{
    const int kind = KindOf(piece);
    return kind == kQueen || kind == (board_geometry::IsDiagonal(direction) ? kBishop : kRook);
}

} // namespace

bool CPosition::IsLegalMoveOutOfCheck(const ChessMove& move)
{
    const int side = m_sideToMove;
    const int from = move.from, to = move.to;
    const int kind = KindOf(m_board[from]);
    if (kind == kKing || (kind == kPawn && FileOf(from) != FileOf(to) && m_board[to] == kEmpty))
        return IsLegalOwnMove(move);
    // Out of check only a line opened by leaving `from` can expose the king.
    const auto& g = Geometry();
    const int king = m_kingSquare[side];
    const int direction = g.direction[king][from];
    if (direction < 0 || g.direction[king][to] == direction) return true;
    const int8_t* ray = g.ray[king][direction];
    int i = 0;
    while (ray[i] != from)
        if (m_board[ray[i++]] != kEmpty) return true; // another man shields the king
    for (++i; i < g.rayLength[king][direction]; ++i) {
        const int piece = m_board[ray[i]];
        if (piece == kEmpty) continue;
        return ColourOf(piece) == side || !SlidesAlong(piece, direction);
    }
    return true;
}

bool CPosition::IsInCheckAfterMove(const ChessMove& move, const CMoveUndo& undo) const
{
    const int side = m_sideToMove;
    const int from = move.from, to = move.to;
    const int mover = m_board[to];
    const int kind = KindOf(mover);
    // Castling and en passant (a pawn that changed file and took nothing on
    // the target) move a second man, a promotion changes the man: looked at
    // in full.
    if (move.IsNull() || m_pieceCount[side * 8 + kKing] != 1 || move.promotion != 0 || mover == kEmpty ||
        ColourOf(mover) == side || (kind == kKing && (to - from == 16 || from - to == 16)) ||
        (kind == kPawn && FileOf(from) != FileOf(to) && undo.captured == kEmpty))
        return IsInCheck();
    const auto& g = Geometry();
    const int king = m_kingSquare[side];
    // The man that moved.
    const int files = FileOf(king) - FileOf(to), ranks = RankOf(king) - RankOf(to);
    switch (kind) {
    case kPawn:
        if ((files == 1 || files == -1) && ranks == (ColourOf(mover) == 0 ? 1 : -1)) return true;
        break;
    case kKnight:
        if (files * files + ranks * ranks == 5) return true;
        break;
    case kKing:
        if (files >= -1 && files <= 1 && ranks >= -1 && ranks <= 1) return true;
        break;
    default: {
        const int direction = g.direction[to][king];
        if (direction >= 0 && SlidesAlong(mover, direction) && FirstManOnRay(*this, to, direction) == king) return true;
        break;
    }
    }
    // A line through the square it left.
    const int direction = g.direction[king][from];
    if (direction < 0 || g.direction[king][to] == direction) return false;
    const int first = FirstManOnRay(*this, king, direction);
    return first >= 0 && ColourOf(m_board[first]) != side && SlidesAlong(m_board[first], direction);
}

} // namespace talvorn
