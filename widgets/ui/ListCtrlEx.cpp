/*
 * Draws and drives a virtual list: rows are not stored here but read through GetCell while
 * painting or measuring, so the list itself holds little more than a count, a selection and scroll
 * offsets. It works as a report with a header and sideways pixel scrolling, or as a list view that
 * lays column 0 out in columns of items. Mouse, key and scroll handlers end in SelectItem,
 * OnActivate, OnCheck or a ScrollTo method, which clamps its target, updates the bars and
 * repaints. Column order, sort column and user sizing live in m_state, so columns must be inserted
 * before LoadState can apply saved widths.
 */
#include "widgets/ui/ListCtrlEx.h"
#include "widgets/ui/ReadableColour.h"

#include "widgets/ui/ContextMenu.h"
#include "widgets/ui/SortHeaderCtrl.h"
#include "platform/CmdTarget.h"
#include "platform/ScreenMetrics.h"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

namespace talvorn {

// Row events go to the parent's handler with the row in GetInt(). The checked event also carries
// the column in GetExtraLong(). A selected event can carry -1, when the selection was cleared.
wxDEFINE_EVENT(EVT_LIST_EX_SELECTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_LIST_EX_ACTIVATED, wxCommandEvent);
wxDEFINE_EVENT(EVT_LIST_EX_CHECKED, wxCommandEvent);

namespace {

// The margin inside a cell on either side, scaled with the screen.
int CellMargin() { return ScaleX(4); }

CRgbColour ToRgb(const wxColour& colour) { return {colour.Red(), colour.Green(), colour.Blue()}; }

// A command target that enables nothing: row menus of owners that route no
// commands.
CCmdTarget& NoTarget()
{
    // One target shared by the lists whose owners route no commands, created on first use. It
    // outlives each menu shown with it, so a reference to it can be handed out.
    static CCmdTarget target;
    return target;
}

} // namespace

CListCtrlEx::CListCtrlEx(wxWindow* parent, wxWindowID id, const wchar_t* settingsName, const wxPoint& position,
                         const wxSize& size, bool showHeader, const CResourceChain& chain)
    : CDrawnWindow(parent, id, position, size,
                   wxVSCROLL | wxHSCROLL | wxWANTS_CHARS | wxBORDER_THEME | wxFULL_REPAINT_ON_RESIZE),
      m_chain(chain), m_state(settingsName != nullptr ? settingsName : L"")
{
    // The header has to exist before the size handler is bound and before LayOutHeader runs, as
    // both reach through m_header. m_headerShown remembers the caller's choice so that SetListView
    // can bring the header back after hiding it.
    m_header = new CSortHeaderCtrl(*this, chain);
    m_header->Show(showHeader);
    m_headerShown = showHeader;
    LayOutHeader();
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        LayOutHeader();
        if (m_listView) {
            // The rows a column holds change with the height.
            m_firstListColumn = ClampedFirstListColumn();
            if (m_selection >= 0) EnsureVisible(m_selection);
        }
        UpdateScrollBar();
    });
    // A key that moved neither the selection nor the top row is passed on, so that others can use
    // it. Return and Space act without moving either, so they are kept here whatever they did.
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int before = m_selection;
        const int top = m_top;
        HandleKey(event.GetKeyCode());
        if (before == m_selection && top == m_top && event.GetKeyCode() != WXK_RETURN &&
            event.GetKeyCode() != WXK_SPACE)
            event.Skip();
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        SetFocus();
        HandleClick(event.GetPosition(), false);
    });
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) { HandleClick(event.GetPosition(), true); });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        if (GetContextMenuId() == 0) {
            event.Skip();
            return;
        }
        // A menu asked for from the keyboard has no mouse position. It then opens at the top left
        // of the selected row, or of row 0 when nothing is selected.
        const wxPoint screen = event.GetPosition() == wxDefaultPosition
            ? ClientToScreen(GetRowRect(std::max(m_selection, 0)).GetPosition())
            : event.GetPosition();
        ShowRowMenu(ScreenToClient(screen));
    });
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
        // A positive rotation is a turn away from the user, so vertical scrolling subtracts it:
        // with m_top at 10, one notch (120 / 120 = 1) scrolls to row 7. The lower bound of 1 on
        // the delta keeps the division defined.
        const int notches = event.GetWheelRotation() / std::max(event.GetWheelDelta(), 1);
        if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL) {
            if (m_listView)
                ScrollToListColumn(m_firstListColumn + notches);
            else
                ScrollToX(m_scrollX + notches * GetCharWidth() * 4);
        } else if (m_listView)
            ScrollToListColumn(m_firstListColumn - notches);
        else
            ScrollToRow(m_top - notches * 3);
    });
    for (const auto& type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &CListCtrlEx::OnScroll, this);
}

