#pragma once
// The fifteen columns of the games list: their titles (string numbers), the
// sample texts their widths are measured from, which show by default, and
// the text of a game's cell.

#include "core/chess/GameHeader.h"

#include <string>

namespace talvorn {

inline constexpr int kGamesListColumnCount = 15;

struct CGamesListColumn {
    unsigned m_titleId;
    const wchar_t* m_title; // the English title when the string is missing
    const wchar_t* m_sample;
    bool m_shown;
};

const CGamesListColumn& GetGamesListColumn(int column);
// Columns 2, 4, 9 and 10 (ratings, date, year) sort descending first.
bool SortsDescendingFirst(int column);

// The surname, the comma, the blanks after it and one more character (a
// letter with its combining marks); a name without a comma whole.
std::wstring ShortenPlayerName(const std::wstring& name);

// A game's cell. The date follows the given field order and separator.
std::wstring FormatGameCell(const CGameHeader& header, int number, int column, int dateOrder, wchar_t dateSeparator);

} // namespace talvorn
