/*
 * Lets the user open a game database, filter and sort its games and pick one. CDBDialogState owns
 * the database, and the game list moves back and forth: ShowState hands it to the list control's
 * model, ReturnGameList takes it back. Whatever replaces the database or the list runs through
 * Change, which detaches the model, makes the change and shows the result, so the model does not
 * keep a pointer to a database that is gone. A timer and the window's activation look for changes
 * made to the file from outside, and Ask returns the whole state to the caller.
 */
#include "dialogs/ui/DBDialog.h"

#include "widgets/ui/MessageBox.h"
#include "dialogs/ui/DBFilterSheet.h"
#include "dialogs/ui/DataDialogControls.h"
#include "databases/FileFormats.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"
#include "widgets/ui/AutoBoldButton.h"
#include "widgets/ui/DialogHeader.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/RecentsComboBox.h"
#include "widgets/ui/SortHeaderCtrl.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <exception>

namespace talvorn {

CDBDialog::CDBDialog(wxWindow* parent, CSettingsStore& settings, CGamesDialogState input, CDBDialogState::Opener open,
                     CDBDialogState::PositionSource position, ErrorDisplay showError, const CResourceChain& chain)
    : CHeaderDialog(parent, kDBDialogTemplate, L"DB_DIALOG", chain), m_settings(settings), m_open(std::move(open)),
      m_state(std::move(position)), m_notifier(input.m_notifier), m_nSelected(input.m_gameNumber),
      m_showError(std::move(showError))
{
    KeepSize(settings, L"DBDialog");
    // Without a display of the caller's, errors appear in a message box over this dialog.
    if (!m_showError) {
        m_showError = [this](const std::wstring& message) {
            ShowMessageBox(wxString(message), GetTitle(), wxOK | wxICON_EXCLAMATION, this);
        };
    }
    OnCommand(ID_OPEN_DATABASE, [this](unsigned) { OnOpenFile(); });
    OnCommand(ID_FILTER, [this](unsigned) { OnFilter(); });
    OnCommand(ID_FILTER_OFF, [this](unsigned) { Change([this] { return m_state.ClearFilter(); }); });
    for (int command : {ID_QUICK_FILTER_WHITE, ID_QUICK_FILTER_BLACK, ID_FILTER_BY_PLAYERS, ID_QUICK_FILTER_EVENT})
        OnCommand(static_cast<unsigned>(command), [this](unsigned id) { OnQuickFilter(static_cast<int>(id)); });
    for (int command : {ID_OPEN_DATABASE, ID_FILTER, ID_FILTER_OFF, ID_QUICK_FILTER_WHITE, ID_QUICK_FILTER_BLACK,
                        ID_FILTER_BY_PLAYERS, ID_QUICK_FILTER_EVENT}) {
        // Each update asks the state again, with the selected game's header or null, so the
        // buttons follow the selection and the database. The filter button stays pressed while a
        // filter is in force.
        OnUpdate(static_cast<unsigned>(command), [this](CCmdUI& ui) {
            CGameHeader header;
            const bool selected = SelectedHeader(header);
            ui.Enable(m_state.CommandState(static_cast<int>(ui.m_nID), selected ? &header : nullptr) == 1);
            if (ui.m_nID == ID_FILTER) ui.SetCheck(m_state.IsFilterInForce() ? 1 : 0);
        });
    }
    Bind(EVT_RECENT_CHOSEN, [this](wxCommandEvent& event) {
        const std::wstring path = event.GetString().ToStdWstring();
        // Choosing the database already open does nothing, which spares the filter and the
        // selection.
        if (m_state.IsOtherDatabase(path)) OpenDatabase(path);
    });
    // ShowState passes over controls that do not exist yet and leaves the list in the state;
    // OnInitDialog calls it again once they are there.
    SetDatabase(std::move(input.m_database), std::move(input.m_list), input.m_filter, input.m_order);
    m_followTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FollowOutsideChanges(); });
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        // Skip lets the toolkit do its own work on activation as well.
        event.Skip();
        if (event.GetActive()) FollowOutsideChanges();
    });
}