CListCtrlEx::~CListCtrlEx() = default;

// ---- columns

int CListCtrlEx::InsertColumn(const std::wstring& title, int width, bool rightAligned)
{
    // The requested width is kept as the design width, which FitColumnsToContents later uses as
    // its starting point, and a negative request is kept as 0. The column must be in m_columns
    // before SetColumnWidth is called, since that rejects an unknown index.
    m_columns.push_back({title, 0, rightAligned, std::max(width, 0)});
    const int column = GetColumnCount() - 1;
    m_state.ResetColumnState(GetColumnCount());
    SetColumnWidth(column, width);
    m_header->Refresh();
    return column;
}

int CListCtrlEx::GetColumnWidth(int column) const
{
    if (column < 0 || column >= GetColumnCount()) return 0;
    return m_columns[column].m_width;
}

bool CListCtrlEx::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= GetColumnCount()) return false;
    // The two auto-size constants are requests to measure, not widths, so they are replaced by a
    // measured width before anything is stored. Measuring this way reads every row of the column.
    if (width == kAutoSize || width == kAutoSizeUseHeader) width = AutoColumnWidth(column, width == kAutoSizeUseHeader);
    m_columns[column].m_width = std::max(width, 0);
    // Wider or narrower columns change how far the report scrolls sideways.
    UpdateScrollBar();
    m_header->Refresh();
    Refresh();
    return true;
}

bool CListCtrlEx::SetColumnWidthByUser(int column, int width)
{
    if (!SetColumnWidth(column, width)) return false;
    // Marked only once the width has been accepted. From then on FitColumnsToContents leaves the
    // column alone, which is the difference from calling SetColumnWidth directly.
    m_state.MarkSizedByUser(column);
    return true;
}

void CListCtrlEx::FitColumnsToContents()
{
    if (m_listView) return;
    std::vector<bool> fitted(m_columns.size());
    for (int column = 0; column < GetColumnCount(); ++column)
        fitted[column] = m_columns[column].m_width > 0 && !m_state.IsSizedByUser(column);
    // Columns of width 0 stay hidden and columns sized by the user keep their width. When that
    // leaves nothing to fit, the method returns before a single row is read.
    if (std::find(fitted.begin(), fitted.end(), true) == fitted.end()) return;
    const int first = m_fitsAllRows ? 0 : m_top;
    // Without m_fitsAllRows only the rows in view are measured, plus one that may show partly at
    // the bottom. With m_top 10, 20 visible rows and 100 items the range is 10 up to but not
    // including 31.
    const int end = m_fitsAllRows ? m_count : std::min(m_count, m_top + GetVisibleRowCount() + 1);
    const std::vector<int> content = ContentWidths(fitted, first, end);
    for (int column = 0; column < GetColumnCount(); ++column) {
        if (!fitted[column]) continue;
        // A short list's columns show whole, scrolling sideways in a narrow window.
        const int width = m_fitsAllRows
            ? std::max(m_columns[column].m_designWidth, content[column])
            : FittedColumnWidth(m_columns[column].m_designWidth, content[column], GetClientSize().x);
        if (width != m_columns[column].m_width) SetColumnWidth(column, width);
    }
}

void CListCtrlEx::FitColumnsOnResize(bool allRows)
{
    // Call this once per list, as each call binds another size handler. Skipping the event lets
    // the constructor's own size handler run as well. The flag also turns on the refitting in
    // OnSortMarkMoved.
    m_fitsColumns = true;
    m_fitsAllRows = allRows;
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        FitColumnsToContents();
    });
}

void CListCtrlEx::OnSortMarkMoved(int previous)
{
    // TitleWidth leaves room for the arrow on the sorted column, so moving the mark changes what
    // two columns need. A click that only reverses the direction changes no width, and with
    // m_keepsWidthsOnSort every title has that room already.
    if (m_fitsColumns && !m_keepsWidthsOnSort && previous != m_state.GetSortColumn()) FitColumnsToContents();
}

bool CListCtrlEx::SetColumnOrder(const std::vector<int32_t>& order)
{
    if (!m_state.SetOrder(order)) return false;
    m_header->Refresh();
    Refresh();
    return true;
}

