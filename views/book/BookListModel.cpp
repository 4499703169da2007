/*
 * Turns a book's answer for a position into rows of text and colour, and runs the commands that
 * act on the selected row. SetBookMoves stores the answer, sorts it by the remembered column and
 * picks a row; GetCellText and GetCellColour then work out each cell on request. Entry i of the
 * moves and entry i of the statistics belong together, so whatever reorders one must reorder the
 * other. Selections made here go through SelectRow, which tells both window and pane, while those
 * the window reports come in by SetSelection and reach the pane alone. Playing and looking up test
 * the move against the game's current position when the command runs.
 */
#include "views/book/BookListModel.h"

#include "core/chess/Game.h"
#include "core/chess/Position.h"
#include "platform/CommandTable.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace talvorn {

namespace {

// The move-slot symbol of a move's assessment annotation, 0 for none.
int MoveSymbolOf(const CMoveNode& move)
{
    const std::optional<SymbolCodes> symbols = move.m_annotations.GetSymbols();
    return symbols ? (*symbols)[SymbolSlotMove] : 0;
}

template <class Value>
int Compare(Value a, Value b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Ascending comparisons of the statistics columns.
template <int Column>
int CompareAscending(const CBookStatistics& a, const CBookStatistics& b)
{
    if constexpr (Column == kBookColumnGames) {
        return Compare(a.m_scoredGames, b.m_scoredGames);
    } else if constexpr (Column == kBookColumnScore) {
        // Scores closer than 0.001 compare equal.
        return static_cast<int>(
            (GetBookMoveScore(a.m_blackWins, a.m_draws, a.m_whiteWins, a.m_otherResults, a.m_scoredGames) -
             GetBookMoveScore(b.m_blackWins, b.m_draws, b.m_whiteWins, b.m_otherResults, b.m_scoredGames)) *
            1000);
    } else if constexpr (Column == kBookColumnYear) {
        return Compare(a.m_year, b.m_year);
    } else {
        // White's percentage decides and draws break a tie. Both are truncated, so 50.2 and 50.9
        // per cent count as equal here, and 50/30/20 ranks above 50/25/25.
        const CResultPercentages left = GetResultPercentages(a);
        const CResultPercentages right = GetResultPercentages(b);
        const int white = Compare(left.m_white, right.m_white);
        return white != 0 ? white : Compare(left.m_draws, right.m_draws);
    }
}

template <int Column, bool Ascending>
int CompareColumn(const CBookStatistics& a, const CBookStatistics& b)
{
    return Ascending ? CompareAscending<Column>(a, b) : CompareAscending<Column>(b, a);
}

template <int Column>
BookStatisticsComparator ComparatorOf(bool ascending)
{
    return ascending ? &CompareColumn<Column, true> : &CompareColumn<Column, false>;
}

int AverageEloOf(const CBookStatistics& statistics, int side)
{
    return side == 0 ? GetBookAverageElo(statistics.m_ratedWhiteGames, statistics.m_whiteRatingSum)
                     : GetBookAverageElo(statistics.m_ratedBlackGames, statistics.m_blackRatingSum);
}

// Bit 8 of the piece code marks Black: code 9 gives side 1, code 2 gives side 0.
int SideOf(const CMoveNode& move) { return (move.m_piece & 8) != 0 ? 1 : 0; }

} // namespace

int GetBookMoveSymbolScore(const CMoveNode& move)
{
    switch (MoveSymbolOf(move)) {
    case 3: return 3;
    case 1:
    case 141: return 2;
    case 5: return 1;
    case 2: return -1;
    case 4: return -2;
    default: return 0;
    }
}

CResultPercentages GetResultPercentages(const CBookStatistics& statistics)
{
    const int64_t games = statistics.m_scoredGames;
    if (games == 0) return {};
    // Counts come from files: the products are taken in 64 bits.
    const auto percent = [games](int32_t count) { return static_cast<int>(int64_t{count} * 100 / games); };
    // Each share is truncated on its own, so three games with one of each result give 33, 33 and
    // 33, not 100 in all. In 32 bits a count of 30,000,000 times 100 would already overflow.
    return {percent(statistics.m_whiteWins), percent(statistics.m_draws), percent(statistics.m_blackWins)};
}

CBookListModel::CBookListModel()
{
    m_formatter.LoadPieceLetters();
    m_formatter.LoadSymbols();
    BindCommands();
}

void CBookListModel::BindCommands()
{
    OnCommand(ID_EXECUTE, [this](unsigned) { PlayRow(m_selection); });
    OnUpdate(ID_EXECUTE, [this](CCmdUI& ui) { ui.Enable(CanExecute()); });
    OnCommand(ID_BOOK_LOOKUP, [this](unsigned) { Lookup(0); });
    OnCommand(ID_BOOK_LOOKUP_ELO_2500, [this](unsigned) { Lookup(2500); });
    // The list allows a lookup only where Execute would play; the pane then
    // decides whether there is anywhere to look.
    OnUpdateRange(ID_BOOK_LOOKUP, ID_BOOK_LOOKUP_ELO_2500, [this](CCmdUI& ui) {
        CCmdUIProbe execute(ID_EXECUTE);
        HandleOwn(ID_EXECUTE, CN_UPDATE_COMMAND_UI, &execute, false);
        ui.Enable(execute.m_enabled);
        // Lets the pane's own handler run after this one and have the last word. While Execute is
        // disabled the routing stops here, so the pane cannot enable the lookup again.
        if (execute.m_enabled) ui.m_bContinueRouting = true;
    });
}

// ---- rows

void CBookListModel::SetBookMoves(int moveNumber, const std::vector<CMoveNode>& moves,
                                  const std::vector<CBookStatistics>& moveStatistics,
                                  const CBookStatistics& positionStatistics)
{
    if (&moves != &m_moves) m_moves = moves;
    if (&moveStatistics != &m_statistics) m_statistics = moveStatistics;
    m_positionStatistics = positionStatistics;
    m_moveNumber = moveNumber;
    // Dropped before any hook runs, because the old index means nothing among the new rows.
    m_selection = -1;
    if (!m_moves.empty() && m_sortColumn >= 0) SortRows(m_sortColumn, m_ascending);
    // The rows are announced before the selection, so that the window can have them when it is
    // asked to show one.
    if (m_onRowsChanged) m_onRowsChanged();
    if (m_moves.empty()) {
        SelectRow(-1);
        return;
    }
    // The next move is asked for only when the line has one. If the book does not list it,
    // SelectMove returns false and row 0 is taken.
    if (m_game != nullptr && !m_game->IsAtLineEnd() && SelectMove(m_game->GetNextMove())) return;
    SelectRow(0);
}

void CBookListModel::Clear()
{
    m_moves.clear();
    m_statistics.clear();
    m_positionStatistics = CBookStatistics();
    m_selection = -1;
    if (m_onRowsChanged) m_onRowsChanged();
    SelectRow(-1);
}

std::wstring CBookListModel::GetCellText(int row, int column) const
{
    // Rows need a move and its statistics.
    if (row < 0 || row >= GetRowCount() || row >= static_cast<int>(m_statistics.size())) return {};
    const CMoveNode& move = m_moves[row];
    const CBookStatistics& statistics = m_statistics[row];
    switch (column) {
    case kBookColumnMove: {
        std::wstring text;
        m_formatter.FormatAnnotatedMove(move, m_moveNumber, text, true);
        return text;
    }
    case kBookColumnGames: return std::to_wstring(statistics.m_scoredGames);
    case kBookColumnScore: {
        const double score = GetBookMoveScore(statistics.m_blackWins, statistics.m_draws, statistics.m_whiteWins,
                                              statistics.m_otherResults, statistics.m_scoredGames);
        char buffer[32];
        // to_chars writes a decimal point in every locale and no terminating zero, hence the
        // string built from the range. A score of 0.542 gives 54.2.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, 100 * score, std::chars_format::fixed, 1).ptr;
        return std::wstring(buffer, end);
    }
    case kBookColumnElo: return std::to_wstring(AverageEloOf(statistics, SideOf(move)));
    case kBookColumnYear: return statistics.m_year == 0 ? L"?" : std::to_wstring(statistics.m_year);
    case kBookColumnResults: {
        const CResultPercentages results = GetResultPercentages(statistics);
        return std::to_wstring(results.m_white) + L"/" + std::to_wstring(results.m_draws) + L"/" +
            std::to_wstring(results.m_black);
    }
    default: return {};
    }
}

std::optional<uint32_t> CBookListModel::GetCellColour(int row, int column) const
{
    if (row < 0 || row >= GetRowCount() || row >= static_cast<int>(m_statistics.size())) return std::nullopt;
    if (column == kBookColumnMove) {
        // Not the set that GetBookMoveSymbolScore ranks: 6 is coloured but scores 0, while 141
        // scores 2 and has no colour.
        switch (MoveSymbolOf(m_moves[row])) {
        case 1:
        case 3: return kGoodMoveColour;
        case 2:
        case 4:
        case 6: return kBadMoveColour;
        case 5: return kInterestingMoveColour;
        default: return std::nullopt;
        }
    }
    if (column == kBookColumnScore) {
        const int games = m_statistics[row].m_scoredGames;
        // A score of few games, absolutely and beside the position's games.
        if (games < 40 && games < m_positionStatistics.m_allGames / 50) return kFewGamesColour;
    }
    return std::nullopt;
}

// ---- sorting

void CBookListModel::SetSortState(int column, bool ascending)
{
    m_sortColumn = column;
    m_ascending = ascending;
}

// Moves from one position have the same side, so the first row speaks for all; without rows the
// answer is White.
int CBookListModel::MovingSide() const { return m_moves.empty() ? 0 : SideOf(m_moves.front()); }

// order[i] is the old index of the row that goes to place i: {2, 0, 1} turns a, b, c into c, a, b.
// It must name each row exactly once, since rows are moved out and a second use would find a
// moved-from one.
void CBookListModel::ApplyOrder(const std::vector<size_t>& order)
{
    std::vector<CMoveNode> moves;
    std::vector<CBookStatistics> statistics;
    moves.reserve(order.size());
    statistics.reserve(order.size());
    for (size_t index : order) {
        moves.push_back(std::move(m_moves[index]));
        statistics.push_back(std::move(m_statistics[index]));
    }
    m_moves = std::move(moves);
    m_statistics = std::move(statistics);
}

void CBookListModel::SortRows(int column, bool ascending)
{
    // An index has to be good for both vectors, so rows without matching statistics stay as they
    // are.
    if (m_moves.empty() || m_moves.size() != m_statistics.size()) return;
    const auto byIndex = [&](auto key) {
        std::vector<size_t> order(m_moves.size());
        std::iota(order.begin(), order.end(), size_t{0});
        // Indices are sorted, not rows, because the keys read the rows where they stand.
        // Descending swaps the operands, so ties keep their order both ways: keys 2, 0, 2 give the
        // order 0, 2, 1.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return ascending ? key(a) < key(b) : key(b) < key(a); });
        ApplyOrder(order);
    };
    switch (column) {
    case kBookColumnMove: byIndex([&](size_t i) { return GetBookMoveSymbolScore(m_moves[i]); }); break;
    case kBookColumnElo: {
        const int side = MovingSide();
        byIndex([&](size_t i) { return AverageEloOf(m_statistics[i], side); });
        break;
    }
    // These columns sort the statistics themselves; m_moves goes along so that each move stays
    // with its numbers.
    case kBookColumnGames: SortBookStatistics(m_statistics, ComparatorOf<kBookColumnGames>(ascending), &m_moves); break;
    case kBookColumnScore: SortBookStatistics(m_statistics, ComparatorOf<kBookColumnScore>(ascending), &m_moves); break;
    case kBookColumnYear: SortBookStatistics(m_statistics, ComparatorOf<kBookColumnYear>(ascending), &m_moves); break;
    case kBookColumnResults:
        SortBookStatistics(m_statistics, ComparatorOf<kBookColumnResults>(ascending), &m_moves);
        break;
    default: break;
    }
}

void CBookListModel::OnColumnClick(int column)
{
    if (column < 0 || column >= kBookColumnCount) return;
    const bool ascending = column == m_sortColumn && !m_ascending;
    const int previous = m_sortColumn;
    SetSortState(column, ascending);
    CMoveNode selected;
    // Taken as a move before the rows shift, because m_selection is an index and could then name
    // another move.
    const bool hadSelection = GetSelectedMove(selected);
    if (previous == column) {
        std::reverse(m_moves.begin(), m_moves.end());
        std::reverse(m_statistics.begin(), m_statistics.end());
    } else {
        SortRows(column, ascending);
    }
    if (m_onRowsChanged) m_onRowsChanged();
    if (hadSelection) SelectMove(selected);
}

// ---- selection

void CBookListModel::SelectRow(int row)
{
    // Stored before the hooks run, since the pane's hook reads it back through GetSelection.
    // Unlike SetSelection, this reports an unchanged index too: after a sort or new rows, row 0
    // can be another move.
    m_selection = row;
    if (m_onSelect) m_onSelect(row);
    if (m_onSelectionChanged) m_onSelectionChanged(row);
}

void CBookListModel::SetSelection(int row)
{
    if (row < 0 || row >= GetRowCount()) row = -1;
    // Stops the echo: if m_onSelect makes the window report the row it was just given, the pane is
    // not told twice.
    if (row == m_selection) return;
    m_selection = row;
    if (m_onSelectionChanged) m_onSelectionChanged(row);
}

bool CBookListModel::GetSelectedMove(CMoveNode& move) const
{
    if (m_selection < 0 || m_selection >= GetRowCount()) {
        move = CMoveNode();
        return false;
    }
    move = m_moves[m_selection];
    return true;
}

bool CBookListModel::SelectMove(const CMoveNode& move)
{
    if (move.IsNullMove()) return false;
    const auto found =
        std::find_if(m_moves.begin(), m_moves.end(), [&](const CMoveNode& row) { return row.IsIdentical(move); });
    if (found == m_moves.end()) return false;
    SelectRow(static_cast<int>(found - m_moves.begin()));
    return true;
}

// ---- playing and looking up

bool CBookListModel::IsLegalInGame(const CMoveNode& move) const
{
    if (m_game == nullptr || move.IsNullMove()) return false;
    // A copy, so the check cannot touch the game's own position.
    CPosition position = m_game->GetCurrentPosition();
    return position.IsLegalMove(move.GetMove());
}

bool CBookListModel::PlayRow(int row)
{
    if (row < 0 || row >= GetRowCount() || m_moveSink == nullptr) return false;
    const CMoveNode& move = m_moves[row];
    if (!IsLegalInGame(move)) return false;
    return m_moveSink->OnBoardMove(move.GetMove());
}

bool CBookListModel::CanExecute() const
{
    CMoveNode move;
    return GetSelectedMove(move) && m_moveSink != nullptr && IsLegalInGame(move);
}

bool CBookListModel::Lookup(int minimumRating)
{
    CMoveNode move;
    // IsLegalInGame is false without a game, so m_game can be used below.
    if (!GetSelectedMove(move) || !IsLegalInGame(move)) return false;
    CPosition position = m_game->GetCurrentPosition();
    CMoveUndo undo;
    // Made on the local copy, so the game stays where it is. The position is then moved into the
    // payload, and the message does not depend on this call's locals when it is handled.
    position.MakeMove(move.GetMove(), undo);
    return m_lookupTarget.PostMessage(kBookLookupMessage, static_cast<uintptr_t>(minimumRating), 0,
                                      MakePayload(std::move(position)));
}

} // namespace talvorn
