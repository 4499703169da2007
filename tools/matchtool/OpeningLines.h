#pragma once
// Opening lines for engine matches: one line of moves per text line, in
// coordinate (e2e4) or standard algebraic notation (e4, Nf3), move numbers
// skipped. A tab-separated table takes its last column ("eco name pgn").

#include "core/chess/ChessMove.h"

#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

struct OpeningLine {
    std::string text; // as written, for messages
    std::vector<ChessMove> moves;
};

// False with `error` naming the line and the move when a move is not legal or
// not understood; nothing is returned then.
bool ReadOpeningLines(std::string_view text, std::vector<OpeningLine>& lines, std::string& error);

} // namespace talvorn