int CListCtrlEx::GetColumnLeft(int column) const
{
    // Walks the columns in shown order, not index order. With widths 50, 80 and 60 for columns 0,
    // 1 and 2, order 2, 0, 1 and a scroll of 10, column 1 starts at -10 + 60 + 50 = 100. A column
    // missing from the order gets the right end of the last one.
    int x = -m_scrollX;
    for (const int32_t shown : m_state.GetOrder()) {
        if (shown == column) return x;
        x += GetColumnWidth(shown);
    }
    return x;
}

int CListCtrlEx::ColumnAtX(int x) const
{
    int left = -m_scrollX;
    for (const int32_t column : m_state.GetOrder()) {
        const int width = GetColumnWidth(column);
        // Each column owns its left edge but not its right one, so a point on a border belongs to
        // the column after it. Hidden columns cannot be hit, and a point past the last column
        // gives -1.
        if (width > 0 && x >= left && x < left + width) return column;
        left += width;
    }
    return -1;
}

int CListCtrlEx::AutoColumnWidth(int column, bool withTitle) const
{
    wxClientDC dc(const_cast<CListCtrlEx*>(this));
    dc.SetFont(GetFont());
    int widest = 0;
    for (int row = 0; row < m_count; ++row)
        widest = std::max(widest, CellWidth(dc, GetCell(row, column)));
    widest += 2 * CellMargin();
    // A title's width holds the header's own margins.
    return withTitle ? std::max(widest, TitleWidth(dc, column)) : widest;
}

std::vector<int> CListCtrlEx::ContentWidths(const std::vector<bool>& columns, int first, int end) const
{
    wxClientDC dc(const_cast<CListCtrlEx*>(this));
    dc.SetFont(GetFont());
    // Columns that were not asked for stay at 0 in the result. The others start from
    // WidestCellText, where that gives a text, and can only grow as rows from first up to but not
    // including end are read.
    std::vector<int> widest(columns.size(), 0);
    // A column may know its widest text without reading every row.
    for (size_t column = 0; column < columns.size(); ++column) {
        if (!columns[column]) continue;
        const std::wstring known = WidestCellText(static_cast<int>(column));
        if (!known.empty()) widest[column] = dc.GetTextExtent(wxString(known)).x;
    }
    // Row by row: a list reading its rows from a file reads each once.
    for (int row = first; row < end; ++row)
        for (size_t column = 0; column < columns.size(); ++column)
            if (columns[column])
                widest[column] = std::max(widest[column], CellWidth(dc, GetCell(row, static_cast<int>(column))));
    // A title's width holds the header's own margins.
    for (size_t column = 0; column < columns.size(); ++column)
        if (columns[column])
            widest[column] = std::max(widest[column] + 2 * CellMargin(), TitleWidth(dc, static_cast<int>(column)));
    return widest;
}

int CListCtrlEx::CellWidth(wxDC& dc, const CListCell& cell) const
{
    if (cell.m_font) dc.SetFont(*cell.m_font);
    int width = dc.GetTextExtent(wxString(cell.m_text)).x;
    // The caller measures many cells with one DC, so the list's font is put back after a cell with
    // its own font. Otherwise the following cells would be measured in the wrong font.
    if (cell.m_font) dc.SetFont(GetFont());
    if (cell.m_image >= 0 && m_images != nullptr) width += m_images->GetSize().x + CellMargin();
    // A check box is drawn slightly smaller than the row is high and is followed by a margin, so a
    // row height is set aside for it.
    if (cell.m_check >= 0) width += GetRowHeight();
    return width;
}

int CListCtrlEx::TitleWidth(wxDC& dc, int column) const
{
    const int title = dc.GetTextExtent(wxString(m_columns.at(column).m_title)).x;
    // Half the header's height is kept for the sort arrow: on the sorted column alone, or on every
    // column when widths must not change as the sort moves.
    const bool arrowRoom = m_keepsWidthsOnSort || column == m_state.GetSortColumn();
    const int arrow = arrowRoom ? m_header->GetClientSize().y / 2 : 0;
    return title + 2 * HeaderTextMargin(ScreenDpiX()) + arrow;
}

void CListCtrlEx::LoadState(const CSettingsStore& store)
{
    m_state.LoadState(store);
    ApplyColumnState();
}

void CListCtrlEx::SaveState(CSettingsStore& store) const
{
    std::vector<int32_t> widths;
    // Widths are stored by column index, whatever order the columns are shown in. ApplyColumnState
    // reads them back the same way.
    for (const Column& column : m_columns)
        widths.push_back(column.m_width);
    m_state.SaveState(store, widths);
}

