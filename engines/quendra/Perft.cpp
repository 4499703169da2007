#include "engines/quendra/Perft.h"

#include "engines/quendra/Geometry.h"
#include "engines/quendra/MakeMove.h"
#include "engines/quendra/MoveGeneration.h"

int IsLegalGeneratedMove(EngineMove move, bool inCheck) {
    const EngineBoard& b = g_board;
    const int side = b.sideToMove;
    const int from = MoveFrom(move);
    const int kind = MoveKindOf(move);
    if (kind == kMoveEnPassant) return !MoveLeavesKingInCheck(move);
    const int king = b.pieceList[side][0];
    if (from == king) {
        // King steps come filtered by the maps; castling is tested by its own rules.
        if (kind == kMoveCastling || !inCheck) return 1;
        return !MoveLeavesKingInCheck(move);
    }
    const int line = DirectionBetween(from, king);
    if (IsLine(line) && IsPinnedToKing(Enemy(side), from) && DirectionBetween(MoveTo(move), king) != line) return 0;
    if (inCheck) return !MoveLeavesKingInCheck(move);
    return 1;
}

namespace {
uint64_t PerftAt(int ply, int depth) {
    EngineBoard& b = g_board;
    const int side = b.sideToMove;
    const bool inCheck = KingInCheck(side);
    int checkInfo = 0;
    const int count = inCheck ? GenerateEvasions(ply, 0, &checkInfo) : GenerateAllMoves(ply, 0);
    const MoveListEntry* list = b.moveStack + b.listStart[ply];
    uint64_t nodes = 0;
    if (depth == 1) {
        for (int i = 0; i < count; ++i) nodes += IsLegalGeneratedMove(list[i].move, inCheck);
        return nodes;
    }
    for (int i = 0; i < count; ++i) {
        const EngineMove move = list[i].move;
        if (!IsLegalGeneratedMove(move, inCheck)) continue;
        MakeMove(move);
        nodes += PerftAt(ply + 1, depth - 1);
        UnmakeMove();
    }
    return nodes;
}
}  // namespace

uint64_t Perft(int depth) {
    if (depth <= 0) return 1;
    if (depth > kMaxSearchPly - 1) return 0;
    return PerftAt(0, depth);
}
