/*
 * Walks the legal move tree by making, recursing and unmaking on one shared position, so every
 * move made must be taken back with its own undo record. PerftDivide splits the same count by root
 * move.
 */
#include "core/chess/Perft.h"

namespace talvorn {

uint64_t Perft(CPosition& position, int depth)
{
    if (depth <= 0) return 1;
    // Each level keeps its own move buffer on the stack. FilterLegalMoves returns the new end, so
    // a position without legal moves counts 0 here.
    ChessMove moves[kMaxMoves];
    ChessMove* end = position.GenerateMoves(position.GetSideToMove(), false, moves);
    end = position.FilterLegalMoves(moves, end);
    // Leaves are counted without being made.
    if (depth == 1) return static_cast<uint64_t>(end - moves);
    uint64_t nodes = 0;
    CMoveUndo undo;
    for (ChessMove* m = moves; m != end; ++m) {
        position.MakeMove(*m, undo);
        nodes += Perft(position, depth - 1);
        position.UnmakeMove(*m, undo);
    }
    return nodes;
}

std::vector<std::pair<ChessMove, uint64_t>> PerftDivide(CPosition& position, int depth)
{
    std::vector<std::pair<ChessMove, uint64_t>> result;
    std::vector<ChessMove> moves;
    position.GetLegalMoves(moves);
    for (const ChessMove& move : moves) {
        CMoveUndo undo;
        position.MakeMove(move, undo);
        // At depth 1 each root move counts 1, through the depth 0 case of Perft.
        result.emplace_back(move, Perft(position, depth - 1));
        position.UnmakeMove(move, undo);
    }
    return result;
}

std::wstring MoveToCoordinates(const ChessMove& move)
{
    std::wstring text;
    text += static_cast<wchar_t>(L'a' + FileOf(move.from & 63));
    text += static_cast<wchar_t>(L'1' + RankOf(move.from & 63));
    text += static_cast<wchar_t>(L'a' + FileOf(move.to & 63));
    text += static_cast<wchar_t>(L'1' + RankOf(move.to & 63));
    // Indexed by kind, 2 to 5 being q, n, b, r; the mask below drops the colour bit.
    static constexpr wchar_t promotionLetters[] = L"  qnbr";
    const int kind = move.promotion & 7;
    if (kind >= kQueen && kind <= kRook) text += promotionLetters[kind];
    return text;
}

} // namespace talvorn