CDBDialog::~CDBDialog()
{
    // The timer's handler uses the state and the list, so it stops before either is torn down.
    m_followTimer.Stop();
    // The list is still there: its children go after this.
    SaveColumns();
}

void CDBDialog::BindControls(CControlBindings& bindings)
{
    CHeaderDialog::BindControls(bindings);
    bindings.Bind(kDBDialogGamesList, [this](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
        // The owner window deletes the list as its child; m_list only points to it. The callbacks
        // capture this dialog, which outlives its children's use of them.
        m_list = new CChessDBList(&owner, item.m_id, m_settings, rect.GetPosition(), rect.GetSize(), m_chain);
        m_list->Model().SetListener(this);
        m_list->Model().SetNotifier(m_notifier);
        m_list->SetErrorDisplay([this](const std::wstring& message) {
            if (m_showError) m_showError(message);
        });
        m_list->SetRowCountFollower([this](int rows) { ShowListedCount(rows); });
        return m_list;
    });
    bindings.Bind(kDBDialogRecents, [this](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
        m_recents = new CRecentsComboBox(&owner, item.m_id, m_settings, kDBDialogRecentsKey, kDBDialogRecentsCount,
                                         rect.GetPosition(), rect.GetSize());
        return m_recents;
    });
    // The ".." button carries its command, above the ids wx takes.
    bindings.Bind(ID_OPEN_DATABASE, [](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
        return new CAutoBoldButton(&owner, WxIdFromCommand(ID_OPEN_DATABASE), wxString(item.m_text), rect.GetPosition(),
                                   rect.GetSize());
    });
}

bool CDBDialog::OnInitDialog()
{
    if (m_list != nullptr) m_list->LoadState(m_settings);
    CHeaderDialog::OnInitDialog();
    // The plain title is kept before a count is added. ShowListedCount builds the label from it
    // anew; building on the label itself would pile up the counts.
    if (CDialogHeader* header = GetHeader()) m_title = header->GetLabel().ToStdWstring();
    if (m_list != nullptr) SetLargeFont(*m_list);
    if (m_recents != nullptr) SetLargeFont(*m_recents);
    SnapChildWindowsToGrid(ControlArea());
    CreateToolBar(kDBDialogToolBar, kDBDialogBitmap);
    ShowState();
    if (m_list != nullptr) {
        // The game can be selected only after ShowState has given the model its list.
        m_list->Model().SelectGameNumber(m_nSelected);
        m_list->SetFocus();
    }
    LayOut();
    UpdateToolBarCmdUI();
    m_followTimer.Start(kFollowMs);
    return true;
}

void CDBDialog::FollowOutsideChanges()
{
    CGameDatabase* database = m_state.GetDatabase();
    // Nothing is looked for unless the model shows the state's own database. While Change has the
    // list detached, a timer tick thus leaves both alone.
    if (database == nullptr || m_list == nullptr || m_list->Model().GetDatabase() != database) return;
    OutsideChange change = OutsideChange::None;
    try {
        change = database->CheckForOutsideChanges();
    } catch (const std::exception&) {
        // The file cannot be read now: the list stays as it is, and the
        // next look, or the next command on it, tries again.
        return;
    }
    if (change == OutsideChange::GamesAdded) {
        // Added games leave the numbers already listed valid, so the model refreshes in place and
        // the list need not be made again.
        m_list->Model().RefreshAfterChange();
    } else if (change == OutsideChange::ReadAgain) {
        // The numbers listed may name other games now: all of them, as read.
        Change([this] {
            CHeaderSearchMask filter = m_state.GetFilter();
            // The criteria are handed back switched off, and the null list drops the old game
            // numbers.
            filter.m_enabled = false;
            m_state.SetDatabase(m_state.TakeDatabase(), nullptr, filter);
            return std::wstring();
        });
    }
}

