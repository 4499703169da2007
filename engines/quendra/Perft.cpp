/*
 * Counts legal move paths by walking the move tree on the shared g_board. Each node fills its own
 * ply's move list, drops the illegal moves and recurses between MakeMove and UnmakeMove, which
 * must stay paired so that the next move starts from the same position. Nodes of the recursion
 * test legality against a pin set found once per node, while the root of PerftDivide tests each
 * move through the attack maps.
 */
#include "engines/quendra/Perft.h"

#include "engines/quendra/Geometry.h"
#include "engines/quendra/MakeMove.h"
#include "engines/quendra/MoveGeneration.h"

namespace quendra {

int IsLegalGeneratedMove(EngineMove move, bool inCheck)
{
    const EngineBoard& b = g_board;
    const int side = b.sideToMove;
    const int from = MoveFrom(move);
    const int kind = MoveKindOf(move);
    // En passant takes two pawns off one rank at once, which can open a line to the king that no
    // single pin shows.
    if (kind == kMoveEnPassant) return !MoveLeavesKingInCheck(move);
    const int king = b.pieceList[side][0];
    if (from == king) {
        // King steps come filtered by the maps; castling is tested by its own rules.
        if (kind == kMoveCastling || !inCheck) return 1;
        return !MoveLeavesKingInCheck(move);
    }
    const int line = DirectionBetween(from, king);
    // With the king on e1 and a rook on e2 pinned along the file, e2-e5 keeps the direction to the
    // king, e2-d2 does not.
    if (IsLine(line) && IsPinnedToKing(Enemy(side), from) && DirectionBetween(MoveTo(move), king) != line) return 0;
    if (inCheck) return !MoveLeavesKingInCheck(move);
    return 1;
}

namespace {
// Squares of the side's pieces that are pinned to its king.
uint64_t PinnedPieces(int side)
{
    const EngineBoard& b = g_board;
    const int king = b.pieceList[side][0];
    const int enemy = Enemy(side);
    uint64_t pinned = 0;
    for (int d = 0; d < 8; ++d) {
        if (!((IsDiagonal(d) ? b.diagonalSliders[enemy] : b.orthogonalSliders[enemy]) & b.slotMask[enemy])) continue;
        int own = -1;
        for (int t = Step(d, king); t != 255; t = Step(d, t)) {
            if (b.pieceKind[t] == kEmpty) continue;
            if (b.pieceColour[t] == side) {
                // Two own pieces on the ray shield each other, so neither is pinned.
                if (own >= 0) break;
                own = t;
                continue;
            }
            // The first enemy piece ends the walk either way: it pins if it slides along d,
            // otherwise it blocks whatever stands behind it.
            if (own >= 0 && MovesAlong(b.pieceKind[t], d)) pinned |= 1ull << own;
            break;
        }
    }
    return pinned;
}

// Legality of a generated move with the node's pins known: replies to check
// come legal from GenerateEvasions except en passant; other moves are legal
// unless a pinned piece leaves its line.
inline bool IsLegalAtNode(EngineMove move, bool inCheck, uint64_t pinned, int king)
{
    const int from = MoveFrom(move);
    if (MoveKindOf(move) == kMoveEnPassant) return !MoveLeavesKingInCheck(move);
    if (inCheck || !(pinned >> from & 1)) return true;
    return DirectionBetween(MoveTo(move), king) == DirectionBetween(from, king);
}

// Needs depth >= 1, since the recursion ends only at depth 1.
uint64_t PerftAt(int ply, int depth)
{
    EngineBoard& b = g_board;
    const int side = b.sideToMove;
    const bool inCheck = KingInCheck(side);
    const int count = inCheck ? GenerateEvasions(ply, 0, nullptr, ListScoring::kUnordered)
                              : GenerateAllMoves(ply, 0, ListScoring::kUnordered);
    const MoveListEntry* list = b.moveStack + b.listStart[ply];
    const uint64_t pinned = inCheck ? 0 : PinnedPieces(side);
    const int king = b.pieceList[side][0];
    uint64_t nodes = 0;
    // The last ply counts its legal moves without descending into them.
    if (depth == 1) {
        for (int i = 0; i < count; ++i)
            nodes += IsLegalAtNode(list[i].move, inCheck, pinned, king);
        return nodes;
    }
    for (int i = 0; i < count; ++i) {
        const EngineMove move = list[i].move;
        if (!IsLegalAtNode(move, inCheck, pinned, king)) continue;
        MakeMove(move);
        nodes += PerftAt(ply + 1, depth - 1);
        UnmakeMove();
    }
    return nodes;
}
} // namespace

uint64_t Perft(int depth)
{
    // The empty path is the one path of depth 0.
    if (depth <= 0) return 1;
    // Here 0 means the depth was refused, not that no path exists.
    if (depth > kMaxSearchPly - 1) return 0;
    return PerftAt(0, depth);
}

std::vector<std::pair<EngineMove, uint64_t>> PerftDivide(int depth)
{
    std::vector<std::pair<EngineMove, uint64_t>> counts;
    if (depth <= 0 || depth > kMaxSearchPly - 1) return counts;
    EngineBoard& b = g_board;
    const bool inCheck = KingInCheck(b.sideToMove);
    const int count = inCheck ? GenerateEvasions(0, 0, nullptr, ListScoring::kUnordered)
                              : GenerateAllMoves(0, 0, ListScoring::kUnordered);
    for (int i = 0; i < count; ++i) {
        // The root list stays at ply 0; the counts below it use the plies after.
        const EngineMove move = b.moveStack[b.listStart[0] + i].move;
        if (!IsLegalGeneratedMove(move, inCheck)) continue;
        MakeMove(move);
        // At depth 1 the move is itself the whole path; PerftAt cannot take depth 0.
        counts.emplace_back(move, depth == 1 ? 1 : PerftAt(1, depth - 1));
        UnmakeMove();
    }
    return counts;
}

} // namespace quendra
