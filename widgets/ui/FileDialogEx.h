#pragma once
// The program's dialog for choosing a file to open: the files of one folder
// in a list with their size, type and date, a type filter, moves up and into
// folders, and a typed name. Each use of the dialog has a settings name under
// which the folder it was last confirmed in ("<name>:InitialDir") and the
// chosen type ("<name>:FilterIndex") are kept. A file is confirmed by
// activating it in the list or by OK.

#include "core/util/SettingsStore.h"

#include <wx/dialog.h>

#include <string>

class wxGenericFileCtrl;
class wxFileCtrlEvent;

namespace talvorn {

class CFileDialogEx : public wxDialog {
public:
    // `filter` holds description and pattern pairs separated by vertical
    // bars, closed by "||" ("PGN Files (*.pgn)|*.pgn||").
    CFileDialogEx(std::wstring settingsName, const std::wstring& filter, wxWindow* parent, CSettingsStore& settings);

    // Shows the dialog; wxID_OK when a file was confirmed. The folder and the
    // type are remembered either way, the folder only on OK.
    int DoModal();
    // The confirmed file's full path; empty before one was confirmed.
    const std::wstring& GetPathName() const { return m_path; }
    // Confirms a file without the list (an answer given for the user).
    void SetPathName(const std::wstring& path) { m_path = path; }
    const wxString& GetWildcard() const { return m_wildcard; }

    // The filter text as the list's wildcard: the closing "||" dropped and the
    // patterns of one type joined by ";" alone.
    static wxString MakeWildcard(const std::wstring& filter);

private:
    void LoadState();
    void SaveState(bool confirmed);
    // Takes the list's file as the answer; false when none is chosen.
    bool TakeChosenFile();
    void OnOk(wxCommandEvent& event);
    void OnFileActivated(wxFileCtrlEvent& event);

    std::wstring m_settingsName;
    CSettingsStore& m_settings;
    wxString m_wildcard;
    wxGenericFileCtrl* m_files = nullptr;
    std::wstring m_path;
};

} // namespace talvorn
