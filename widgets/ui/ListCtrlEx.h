#pragma once
// The base of the program's report lists (file list, games list, move
// selection, hot keys, medal flags): a virtual list drawn by Render, under a
// CSortHeaderCtrl whose columns can be resized, moved, hidden and sorted.
// Rows are painted in two alternating colours; a derived list gives each
// cell's text, image, check box, colour and font, or paints whole rows
// itself. Column order, widths and sort state are kept under the list's
// settings name (CListColumnState). Keys move the selection, Enter and a tap
// (one-click activation) or a double tap activate, Space and a tap on a check
// box toggle it; a right click opens the list's row menu.

#include "widgets/ListColumnState.h"
#include "widgets/ListDrawing.h"
#include "platform/Resource.h"

#include <wx/font.h>
#include "widgets/ui/DrawnWindow.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class wxImageList;

namespace talvorn {

class CSortHeaderCtrl;
class CCmdTarget;

// Sent to the parent: int the row (-1 for none); a check box's event also
// carries its column in the extra long.
wxDECLARE_EVENT(EVT_LIST_EX_SELECTED, wxCommandEvent);
wxDECLARE_EVENT(EVT_LIST_EX_ACTIVATED, wxCommandEvent);
wxDECLARE_EVENT(EVT_LIST_EX_CHECKED, wxCommandEvent);

struct CListCell {
    std::wstring m_text;
    int m_image = -1;                 // in the list's image list
    int m_check = -1;                 // -1 no check box, 0 clear, 1 ticked
    std::optional<wxColour> m_colour; // a swatch filling the cell
    std::optional<wxFont> m_font;     // the list's font when empty
    // The text's colour; the window or highlight text colour when empty.
    std::optional<wxColour> m_textColour;
};

class CListCtrlEx : public CDrawnWindow {
public:
    // Column widths that size a column to its contents (and its title).
    static constexpr int kAutoSize = -1;
    static constexpr int kAutoSizeUseHeader = -2;

    // settingsName: where the column state is kept; null keeps nothing.
    CListCtrlEx(wxWindow* parent, wxWindowID id, const wchar_t* settingsName,
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize, bool showHeader = true,
                const CResourceChain& chain = CResourceChain::Program());
    ~CListCtrlEx() override;

    // ---- columns
    int InsertColumn(const std::wstring& title, int width, bool rightAligned = false);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    const std::wstring& GetColumnTitle(int column) const { return m_columns.at(column).m_title; }
    bool IsColumnRightAligned(int column) const { return m_columns.at(column).m_right; }
    int GetColumnWidth(int column) const;
    // False for a column that does not exist.
    bool SetColumnWidth(int column, int width);
    // A width the user chose: kept, also from one run to the next, where
    // FitColumnsToContents changes the others.
    bool SetColumnWidthByUser(int column, int width);
    // Every shown column the user has not sized takes the width of what the
    // rows on screen (or all rows, see FitColumnsOnResize) and its title
    // show (FittedColumnWidth).
    void FitColumnsToContents();
    // Fits the columns again whenever the list is resized or its sort
    // column changes (a title has room for the sort arrow only there).
    // allRows: a short list fits every row, so that none is cut when it
    // scrolls into view, and its columns show whole however narrow the
    // window (which then scrolls sideways).
    void FitColumnsOnResize(bool allRows = false);
    // A list that sorts in place (the games list) keeps its widths when the
    // sort column changes, so a second tap on a title finds the same
    // column; every title then has room for the sort arrow.
    void KeepColumnWidthsOnSort() { m_keepsWidthsOnSort = true; }
    // The header's sort mark moved from column `previous`.
    void OnSortMarkMoved(int previous);
    // Display position -> column.
    const std::vector<int32_t>& GetColumnOrder() const { return m_state.GetOrder(); }
    bool SetColumnOrder(const std::vector<int32_t>& order);
    // The left edge of the column on screen, and the column at x (-1: none).
    // Both in client coordinates: a report scrolled sideways moves them.
    int GetColumnLeft(int column) const;
    int ColumnAtX(int x) const;
    // The report's sideways scroll, in pixels from the first column's left
    // edge; it scrolls while its columns are wider than the window.
    int GetScrollX() const { return m_scrollX; }
    void ScrollToX(int x);
    int GetColumnsWidth() const;
    int AutoColumnWidth(int column, bool withTitle) const;

    // ---- column state (see CListColumnState)
    void ResetColumnState(int count) { m_state.ResetColumnState(count); }
    void LoadState(const CSettingsStore& store);
    void SaveState(CSettingsStore& store) const;
    // The stored order and widths onto the columns; widths stop at the first
    // column that does not exist.
    void ApplyColumnState();
    CListColumnState& ColumnState() { return m_state; }
    const CListColumnState& ColumnState() const { return m_state; }
    CSortHeaderCtrl& GetHeader() const { return *m_header; }
    int GetHeaderHeight() const;

