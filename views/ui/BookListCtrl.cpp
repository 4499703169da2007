/*
 * Shows the rows of a book list model and passes activated rows and title clicks back to it. Cell
 * text, text colour and sort order are read from the model, which in turn reports changed rows and
 * selections through two callbacks installed by the constructor. Stored columns are applied only
 * in the report view, so loading them in list view leaves that step to the first switch.
 */
#include "views/ui/BookListCtrl.h"

#include "core/util/StringTable.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/ColorRef.h"
#include "widgets/ui/SortHeaderCtrl.h"

namespace talvorn {

namespace {

// Column titles (string ids).
constexpr unsigned kColumnTitles[kBookColumnCount] = {357, 358, 359, 360, 378, 379};

} // namespace

CBookListCtrl::CBookListCtrl(wxWindow* parent, wxWindowID id, CBookListModel& model, const CResourceChain& chain)
    : CListCtrlEx(parent, id, L"BookList", wxDefaultPosition, wxDefaultSize, true, chain), m_model(model)
{
    // The columns start as wide as their titles and fit the moves shown;
    // Year and W/D/L(%) start hidden.
    for (int column = 0; column < kBookColumnCount; ++column)
        InsertColumn(LoadResourceString(kColumnTitles[column]), column < kBookColumnYear ? kAutoSizeUseHeader : 0,
                     column > 0);
    ResetColumnState(kBookColumnCount);
    SetOneClickActivation(true);
    // A position's book moves are few: every one fits.
    FitColumnsOnResize(true);
    m_model.SetSortState(kBookColumnGames, false);
    ShowSortState();
    m_model.m_onRowsChanged = [this] {
        SetItemCount(m_model.GetRowCount());
        FitColumnsToContents();
        Refresh();
    };
    m_model.m_onSelect = [this](int row) { SelectItem(row); };
    // The row menu belongs to the pane that has the focus.
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& event) {
        SetFocus();
        event.Skip();
    });
}

CBookListCtrl::~CBookListCtrl()
{
    // The model is only referenced here and can outlive the list. Both callbacks hold this list's
    // pointer, so a row change after its destruction would otherwise call into a dead window.
    m_model.m_onRowsChanged = nullptr;
    m_model.m_onSelect = nullptr;
}

void CBookListCtrl::LoadColumns(const CSettingsStore& store)
{
    ColumnState().LoadState(store);
    if (!IsListView()) {
        ApplyColumnState();
        m_columnsPending = false;
    }
    // A negative column means that no sort was stored; the descending sort on the games column
    // from the constructor then stays.
    if (ColumnState().GetSortColumn() >= 0)
        m_model.SetSortState(ColumnState().GetSortColumn(), ColumnState().IsAscending());
    ShowSortState();
}

void CBookListCtrl::SetStatisticsView(bool statistics)
{
    // The list is emptied before the view changes, and the count is not restored here: rows come
    // back when the model next calls m_onRowsChanged.
    SetItemCount(0);
    SetListView(!statistics, ScaleX(70));
    if (statistics && m_columnsPending) {
        m_columnsPending = false;
        ApplyColumnState();
    }
    if (statistics) FitColumnsToContents();
}

void CBookListCtrl::ShowSortState() { GetHeader().SetSortColumn(m_model.GetSortColumn(), m_model.IsSortAscending()); }

CListCell CBookListCtrl::GetCell(int row, int column) const
{
    CListCell cell;
    cell.m_text = m_model.GetCellText(row, column);
    if (const std::optional<uint32_t> colour = m_model.GetCellColour(row, column))
        cell.m_textColour = ToWxColour(*colour);
    return cell;
}

void CBookListCtrl::OnActivate(int row) { m_model.PlayRow(row); }

void CBookListCtrl::OnColumnClick(int column)
{
    m_model.OnColumnClick(column);
    // The model decides the new column and direction, so the header arrow is read back from it
    // afterwards.
    ShowSortState();
}

} // namespace talvorn