void CDBDialog::SetDatabase(std::unique_ptr<CGameDatabase> database, std::unique_ptr<CGameIndexList> list,
                            const CHeaderSearchMask& filter, CGamesListOrder order)
{
    // The model borrows the database by plain pointer, so it lets go before the state replaces,
    // and so destroys, the old one.
    if (m_list != nullptr) m_list->Model().SetDatabase(nullptr);
    m_state.SetDatabase(std::move(database), std::move(list), filter, order);
    ShowState();
}

void CDBDialog::OnOpenGame(int gameNumber)
{
    // Opening a game from the list ends the dialog as OK does, with this game as the answer.
    m_nSelected = gameNumber;
    EndModal(wxID_OK);
}

bool CDBDialog::OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe)
{
    // The list is asked first; what it does not handle goes to the dialog's own commands.
    if (m_list != nullptr && m_list->OnCmdMsg(id, code, ui, probe)) return true;
    return CHeaderDialog::OnCmdMsg(id, code, ui, probe);
}

void CDBDialog::ReturnGameList()
{
    if (m_list == nullptr) return;
    // Without a database the model shows an empty stand-in of its own.
    const bool held = m_list->Model().GetDatabase() != nullptr;
    const CGamesListOrder order{m_list->Model().GetSortColumn(), m_list->Model().IsSortAscending()};
    std::unique_ptr<CGameIndexList> shown = m_list->Model().TakeGameList();
    m_list->Model().SetDatabase(nullptr);
    if (held) m_state.SetGameList(std::move(shown), order);
}

// The constructor moved the database and list out of the caller's state, so they are put back
// after Cancel too; without that the caller would lose them. The return value alone tells whether
// a game was chosen.
bool CDBDialog::Ask(CGamesDialogState& state)
{
    const bool chosen = ShowModal() == wxID_OK;
    // The list goes back to the state first, which gives its order.
    state.m_list = TakeGameList();
    state.m_order = m_state.GetOrder();
    state.m_database = m_state.TakeDatabase();
    state.m_filter = m_state.GetFilter();
    state.m_gameNumber = m_nSelected;
    return chosen;
}

std::unique_ptr<CGameIndexList> CDBDialog::TakeGameList()
{
    ReturnGameList();
    return m_state.TakeGameList();
}

void CDBDialog::ShowListedCount(int rows)
{
    CDialogHeader* header = GetHeader();
    if (header == nullptr || !m_title) return;
    const std::wstring listed = m_state.DescribeListedGames(rows);
    // A title "Games" with the description "12" reads "Games: 12"; an empty description leaves the
    // plain title.
    header->SetLabel(listed.empty() ? *m_title : *m_title + L": " + listed);
}

void CDBDialog::SaveColumns()
{
    if (m_list != nullptr) m_list->SaveState(m_settings);
}

void CDBDialog::ShowState()
{
    if (m_list != nullptr) {
        const CGamesListOrder order = m_state.GetOrder();
        // The list moves out of the state here. Before the next ShowState it has to be returned or
        // replaced, or there would be none left to show.
        m_list->Model().SetDatabase(m_state.GetDatabase(), m_state.TakeGameList());
        if (m_list->Model().GetDatabase() != nullptr) m_list->Model().MarkSortColumn(order.m_column, order.m_ascending);
    }
    if (m_recents != nullptr && m_state.GetDatabase() != nullptr && !m_state.GetPath().empty())
        m_recents->SetText(m_state.GetPath());
    if (m_list != nullptr) UpdateToolBarCmdUI();
}

// The change returns an error text, empty on success. The selection is restored when keepSelection
// is set, and after a failure in either case, since the old games are then shown again.
void CDBDialog::Change(const std::function<std::wstring()>& change, bool keepSelection)
{
    std::wstring error;
    {
        wxBusyCursor wait;
        // The list lets go of the shown list and database before the change
        // may replace them; the selected game stays selected when listed.
        const int selected = m_list != nullptr ? m_list->Model().GetSelectedGameNumber() : -1;
        // The list goes back to the state with its order and comes back
        // in the state's: a search's in game order, a failed change's as it
        // was sorted.
        ReturnGameList();
        error = change();
        ShowState();
        if (m_list != nullptr && (keepSelection || !error.empty())) m_list->Model().SelectGameNumber(selected);
    }
    // The message waits until the block has ended: the busy cursor is gone and the list is shown
    // again behind it.
    if (!error.empty() && m_showError) m_showError(error);
}

