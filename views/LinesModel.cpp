/*
 * Renders engine lines into a text block or list rows. SetAnalysis remembers the set and passes
 * its lines to ShowLine, which picks one of three forms from the line count and the list mode.
 * List mode, narrowness and the expected move alter what is rendered, so their setters save
 * m_shown, call Reset and then SetAnalysis to build the output anew. The set is held by plain
 * pointer, so it must stay alive until it is replaced or forgotten. SetAnalysis by itself does not
 * empty earlier output.
 */
#include "views/LinesModel.h"

#include "core/chess/EngineLine.h"
#include "core/util/StringTable.h"
#include "engineplay/AnalysisLines.h"
#include "engineplay/EngineChess.h"
#include "views/EngineTextFormat.h"
#include "views/EngineViewStrings.h"

#include <algorithm>

namespace talvorn {

CLinesModel::CLinesModel()
{
    RegisterEngineViewStrings();
    m_formatter.LoadPieceLetters();
    m_formatter.LoadSymbols();
}

std::wstring CLinesModel::LineHead(const CEngineLine& line) const
{
    return L"(" + LineEvalText(m_formatter, line) + L") ";
}

bool CLinesModel::FollowsExpectedMove(const CEngineLine& line) const
{
    // Both the key and the move number must agree, so the same position reached at another move
    // number does not count.
    return m_expected && line.m_positionKey == m_expected->m_positionKey &&
        line.m_moveNumber == m_expected->m_moveNumber;
}

std::wstring CLinesModel::ExpectedMark(const CEngineLine& line) const
{
    // Lines of another position (the search that followed a move other than
    // the expected one) start at their own position.
    if (!FollowsExpectedMove(line)) return {};
    // The line's number is that of the position after the expected move.
    const CMoveNode& expected = m_expected->m_move;
    // The number after White's move 3 is still 3, and the mark uses it as it is; after Black's
    // move 3 it is 4, so 1 is taken off. A move without a piece is numbered like White's.
    const bool blackExpected = expected.m_piece != 0 && ColourOf(expected.m_piece) == 1;
    std::wstring mark = L"(";
    m_formatter.FormatMoveWithNumber(expected, line.m_moveNumber - (blackExpected ? 1 : 0), mark);
    return mark + L") ";
}

void CLinesModel::SetExpectedMove(const CPosition& before, const CMoveNode& expected)
{
    CPosition after = before;
    PlayMove(after, expected.GetMove());
    // Key and number are read after the move has been played, because FollowsExpectedMove compares
    // them with those of lines that start there.
    m_expected = CExpectedMove{expected, after.GetHashKey(), after.GetSetup().moveNumber};
    // Reset sets m_shown to null, so the pointer has to be saved before it and handed back
    // afterwards.
    const CAnalysisLines* shown = m_shown;
    Reset();
    SetAnalysis(shown);
}

void CLinesModel::ClearExpectedMove()
{
    if (!m_expected) return;
    m_expected.reset();
    const CAnalysisLines* shown = m_shown;
    Reset();
    SetAnalysis(shown);
}

void CLinesModel::SetAnalysis(const CAnalysisLines* lines)
{
    m_shown = lines;
    if (lines == nullptr) return;
    // Slots beyond the number of legal moves are not read: with 2 legal moves and 4 slots, only
    // the first two are looked at.
    const int useful = std::min(lines->GetLegalMoveCount(), lines->GetSlotCount());
    for (int slot = 0; slot < useful; ++slot) {
        const CEngineLine* line = lines->GetLine(slot);
        if (line == nullptr) break;
        ShowLine(*line);
    }
}

void CLinesModel::ShowLine(const CEngineLine& line)
{
    // Line indexes count from 1, so with two lines shown index 3 is dropped. Lines without moves
    // must stop here, since ShowMultiLine takes the first move unconditionally.
    if (line.m_index > m_linesShown || line.m_moves.empty()) return;
    if (m_linesShown > 1)
        ShowMultiLine(line);
    else if (m_listMode)
        ShowListRows(line);
    else
        ShowText(line);
}

void CLinesModel::ShowText(const CEngineLine& line)
{
    m_text = LineHead(line) + ExpectedMark(line);
    m_formatter.FormatMoveSequence(line.m_moveNumber, line.m_moves.data(), static_cast<int>(line.m_moves.size()),
                                   m_text);
    m_text += L"\n";
    m_text +=
        FormatText(LoadResourceString(IdsLineDepthTime).c_str(), line.m_depth, FormatElapsed(line.m_elapsed).c_str());
}

void CLinesModel::ShowListRows(const CEngineLine& line)
{
    if (line.m_index != 1) return;
    std::wstring moves = ExpectedMark(line);
    m_formatter.FormatAnnotatedSequence(line.m_moveNumber, line.m_moves.data(), static_cast<int>(line.m_moves.size()),
                                        moves);
    std::wstring info = L"  (" + LineEvalText(m_formatter, line) + L") ";
    info +=
        FormatText(LoadResourceString(IdsLineDepthTime).c_str(), line.m_depth, FormatElapsed(line.m_elapsed).c_str());
    // The engine reports a line again at the same depth (after sorting its
    // root moves and at the end of the iteration): the entry listed last
    // takes the newer figures instead of a second entry.
    const size_t count = m_rows.size();
    // An entry is two rows, its moves and then its figures, so count - 2 holds the moves of the
    // last entry. Different moves at the same depth still make a new entry.
    if (count >= 2 && line.m_depth == m_listedDepth && m_rows[count - 2] == moves) {
        m_rows[count - 1] = std::move(info);
        return;
    }
    m_listedDepth = line.m_depth;
    m_rows.push_back(std::move(moves));
    m_rows.push_back(std::move(info));
    // Rows are added in twos, so at 502 the oldest two go together, moves with their figures.
    if (m_rows.size() > kMaxListRows)
        m_rows.erase(m_rows.begin(), m_rows.begin() + static_cast<std::ptrdiff_t>(m_rows.size() - kMaxListRows));
    m_topRow = static_cast<int>(m_rows.size()) - 1;
}

void CLinesModel::ShowMultiLine(const CEngineLine& line)
{
    std::wstring text;
    if (m_narrow) {
        text = LineEvalText(m_formatter, line) + L' ';
        m_formatter.FormatMove(line.m_moves.front(), text);
    } else {
        text = LineHead(line) + ExpectedMark(line);
        m_formatter.FormatAnnotatedSequence(line.m_moveNumber, line.m_moves.data(),
                                            static_cast<int>(line.m_moves.size()), text);
    }
    const size_t row = static_cast<size_t>(line.m_index - 1);
    if (m_rows.size() < row) m_rows.resize(row);
    if (row < m_rows.size())
        m_rows[row] = std::move(text);
    else
        m_rows.push_back(std::move(text));
}

void CLinesModel::ClearOutput()
{
    m_text.clear();
    m_rows.clear();
    m_topRow = 0;
    m_listedDepth = -1;
}

void CLinesModel::Reset()
{
    ClearOutput();
    m_shown = nullptr;
}

bool CLinesModel::ToggleListMode()
{
    if (!CanToggleListMode()) return false;
    m_listMode = !m_listMode;
    const CAnalysisLines* shown = m_shown;
    Reset();
    SetAnalysis(shown);
    return true;
}

bool CLinesModel::SetWidthInChars(int widthInChars)
{
    const bool narrow = widthInChars < kNarrowBelow;
    // Only crossing the limit rebuilds the output: going from 20 to 18 characters does nothing, 18
    // to 16 does. A rebuild also discards the list entries gathered so far.
    if (narrow == m_narrow) return false;
    m_narrow = narrow;
    const CAnalysisLines* shown = m_shown;
    Reset();
    SetAnalysis(shown);
    return true;
}

void CLinesModel::SetLinesShown(int lines)
{
    // The count is kept at 1 or more. Rows are only cut here; a higher count shows further lines
    // when they are next passed in.
    m_linesShown = std::max(lines, 1);
    if (m_linesShown > 1 && IsListVisible() && m_rows.size() > static_cast<size_t>(m_linesShown))
        m_rows.resize(static_cast<size_t>(m_linesShown));
}

} // namespace talvorn
