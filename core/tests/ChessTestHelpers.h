#pragma once
// Small helpers shared by the rules tests.

#include "core/chess/Position.h"

#include <string>

namespace talvorn {

inline int Sq(const char* name) { return SquareOf(name[0] - 'a', name[1] - '1'); }

inline ChessMove Mv(const char* text)
{
    const std::string s(text);
    int promotion = 0;
    if (s.size() > 4) {
        switch (s[4]) {
        case 'q': promotion = kQueen; break;
        case 'r': promotion = kRook; break;
        case 'b': promotion = kBishop; break;
        case 'n': promotion = kKnight; break;
        }
    }
    return ChessMove(Sq(text), Sq(text + 2), promotion);
}

inline ChessMove Mv(const char* from, const char* to, int promotion = 0)
{
    return ChessMove(Sq(from), Sq(to), promotion);
}

// Plays a legal move given in coordinates, completing the promotion's colour.
inline void Play(CPosition& position, const char* text)
{
    ChessMove move = Mv(text);
    if (move.promotion) move.promotion |= position.GetSideToMove() * 8;
    CMoveUndo undo;
    position.MakeMove(move, undo);
}

} // namespace talvorn
