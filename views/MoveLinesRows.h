#pragma once
// The rows of a move-lines list: row 0 is a line of the game from a start
// move, each further row one variation of that move, every row cut to a
// number of moves and numbered from the start move's number.

#include "core/chess/MoveTextFormatter.h"

#include <string>
#include <vector>

namespace talvorn {

class CGame;
class CMoveLine;

struct CMoveLinesSource {
    const CMoveLine* m_line = nullptr; // null: no rows
    int m_startIndex = 0;
    int m_moveNumber = 0;
    int m_movesPerRow = 5;
};

// The game's current line from the move after the current position,
// numbered from that position's move number.
CMoveLinesSource CurrentMoveLines(const CGame& game);

// The text of one row as drawn (figurines kept); empty for a row beyond the
// variations or without a line.
std::wstring FormatMoveLinesRow(const CMoveTextFormatter& formatter, const CMoveLinesSource& source, int row);

// The number of rows: the line's row and one per variation of its start move.
int CountMoveLinesRows(const CMoveLinesSource& source);

// Every row's text with the figurine characters removed (what the list keeps).
std::vector<std::wstring> MoveLinesRowTexts(const CMoveTextFormatter& formatter, const CMoveLinesSource& source);

} // namespace talvorn
