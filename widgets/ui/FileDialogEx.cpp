/*
 * Lets the user choose a file to open or a name to save under, and carries the view between the
 * settings and the controls. Factories fill the control pointers while the dialog is built;
 * OnInitDialog then sizes the controls, restores the kept state and lays them out. The list holds
 * the folder being shown, and the folder combo is brought in line with it through events or
 * ShowFolder. DoModal runs the dialog, judges the answer by the resulting path and stores the
 * state while the controls still exist.
 */
#include "widgets/ui/FileDialogEx.h"

#include "widgets/ui/MessageBox.h"
#include "widgets/FileListEntries.h"
#include "widgets/TypedFilePath.h"
#include "widgets/ui/EditCtx.h"
#include "widgets/ui/FileListCtrl.h"
#include "widgets/ui/FilterComboBox.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/PathComboBox.h"
#include "widgets/ui/SortHeaderCtrl.h"
#include "core/util/PathHelpers.h"
#include "core/util/StringTable.h"
#include "platform/CommandTable.h"
#include "platform/FileStatus.h"
#include "platform/Utf8.h"
#include "platform/ScreenMetrics.h"

#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <filesystem>

namespace talvorn {

namespace {

constexpr uint32_t kToolBarId = 8004;
constexpr uint32_t kToolBarImagesId = 450;

bool IsFolder(const std::wstring& path)
{
    FileStatus status;
    // An empty path stands for the root, because the list drops trailing slashes and so keeps "/"
    // as an empty string.
    return GetFileStatus(path.empty() ? std::wstring(L"/") : path, status) && status.isFolder;
}

std::wstring MessageText(unsigned id)
{
    const std::wstring& text = LoadResourceString(id);
    return text.empty() ? std::wstring(L"Please enter a legal Filename") : text;
}

std::wstring HomeFolder()
{
    // A home folder of "/" becomes empty here, which IsFolder reads as the root.
    std::wstring home = wxGetHomeDir().ToStdWstring();
    while (!home.empty() && home.back() == L'/')
        home.pop_back();
    return home;
}

CTypedFilePath ResolveTyped(const std::wstring& folder, const std::wstring& text)
{
    return ResolveTypedFilePath(folder, text, HomeFolder(), IsFolder);
}

} // namespace

std::wstring GetFirstFileDialogFolder()
{
    std::wstring documents = wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Documents).ToStdWstring();
    // Unlike in HomeFolder, the last character stays, so the root remains "/".
    while (documents.size() > 1 && documents.back() == L'/')
        documents.pop_back();
    // Without a user-dirs entry the documents folder is the home folder; the
    // desktop's default name is "Documents".
    const std::wstring home = wxGetHomeDir().ToStdWstring();
    if (documents == home && IsFolder(home + L"/Documents")) documents = home + L"/Documents";
    if (IsFolder(documents + L"/Corvane")) return documents + L"/Corvane";
    return documents;
}

