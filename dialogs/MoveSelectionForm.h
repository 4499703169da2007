#pragma once
// The engine's move selection without its window: one row per legal move of
// the analysed position (generation order), each with a check box; the
// ticked moves are the moves the engine may search. A move is the same move
// when from square, to square and promotion piece agree, so the four
// promotions of one pawn are four rows.

#include "core/chess/ChessMove.h"
#include "core/chess/Position.h"
#include "platform/CommandTable.h"

#include <string>
#include <vector>

namespace talvorn {

class CMoveTextFormatter;

// Control, command and resource ids of the move selection dialog.
enum MoveSelectionId : int {
    kMoveSelectionTemplate = 1243,
    kMoveSelectionList = 1244,
    kMoveSelectionToolBar = 1264,
    kMoveSelectionBitmap = 1265,
    kMoveSelectionColumnTitle = 482,
};

class CMoveSelectionForm {
public:
    CMoveSelectionForm() = default;
    CMoveSelectionForm(const CPosition& position, std::vector<ChessMove> legal, std::vector<ChessMove> selected);

    // The position's legal moves in generation order.
    static std::vector<ChessMove> LegalMovesOf(const CPosition& position);

    int GetRowCount() const { return static_cast<int>(m_legal.size()); }
    // The row's move in short algebraic notation, check, mate and
    // disambiguation worked out by trying it in the position.
    std::wstring RowText(int row, const CMoveTextFormatter& formatter) const;
    bool IsRowTicked(int row) const;
    // A tick appends the row's move unless it is there; clearing removes it.
    void TickRow(int row, bool ticked);

    void SelectAll() { m_selected = m_legal; }
    void SelectNone() { m_selected.clear(); }
    // The legal moves that were not ticked, in row order.
    void InvertSelection();

    bool CanSelectAll() const { return CountTicked() < GetRowCount(); }
    bool CanSelectNone() const { return CountTicked() > 0; }
    // OK passes the ticked moves on as the moves to search; with none ticked
    // the engine would be given no restriction at all, so OK waits for one.
    bool CanConfirm() const { return CanSelectNone(); }
    // The number of rows whose move is ticked.
    int CountTicked() const;

    int CommandState(int command) const; // 1 enabled, 0 disabled, -1 not ours
    bool RunCommand(int command);

    const CPosition& GetPosition() const { return m_position; }
    const std::vector<ChessMove>& GetLegal() const { return m_legal; }
    const std::vector<ChessMove>& GetSelected() const { return m_selected; }

private:
    bool IsSelected(const ChessMove& move) const;

    std::vector<ChessMove> m_selected;
    std::vector<ChessMove> m_legal;
    CPosition m_position;
};

} // namespace talvorn