void CListCtrlEx::ApplyColumnState()
{
    // SetColumnWidth fails at the first index without a column, which ends the loop. Saved widths
    // beyond the present columns are therefore ignored.
    for (size_t column = 0; column < m_state.GetWidths().size(); ++column)
        if (!SetColumnWidth(static_cast<int>(column), m_state.GetWidths()[column])) break;
    m_header->Refresh();
    Refresh();
}

int CListCtrlEx::GetHeaderHeight() const { return m_header->IsShown() ? m_header->GetSize().y : 0; }

void CListCtrlEx::LayOutHeader() { m_header->SetSize(0, 0, GetClientSize().x, GetCharHeight() + ScaleY(8)); }

// ---- rows

void CListCtrlEx::SetItemCount(int count)
{
    m_count = std::max(count, 0);
    // A selection past the new end is dropped without a selected event, so whoever shortens the
    // list must update what depends on it. Going from 10 items to 5 with row 7 selected leaves -1.
    // The new count has to be set first, as the clamps below use it.
    if (m_selection >= m_count) m_selection = -1;
    m_top = std::clamp(m_top, 0, std::max(m_count - GetVisibleRowCount(), 0));
    m_firstListColumn = ClampedFirstListColumn();
    UpdateScrollBar();
    Refresh();
}

// Derived lists supply their rows by overriding this. It is called again for each paint and each
// measurement, so it should be quick, and its answer must match the count given to SetItemCount.
CListCell CListCtrlEx::GetCell(int, int) const { return {}; }

// An override that returns true has drawn the whole row itself, and Render then skips the cells.
// The row's background is already painted when this is called.
bool CListCtrlEx::DrawRow(wxDC&, int, const wxRect&, bool) { return false; }

int CListCtrlEx::GetRowHeight() const
{
    const wxFont font = GetFont();
    // The height is asked for on nearly every layout step, so the character height is kept until
    // the font changes. Images can make the row taller: a text height of 16 plus 4 gives 20, while
    // 24 pixel images give 26.
    if (m_charHeight <= 0 || font != m_measuredFont) {
        m_charHeight = GetCharHeight();
        m_measuredFont = font;
    }
    int height = m_charHeight + ScaleY(4);
    if (m_images != nullptr) height = std::max(height, m_images->GetSize().y + 2);
    return height;
}

int CListCtrlEx::GetVisibleRowCount() const
{
    // Counts whole rows only, and never less than 1 even in a window lower than its header, so
    // paging and scrolling still move.
    return std::max((GetClientSize().y - GetHeaderHeight()) / GetRowHeight(), 1);
}

wxRect CListCtrlEx::GetRowRect(int row) const
{
    if (m_listView) {
        const int rows = GetListViewRows();
        // Items fill a column from top to bottom before the next one starts. With 10 rows per
        // column and m_firstListColumn 1, item 23 lies in column 23 / 10 - 1 = 1 of the window, at
        // row 3. A negative row lands left of the window.
        const int column = (row >= 0 ? row / rows : -1) - m_firstListColumn;
        return {column * m_listColumnWidth, (row >= 0 ? row % rows : 0) * GetRowHeight(), m_listColumnWidth,
                GetRowHeight()};
    }
    // The row starts at -m_scrollX, so the scroll is added to the client width. The background
    // then reaches the window's right edge even when the columns end before it.
    const int width = std::max(GetColumnsWidth(), GetClientSize().x + m_scrollX);
    return {-m_scrollX, GetHeaderHeight() + (row - m_top) * GetRowHeight(), width, GetRowHeight()};
}

wxRect CListCtrlEx::GetCellRect(int row, int column) const
{
    if (m_listView) return column == 0 ? GetRowRect(row) : wxRect();
    const wxRect rowRect = GetRowRect(row);
    return {GetColumnLeft(column), rowRect.y, GetColumnWidth(column), rowRect.height};
}

int CListCtrlEx::RowAtY(int y) const
{
    if (y < GetHeaderHeight()) return -1;
    const int row = m_top + (y - GetHeaderHeight()) / GetRowHeight();
    return row < m_count ? row : -1;
}

void CListCtrlEx::SelectItem(int row)
{
    if (row >= m_count) row = -1;
    // The selected row is brought into view even when it was selected
    // already (a game chosen again after the list scrolled away).
    if (row >= 0) EnsureVisible(row);
    if (row == m_selection) return;
    // The selection is stored before the event is sent, so a handler that asks the list finds the
    // new row. Selecting the same row again sends nothing.
    m_selection = row;
    Refresh();
    SendRowEvent(EVT_LIST_EX_SELECTED, row);
}

