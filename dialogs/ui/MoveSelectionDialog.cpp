/*
 * Shows legal moves as a list with check boxes and answers the ticked ones. The moves and their
 * ticks live in a form that the dialog holds first and copies into the list when the list is
 * created. From then on ActiveForm() means the list's copy, and an accepted OK copies it back for
 * Ask() to read. Toolbar commands reach the list before the dialog, and a changed tick updates the
 * toolbar and the OK button.
 */
#include "dialogs/ui/MoveSelectionDialog.h"

#include "dialogs/ui/DataDialogControls.h"
#include "core/util/StringTable.h"
#include "platform/ScreenMetrics.h"
#include "widgets/ui/DialogHeader.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/ModalAnswer.h"

#include <wx/button.h>

namespace talvorn {

CMoveSelectionList::CMoveSelectionList(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : CListCtrlEx(parent, id, nullptr, position, size, false)
{
    const std::wstring& title = LoadResourceString(kMoveSelectionColumnTitle);
    InsertColumn(title.empty() ? std::wstring(L"Moves") : title, ColumnWidth());
    // Items in columns without a header, filling down then right.
    SetListView(true, ColumnWidth());
    // FillRows formats the moves with this formatter, so its letters and symbols are loaded before
    // any row is filled.
    m_formatter.LoadPieceLetters();
    m_formatter.LoadSymbols();
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        SetColumnWidth(0, ColumnWidth());
    });
    // One handler serves the three commands because the form tells them apart by id. Repainting is
    // enough afterwards, since GetCell reads each tick from the form.
    for (int command : {ID_SELECT_ALL_ITEMS, ID_SELECT_NO_ITEMS, ID_INVERT_SELECTION}) {
        OnCommand(static_cast<unsigned>(command), [this](unsigned id) {
            m_form.RunCommand(static_cast<int>(id));
            ShowTicks();
        });
        OnUpdate(static_cast<unsigned>(command),
                 [this](CCmdUI& ui) { ui.Enable(m_form.CommandState(static_cast<int>(ui.m_nID)) == 1); });
    }
}

// Adding 48, half of 96, rounds to the nearest pixel: 96 dpi gives 80, and 110 dpi gives 8848 / 96
// = 92, where plain division would give 91.
int CMoveSelectionList::ColumnWidth() { return (ScreenDpiX() * 80 + 48) / 96; }

void CMoveSelectionList::FillRows()
{
    // The selection is kept by row number and restored only if that row still exists. The texts
    // are rebuilt before the item count is set, so a row the list asks for already has its text.
    const int selected = GetSelection();
    m_texts.clear();
    for (int row = 0; row < m_form.GetRowCount(); ++row)
        m_texts.push_back(m_form.RowText(row, m_formatter));
    SetItemCount(m_form.GetRowCount());
    if (selected >= 0 && selected < GetItemCount()) SelectItem(selected);
    ShowTicks();
}

std::wstring CMoveSelectionList::GetItemText(int row) const
{
    return row >= 0 && row < static_cast<int>(m_texts.size()) ? m_texts[static_cast<size_t>(row)] : std::wstring();
}

CListCell CMoveSelectionList::GetCell(int row, int) const
{
    CListCell cell;
    cell.m_text = GetItemText(row);
    cell.m_check = IsItemChecked(row) ? 1 : 0;
    return cell;
}

void CMoveSelectionList::OnCheck(int row, int column)
{
    if (row < 0 || row >= m_form.GetRowCount()) return;
    // The tick changes before the base call tells the parent, because the dialog's handler then
    // reads the form to enable OK.
    m_form.TickRow(row, !m_form.IsRowTicked(row));
    Refresh();
    CListCtrlEx::OnCheck(row, column);
}

CMoveSelectionDialog::CMoveSelectionDialog(wxWindow* parent, CMoveSelectionForm form, const CResourceChain& chain)
    : CHeaderDialog(parent, kMoveSelectionTemplate, L"MOVE_SELECTION_DIALOG", chain), m_form(std::move(form))
{
    // Ticks change the enabling at once, not only when the program falls idle.
    Bind(EVT_LIST_EX_CHECKED, [this](wxCommandEvent& event) {
        event.Skip();
        UpdateToolBarCmdUI();
    });
}

std::optional<std::vector<ChessMove>> CMoveSelectionDialog::Ask()
{
    // The answer comes from the dialog's own form, which DoDataExchange has refreshed from the
    // list by the time OK is accepted.
    std::optional<std::vector<ChessMove>> moves = AskModal(*this, [this] { return m_form.GetSelected(); });
    // OK is taken only with a ticked move.
    if (moves && moves->empty()) return std::nullopt;
    return moves;
}

void CMoveSelectionDialog::BindControls(CControlBindings& bindings)
{
    CHeaderDialog::BindControls(bindings);
    bindings.Bind(kMoveSelectionList, [this](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
        m_list = new CMoveSelectionList(&owner, item.m_id, rect.GetPosition(), rect.GetSize());
        // This is a copy: ticks made in the list do not reach the dialog's form until
        // DoDataExchange saves. The rows can be filled only once the form is in place.
        m_list->Form() = m_form;
        m_list->FillRows();
        return m_list;
    });
}

bool CMoveSelectionDialog::OnInitDialog()
{
    CHeaderDialog::OnInitDialog();
    if (m_list != nullptr) SetLargeFont(*m_list);
    SnapChildWindowsToGrid(ControlArea());
    CreateToolBar(kMoveSelectionToolBar, kMoveSelectionBitmap);
    LayOut();
    return true;
}

bool CMoveSelectionDialog::DoDataExchange(bool save)
{
    if (!save) return true;
    // An empty selection would lift every restriction rather than search
    // nothing: OK is refused until a move is ticked.
    if (!ActiveForm().CanConfirm()) return false;
    if (m_list != nullptr) m_form = m_list->Form();
    return true;
}

bool CMoveSelectionDialog::OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe)
{
    // The list handles the selection commands itself; whatever it does not take goes on to the
    // dialog.
    if (m_list != nullptr && m_list->OnCmdMsg(id, code, ui, probe)) return true;
    return CHeaderDialog::OnCmdMsg(id, code, ui, probe);
}

void CMoveSelectionDialog::UpdateToolBarCmdUI()
{
    CHeaderDialog::UpdateToolBarCmdUI();
    // OK follows the same CanConfirm test that DoDataExchange applies, so the button and the check
    // agree.
    if (wxButton* ok = GetOkButton()) ok->Enable(ActiveForm().CanConfirm());
}

void CMoveSelectionDialog::LayOut()
{
    if (!IsLaidOutOnScreen(*this)) return;
    if (CDialogHeader* header = GetHeader()) StretchToParentRight(*header, 0);
    if (m_list != nullptr) {
        // A few moves at least; lower than that the dialog scrolls.
        StretchToParentRightBottom(*m_list, 0, 0);
        KeepAtLeastHigh(*m_list, ScaleY(96));
    }
}

} // namespace talvorn
