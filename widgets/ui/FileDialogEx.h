#pragma once
// The program's dialog for choosing a file to open or a name to save under
// (templates 8001 "Open" and 8002 "Save"): the folders and files of one
// folder in a CFileListCtrl, the folder's levels in a combo, the file types
// of the filter in another, the toolbar's close, "Up" and "New Folder", and
// in save mode a
// typed name; both fields take a typed path. Each use of the dialog has a settings name under which the
// folder it was last closed in with OK ("<name>:InitialDir") and the chosen
// type ("<name>:FilterIndex") are kept. In open mode there is no OK: a file
// is confirmed by tapping it.

#include "widgets/ui/HeaderDialog.h"
#include "core/util/SettingsStore.h"

#include <string>

namespace talvorn {

class CFileListCtrl;
class CFilterComboBox;
class CPathComboBox;

class CFileDialogEx : public CHeaderDialog {
public:
    static constexpr uint32_t kOpenTemplateId = 8001;
    static constexpr uint32_t kSaveTemplateId = 8002;
    static constexpr int kListId = 8003;
    static constexpr int kTypeComboId = 8005;
    static constexpr int kFolderComboId = 8006;
    static constexpr int kNameEditId = 8007;

    // `filter` holds description and pattern-list pairs separated by vertical
    // bars, closed by "||" ("PGN Files (*.pgn)|*.pgn||").
    CFileDialogEx(std::wstring settingsName, bool save, const std::wstring& filter, wxWindow* parent,
                  CSettingsStore& settings, const CResourceChain& chain = CResourceChain::Program());

    // wxID_OK or wxID_CANCEL; the type is remembered either way, the folder
    // only after OK.
    int DoModal();
    // The activated file; else in save mode the list's folder and the typed
    // name with the chosen type's extension; else empty.
    std::wstring GetPathName() const;
    // Confirms a file as if it had been tapped (an answer given for the user).
    void SetPathName(const std::wstring& path);
    // The folder to show first, when it exists: in place of the kept one
    // with `overKeptFolder`, else only when no folder was kept. Set before
    // DoModal.
    void SetStartFolder(std::wstring folder, bool overKeptFolder);
    const std::wstring& GetFilter() const { return m_filter; }
    bool IsSaveMode() const { return m_save; }

    CFileListCtrl* GetList() const { return m_list; }
    CFilterComboBox* GetTypeCombo() const { return m_types; }
    CPathComboBox* GetFolderCombo() const { return m_folders; }

    bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe = false) override;

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void LoadState();
    void SaveState(bool confirmed);
    void LayOut() override;
    std::wstring GetTypedName() const;
    void SetTypedName(const std::wstring& name);
    void ShowFolder(const std::wstring& folder);
    void ShowMessage(int message);
    // Text typed into the name field: a file's name or a path to a file or a
    // folder. True when it named a file, now the typed name in its folder;
    // false after a message or a move to the folder it named.
    bool TakeTypedName(const std::wstring& text);
    // "New Folder": a name (or a path of folders) asked for, the folders
    // made in the folder shown and the last one shown.
    void MakeNewFolder();
    // Text typed into the folder field: a folder is shown; a file is
    // confirmed in open mode when it exists and becomes the typed name in
    // save mode. False after a message.
    bool TakeTypedFolder(const std::wstring& text);

    std::wstring m_settingsName;
    bool m_save;
    std::wstring m_filter;
    CSettingsStore& m_settings;
    int m_filterIndex = 0;
    std::wstring m_startFolder;
    bool m_startOverKeptFolder = false;
    std::wstring m_typedName;
    CFileListCtrl* m_list = nullptr;
    CFilterComboBox* m_types = nullptr;
    CPathComboBox* m_folders = nullptr;
    wxWindow* m_nameEdit = nullptr;
};

// The folder a file dialog shows first: the XDG documents folder, or its
// "Corvane" subfolder when there is one.
std::wstring GetFirstFileDialogFolder();

} // namespace talvorn