void CListCtrlEx::EnsureVisible(int row)
{
    if (row < 0 || row >= m_count) return;
    if (m_listView) {
        const int column = row / GetListViewRows();
        // Moves by the fewest columns that bring the item into view. With 3 columns shown from
        // column 0, an item in column 5 gives clamp(0, 3, 5) = 3, so columns 3 to 5 show. An item
        // already in view moves nothing.
        ScrollToListColumn(std::clamp(m_firstListColumn, column - GetShownListColumns() + 1, column));
        return;
    }
    if (row < m_top)
        ScrollToRow(row);
    else if (row >= m_top + GetVisibleRowCount())
        ScrollToRow(row - GetVisibleRowCount() + 1);
}

void CListCtrlEx::ScrollToRow(int top)
{
    // Callers may pass a target outside the list, such as a negative row or the item count for the
    // end. It is limited here to the last top row that still fills the window.
    top = std::clamp(top, 0, std::max(m_count - GetVisibleRowCount(), 0));
    if (top == m_top) return;
    m_top = top;
    UpdateScrollBar();
    Refresh();
}

int CListCtrlEx::GetColumnsWidth() const
{
    int width = 0;
    for (const Column& column : m_columns)
        width += column.m_width;
    return width;
}

void CListCtrlEx::ScrollToX(int x)
{
    x = std::clamp(x, 0, std::max(GetColumnsWidth() - GetClientSize().x, 0));
    if (x == m_scrollX) return;
    m_scrollX = x;
    UpdateScrollBar();
    m_header->Refresh();
    Refresh();
}

void CListCtrlEx::ScrollToListColumn(int first)
{
    first = std::clamp(first, 0, std::max(GetListViewColumnCount() - GetShownListColumns(), 0));
    if (first == m_firstListColumn) return;
    m_firstListColumn = first;
    UpdateScrollBar();
    Refresh();
}

void CListCtrlEx::UpdateScrollBar()
{
    // The report scrolls by rows, the list view by its columns.
    if (m_listView) {
        SetScrollbar(wxVERTICAL, 0, 0, 0);
        // Showing or hiding the bar changes the height, and with it the items
        // a column holds: the second pass sets the bar for the new height.
        for (int pass = 0; pass < 2; ++pass) {
            m_firstListColumn = ClampedFirstListColumn();
            SetScrollbar(wxHORIZONTAL, m_firstListColumn, GetShownListColumns(), GetListViewColumnCount());
        }
    } else {
        // Columns wider than the window scroll sideways, in pixels.
        const int width = GetColumnsWidth();
        const int client = GetClientSize().x;
        // Narrower columns or a wider window can leave the scroll past the end. With 500 pixels of
        // columns scrolled by 200, widening the window from 300 to 400 pulls the scroll back to
        // 100. The horizontal bar is set before the vertical one because it takes height, and the
        // visible row count is read after it.
        m_scrollX = std::clamp(m_scrollX, 0, std::max(width - client, 0));
        if (width > client)
            SetScrollbar(wxHORIZONTAL, m_scrollX, client, width);
        else
            SetScrollbar(wxHORIZONTAL, 0, 0, 0);
        SetScrollbar(wxVERTICAL, m_top, GetVisibleRowCount(), m_count);
    }
}

void CListCtrlEx::OnScroll(wxScrollWinEvent& event)
{
    const bool columns = event.GetOrientation() == wxHORIZONTAL;
    if (columns && !m_listView) {
        ScrollReportSideways(event);
        return;
    }
    // The list view scrolls only sideways and the report's rows only up and down, so the other
    // orientation is ignored. Thumb events keep the position the event carries, and the targets
    // worked out below may run past either end, as the ScrollTo methods clamp them.
    if (columns != m_listView) return;
    const int position = columns ? m_firstListColumn : m_top;
    const int page = columns ? GetShownListColumns() : GetVisibleRowCount();
    const wxEventType type = event.GetEventType();
    int target = event.GetPosition();
    if (type == wxEVT_SCROLLWIN_TOP)
        target = 0;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        target = columns ? GetListViewColumnCount() : m_count;
    else if (type == wxEVT_SCROLLWIN_LINEUP)
        target = position - 1;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        target = position + 1;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        target = position - page;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        target = position + page;
    if (columns)
        ScrollToListColumn(target);
    else
        ScrollToRow(target);
}

