// Whether a move gives check, inline for the scorers and the searches,
// which ask it for many moves: the usual move is answered by two table
// look-ups, the rest by the out-of-line tests.
#pragma once

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/Geometry.h"
#include "engines/quendra/MoveTables.h"

namespace quendra {

namespace move_check_detail {
// Kept out of line so that the quick tests need no stack frame.
[[gnu::noinline]] int CastlingGivesCheck(int from, int to, int K);
// En passant empties two squares at once: walk the lines.
[[gnu::noinline]] int EnPassantGivesCheck(int side, int kind, int from, int to, int K);
// The check of a move the quick tests left possible.
[[gnu::noinline]] int CheckAfterMove(int side, int newKind, int from, int to, int K, bool direct, bool discovered);
} // namespace move_check_detail

// The check a piece of `side`, the side to move, gives the king on K by
// moving from `from` to `to` and standing there as a piece of `newKind`
// (neither castling nor en passant): kind + 8 * direction of the checking
// piece, or 0.
inline int CheckOfPieceMove(int side, int newKind, int from, int to, int K)
{
    const EngineBoard& b = g_board;
    // A direct check needs the king in the new piece's reach on an empty
    // board; a discovered one an own slider attacking the origin now (it
    // then sees the origin over empty squares) with the origin on a line
    // with the king.
    const bool direct = AttacksOnEmptyBoard(side, newKind, to, K);
    const bool discovered =
        IsLine(DirectionBetween(from, K)) && (b.attackMap[side].entry[from].attackerSlots & b.allSliders[side]);
    if (!direct && !discovered) return 0;
    return move_check_detail::CheckAfterMove(side, newKind, from, to, K, direct, discovered);
}

// The check a move of `side`, the side to move, gives the king on K when the
// piece of `kind` on the move's origin makes it: kind + 8 * direction of the
// checking piece, or 0.
inline int CheckOfMove(int side, int kind, EngineMove move, int K)
{
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const int moveKind = MoveKindOf(move);
    if (moveKind == kMoveCastling) return move_check_detail::CastlingGivesCheck(from, to, K);
    if (moveKind == kMoveEnPassant) return move_check_detail::EnPassantGivesCheck(side, kind, from, to, K);
    return CheckOfPieceMove(side, IsPromotionKind(moveKind) ? PromotionPieceKind(moveKind) : kind, from, to, K);
}

// The check a move of the side to move gives: kind + 8 * direction of the
// checking piece, or 0 (also when the origin holds no piece of that side).
inline int MoveGivesCheck(EngineMove move)
{
    const EngineBoard& b = g_board;
    const int side = b.sideToMove;
    const int from = MoveFrom(move);
    const int kind = b.pieceKind[from];
    if (kind == kEmpty || b.pieceColour[from] != side) return 0;
    return CheckOfMove(side, kind, move, b.pieceList[Enemy(side)][0]);
}

} // namespace quendra
