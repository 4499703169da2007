/*
 * Shows one folder's subfolders and files as sortable rows and reports taps and moves to the
 * parent window as command events. The rows live in m_entries, which is refilled on a refresh,
 * while m_focusName remembers the selected row by name so that it survives reading and sorting.
 * SetFolder reads the folder and renews the file system watcher, whose events lead to a deferred
 * refresh. Moves the list makes itself are announced to the parent; a direct SetFolder call is
 * silent, so its caller must update other controls.
 */
#include "widgets/ui/FileListCtrl.h"

#include "widgets/ui/PathComboBox.h"
#include "widgets/ui/SortHeaderCtrl.h"
#include "core/util/Language.h"
#include "core/util/PathHelpers.h"
#include "core/util/StringTable.h"
#include "platform/CommandTable.h"
#include "platform/FileStatus.h"
#include "platform/ScreenMetrics.h"

#include <wx/artprov.h>
#include <wx/evtloop.h>
#include <wx/fswatcher.h>
#include <wx/utils.h>

namespace talvorn {

wxDEFINE_EVENT(EVT_FILE_ACTIVATED, wxCommandEvent);

namespace {

constexpr int kFolderIcon = 0;
constexpr int kFileIcon = 1;

std::wstring ColumnTitle(unsigned id, const wchar_t* fallback)
{
    const std::wstring& text = LoadResourceString(id);
    return text.empty() ? std::wstring(fallback) : text;
}

bool FolderExists(const std::wstring& folder)
{
    FileStatus status;
    return GetFileStatus(folder.empty() ? std::wstring(L"/") : folder, status) && status.isFolder;
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) { return folder + L"/" + name; }

} // namespace

CFileListCtrl::CFileListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                             const CResourceChain& chain)
    : CListCtrlEx(parent, id, kSettingsName, position, size, true, chain), m_icons(ScaleX(16), ScaleY(16), true, 2),
      m_datePicture(GetUserLocaleString(kLocaleShortDate)), m_timeSeparator(GetUserLocaleString(kLocaleTimeSeparator)),
      m_decimalSeparator(GetUserLocaleString(kLocaleDecimalSeparator))
{
    const wxSize icon(ScaleX(16), ScaleY(16));
    // The order of the two Add calls must match kFolderIcon (0) and kFileIcon (1), which GetCell
    // uses as indexes.
    m_icons.Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_LIST, icon));
    m_icons.Add(wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_LIST, icon));
    SetImageList(&m_icons);
    SetOneClickActivation(true);
    InsertColumns();
    GetHeader().SetSortColumn(kNameColumn, true);
    FitColumnsOnResize();
    OnCommand(ID_FOLDER_UP, [this](unsigned) { Up(); });
    OnUpdate(ID_FOLDER_UP, [this](CCmdUI& ui) { ui.Enable(!m_folder.empty()); });
    Bind(wxEVT_FSWATCHER, [this](wxFileSystemWatcherEvent&) {
        // Many changes at once come as one refresh.
        if (m_changePending) return;
        m_changePending = true;
        // The work waits until the watcher's event has been handled, because OnStorageChanged can
        // destroy the watcher through SetFolder.
        CallAfter([this] {
            m_changePending = false;
            OnStorageChanged();
        });
    });
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        // Idle events are passed on, since wxWidgets does work of its own in them.
        event.Skip();
        // The watcher needs a running event loop; the dialog's begins after
        // the list is made.
        if (!m_watchTried && wxEventLoopBase::GetActive() != nullptr) StartWatching();
    });
}

CFileListCtrl::~CFileListCtrl() { StopWatching(); }

void CFileListCtrl::InsertColumns()
{
    const int dpi = ScreenDpiX();
    // Scales a width given for 96 dpi, rounding to the nearest pixel: 40 at 100 dpi is (4000 + 48)
    // / 96 = 42.
    const auto width = [dpi](int w) { return (dpi * w + 48) / 96; };
    InsertColumn(ColumnTitle(540, L"Name"), width(120));
    InsertColumn(ColumnTitle(542, L"Date"), width(80));
    InsertColumn(ColumnTitle(543, L"Size"), width(40), true);
    InsertColumn(ColumnTitle(544, L"Type"), width(120));
    ResetColumnState(kFileListColumnCount);
}

void CFileListCtrl::SetFolder(const std::wstring& folder)
{
    StopWatching();
    // Lets the idle handler start a new watcher when no event loop is running yet and the last
    // line here can't.
    m_watchTried = false;
    m_folder = folder;
    // The root becomes an empty string, so JoinPath makes "/name" from it and not "//name".
    while (!m_folder.empty() && m_folder.back() == L'/')
        m_folder.pop_back();
    RefreshList();
    if (wxEventLoopBase::GetActive() != nullptr) StartWatching();
}

void CFileListCtrl::RefreshList()
{
    wxBusyCursor busy;
    ReadFileListEntries(m_folder, m_patterns, m_entries);
    const std::wstring focus = m_focusName;
    SortFileListEntries(m_entries, ColumnState().GetSortColumn(), ColumnState().IsAscending());
    SetItemCount(static_cast<int>(m_entries.size()));
    FitColumnsToContents();
    // Without entries there is no first row to fall back on below.
    if (m_entries.empty()) {
        m_focusName.clear();
        SelectItem(-1);
        return;
    }
    // The row that had the focus keeps it; a new folder starts at its top.
    SelectByName(FindFileListEntry(m_entries, focus) >= 0 ? focus : m_entries.front().name);
}