void CListCtrlEx::ScrollReportSideways(const wxScrollWinEvent& event)
{
    const int line = GetCharWidth() * 4;
    // A page is one line short of the window, so some of the old content stays in view. With 8
    // pixel characters and a 300 pixel window, a line is 32 and a page 268.
    const int page = std::max(GetClientSize().x - line, line);
    const wxEventType type = event.GetEventType();
    int target = event.GetPosition();
    if (type == wxEVT_SCROLLWIN_TOP)
        target = 0;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        target = GetColumnsWidth();
    else if (type == wxEVT_SCROLLWIN_LINEUP)
        target = m_scrollX - line;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        target = m_scrollX + line;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        target = m_scrollX - page;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        target = m_scrollX + page;
    ScrollToX(target);
}

void CListCtrlEx::SendRowEvent(const wxEventType& type, int row, long extra)
{
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(row);
    event.SetExtraLong(extra);
    // The event starts at the parent's handler, so a handler bound on the list itself does not see
    // it.
    if (GetParent() != nullptr) GetParent()->GetEventHandler()->ProcessEvent(event);
}

void CListCtrlEx::OnActivate(int row) { SendRowEvent(EVT_LIST_EX_ACTIVATED, row); }

// Only reports the click or key. The check mark comes from GetCell, so the owner has to change its
// data and repaint the list for the mark to change.
void CListCtrlEx::OnCheck(int row, int column) { SendRowEvent(EVT_LIST_EX_CHECKED, row, column); }

void CListCtrlEx::OnColumnClick(int) { }

wxWindow* CListCtrlEx::GetContextMenuOwner() const
{
    // Looks for the nearest ancestor that takes commands, no further up than the enclosing
    // top-level window. If there is none, the direct parent owns the menu, and ShowRowMenu then
    // falls back to NoTarget.
    for (wxWindow* window = GetParent(); window != nullptr; window = window->GetParent()) {
        if (dynamic_cast<CCmdTarget*>(window) != nullptr) return window;
        if (window->IsTopLevel()) break;
    }
    return GetParent();
}

CCmdTarget* CListCtrlEx::GetContextMenuTarget() const { return dynamic_cast<CCmdTarget*>(GetContextMenuOwner()); }

void CListCtrlEx::HandleKey(int keyCode)
{
    if (m_count == 0) return;
    const int page = std::max(GetVisibleRowCount() - 1, 1);
    const int from = std::max(m_selection, 0);
    switch (keyCode) {
    case WXK_LEFT:
    case WXK_RIGHT:
        if (m_listView) {
            // Left and Right jump by a whole column of items, to the same place in the next one.
            // With 10 rows per column, Right goes from item 23 to 33, or to 29 when the list has
            // 30 items.
            const int step = keyCode == WXK_LEFT ? -GetListViewRows() : GetListViewRows();
            SelectItem(std::clamp(from + step, 0, m_count - 1));
        }
        break;
    case WXK_UP: SelectItem(m_selection < 0 ? 0 : std::max(m_selection - 1, 0)); break;
    case WXK_DOWN: SelectItem(m_selection < 0 ? 0 : std::min(m_selection + 1, m_count - 1)); break;
    case WXK_HOME: SelectItem(0); break;
    case WXK_END: SelectItem(m_count - 1); break;
    case WXK_PAGEUP: SelectItem(std::max(from - page, 0)); break;
    case WXK_PAGEDOWN: SelectItem(std::min(from + page, m_count - 1)); break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (m_selection >= 0) OnActivate(m_selection);
        break;
    case WXK_SPACE:
        // Space acts on the first column, by index, whose cell has a check box, and on that one
        // alone.
        if (m_selection >= 0)
            for (int column = 0; column < GetColumnCount(); ++column)
                if (GetCell(m_selection, column).m_check >= 0) {
                    OnCheck(m_selection, column);
                    break;
                }
        break;
    default: break;
    }
}

void CListCtrlEx::HandleClick(const wxPoint& point, bool doubleClick)
{
    const int row = ItemAt(point);
    if (row < 0) return;
    SelectItem(row);
    // The list view shows column 0 only, in columns of items.
    const int column = m_listView ? 0 : ColumnAtX(point.x);
    if (column >= 0 && GetCell(row, column).m_check >= 0) {
        const wxRect cell = GetCellRect(row, column);
        // The area that counts as the check box runs from the cell's left edge over a square of
        // the row's height and one margin. A double click there is swallowed, so it neither checks
        // a second time nor activates the row.
        if (point.x < cell.x + cell.height + CellMargin()) {
            if (!doubleClick) OnCheck(row, column);
            return;
        }
    }
    // Exactly one kind of click activates: the double click normally, the single click when
    // m_oneClick is set. The second click of a pair then does not activate the row again.
    if (doubleClick != m_oneClick) OnActivate(row);
}

