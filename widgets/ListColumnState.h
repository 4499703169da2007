#pragma once
// The column state of a report list: the order in which the columns show,
// their widths (0 hides a column), which widths the user chose and which
// column sorts the list in which direction. It is kept in the settings store
// under the list's settings name ("<name>:ColOrderArray",
// "<name>:ColWidthArray" and "<name>:ColSizedArray" as blocks of 32-bit
// integers, "<name>:SortCol" and "<name>:IsAscSort"); a list without a name
// keeps nothing.

#include "core/util/SettingsStore.h"
#include "platform/CommandTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace talvorn {

class CListColumnState {
public:
    explicit CListColumnState(std::wstring settingsName = {}) : m_settingsName(std::move(settingsName)) { }

    const std::wstring& GetSettingsName() const { return m_settingsName; }

    // Forgets the widths and sets the order to 0, 1, ..., count - 1; a list
    // calls it after inserting its columns and before LoadState.
    void ResetColumnState(int count);
    // Reads the stored state. An order that is no arrangement of the columns
    // becomes the identity, a sort column that does not exist none.
    void LoadState(const CSettingsStore& store);
    // Writes the order, the widths the list shows now and the sort state.
    void SaveState(CSettingsStore& store, const std::vector<int32_t>& shownWidths) const;

    int GetColumnCount() const { return static_cast<int>(m_order.size()); }
    const std::vector<int32_t>& GetOrder() const { return m_order; }
    // Display position -> column; false when it is no arrangement of the
    // columns.
    bool SetOrder(const std::vector<int32_t>& order);
    // The stored widths, in column order; may be longer or shorter than the
    // column count: a list applies them until a column is missing.
    const std::vector<int32_t>& GetWidths() const { return m_widths; }
    void SetWidths(std::vector<int32_t> widths) { m_widths = std::move(widths); }
    // A width the user chose (by dragging, hiding, showing or optimising)
    // stays; the others follow the list's contents.
    bool IsSizedByUser(int column) const;
    void MarkSizedByUser(int column);

    // Returns the previous sort column; -1 for none.
    int SetSortColumn(int column, bool ascending);
    int GetSortColumn() const { return m_sortColumn; }
    bool IsAscending() const { return m_ascending; }
    // The header's mark of a column: -1 not sorted, 0 ascending, 1 descending.
    int SortMark(int column) const;

private:
    std::wstring Key(const wchar_t* suffix) const { return m_settingsName + suffix; }

    std::wstring m_settingsName;
    std::vector<int32_t> m_order;
    std::vector<int32_t> m_widths;
    std::vector<int32_t> m_sized;
    int m_sortColumn = -1;
    bool m_ascending = true;
};

bool IsColumnArrangement(const std::vector<int32_t>& order);

// The commands of the header's menu: 3000 + column toggles the column,
// "Optimise Columns" (32962) and "Optimise Headers" (33021) size every shown
// column to its contents (with its title for the second); hidden columns stay
// hidden.
inline constexpr unsigned kFirstColumnCommand = ID_HEADER_COLUMN_FIRST;
inline constexpr unsigned kLastColumnCommand = ID_HEADER_COLUMN_LAST;
inline constexpr unsigned kOptimiseColumnsCommand = ID_OPTIMISE_COLUMNS;
inline constexpr unsigned kOptimiseHeadersCommand = ID_OPTIMISE_HEADERS;
inline constexpr unsigned kHeaderMenuId = 228;

// The width of a column the user has not sized: its contents' (title
// included), never below the width it was designed with, and no wider than
// half the list unless its design is.
int32_t FittedColumnWidth(int32_t designWidth, int32_t contentWidth, int32_t listWidth);

// A hidden column (width 0 or less) comes back at its automatic width, a
// shown one is hidden.
int32_t ToggledColumnWidth(int32_t width, const std::function<int32_t()>& automaticWidth);
// Every shown column at its automatic width; hidden ones unchanged.
void OptimiseColumnWidths(std::vector<int32_t>& widths, const std::function<int32_t(int column)>& automaticWidth);

} // namespace talvorn
