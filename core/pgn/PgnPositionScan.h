#pragma once
// Whether a position occurs in a game, read straight from its PGN text: the
// moves are resolved and played line by line as the reader would build them,
// but no game is built, and a line is left as soon as one of its moves rules
// the position out (a capture or pawn move it cannot come back from). What
// a position search over a whole PGN file runs per game.

#include "core/chess/Position.h"

#include <string_view>

namespace talvorn {

// True when the target arises in the first game of the text: at its start,
// after a move of its main line or of any variation. Agrees with reading the
// game and asking CGame::FindPosition.
bool PgnGameReachesPosition(std::wstring_view text, const CPosition& target);

} // namespace talvorn