CFileDialogEx::CFileDialogEx(std::wstring settingsName, bool save, const std::wstring& filter, wxWindow* parent,
                             CSettingsStore& settings, const CResourceChain& chain)
    : CHeaderDialog(parent, save ? kSaveTemplateId : kOpenTemplateId, L"FILE_DIALOG", chain),
      m_settingsName(std::move(settingsName)), m_save(save), m_filter(filter), m_settings(settings)
{
    // Open mode offers no OK: a tap on a file confirms it.
    ShowOkButton(save);
    KeepSize(m_settings, L"FileDialog");
    // A negative kept value becomes 0 here. The upper limit is checked in LoadState, where the
    // number of types is known.
    m_filterIndex = std::max(m_settings.GetInt(m_settingsName + L":FilterIndex", 0), 0);
    Bind(EVT_FILE_ACTIVATED, [this](wxCommandEvent& event) {
        // The file's name goes to the name edit and the dialog is confirmed.
        const std::wstring path = event.GetString().ToStdWstring();
        const size_t cut = path.find_last_of(L"/:\\");
        // ChangeValue sets the text without sending a text event. The path handed out later comes
        // from the list's activated path, not from this field.
        if (auto* edit = dynamic_cast<wxTextCtrl*>(m_nameEdit))
            edit->ChangeValue(wxString(cut == std::wstring::npos ? path : path.substr(cut + 1)));
        // EndModal is only valid while the dialog runs modally; otherwise the answer is just
        // recorded as the return code.
        if (IsModal())
            EndModal(wxID_OK);
        else
            SetReturnCode(wxID_OK);
    });
    Bind(EVT_FOLDER_CHANGED, [this](wxCommandEvent& event) {
        if (m_list == nullptr || m_folders == nullptr) return;
        // The event's integer names the control that moved. Only the other one is set, so the
        // source isn't made to repeat its own change.
        if (event.GetInt() == kListId) {
            m_folders->SetCurrentPath(m_list->GetFolder());
        } else if (event.GetInt() == kFolderComboId) {
            m_list->SetFolder(m_folders->GetCurrentPath());
        }
    });
    Bind(EVT_FOLDER_TYPED, [this](wxCommandEvent& event) { TakeTypedFolder(event.GetString().ToStdWstring()); });
    OnCommand(ID_NEW_FOLDER, [this](unsigned) { MakeNewFolder(); });
    OnUpdate(ID_NEW_FOLDER, [this](CCmdUI& ui) { ui.Enable(m_list != nullptr); });
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        // Selections in other combo boxes, the folder combo among them, go on to their own
        // handlers.
        if (event.GetId() != kTypeComboId || m_list == nullptr) {
            event.Skip();
            return;
        }
        m_filterIndex = m_types->GetSelection();
        // The patterns go in before the refresh, since the refresh reads the folder through them.
        m_list->SetPatternList(m_types->GetCurrentPattern());
        m_list->RefreshList();
    });
}

// Registers one factory per control id, called with the parent, the template item and its
// rectangle. Each factory keeps a pointer to the control it makes, but the wxWidgets parent window
// owns and deletes it.
void CFileDialogEx::BindControls(CControlBindings& bindings)
{
    CHeaderDialog::BindControls(bindings);
    bindings.Bind(kListId, [this](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        m_list = new CFileListCtrl(&parent, item.m_id, rect.GetPosition(), rect.GetSize(), m_chain);
        return m_list;
    });
    bindings.Bind(kTypeComboId, [this](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        m_types = new CFilterComboBox(&parent, item.m_id, m_filter, m_filterIndex, rect.GetPosition(),
                                      wxSize(rect.width, wxDefaultCoord));
        return m_types;
    });
    bindings.Bind(kFolderComboId, [this](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        m_folders = new CPathComboBox(&parent, item.m_id, std::wstring(), L"/", rect.GetPosition(),
                                      wxSize(rect.width, wxDefaultCoord));
        return m_folders;
    });
    bindings.Bind(kNameEditId, [this](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        // Without wxTE_PROCESS_ENTER the field would not send the wxEVT_TEXT_ENTER handled below.
        m_nameEdit = new CEditCtx(&parent, item.m_id, wxString(), rect.GetPosition(), rect.GetSize(),
                                  wxTE_PROCESS_ENTER, m_chain);
        // Open mode only hides the field, so an activated file's name is still written into it.
        if (!m_save) m_nameEdit->Hide();
        // Enter in the name answers as OK does.
        m_nameEdit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
            // A failure in either step keeps the dialog open. This runs the same checks before
            // ending that wxWidgets runs for its OK button.
            if (!Validate() || !TransferDataFromWindow()) return;
            if (IsModal())
                EndModal(wxID_OK);
            else
                SetReturnCode(wxID_OK);
        });
        return m_nameEdit;
    });
}