void CListCtrlEx::ShowRowMenu(const wxPoint& clientPoint)
{
    const unsigned menuId = GetContextMenuId();
    wxWindow* owner = GetContextMenuOwner();
    if (menuId == 0 || owner == nullptr) return;
    const int row = ItemAt(clientPoint);
    // The row under the pointer is selected first, so the menu's commands act on the row it was
    // opened on. Below the last row the selection stays as it is.
    if (row >= 0) SelectItem(row);
    CCmdTarget* target = GetContextMenuTarget();
    const wxPoint screen = ClientToScreen(clientPoint);
    ShowContextMenu(*owner, target != nullptr ? *target : NoTarget(), menuId, screen.x, screen.y, m_chain);
}

// ---- drawing

wxColour CListCtrlEx::GetAlternateRowColor() const
{
    const CRgbColour blended = talvorn::GetAlternateRowColor(ToRgb(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)),
                                                             ToRgb(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    return wxColour(blended.r, blended.g, blended.b);
}

void CListCtrlEx::DrawCell(wxDC& dc, const CListCell& cell, const wxRect& rect, bool right, bool selected,
                           const wxColour& background)
{
    // A cell with a colour is a plain swatch: its check box, image and text are not drawn.
    if (cell.m_colour) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(*cell.m_colour));
        dc.DrawRectangle(wxRect(rect).Deflate(2));
        return;
    }
    int x = rect.x + CellMargin();
    if (cell.m_check >= 0) {
        const int side = std::min(rect.height - 2, rect.width - 2);
        const wxRect box(x, rect.y + (rect.height - side) / 2, side, side);
        wxRendererNative::Get().DrawCheckBox(this, dc, box, cell.m_check > 0 ? int{wxCONTROL_CHECKED} : 0);
        x += side + CellMargin();
    }
    if (cell.m_image >= 0 && m_images != nullptr && cell.m_image < m_images->GetImageCount()) {
        const wxSize image = m_images->GetSize();
        m_images->Draw(cell.m_image, dc, x, rect.y + (rect.height - image.y) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
        x += image.x + CellMargin();
    }
    if (cell.m_text.empty()) return;
    const wxFont font = cell.m_font ? *cell.m_font : GetFont();
    dc.SetFont(font);
    // A cell's own colour (the book's grey of rarely played moves) and the
    // theme's pairs alike read on the row they are drawn on.
    const wxColour colour = cell.m_textColour
        ? *cell.m_textColour
        : wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT);
    dc.SetTextForeground(ReadableOn(colour, background));
    // GetRight() is the last pixel inside the rectangle, hence the + 1. A cell at x 100 and 50
    // wide, with margins of 4, has its text start at 104 and be 149 - 4 - 104 + 1 = 42 wide. A box
    // or image has already moved x on.
    const wxRect text(x, rect.y, std::max(rect.GetRight() - CellMargin() - x + 1, 0), rect.height);
    wxDCClipper clip(dc, text);
    // Placed as a one-line label centred in the cell. A text too wide for its
    // column ends in an ellipsis and shows its start, also when it is
    // right-aligned: clipped on the left, "41.3m" would read "1.3m".
    wxString label(cell.m_text);
    const int top = (text.GetTop() + text.GetBottom() + 1 - LineHeight(dc, font)) / 2;
    // The width cache is keyed by the text alone and holds widths in the list's font, so a cell
    // with its own font is measured directly.
    const int width = cell.m_font ? dc.GetTextExtent(label).x : TextWidth(dc, cell.m_text);
    int left = text.x;
    if (width > text.width)
        label = wxControl::Ellipsize(label, dc, wxELLIPSIZE_END, text.width);
    else if (right)
        left = text.GetRight() + 1 - width;
    dc.DrawText(label, left, top);
}

int CListCtrlEx::TextWidth(wxDC& dc, const std::wstring& text) const
{
    // Measuring lays the text out again, and a paint of a long list draws
    // hundreds of cells: each text is measured once while it is shown.
    constexpr size_t kMostWidthsKept = 4096;
    if (m_textWidths.size() >= kMostWidthsKept) m_textWidths.clear();
    // A new text is entered with width 0 and measured at once, so one lookup serves both cases.
    // The DC must have the list's font set.
    const auto [found, added] = m_textWidths.try_emplace(text, 0);
    if (added) found->second = dc.GetTextExtent(wxString(text)).x;
    return found->second;
}

int CListCtrlEx::LineHeight(wxDC& dc, const wxFont& font) const
{
    if (m_lineHeight <= 0 || font != m_lineFont) {
        m_lineHeight = dc.GetTextExtent(wxS("Xg")).y;
        m_lineFont = font;
    }
    return m_lineHeight;
}

