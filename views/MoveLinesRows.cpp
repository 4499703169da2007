/*
 * Makes list rows from a line and a start move in it. RowLine finds which line a row shows and
 * where it begins, FormatMoveLinesRow cuts and formats it, and MoveLinesRowTexts does so for as
 * many rows as CountMoveLinesRows reports. The counting and the row lookup apply the same range
 * test to the start index, and must go on agreeing.
 */
#include "views/MoveLinesRows.h"

#include "core/chess/Game.h"
#include "core/chess/MoveLine.h"
#include "core/util/TextUtilities.h"

#include <algorithm>

namespace talvorn {

namespace {

const CMoveLine* RowLine(const CMoveLinesSource& source, int row, int& first)
{
    const CMoveLine* line = source.m_line;
    if (line == nullptr || source.m_startIndex < 0 || source.m_startIndex >= line->GetSize()) return nullptr;
    if (row == 0) {
        first = source.m_startIndex;
        return line;
    }
    const CMoveNode& start = (*line)[source.m_startIndex];
    // Row 1 is variation 0. A variation is shown from its own first move, hence first = 0 rather
    // than the start index.
    if (row - 1 >= start.GetVariationCount()) return nullptr;
    first = 0;
    return start.GetVariation(row - 1);
}

} // namespace

CMoveLinesSource CurrentMoveLines(const CGame& game)
{
    // The number of moves played is also the index of the next one: after 4 moves the row starts
    // at index 4.
    return {&game.GetCurrentLine(), game.GetCurrentCount(), game.GetCurrentPosition().GetMoveNumber()};
}

int CountMoveLinesRows(const CMoveLinesSource& source)
{
    const CMoveLine* line = source.m_line;
    if (line == nullptr || source.m_startIndex < 0 || source.m_startIndex >= line->GetSize()) return 0;
    return 1 + (*line)[source.m_startIndex].GetVariationCount();
}

std::wstring FormatMoveLinesRow(const CMoveTextFormatter& formatter, const CMoveLinesSource& source, int row)
{
    int first = 0;
    const CMoveLine* line = RowLine(source, row, first);
    std::wstring text;
    if (line == nullptr || first >= line->GetSize()) return text;
    // A negative limit counts as 0, and a short line gives what it has: 3 moves left with 5 per
    // row formats 3.
    const int count = std::min(std::max(source.m_movesPerRow, 0), line->GetSize() - first);
    formatter.FormatAnnotatedSequence(source.m_moveNumber, &(*line)[first], count, text);
    return text;
}

std::vector<std::wstring> MoveLinesRowTexts(const CMoveTextFormatter& formatter, const CMoveLinesSource& source)
{
    std::vector<std::wstring> rows;
    const int count = CountMoveLinesRows(source);
    for (int row = 0; row < count; ++row) {
        std::wstring text = FormatMoveLinesRow(formatter, source, row);
        RemoveFigurineChars(text);
        rows.push_back(std::move(text));
    }
    return rows;
}

} // namespace talvorn
