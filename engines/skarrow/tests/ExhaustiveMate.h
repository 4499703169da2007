#pragma once
// An exhaustive mate search over the core's legal move generator, so that the
// mate suite does not trust the engine it checks.

#include "core/chess/Position.h"
#include "core/util/CodePage.h"

#include <string>
#include <vector>

namespace talvorn { }

namespace skarrow::testing {

using namespace talvorn;

// Move text of a core move: squares are file * 8 + rank there.
inline std::string CoreMoveText(const ChessMove& move)
{
    std::string text;
    for (int square : {static_cast<int>(move.from), static_cast<int>(move.to)}) {
        text += static_cast<char>('a' + (square >> 3));
        text += static_cast<char>('1' + (square & 7));
    }
    static const char kPromotion[8] = {0, 'k', 'q', 'n', 'b', 'r', 'p', 0};
    if (move.promotion) text += kPromotion[move.promotion & 7];
    return text;
}

// Whether the side to move is mated at once.
inline bool IsMated(CPosition& position) { return position.IsInCheck() && !position.SideToMoveHasLegalMove(); }

bool MatesWithin(CPosition& position, int moves);

// Whether after `move` every defence is mated within moves - 1 further moves.
inline bool MoveForcesMate(CPosition& position, const ChessMove& move, int moves)
{
    CMoveUndo undo;
    position.MakeMove(move, undo);
    bool forced;
    if (moves == 1) {
        forced = IsMated(position);
    } else {
        std::vector<ChessMove> replies;
        position.GetLegalMoves(replies);
        forced = replies.empty() ? position.IsInCheck() : true;
        for (size_t i = 0; i < replies.size() && forced; ++i) {
            CMoveUndo replyUndo;
            position.MakeMove(replies[i], replyUndo);
            forced = MatesWithin(position, moves - 1);
            position.UnmakeMove(replies[i], replyUndo);
        }
    }
    position.UnmakeMove(move, undo);
    return forced;
}

inline bool MatesWithin(CPosition& position, int moves)
{
    std::vector<ChessMove> list;
    position.GetLegalMoves(list);
    for (const ChessMove& move : list)
        if (MoveForcesMate(position, move, moves)) return true;
    return false;
}

// The exact mate distance in moves (0 when above the limit).
inline int MateDistance(const std::string& fen, int limit)
{
    CPosition position;
    if (!position.ReadFEN(CodePageToWide(fen, kCodePageUtf8))) return -1;
    for (int n = 1; n <= limit; ++n)
        if (MatesWithin(position, n)) return n;
    return 0;
}

// Whether the move of that text forces mate within n moves.
inline bool MoveTextForcesMate(const std::string& fen, const std::string& text, int n)
{
    CPosition position;
    if (!position.ReadFEN(CodePageToWide(fen, kCodePageUtf8))) return false;
    std::vector<ChessMove> list;
    position.GetLegalMoves(list);
    for (const ChessMove& move : list)
        if (CoreMoveText(move) == text) return MoveForcesMate(position, move, n);
    return false;
}

} // namespace skarrow::testing