void CDBDialog::OpenDatabase(const std::wstring& path)
{
    if (path.empty()) return;
    Change(
        [this, &path] {
            std::wstring error = m_state.OpenDatabase(path, m_open);
            // The old game number means nothing in the new database; after a failed opening it
            // stays.
            if (error.empty()) m_nSelected = -1;
            return error;
        },
        false);
}

void CDBDialog::OnOpenFile()
{
    CFileDialogEx dialog(L"LoadDBDialog", false, GetDatabaseFileFilter(true, false), this, m_settings, m_chain);
    if (dialog.DoModal() == wxID_OK) OpenDatabase(dialog.GetPathName());
}

void CDBDialog::OnFilter()
{
    // The command works as a switch: with a filter in force it goes through PressFilter and no
    // sheet opens; otherwise the sheet starts from the state's criteria, and Cancel there changes
    // nothing.
    if (m_state.IsFilterInForce()) {
        Change([this] {
            bool switchedOff = false;
            return m_state.PressFilter(switchedOff);
        });
        return;
    }
    const std::optional<CHeaderSearchMask> filter =
        CDBFilterSheet(this, m_settings, m_state.GetFilter(), m_state.GetDatabase(),
                       IsOnlineDatabaseUrl(m_state.GetPath()), m_chain)
            .Ask();
    if (!filter) return;
    Change([this, &filter] { return m_state.AcceptSheetFilter(*filter); });
}

void CDBDialog::OnQuickFilter(int command)
{
    // The header is copied and the mask made from it before Change, which takes the list and its
    // selection away.
    CGameHeader header;
    if (!SelectedHeader(header)) return;
    const std::optional<CHeaderSearchMask> mask = CDBDialogState::QuickFilter(command, header);
    if (mask) Change([this, &mask] { return m_state.ApplyFilter(*mask); });
}

bool CDBDialog::SelectedHeader(CGameHeader& header) const
{
    if (m_list == nullptr) return false;
    try {
        return m_list->Model().GetSelectedHeader(header);
    } catch (const std::exception&) {
        // A header that cannot be read counts as no selection, so an update of the toolbar does
        // not fail with an exception.
        return false;
    }
}

bool CDBDialog::DoDataExchange(bool save)
{
    // There is nothing to do on loading, as OnInitDialog selects the game itself. Without a list
    // the answer is -1.
    if (save) m_nSelected = m_list != nullptr ? m_list->Model().GetSelectedGameNumber() : -1;
    return true;
}

void CDBDialog::LayOut()
{
    if (!IsLaidOutOnScreen(*this)) return;
    if (CDialogHeader* header = GetHeader()) StretchToParentRight(*header, 0);
    if (m_list != nullptr) {
        // A few games at least; lower than that the dialog scrolls.
        StretchToParentRightBottom(*m_list, 0, 0);
        KeepAtLeastHigh(*m_list, ScaleY(96));
    }
    wxWindow* open = FindWindow(WxIdFromCommand(ID_OPEN_DATABASE));
    if (open == nullptr) return;
    const int dpi = ScreenDpiX();
    // The right margin grows with the screen: at 96 dpi (96 + 6) * 8 / 96 gives 8 pixels, at 144
    // dpi 12. The button moves first, because the recents box is then stretched to end 4 pixels
    // (at 96 dpi) before its left edge.
    open->Move(ControlArea().GetClientSize().x - (dpi + 6) * 8 / 96 - open->GetSize().x, open->GetPosition().y);
    if (m_recents != nullptr) StretchRightToWindowLeft(*m_recents, *open, (dpi + 12) * 4 / 96);
}

} // namespace talvorn