bool CFileDialogEx::OnInitDialog()
{
    CHeaderDialog::OnInitDialog();
    // The toolbar is optional: without its resource in the chain the dialog opens without one.
    if (m_chain.Find(RT_TOOLBAR, kToolBarId).size() > 0) CreateToolBar(kToolBarId, kToolBarImagesId);
    // The casts give the braced list one element type, which the range loop needs to deduce it.
    // Controls that were not made are null and are passed over.
    for (wxWindow* control : {static_cast<wxWindow*>(m_list), static_cast<wxWindow*>(m_types),
                              static_cast<wxWindow*>(m_folders), m_nameEdit})
        if (control != nullptr) SetLargeFont(*control);
    SnapChildWindowsToGrid(ControlArea());
    // The device's dialog filled the screen; here it gets room for the four
    // columns, the OK row (save mode) moving down with the bottom.
    const wxSize client = GetClientSize();
    const wxSize wanted(std::max(client.x, ScaleX(480)), std::max(client.y, ScaleY(420)));
    // OK moves down by the height the client area is about to gain, so this must use the old
    // client size. Growing from 300 to 420 moves it by 120; an area already high enough leaves it
    // in place.
    if (wxButton* ok = GetOkButton()) ok->Move(ok->GetPosition().x, ok->GetPosition().y + wanted.y - client.y);
    SetClientSize(wanted);
    LoadState();
    LayOut();
    // What the user types first is the name to save under; the list would
    // take it as a search among its files.
    if (m_save && m_nameEdit != nullptr) m_nameEdit->SetFocus();
    return true;
}

void CFileDialogEx::LoadState()
{
    if (m_list == nullptr) return;
    m_list->LoadState(m_settings);
    // The list's own sort state is not used: it starts by name, ascending.
    m_list->GetHeader().SetSortColumn(kNameColumn, true);
    if (m_types != nullptr) {
        // The kept index may stem from a longer list of types: index 3 with two types falls back
        // to 0. Without any types nothing is selected.
        if (m_filterIndex >= static_cast<int>(m_types->Filters().size())) m_filterIndex = 0;
        m_types->SetSelection(m_types->Filters().empty() ? wxNOT_FOUND : m_filterIndex);
        // This must come before SetFolder below, which reads the folder at once with the patterns
        // set here.
        m_list->SetPatternList(m_types->GetCurrentPattern());
    }
    std::wstring folder = m_settings.GetString(m_settingsName + L":InitialDir");
    const bool kept = !folder.empty() && IsFolder(folder);
    // An existing start folder wins when it may override the kept one or when the kept one is
    // missing. A kept folder that has since been deleted counts as missing; with no start folder
    // either, the default is used.
    if (!m_startFolder.empty() && IsFolder(m_startFolder) && (m_startOverKeptFolder || !kept))
        folder = m_startFolder;
    else if (!kept)
        folder = GetFirstFileDialogFolder();
    m_list->SetFolder(folder);
    // The path is read back from the list because SetFolder strips trailing slashes.
    if (m_folders != nullptr) m_folders->SetCurrentPath(m_list->GetFolder());
}

void CFileDialogEx::SetStartFolder(std::wstring folder, bool overKeptFolder)
{
    m_startFolder = std::move(folder);
    m_startOverKeptFolder = overKeptFolder;
}

void CFileDialogEx::SaveState(bool confirmed)
{
    if (m_list != nullptr) m_list->SaveState(m_settings);
    // Without a type combo the index read in the constructor is written back. A selection of
    // wxNOT_FOUND is stored as -1, which the constructor turns into 0 next time.
    m_settings.SetInt(m_settingsName + L":FilterIndex", m_types != nullptr ? m_types->GetSelection() : m_filterIndex);
    if (confirmed && m_list != nullptr) m_settings.SetString(m_settingsName + L":InitialDir", m_list->GetFolder());
}

