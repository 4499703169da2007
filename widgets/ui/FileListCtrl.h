#pragma once
// The file dialog's list: the folders and the matching files of one folder
// with name, date, size and type columns (kept under "CFileListCtrl"). A tap
// on a folder opens it, on a file activates it (EVT_FILE_ACTIVATED to the
// parent, string: the full path); "Up" (command 546) goes to the parent
// folder and selects the folder left. Every folder change is told to the
// parent by EVT_FOLDER_CHANGED (string: the folder, int: the list's id). The
// shown folder is watched: files made, removed or changed elsewhere show at
// once, and when the folder itself goes the list moves to the nearest
// existing ancestor. Paths use "/"; the root is "".

#include "widgets/FileListEntries.h"
#include "widgets/ui/ListCtrlEx.h"
#include "platform/CmdTarget.h"

#include <wx/fswatcher.h>
#include <wx/imaglist.h>

#include <memory>
#include <string>
#include <vector>

namespace talvorn {

wxDECLARE_EVENT(EVT_FILE_ACTIVATED, wxCommandEvent);

class CFileListCtrl : public CListCtrlEx, public CCmdTarget {
public:
    static constexpr const wchar_t* kSettingsName = L"CFileListCtrl";

    CFileListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, const CResourceChain& chain = CResourceChain::Program());
    ~CFileListCtrl() override;

    void SetFolder(const std::wstring& folder);
    const std::wstring& GetFolder() const { return m_folder; }
    // Patterns separated by ",", ";" or ":"; applied by the next Refresh.
    void SetPatternList(const std::wstring& patterns) { m_patterns = patterns; }
    const std::wstring& GetPatternList() const { return m_patterns; }
    // Reads the folder again, keeping the focus name's row selected.
    void RefreshList();
    // Selects the first entry of that name (without case); none clears.
    void SelectByName(const std::wstring& name);
    void Up();
    // The file activated last; empty before.
    const std::wstring& GetActivatedPath() const { return m_activatedPath; }
    void SetActivatedPath(const std::wstring& path) { m_activatedPath = path; }
    const std::vector<CFileListEntry>& GetEntries() const { return m_entries; }
    bool IsWatching() const;

    CListCell GetCell(int row, int column) const override;
    void OnActivate(int row) override;
    void OnColumnClick(int column) override;

private:
    void InsertColumns();
    void SortAndShow();
    void StartWatching();
    void StopWatching();
    void OnStorageChanged();
    void TellFolderChanged();

    std::vector<CFileListEntry> m_entries;
    wxImageList m_icons;
    std::wstring m_folder;
    std::wstring m_patterns;
    std::wstring m_activatedPath;
    std::wstring m_focusName;
    std::wstring m_datePicture;
    std::wstring m_timeSeparator;
    std::wstring m_decimalSeparator;
    std::unique_ptr<wxFileSystemWatcher> m_watcher;
    bool m_changePending = false;
    bool m_watchTried = false; // for the folder shown; a failure is not retried
};

} // namespace talvorn
