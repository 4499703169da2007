// Static exchange outcome on one square and the pieces an enemy can win.

#include "core/chess/BoardGeometry.h"
#include "core/chess/Position.h"

#include <cstring>

namespace talvorn {

// Exchange weights by kind of piece, the same for both colours. The king's 1000 outweighs any
// other man, so AttackerList::Cheapest picks it only when nothing else is left.
int CPosition::GetPieceValue(int piece)
{
    static constexpr int values[8] = {0, 1000, 10, 3, 3, 5, 1, 0};
    return values[KindOf(piece)];
}

// Follows the ray from target past through and lets the first man found there decide. A rook
// behind on a file is returned, but a rook on a diagonal, or a pawn, ends the search with -1.
// Colour is not looked at; the caller sorts the square into the right list.
int CPosition::FindXRayAttacker(int target, int through) const
{
    const auto& g = board_geometry::Geometry();
    const int direction = g.direction[target][through];
    if (direction < 0) return -1;
    const int8_t* ray = g.ray[target][direction];
    const int length = g.rayLength[target][direction];
    int i = 0;
    while (i < length && ray[i] != through)
        ++i;
    for (++i; i < length; ++i) {
        const int piece = m_board[ray[i]];
        if (piece == kEmpty) continue;
        const int kind = KindOf(piece);
        const bool diagonal = board_geometry::IsDiagonal(direction);
        if (kind == kQueen || (kind == kRook && !diagonal) || (kind == kBishop && diagonal)) return ray[i];
        return -1;
    }
    return -1;
}

namespace {

// A small list of attacker squares with removal; room for every piece that
// can stand on the board.
struct AttackerList {
    int squares[64];
    int count = 0;
    void Add(int square)
    {
        // Takes the -1 of a failed search and squares already listed without effect, so no man is
        // counted twice.
        if (square < 0 || count >= 64) return;
        for (int i = 0; i < count; ++i)
            if (squares[i] == square) return;
        squares[count++] = square;
    }
    void Remove(int square)
    {
        for (int i = 0; i < count; ++i)
            if (squares[i] == square) {
                // Closing the gap keeps the order of the rest, which decides between equally cheap
                // attackers.
                std::memmove(squares + i, squares + i + 1, (count - i - 1) * sizeof(int));
                --count;
                return;
            }
    }
    // Index of the cheapest attacker, the first in list order among equals.
    int Cheapest(const CPosition& pos) const
    {
        int best = -1, bestValue = 0;
        for (int i = 0; i < count; ++i) {
            const int value = CPosition::GetPieceValue(pos.GetPiece(squares[i]));
            if (best < 0 || value < bestValue) {
                best = i;
                bestValue = value;
            }
        }
        return best;
    }
};

} // namespace

// Plays out captures on target, the cheapest man first on both sides, and keeps a running balance
// from the view of the piece on from. Example: a rook (5) takes a pawn (1) guarded by a pawn. The
// gain of 1 is below 5, the recapture gives 1 + 1 - 5 = -3, and the outcome is 1.
int StaticExchangeOutcome(const uint8_t board[64], int from, int target)
{
    PositionSetup setup;
    std::memcpy(setup.board, board, 64);
    const CPosition pos(setup);
    const int attacker = pos.GetPiece(from);
    const int side = ColourOf(attacker);
    int gain = 0;
    if (from != target) {
        gain = CPosition::GetPieceValue(pos.GetPiece(target));
        // Even if the capturing man is lost at once, the capture has paid for it, so the defenders
        // need not be looked at.
        if (gain >= CPosition::GetPieceValue(attacker)) return 3;
    }
    AttackerList own, enemy;
    int squares[kMaxAttackers];
    for (int *end = pos.GetAttackers(target, side, squares), *s = squares; s != end; ++s)
        own.Add(*s);
    for (int *end = pos.GetAttackers(target, side ^ 1, squares), *s = squares; s != end; ++s)
        enemy.Add(*s);

    // X-ray attackers join the list of their own colour.
    auto addXRay = [&](int through) {
        const int square = pos.FindXRayAttacker(target, through);
        if (square < 0) return;
        if (ColourOf(pos.GetPiece(square)) == side)
            own.Add(square);
        else
            enemy.Add(square);
    };

    if (from != target) {
        // The man on from makes the first capture and cannot recapture later. Its departure may
        // open the line for a slider behind it; a knight does not attack along a line, so nothing
        // is looked up for it.
        own.Remove(from);
        if (KindOf(attacker) != kKnight) addXRay(from);
    }
    if (enemy.count == 0) return 3;

    int standing = CPosition::GetPieceValue(attacker);
    int balance = gain;
    for (;;) {
        const int e = enemy.Cheapest(pos);
        if (e < 0) {
            if (balance < 0) return 1;
            break;
        }
        const int enemySquare = enemy.squares[e];
        enemy.Remove(enemySquare);
        // Takes off the standing man and already credits the enemy capturer, as if it were
        // retaken. If even that is negative, the exchange loses.
        const int afterCapture = balance + CPosition::GetPieceValue(pos.GetPiece(enemySquare)) - standing;
        if (afterCapture < 0) return 1;
        if (KindOf(pos.GetPiece(enemySquare)) != kKnight) addXRay(enemySquare);
        const int r = own.Cheapest(pos);
        // Nobody can retake, so the credit for the capturer does not count and the standing man is
        // simply lost against the earlier balance. An unguarded knight (3) with balance 0 gives 1.
        if (r < 0) {
            if (balance < standing) return 1;
            return balance == standing ? 2 : 3;
        }
        const int ownSquare = own.squares[r];
        own.Remove(ownSquare);
        standing = CPosition::GetPieceValue(pos.GetPiece(ownSquare));
        // The balance stays at zero or above even if the retaking man is lost too, so the exchange
        // can stop. A knight attacked by a rook and guarded by one pawn gives 0 + 5 - 3 = 2, then
        // 2 - 1 = 1; no guard is left, so the result is 2.
        if (afterCapture - standing >= 0) break;
        if (KindOf(pos.GetPiece(ownSquare)) != kKnight) addXRay(ownSquare);
        balance = afterCapture;
    }
    return own.count == 0 ? 2 : 3;
}

// Generates the captures of both sides on a bare copy of the board and rates each man that can be
// taken with from equal to target. Squares that no capture reaches stay 0, and moves to an empty
// square are skipped because no man stands there to rate.
void ComputeHangingPieces(const uint8_t board[64], int out[64])
{
    for (int i = 0; i < 64; ++i)
        out[i] = 0;
    PositionSetup setup;
    std::memcpy(setup.board, board, 64);
    const CPosition pos(setup);
    for (int side = 0; side < 2; ++side) {
        ChessMove moves[kMaxMoves];
        ChessMove* end = pos.GenerateMoves(side, true, moves);
        for (ChessMove* m = moves; m != end; ++m)
            if (pos.GetPiece(m->to) != kEmpty) out[m->to] = StaticExchangeOutcome(board, m->to, m->to);
    }
}

} // namespace talvorn