void CFileDialogEx::LayOut()
{
    // In the area's client coordinates: the dialog lays itself out before it
    // shows. The list reaches down to the area's bottom, above the OK row.
    if (m_list == nullptr) return;
    const wxSize client = ControlArea().GetClientSize();
    const wxPoint list = m_list->GetPosition();
    // A few files at least; lower than that the dialog scrolls.
    m_list->SetSize(list.x, list.y, std::max(client.x - list.x, 0), std::max(client.y - list.y, ScaleY(96)));
    // The title strip to the right edge.
    if (wxWindow* strip = FindWindow(8000)) strip->SetSize(client.x, strip->GetSize().y);
    // The margin follows the screen's resolution, with integer division: 96 dpi gives 102 * 8 / 96
    // = 8 pixels, 144 dpi gives 150 * 8 / 96 = 12.
    const int margin = (ScreenDpiX() + 6) * 8 / 96;
    for (wxWindow* control : {static_cast<wxWindow*>(m_types), static_cast<wxWindow*>(m_folders), m_nameEdit})
        if (control != nullptr) {
            const wxPoint at = control->GetPosition();
            // Only the width changes. The lower bound of 0 matters in a narrow area, because
            // wxWidgets gives a size of -1 a meaning of its own.
            control->SetSize(at.x, at.y, std::max(client.x - margin - at.x, 0), control->GetSize().y);
        }
}

int CFileDialogEx::DoModal()
{
    // An OK that yields no path counts as a cancel, so a caller that gets wxID_OK can rely on
    // GetPathName being non-empty. ShowModal only hides the dialog, which is why the controls can
    // still be read here and in SaveState.
    const int result = ShowModal() == wxID_OK && !GetPathName().empty() ? wxID_OK : wxID_CANCEL;
    SaveState(result == wxID_OK);
    return result;
}

std::wstring CFileDialogEx::GetTypedName() const
{
    // The edit's text is the current name whenever the control exists; the member serves only
    // without it.
    if (const auto* edit = dynamic_cast<const wxTextCtrl*>(m_nameEdit)) return edit->GetValue().ToStdWstring();
    return m_typedName;
}

void CFileDialogEx::SetTypedName(const std::wstring& name)
{
    m_typedName = name;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(m_nameEdit)) edit->ChangeValue(wxString(name));
}

void CFileDialogEx::ShowFolder(const std::wstring& folder)
{
    if (m_list == nullptr) return;
    // Setting the folder reads it again, so that is skipped when the list already shows it. The
    // combo is set regardless, which replaces text typed into it.
    if (m_list->GetFolder() != folder) m_list->SetFolder(folder);
    if (m_folders != nullptr) m_folders->SetCurrentPath(m_list->GetFolder());
}

void CFileDialogEx::ShowMessage(int message)
{
    ShowMessageBox(wxString(MessageText(static_cast<unsigned>(message))), wxString(L"Talvorn"),
                   wxOK | wxICON_EXCLAMATION, this);
}

bool CFileDialogEx::TakeTypedName(const std::wstring& text)
{
    if (m_list == nullptr) return false;
    const CTypedFilePath path = ResolveTyped(m_list->GetFolder(), text);
    if (path.m_message != 0) {
        ShowMessage(path.m_message);
        return false;
    }
    // The list must move first, because GetPathName joins the typed name to the list's folder. A
    // typed "sub/game.pgn" shows sub and leaves "game.pgn" as the name.
    ShowFolder(path.m_folder);
    SetTypedName(path.m_name);
    return !path.m_name.empty();
}

