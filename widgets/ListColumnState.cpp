/*
 * Keeps a list's column order, widths, user-sized marks and sort column, and moves them to and
 * from the settings store. ResetColumnState fixes the column count as the size of the order and
 * the marks, and LoadState fits what it reads to that count, so the reset has to come first. The
 * integer arrays travel as byte blocks through ReadIntBlock and WriteIntBlock. The free functions
 * at the end hold the width rules and touch no stored state.
 */
#include "widgets/ListColumnState.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace talvorn {

namespace {

// A missing entry reads as an empty array. Bytes beyond the last full group of four are dropped,
// so a block of 10 bytes gives two values.
std::vector<int32_t> ReadIntBlock(const CSettingsStore& store, const std::wstring& key)
{
    if (store.FindEntry(key) == nullptr) return {};
    const SettingBlob& block = store.GetBlob(key);
    std::vector<int32_t> values(block.size() / 4);
    for (size_t i = 0; i < values.size(); ++i) {
        const unsigned char* at = block.data() + 4 * i;
        values[i] = static_cast<int32_t>(uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 |
                                         uint32_t{at[3]} << 24);
    }
    return values;
}

// Writes the low byte first whatever the machine's byte order, matching ReadIntBlock: 258 becomes
// 02 01 00 00.
void WriteIntBlock(CSettingsStore& store, const std::wstring& key, const std::vector<int32_t>& values)
{
    SettingBlob block;
    block.reserve(values.size() * 4);
    for (const int32_t value : values)
        for (int shift = 0; shift < 32; shift += 8)
            block.push_back(static_cast<unsigned char>(static_cast<uint32_t>(value) >> shift));
    store.SetBlob(key, block.data(), block.size());
}

} // namespace

bool IsColumnArrangement(const std::vector<int32_t>& order)
{
    std::vector<bool> seen(order.size(), false);
    for (const int32_t column : order) {
        // With as many entries as columns, all in range and none repeated, every column must occur
        // once: {1, 0, 2} passes, {0, 0, 2} fails at its second 0. The range test has to precede
        // the use of column as an index into seen.
        if (column < 0 || static_cast<size_t>(column) >= order.size() || seen[column]) return false;
        seen[column] = true;
    }
    return true;
}

void CListColumnState::ResetColumnState(int count)
{
    // Emptied rather than filled with zeros, because a width of 0 means a hidden column. The sort
    // column and direction survive a reset.
    m_widths.clear();
    m_sized.assign(static_cast<size_t>(std::max(count, 0)), 0);
    m_order.resize(std::max(count, 0));
    std::iota(m_order.begin(), m_order.end(), 0);
}

void CListColumnState::LoadState(const CSettingsStore& store)
{
    if (m_settingsName.empty()) return;
    // A shorter stored order keeps its entries and continues with the
    // identity for the columns added since.
    const std::vector<int32_t> order = ReadIntBlock(store, Key(L":ColOrderArray"));
    // With four columns, a stored {2, 0, 1} becomes {2, 0, 1, 3}. Entries beyond the column count
    // are ignored.
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = i < order.size() ? order[i] : static_cast<int32_t>(i);
    // The settings file may hold anything: an order that does not arrange
    // every column once would show a column twice and lose another.
    if (!IsColumnArrangement(m_order)) std::iota(m_order.begin(), m_order.end(), 0);
    m_widths = ReadIntBlock(store, Key(L":ColWidthArray"));
    // Without the marks (a file of an older version) no width is the user's.
    const std::vector<int32_t> sized = ReadIntBlock(store, Key(L":ColSizedArray"));
    for (size_t i = 0; i < m_sized.size(); ++i)
        m_sized[i] = i < sized.size() && sized[i] != 0 ? 1 : 0;
    // The current sort state serves as the default, so a store without these entries leaves it as
    // it is. The column is then checked against the count: with three columns, 2 stays and 3
    // becomes -1.
    int column = store.GetInt(Key(L":SortCol"), m_sortColumn);
    const bool ascending = store.GetInt(Key(L":IsAscSort"), m_ascending ? 1 : 0) != 0;
    if (column < -1 || column >= GetColumnCount()) column = -1;
    SetSortColumn(column, ascending);
}

void CListColumnState::SaveState(CSettingsStore& store, const std::vector<int32_t>& shownWidths) const
{
    if (m_settingsName.empty()) return;
    WriteIntBlock(store, Key(L":ColOrderArray"), m_order);
    // The widths come from the caller, not from m_widths, which saving neither reads nor updates.
    WriteIntBlock(store, Key(L":ColWidthArray"), shownWidths);
    WriteIntBlock(store, Key(L":ColSizedArray"), m_sized);
    store.SetInt(Key(L":SortCol"), m_sortColumn);
    store.SetInt(Key(L":IsAscSort"), m_ascending ? 1 : 0);
}

bool CListColumnState::SetOrder(const std::vector<int32_t>& order)
{
    if (order.size() != m_order.size() || !IsColumnArrangement(order)) return false;
    m_order = order;
    return true;
}

bool CListColumnState::IsSizedByUser(int column) const
{
    return column >= 0 && static_cast<size_t>(column) < m_sized.size() && m_sized[static_cast<size_t>(column)] != 0;
}

void CListColumnState::MarkSizedByUser(int column)
{
    if (column >= 0 && static_cast<size_t>(column) < m_sized.size()) m_sized[static_cast<size_t>(column)] = 1;
}

int32_t FittedColumnWidth(int32_t designWidth, int32_t contentWidth, int32_t listWidth)
{
    // With a design width of 80, contents of 300 and a list of 400, the contents are cut to 200
    // and the result is 200; a design width of 250 would win over that.
    return std::max(designWidth, std::min(contentWidth, listWidth / 2));
}

int CListColumnState::SetSortColumn(int column, bool ascending)
{
    const int previous = m_sortColumn;
    m_sortColumn = column < 0 ? -1 : column;
    m_ascending = ascending;
    return previous;
}

int CListColumnState::SortMark(int column) const
{
    // The sign test is needed because m_sortColumn is -1 in an unsorted list, which a column of -1
    // would otherwise match.
    if (column < 0 || column != m_sortColumn) return -1;
    return m_ascending ? 0 : 1;
}

int32_t ToggledColumnWidth(int32_t width, const std::function<int32_t()>& automaticWidth)
{
    // The callback runs only when the column is about to be shown.
    return width > 0 ? 0 : automaticWidth();
}

void OptimiseColumnWidths(std::vector<int32_t>& widths, const std::function<int32_t(int column)>& automaticWidth)
{
    // Works in place. Zeros are skipped because an automatic width would bring the hidden column
    // back: {120, 0, 80} asks for columns 0 and 2 only.
    for (size_t column = 0; column < widths.size(); ++column)
        if (widths[column] > 0) widths[column] = automaticWidth(static_cast<int>(column));
}

} // namespace talvorn
