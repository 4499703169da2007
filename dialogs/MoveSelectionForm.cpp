/*
 * Keeps the ticked moves in a list of their own beside the legal moves. A row has no flag: it
 * counts as ticked when its move is found in that list, and the command states follow from
 * counting such rows.
 */
#include "dialogs/MoveSelectionForm.h"

#include "core/chess/MoveNode.h"
#include "core/chess/MoveTextFormatter.h"

#include <algorithm>

namespace talvorn {

CMoveSelectionForm::CMoveSelectionForm(const CPosition& position, std::vector<ChessMove> legal,
                                       std::vector<ChessMove> selected)
    : m_selected(std::move(selected)), m_legal(std::move(legal)), m_position(position)
{ }

std::vector<ChessMove> CMoveSelectionForm::LegalMovesOf(const CPosition& position)
{
    // The moves are generated on a copy, so the caller's position stays as it is.
    CPosition copy = position;
    std::vector<ChessMove> moves;
    copy.GetLegalMoves(moves);
    return moves;
}

std::wstring CMoveSelectionForm::RowText(int row, const CMoveTextFormatter& formatter) const
{
    std::wstring text;
    if (row < 0 || row >= GetRowCount()) return text;
    CMoveNode node(m_legal[static_cast<size_t>(row)]);
    CPosition copy = m_position;
    // The move must be tried before it is formatted, because the node carries the findings to the
    // formatter. The copy keeps m_position unchanged for the next row.
    copy.TestMove(node, true);
    formatter.FormatMove(node, text);
    return text;
}

bool CMoveSelectionForm::IsSelected(const ChessMove& move) const
{
    return std::find(m_selected.begin(), m_selected.end(), move) != m_selected.end();
}

bool CMoveSelectionForm::IsRowTicked(int row) const
{
    return row >= 0 && row < GetRowCount() && IsSelected(m_legal[static_cast<size_t>(row)]);
}

void CMoveSelectionForm::TickRow(int row, bool ticked)
{
    if (row < 0 || row >= GetRowCount()) return;
    const ChessMove move = m_legal[static_cast<size_t>(row)];
    if (ticked) {
        if (!IsSelected(move)) m_selected.push_back(move);
    } else {
        // Removes every equal entry, so a move passed in twice as selected is still cleared by one
        // call.
        std::erase(m_selected, move);
    }
}

void CMoveSelectionForm::InvertSelection()
{
    // Collected separately because IsSelected reads m_selected throughout the loop. Selected moves
    // that are not legal here drop out.
    std::vector<ChessMove> inverted;
    for (const ChessMove& move : m_legal)
        if (!IsSelected(move)) inverted.push_back(move);
    m_selected = std::move(inverted);
}

// Counts rows rather than the size of m_selected, so duplicates or moves without a row cannot
// distort the command states.
int CMoveSelectionForm::CountTicked() const
{
    return static_cast<int>(
        std::count_if(m_legal.begin(), m_legal.end(), [this](const ChessMove& move) { return IsSelected(move); }));
}

int CMoveSelectionForm::CommandState(int command) const
{
    switch (command) {
    case ID_SELECT_ALL_ITEMS: return CanSelectAll() ? 1 : 0;
    case ID_SELECT_NO_ITEMS: return CanSelectNone() ? 1 : 0;
    case ID_INVERT_SELECTION: return 1;
    default: return -1;
    }
}

// Does not ask CommandState first; selecting all or none again leaves the same result.
bool CMoveSelectionForm::RunCommand(int command)
{
    switch (command) {
    case ID_SELECT_ALL_ITEMS: SelectAll(); return true;
    case ID_SELECT_NO_ITEMS: SelectNone(); return true;
    case ID_INVERT_SELECTION: InvertSelection(); return true;
    default: return false;
    }
}

} // namespace talvorn
