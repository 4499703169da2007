/*
 * Serves the file commands and the open context with the frame's dialogs, messages and current
 * game. The object plays both roles: its context is built on the object itself, so opening a
 * database can come back here for a password, a yes or no, or progress. While the games dialog
 * runs modally, m_runningDialog points to it, and a file handed over meanwhile goes either into
 * that dialog or into m_fileAfterDialog, to be opened after it. Where a dialog seam is set, it is
 * called in place of the real dialog.
 */
#include "app/shell/FrameDatabaseHost.h"

#include "widgets/ui/MessageBox.h"
#include "dialogs/ui/DBDialog.h"
#include "core/util/PathHelpers.h"
#include "core/util/StringTable.h"
#include "databases/FileFormats.h"
#include "databases/GameDatabase.h"
#include "databases/online/OnlineGameDatabase.h"
#include "platform/Exception.h"
#include "platform/ui/ResourcesWx.h"
#include "views/documents/HtmlCache.h"
#include "widgets/ui/BusyCursor.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/PasswordDialog.h"
#include "widgets/ui/ProgressDialog.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <utility>

namespace talvorn {

// The context receives *this while the object is still being built. It is the last member
// declared, so the frame, the settings and the dialog state it may lead back to are initialised
// before it; keep that order.
CFrameDatabaseHost::CFrameDatabaseHost(IFrameServices& frame, CSettingsStore& settings)
    : m_frame(frame), m_settings(settings),
      m_context(MakeProgramOpenContext(*this, settings, LoadResourceString(kStringConfirmOverwrite)))
{ }

bool CFrameDatabaseHost::CanReplaceGame() { return m_frame.CanReplaceGame(); }

// A stored game keeps its players, event and result when the user plays on.
bool CFrameDatabaseHost::SetGame(const CGame& game) { return m_frame.SetGameAsItCame(game, true, true); }

bool CFrameDatabaseHost::ConfirmReplaceGame() { return m_frame.ConfirmReplaceGame(); }

void CFrameDatabaseHost::OnGameSaved(const std::wstring& said)
{
    m_frame.MarkGameUnchanged();
    m_frame.ShowStatusWord(said);
}

void CFrameDatabaseHost::RunBusy(const std::function<void()>& work) { RunWithBusyCursor(work); }

const CGame& CFrameDatabaseHost::GetGameForWriting() { return m_frame.GetGameForWriting(); }

bool CFrameDatabaseHost::IsOnlineBookCurrent() { return m_frame.IsOnlineBookCurrent(); }

GamesDialogResult CFrameDatabaseHost::RunGamesDialog(CGamesDialogState& state)
{
    // The seam replaces the whole run, so m_runningDialog stays null and no handed-over file is
    // looked at.
    if (const auto& seam = m_frame.DialogSeams().m_gamesDialog) return seam(state);
    // The dialog takes the state and hands back what it ends with, Cancel too.
    CDBDialog dialog(
        &m_frame.Window(), m_settings, std::move(state),
        [this](const std::wstring& path) {
            std::unique_ptr<CGameDatabase> database = OpenGameDatabaseUnlessDeclined(path, m_context, false, false);
            // A null database means that the opening was declined. It has no warnings to take, and
            // the null goes back to the dialog as the answer.
            if (database)
                if (const std::wstring warnings = TakeOpenWarnings(*database); !warnings.empty())
                    ShowInformation(warnings);
            return database;
        },
        [this] { return m_frame.GetGameForWriting().GetCurrentPosition(); }, {}, m_frame.ResourceChain());
    // Set just for the modal run, because the dialog is a local object:
    // OpenPassedFileInGamesDialog uses this pointer from inside the dialog's event loop, and it
    // must not outlast that loop.
    m_runningDialog = &dialog;
    const bool chosen = dialog.Ask(state);
    m_runningDialog = nullptr;
    if (!m_fileAfterDialog.empty()) {
        // Opened by the frame's loop once this dialog's results are in.
        m_frame.Window().CallAfter(
            [this, path = std::exchange(m_fileAfterDialog, std::wstring())] { m_frame.OpenFile(path); });
    }
    return chosen ? GamesDialogResult::Chosen : GamesDialogResult::Closed;
}

bool CFrameDatabaseHost::OpenPassedFileInGamesDialog(const std::wstring& path)
{
    if (m_runningDialog == nullptr) return false;
    if (IsDatabaseFile(path)) {
        m_runningDialog->OpenDatabase(path);
        m_runningDialog->Raise();
        return true;
    }
    // Stored before the dialog is told to end, as RunGamesDialog looks at it once Ask has
    // returned. A second such file arriving before then takes the place of the first.
    m_fileAfterDialog = path;
    m_runningDialog->EndModal(wxID_CANCEL);
    return false;
}

std::wstring CFrameDatabaseHost::ChooseDatabaseFile(const wchar_t* settingsName)
{
    if (const auto& seam = m_frame.DialogSeams().m_chooseDatabaseFile) return seam(settingsName);
    CFileDialogEx dialog(settingsName, true, GetDatabaseFileFilter(false, true), &m_frame.Window(), m_settings,
                         m_frame.ResourceChain());
    // It opens where the current database is (an online one has no folder).
    if (CGameDatabase* current = m_frame.GetCurrentDatabase())
        dialog.SetStartFolder(GetFolderOfPath(current->GetPath()), true);
    if (dialog.DoModal() != wxID_OK) return {};
    return dialog.GetPathName();
}

void CFrameDatabaseHost::ShowError(const std::wstring& message)
{
    ShowMessageBox(wxString(message), wxString(ProgramTitle()), wxOK | wxICON_EXCLAMATION, &m_frame.Window());
}

void CFrameDatabaseHost::ShowInformation(const std::wstring& message)
{
    ShowMessageBox(wxString(message), wxString(ProgramTitle()), wxOK | wxICON_INFORMATION, &m_frame.Window());
}

void CFrameDatabaseHost::ShowTextDocument(const std::wstring& path)
{
    if (const auto& seam = m_frame.DialogSeams().m_showTextDocument) {
        seam(path);
        return;
    }
    m_frame.ShowDocument(path);
}

void CFrameDatabaseHost::ShowTextRecord(int number)
{
    CGameDatabase* database = m_frame.GetCurrentDatabase();
    if (database == nullptr) return;
    std::wstring file;
    // The cache is cleaned before the record is fetched, so the file about to be shown is not
    // among those the cleaning removes. A CException from either step ends in a message, and no
    // document opens.
    try {
        CHtmlCache cache(m_settings, GetHtmlCacheFolder());
        cache.CleanHtmlCache(kHtmlCacheMaxBytes, kHtmlCacheMaxDays);
        file = cache.GetHtmlCacheFile(*database, number);
    } catch (const CException& error) {
        ShowError(error.GetMessageText());
        return;
    }
    ShowTextDocument(file);
}

std::wstring CFrameDatabaseHost::LoadString(unsigned id) { return m_frame.FrameString(id); }

std::unique_ptr<CGameDatabase> CFrameDatabaseHost::MakeOnlineDatabase()
{
    COnlineSettings settings = COnlineSettings::FromStore(m_settings);
    // A missing address is reported by an exception, not by a null result, so the caller has to be
    // ready to catch it.
    if (settings.m_url.empty()) throw CInvalidArgException(LoadResourceString(kStringServerNotReachable));
    // The address is copied out first because the settings are moved in the same call below, and
    // the order in which the two arguments are built is not fixed.
    std::wstring url = settings.m_url;
    return std::make_unique<COnlineGameDatabase>(std::move(url), std::move(settings));
}

std::optional<std::wstring> CFrameDatabaseHost::AskPassword(const std::wstring& path)
{
    // The qualified name is needed: a plain AskPassword would find this method itself, which takes
    // a single argument, and not the function that opens the dialog.
    return ::talvorn::AskPassword(&m_frame.Window(), path);
}

bool CFrameDatabaseHost::AskYesNo(const std::wstring& question)
{
    return ShowMessageBox(wxString(question), wxString(ProgramTitle()), wxYES_NO | wxICON_QUESTION,
                          &m_frame.Window()) == wxYES;
}

void CFrameDatabaseHost::RunWithProgress(const std::function<void(CProgressSink&)>& work)
{
    CProgressDialog dialog(true, &m_frame.Window(), ProgramTitle(), m_frame.ResourceChain());
    dialog.RunModal(work);
}

} // namespace talvorn