// ---- list view

void CListCtrlEx::SetListView(bool on, int columnWidth)
{
    m_listView = on;
    // At least 1, because ItemAt and RenderListView divide by this width.
    m_listColumnWidth = std::max(columnWidth, 1);
    m_firstListColumn = 0;
    // The keys stay in the list when the header they were in goes.
    if (on && m_header->HasKeys()) SetFocus();
    m_header->Show(on ? false : m_headerShown);
    // Done after the header is shown again, since the header takes height and so changes how many
    // rows fit.
    if (!on) m_top = std::clamp(m_top, 0, std::max(m_count - GetVisibleRowCount(), 0));
    UpdateScrollBar();
    Refresh();
}

// The header is hidden in this mode, so the whole client height is shared out among the rows.
int CListCtrlEx::GetListViewRows() const { return std::max(GetClientSize().y / GetRowHeight(), 1); }

int CListCtrlEx::GetListViewColumnCount() const
{
    const int rows = GetListViewRows();
    // Rounds up so that a partly filled last column counts: 23 items at 10 rows give 32 / 10 = 3.
    // An empty list has 0 columns.
    return (m_count + rows - 1) / rows;
}

int CListCtrlEx::GetShownListColumns() const { return std::max(GetClientSize().x / std::max(m_listColumnWidth, 1), 1); }

int CListCtrlEx::ClampedFirstListColumn() const
{
    return std::clamp(m_firstListColumn, 0, std::max(GetListViewColumnCount() - GetShownListColumns(), 0));
}

int CListCtrlEx::ItemAt(const wxPoint& point) const
{
    if (!m_listView) return RowAtY(point.y);
    if (point.x < 0 || point.y < 0) return -1;
    const int rows = GetListViewRows();
    const int rowInColumn = point.y / GetRowHeight();
    // The strip below the last whole row belongs to no item. In a window 205 high with rows of 20,
    // y 203 gives row 10 of 10, which would otherwise count as the first item of the next column.
    if (rowInColumn >= rows) return -1;
    const int item = (m_firstListColumn + point.x / m_listColumnWidth) * rows + rowInColumn;
    return item < m_count ? item : -1;
}

void CListCtrlEx::RenderListView(wxDC& dc)
{
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const int rows = GetListViewRows();
    // One more than the whole columns, for the one cut off at the right edge. A window 250 wide
    // with columns of 100 draws 3 of them.
    const int shown = GetClientSize().x / m_listColumnWidth + 1;
    const int last = std::min(m_count, (m_firstListColumn + shown) * rows);
    for (int item = m_firstListColumn * rows; item < last; ++item) {
        const wxRect rect = GetRowRect(item);
        const bool selected = item == m_selection;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(selected ? highlight : window));
        dc.DrawRectangle(rect);
        DrawCell(dc, GetCell(item, 0), rect, false, selected, selected ? highlight : window);
    }
}

void CListCtrlEx::Render(wxDC& dc, const wxSize& client)
{
    // Line heights are measured on the DC that paints.
    m_lineHeight = 0;
    // Kept widths hold for one font only, so a font change empties the cache before any cell is
    // drawn.
    if (GetFont() != m_textWidthsFont) {
        m_textWidths.clear();
        m_textWidthsFont = GetFont();
    }
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour blended = GetAlternateRowColor();
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(window));
    dc.DrawRectangle(0, 0, client.x, client.y);
    if (m_listView) {
        RenderListView(dc);
        return;
    }
    // One row more than fits whole, so that the row cut off at the bottom is painted too.
    const int last = std::min(m_count, m_top + GetVisibleRowCount() + 1);
    for (int row = m_top; row < last; ++row) {
        const wxRect rect = GetRowRect(row);
        const bool selected = row == m_selection;
        dc.SetPen(*wxTRANSPARENT_PEN);
        const wxColour& background = selected ? highlight : (IsBlendedRow(row) ? blended : window);
        dc.SetBrush(wxBrush(background));
        dc.DrawRectangle(rect);
        if (DrawRow(dc, row, rect, selected)) continue;
        for (const int32_t column : m_state.GetOrder()) {
            const wxRect cell = GetCellRect(row, column);
            // Hidden columns are passed over before GetCell is asked for their contents.
            if (cell.width <= 0) continue;
            DrawCell(dc, GetCell(row, column), cell, m_columns[column].m_right, selected, background);
        }
    }
}

} // namespace talvorn