void CFileDialogEx::MakeNewFolder()
{
    if (m_list == nullptr) return;
    wxTextEntryDialog ask(this, wxString(L"Name of the new folder (a path makes each folder in it):"),
                          wxString(L"New Folder"));
    if (ask.ShowModal() != wxID_OK) return;
    // The name is resolved against the folder the list shows, so a plain name ends up inside it.
    const CTypedFilePath folder = ResolveNewFolder(m_list->GetFolder(), ask.GetValue().ToStdWstring(), HomeFolder());
    if (folder.m_message != 0) {
        ShowMessage(folder.m_message);
        return;
    }
    std::error_code error;
    // The error_code overload reports failure without throwing. Folders that already exist are no
    // error, so naming an existing one simply shows it.
    std::filesystem::create_directories(std::filesystem::path(WideToUtf8(folder.m_folder)), error);
    // An error is reported only when the folder is not there afterwards.
    if (error && !IsFolder(folder.m_folder)) {
        ShowMessageBox(wxString(folder.m_folder + L": " + Utf8ToWide(error.message())), wxString(L"Talvorn"),
                       wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    ShowFolder(folder.m_folder);
}

bool CFileDialogEx::TakeTypedFolder(const std::wstring& text)
{
    if (m_list == nullptr) return false;
    const CTypedFilePath path = ResolveTyped(m_list->GetFolder(), text);
    if (path.m_message != 0) {
        ShowMessage(path.m_message);
        ShowFolder(m_list->GetFolder()); // the field shows the folder again
        return false;
    }
    ShowFolder(path.m_folder);
    if (path.m_name.empty()) return true;
    const std::wstring file = path.m_folder + L"/" + path.m_name;
    // In save mode the file need not exist yet. The focus moves to the name field, and the user
    // still has to confirm.
    if (m_save) {
        SetTypedName(path.m_name);
        if (m_nameEdit != nullptr) m_nameEdit->SetFocus();
    } else if (FileStatus status; GetFileStatus(file, status) && !status.isFolder) {
        // The path is set before the dialog ends, because DoModal turns an OK without a path into
        // a cancel.
        SetPathName(file);
        if (IsModal())
            EndModal(wxID_OK);
        else
            SetReturnCode(wxID_OK);
    } else {
        // A file that isn't there: its folder is shown, nothing is confirmed.
        m_list->SelectByName(path.m_name);
    }
    // True says only that the text could be used, not that a file was confirmed.
    return true;
}

bool CFileDialogEx::DoDataExchange(bool save)
{
    if (!save) return true;
    m_typedName = GetTypedName();
    // Open mode takes no typed name, and in save mode a tapped file already settles the path.
    // Either way the fields are not examined further.
    if (!m_save || (m_list != nullptr && !m_list->GetActivatedPath().empty())) return true;
    // A path typed into the folder field without Enter counts too.
    if (m_folders != nullptr && m_folders->GetValue().ToStdWstring() != FolderOfPathItem(m_folders->GetCurrentPath())) {
        if (!TakeTypedFolder(m_folders->GetValue().ToStdWstring())) return false;
        // The folder text may have named a file, which replaced the typed name, so the name is
        // read again.
        m_typedName = GetTypedName();
    }
    return TakeTypedName(m_typedName);
}

std::wstring CFileDialogEx::GetPathName() const
{
    // An activated file takes precedence over a typed name in both modes.
    if (m_list != nullptr && !m_list->GetActivatedPath().empty()) return m_list->GetActivatedPath();
    // Open mode has nothing but the activated file to offer. Save mode without a list has no
    // folder to join, so it returns the bare name.
    if (!m_save || m_typedName.empty() || m_list == nullptr) return m_save ? m_typedName : std::wstring();
    return MakeSavePath(m_list->GetFolder(), m_typedName, m_list->GetPatternList());
}

void CFileDialogEx::SetPathName(const std::wstring& path)
{
    if (m_list == nullptr) return;
    m_list->SetFolder(GetFolderOfPath(path));
    m_list->SetActivatedPath(path);
}

bool CFileDialogEx::OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe)
{
    // The list sees every command first: "Up" is the list's.
    if (m_list != nullptr && m_list->OnCmdMsg(id, code, ui, probe)) return true;
    // Commands the list does not take fall through to the dialog's own handlers, "New Folder"
    // among them.
    return CHeaderDialog::OnCmdMsg(id, code, ui, probe);
}

} // namespace talvorn