    // ---- rows
    void SetItemCount(int count);
    int GetItemCount() const { return m_count; }
    virtual CListCell GetCell(int row, int column) const;
    // Paints the whole row and returns true, or false for cell painting.
    virtual bool DrawRow(wxDC& dc, int row, const wxRect& rect, bool selected);
    // A text as wide as the column's widest cell in any row, where the list
    // knows one without reading its rows; FitColumnsToContents fits it too.
    // Empty by default: the rows on screen alone decide.
    virtual std::wstring WidestCellText(int /*column*/) const { return {}; }
    void SetImageList(wxImageList* images) { m_images = images; }
    void SetOneClickActivation(bool on) { m_oneClick = on; }

    // The only selected and focused row, scrolled into view; -1 clears.
    void SelectItem(int row);
    int GetSelection() const { return m_selection; }
    void EnsureVisible(int row);
    int GetTopRow() const { return m_top; }
    int GetRowHeight() const;
    int GetVisibleRowCount() const;
    wxRect GetRowRect(int row) const;
    wxRect GetCellRect(int row, int column) const;
    int RowAtY(int y) const;

    // ---- behaviour a derived list changes
    virtual void OnActivate(int row);
    virtual void OnCheck(int row, int column);
    // A tap on a column title; the base sorts nothing.
    virtual void OnColumnClick(int column);
    // The menu resource whose first popup is the row menu; 0 for none.
    virtual unsigned GetContextMenuId() const { return 0; }
    // The window the row menu's commands go to: by default the nearest window
    // around the list that takes commands (the dialog, through the panel its
    // controls scroll on), else the parent.
    virtual wxWindow* GetContextMenuOwner() const;
    // The command target the row menu's states are asked of.
    virtual CCmdTarget* GetContextMenuTarget() const;

    // ---- list view: no header, only column 0, items in columns of the
    // given width filling down, then right (left and right keys move a
    // column), scrolled sideways a column at a time by a horizontal scroll
    // bar and the wheel; off, the report shows again.
    void SetListView(bool on, int columnWidth);
    bool IsListView() const { return m_listView; }
    // Items per column of the list view.
    int GetListViewRows() const;
    // Columns of items, and the columns the window shows whole (at least one).
    int GetListViewColumnCount() const;
    int GetShownListColumns() const;
    // The column shown at the left edge.
    int GetFirstListColumn() const { return m_firstListColumn; }
    // The item under a client point (-1 for none), in either view.
    int ItemAt(const wxPoint& point) const;

    wxColour GetAlternateRowColor() const;
    void Render(wxDC& dc, const wxSize& size) override;

    // Keys and taps as the window gets them (tests send them here too).
    void HandleKey(int keyCode);
    void HandleClick(const wxPoint& point, bool doubleClick);
    void ShowRowMenu(const wxPoint& clientPoint);

protected:
    const CResourceChain& m_chain;

private:
    struct Column {
        std::wstring m_title;
        int m_width = 0;
        bool m_right = false;
        int m_designWidth = 0; // as inserted
    };

    // The widths of the given columns' cells in the rows from first to end
    // and their titles, each row read once (0 for the other columns).
    std::vector<int> ContentWidths(const std::vector<bool>& columns, int first, int end) const;
    int CellWidth(wxDC& dc, const CListCell& cell) const;
    int TitleWidth(wxDC& dc, int column) const;

    void LayOutHeader();
    void UpdateScrollBar();
    void ScrollToRow(int top);
    void ScrollToListColumn(int first);
    int ClampedFirstListColumn() const;
    void OnScroll(wxScrollWinEvent& event);
    void ScrollReportSideways(const wxScrollWinEvent& event);
    void SendRowEvent(const wxEventType& type, int row, long extra = 0);
    void DrawCell(wxDC& dc, const CListCell& cell, const wxRect& rect, bool right, bool selected,
                  const wxColour& background);
    // The height of a line of text in the font selected into dc.
    int LineHeight(wxDC& dc, const wxFont& font) const;
    // The width of a text in the list's font, selected into dc.
    int TextWidth(wxDC& dc, const std::wstring& text) const;
    void RenderListView(wxDC& dc);

    CListColumnState m_state;
    std::vector<Column> m_columns;
    CSortHeaderCtrl* m_header = nullptr;
    wxImageList* m_images = nullptr;
    // The font's character height, measured once per font: measuring it
    // lays text out, and every row and cell rectangle of a paint needs it.
    mutable wxFont m_measuredFont;
    mutable int m_charHeight = 0;
    // The same for the cells' fonts, measured once a paint.
    mutable wxFont m_lineFont;
    mutable int m_lineHeight = 0;
    // The widths of the texts shown in the list's font (kept from paint to
    // paint, emptied when the font changes or the texts grow many).
    mutable std::unordered_map<std::wstring, int> m_textWidths;
    wxFont m_textWidthsFont;
    int m_count = 0;
    int m_selection = -1;
    int m_top = 0;
    int m_scrollX = 0;
    bool m_oneClick = false;
    bool m_fitsColumns = false;
    bool m_fitsAllRows = false;
    bool m_keepsWidthsOnSort = false;

    // List view.
    bool m_listView = false;
    bool m_headerShown = true;
    int m_listColumnWidth = 0;
    int m_firstListColumn = 0;
};

} // namespace talvorn
