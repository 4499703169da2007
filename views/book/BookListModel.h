#pragma once
// The book move list without its window: the moves a book source gave for
// the current position with their statistics (parallel arrays, reordered
// together by every sort), the cell texts and colours of the six columns,
// sorting, the selected row, and the list's commands: "Execute" plays the
// selected move, "Lookup" and "Lookup Elo 2500+" send the position after it
// to the frame. The window (CBookListCtrl) shows what this holds and reports
// taps and column clicks back.
//
// All statistics are White's: the % column is White's score, W is White's
// wins and L Black's, whichever side moves; the Elo column averages the
// moving side's ratings.

#include "core/chess/MoveNode.h"
#include "core/chess/MoveTextFormatter.h"
#include "databases/books/BookStatistics.h"
#include "engineplay/BoardPlayState.h"
#include "platform/CmdTarget.h"
#include "platform/MessageTarget.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace talvorn {

class CGame;

// Posted to the frame by Lookup: wParam the minimum rating (0 or 2500), the
// payload the position after the selected move (a CPosition).
inline constexpr unsigned kBookLookupMessage = kAppMessageBase + 0x0F;

enum BookListColumn : int {
    kBookColumnMove = 0,
    kBookColumnGames = 1,
    kBookColumnScore = 2,
    kBookColumnElo = 3,
    kBookColumnYear = 4,
    kBookColumnResults = 5,
    kBookColumnCount = 6,
};

// The sort score of a move's assessment symbol: "!!" 3, "!" and 141 2,
// "!?" 1, "?" -1, "??" -2, anything else (or none) 0.
int GetBookMoveSymbolScore(const CMoveNode& move);
// White wins, draws and Black wins each x 100 / scored games, truncated; all
// 0 without scored games.
struct CResultPercentages {
    int m_white = 0;
    int m_draws = 0;
    int m_black = 0;
};
CResultPercentages GetResultPercentages(const CBookStatistics& statistics);

class CBookListModel : public CCmdTarget {
public:
    // Colours as 0x00BBGGRR.
    static constexpr uint32_t kGoodMoveColour = 0x00C000;
    static constexpr uint32_t kBadMoveColour = 0x0000F0;
    static constexpr uint32_t kInterestingMoveColour = 0xF00000;
    static constexpr uint32_t kFewGamesColour = 0x909090;

    CBookListModel();

    // ---- what the frame gives
    void SetGame(CGame* game) { m_game = game; }
    CGame* GetGame() const { return m_game; }
    void SetMoveSink(CBoardMoveSink* sink) { m_moveSink = sink; }
    // Where Lookup posts kBookLookupMessage.
    void SetLookupTarget(CMessageTargetHandle target) { m_lookupTarget = target; }

    // ---- rows
    // Copies the moves and statistics, sorts them by the current sort column
    // and direction, and selects the game's next move when it is listed,
    // else row 0 (no row without moves).
    void SetBookMoves(int moveNumber, const std::vector<CMoveNode>& moves,
                      const std::vector<CBookStatistics>& moveStatistics, const CBookStatistics& positionStatistics);
    // No rows, no selection.
    void Clear();
    int GetRowCount() const { return static_cast<int>(m_moves.size()); }
    const std::vector<CMoveNode>& GetMoves() const { return m_moves; }
    const std::vector<CBookStatistics>& GetMoveStatistics() const { return m_statistics; }
    const CBookStatistics& GetPositionStatistics() const { return m_positionStatistics; }

    // Empty for a row or column that does not exist.
    std::wstring GetCellText(int row, int column) const;
    // The cell's text colour; none for the window's text colour.
    std::optional<uint32_t> GetCellColour(int row, int column) const;

    // ---- sorting
    // The stored sort state (-1: none); SetSortState only records it.
    int GetSortColumn() const { return m_sortColumn; }
    bool IsSortAscending() const { return m_ascending; }
    void SetSortState(int column, bool ascending);
    // Reorders the rows by the column; ties keep their order before the
    // sort. Nothing without rows or for a column that does not exist.
    void SortRows(int column, bool ascending);
    // A tap on a column title: the sort column again turns the order round
    // (rows reversed, no comparison); another column sorts descending. The
    // selected move stays selected.
    void OnColumnClick(int column);

    // ---- selection
    int GetSelection() const { return m_selection; }
    // Selects a row (-1 none) as the window reports it; out-of-range rows
    // select none.
    void SetSelection(int row);
    // The selected move; false (and a null move) without one.
    bool GetSelectedMove(CMoveNode& move) const;
    // Selects the first row with an identical move; false for a null move
    // or one that is not listed.
    bool SelectMove(const CMoveNode& move);

    // ---- playing and looking up
    // Plays the row's move into the game through the move sink when the
    // game and the sink are set and the move is legal in the current
    // position; false otherwise.
    bool PlayRow(int row);
    // Execute's state: a legal move is selected and there is a game and a sink.
    bool CanExecute() const;
    // Posts the position after the selected move; false when there is no
    // legal selected move or no game.
    bool Lookup(int minimumRating);

    // The window's hooks: the rows changed (count, order or content), a row
    // was selected by the model (the window shows it), the selection changed
    // (the pane updates its result bar).
    std::function<void()> m_onRowsChanged;
    std::function<void(int row)> m_onSelect;
    std::function<void(int row)> m_onSelectionChanged;

    CMoveTextFormatter& Formatter() { return m_formatter; }

private:
    void BindCommands();
    bool IsLegalInGame(const CMoveNode& move) const;
    void ApplyOrder(const std::vector<size_t>& order);
    void SelectRow(int row);
    int MovingSide() const;

    CMoveTextFormatter m_formatter;
    CBoardMoveSink* m_moveSink = nullptr;
    CGame* m_game = nullptr;
    CMessageTargetHandle m_lookupTarget;
    std::vector<CMoveNode> m_moves;
    std::vector<CBookStatistics> m_statistics;
    CBookStatistics m_positionStatistics;
    int m_moveNumber = 1;
    int m_sortColumn = -1;
    bool m_ascending = false;
    int m_selection = -1;
};

} // namespace talvorn