void CFileListCtrl::SortAndShow()
{
    wxBusyCursor busy;
    SortFileListEntries(m_entries, ColumnState().GetSortColumn(), ColumnState().IsAscending());
    SetItemCount(static_cast<int>(m_entries.size()));
    SelectItem(-1);
    SelectByName(m_focusName);
}

void CFileListCtrl::SelectByName(const std::wstring& name)
{
    const int row = FindFileListEntry(m_entries, name);
    // The row is looked up before m_focusName changes, because SortAndShow passes m_focusName
    // itself as the argument. An unknown name clears both the name and the selection.
    m_focusName = row >= 0 ? m_entries[row].name : std::wstring();
    SelectItem(row);
}

void CFileListCtrl::Up()
{
    if (m_folder.empty()) return;
    const std::wstring left = m_folder;
    const size_t slash = left.rfind(L'/');
    const std::wstring leftName = slash == std::wstring::npos ? left : left.substr(slash + 1);
    // Set before the move, so the refresh inside SetFolder selects the folder just left: going up
    // from "/a/b" shows "/a" with "b" selected.
    m_focusName = leftName;
    SetFolder(GetFolderOfPath(left));
    SelectByName(leftName);
    TellFolderChanged();
}

CListCell CFileListCtrl::GetCell(int row, int column) const
{
    CListCell cell;
    if (row < 0 || static_cast<size_t>(row) >= m_entries.size()) return cell;
    const CFileListEntry& entry = m_entries[row];
    switch (column) {
    case kNameColumn:
        cell.m_text = entry.name;
        cell.m_image = entry.isFolder ? kFolderIcon : kFileIcon;
        break;
    case kDateColumn: cell.m_text = FormatDateText(entry.writeTime, m_datePicture, m_timeSeparator); break;
    case kSizeColumn: cell.m_text = FormatSizeText(entry, m_decimalSeparator); break;
    case kTypeColumn: cell.m_text = entry.typeName; break;
    default: break;
    }
    return cell;
}

void CFileListCtrl::OnActivate(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= m_entries.size()) return;
    // A copy, because SetFolder below refills m_entries and would invalidate a reference into it.
    const CFileListEntry entry = m_entries[row];
    if (entry.isFolder) {
        // Otherwise an entry of the same name inside the new folder would be selected in place of
        // its first row.
        m_focusName.clear();
        SetFolder(JoinPath(m_folder, entry.name));
        TellFolderChanged();
        return;
    }
    // Stored before the event goes out, since a listener may end the dialog and ask for the path.
    m_activatedPath = JoinPath(m_folder, entry.name);
    wxCommandEvent event(EVT_FILE_ACTIVATED, GetId());
    event.SetEventObject(this);
    event.SetString(wxString(m_activatedPath));
    if (GetParent() != nullptr) GetParent()->GetEventHandler()->ProcessEvent(event);
}

void CFileListCtrl::OnColumnClick(int column)
{
    // The sort column tapped while ascending turns descending; any other tap
    // sorts ascending by the column tapped.
    const bool ascending = !(column == ColumnState().GetSortColumn() && ColumnState().IsAscending());
    GetHeader().SetSortColumn(column, ascending);
    SortAndShow();
}

bool CFileListCtrl::IsWatching() const { return m_watcher != nullptr; }

void CFileListCtrl::StartWatching()
{
    StopWatching();
    // Set even when watching fails, so the idle handler doesn't try again on each idle event.
    // SetFolder clears it for the next folder.
    m_watchTried = true;
    m_watcher = std::make_unique<wxFileSystemWatcher>();
    m_watcher->SetOwner(this);
    const wxString folder = m_folder.empty() ? wxString("/") : wxString(m_folder + L"/");
    // A folder that can't be watched is shown without watching.
    wxLogNull quiet;
    if (!m_watcher->Add(wxFileName::DirName(folder),
                        wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME | wxFSW_EVENT_MODIFY |
                            wxFSW_EVENT_ERROR | wxFSW_EVENT_WARNING))
        m_watcher.reset();
}

void CFileListCtrl::StopWatching() { m_watcher.reset(); }

void CFileListCtrl::OnStorageChanged()
{
    if (FolderExists(m_folder)) {
        RefreshList();
        return;
    }
    std::wstring folder = m_folder;
    // The folder shown is gone, so the nearest one above it that still exists takes its place. If
    // "/a/b/c" and "/a/b" were both removed, "/a/b" is tried first and "/a" is shown; an empty
    // path ends the climb at the root.
    do
        folder = GetFolderOfPath(folder);
    while (!folder.empty() && !FolderExists(folder));
    m_focusName.clear();
    SetFolder(folder);
    TellFolderChanged();
}

void CFileListCtrl::TellFolderChanged()
{
    wxCommandEvent event(EVT_FOLDER_CHANGED, GetId());
    event.SetEventObject(this);
    event.SetString(wxString(m_folder));
    // The id tells the parent which control moved, since the folder combo reports its changes with
    // the same event type.
    event.SetInt(GetId());
    if (GetParent() != nullptr) GetParent()->GetEventHandler()->ProcessEvent(event);
}

} // namespace talvorn
