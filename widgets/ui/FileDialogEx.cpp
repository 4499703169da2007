#include "widgets/ui/FileDialogEx.h"

#include "platform/ScreenMetrics.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/generic/filectrlg.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>

namespace talvorn {

CFileDialogEx::CFileDialogEx(std::wstring settingsName, const std::wstring& filter, wxWindow* parent,
                             CSettingsStore& settings)
    : wxDialog(parent, wxID_ANY, wxString(L"Open"), wxDefaultPosition, wxSize(ScaleX(460), ScaleY(360)),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_settingsName(std::move(settingsName)), m_settings(settings), m_wildcard(MakeWildcard(filter))
{
    m_files = new wxGenericFileCtrl(this, wxID_ANY, wxString(), wxString(), m_wildcard, wxFC_OPEN | wxFC_NOSHOWHIDDEN);
    // Name, size, type and date of every entry; names get the room.
    m_files->ChangeToReportMode();
    const auto widenNames = [this] { m_files->GetFileList()->SetColumnWidth(0, ScaleX(170)); };
    widenNames();
    m_files->Bind(wxEVT_FILECTRL_FOLDERCHANGED, [widenNames](wxFileCtrlEvent& event) {
        event.Skip();
        widenNames();
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_files, 1, wxEXPAND | wxALL, ScaleX(4));
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, ScaleX(4));
    SetSizer(sizer);
    Bind(wxEVT_BUTTON, &CFileDialogEx::OnOk, this, wxID_OK);
    m_files->Bind(wxEVT_FILECTRL_FILEACTIVATED, &CFileDialogEx::OnFileActivated, this);
    LoadState();
}

wxString CFileDialogEx::MakeWildcard(const std::wstring& filter)
{
    std::wstring text = filter;
    while (!text.empty() && text.back() == L'|')
        text.pop_back();
    // Patterns of one type are "*.a; *.b": the list wants them without blanks.
    std::wstring wildcard;
    size_t field = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const wchar_t c = text[at];
        if (c == L'|') ++field;
        const bool patternField = field % 2 == 1;
        if (patternField && c == L' ' && !wildcard.empty() && wildcard.back() == L';') continue;
        wildcard += c;
    }
    return wxString(wildcard);
}

void CFileDialogEx::LoadState()
{
    const int index = m_settings.GetInt(m_settingsName + L":FilterIndex", 0);
    const size_t types = (m_wildcard.Freq('|') + 1) / 2;
    if (index > 0 && static_cast<size_t>(index) < types) m_files->SetFilterIndex(index);
    std::wstring folder = m_settings.GetString(m_settingsName + L":InitialDir");
    if (folder.empty() || !wxFileName::DirExists(wxString(folder)))
        folder = wxStandardPaths::Get().GetDocumentsDir().ToStdWstring();
    if (!folder.empty()) m_files->SetDirectory(wxString(folder));
}

void CFileDialogEx::SaveState(bool confirmed)
{
    m_settings.SetInt(m_settingsName + L":FilterIndex", m_files->GetFilterIndex());
    if (!confirmed) return;
    // The folder of the confirmed file, which is the list's unless the answer
    // came from elsewhere.
    const wxString folder = wxFileName(wxString(m_path)).GetPath();
    m_settings.SetString(m_settingsName + L":InitialDir",
                         (folder.empty() ? m_files->GetDirectory() : folder).ToStdWstring());
}

int CFileDialogEx::DoModal()
{
    const int result = ShowModal() == wxID_OK && !m_path.empty() ? wxID_OK : wxID_CANCEL;
    SaveState(result == wxID_OK);
    return result;
}

bool CFileDialogEx::TakeChosenFile()
{
    const wxString path = m_files->GetPath();
    if (path.empty() || wxFileName::DirExists(path)) return false;
    m_path = path.ToStdWstring();
    return true;
}

void CFileDialogEx::OnOk(wxCommandEvent& event)
{
    // A typed folder name is entered rather than confirmed.
    if (!TakeChosenFile()) {
        const wxString path = m_files->GetPath();
        if (!path.empty() && wxFileName::DirExists(path)) m_files->SetDirectory(path);
        return;
    }
    event.Skip();
}

void CFileDialogEx::OnFileActivated(wxFileCtrlEvent&)
{
    if (TakeChosenFile()) EndModal(wxID_OK);
}

} // namespace talvorn
