#include "app/shell/FrameCommandHost.h"

#include "app/HelpTopic.h"
#include "app/shell/ChessFrame.h"
#include "app/shell/FrameDatabaseHost.h"
#include "core/util/StringTable.h"
#include "views/ui/MediaWnd.h"
#include "widgets/ui/BusyCursor.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace talvorn {

namespace {

// The file dialog's filters of "Chess Media...".
constexpr unsigned kStringMediaFilter = 285;

} // namespace

CGame& CFrameCommandHost::GetGame() { return m_frame.GetGame(); }

bool CFrameCommandHost::SetGame(const CGame& game, bool resetAnalysis, bool leaveMediaLayout)
{
    return m_frame.SetGame(game, resetAnalysis, leaveMediaLayout);
}

bool CFrameCommandHost::ConfirmReplaceGame() { return m_frame.ConfirmReplaceGame(); }

bool CFrameCommandHost::CanReplaceGame() { return m_frame.CanReplaceGame(); }

int CFrameCommandHost::GetLayout() const { return m_frame.GetLayout(); }

void CFrameCommandHost::SetLayout(int layout) { m_frame.SetLayout(layout); }

IFrameDialogs& CFrameCommandHost::Dialogs() { return m_frame.FrameDialogs(); }

CDatabaseOpenContext& CFrameCommandHost::OpenContext() { return m_frame.DatabaseHost().OpenContext(); }

void CFrameCommandHost::PlaySoundEvent(int event) { m_frame.GetSounds().PlayEvent(event); }

bool CFrameCommandHost::IsMediaPlayerInstalled() const { return m_frame.IsMediaPlayerInstalled(); }

void CFrameCommandHost::PlayLesson(const std::wstring& path)
{
    if (CMediaWnd* media = m_frame.GetMediaWindow()) media->PlayFile(path);
}

std::wstring CFrameCommandHost::ChooseMediaFile()
{
    std::wstring filter = m_frame.FrameString(kStringMediaFilter);
    if (filter.empty()) filter = L"Audio Files (*.wma;*.nut)|*.wma;*.nut";
    // The stored filter ends with "||"; the toolkit takes no empty pair.
    while (filter.ends_with(L'|'))
        filter.pop_back();
    wxFileDialog dialog(&m_frame, L"Chess Media", wxEmptyString, wxEmptyString, wxString(filter),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return std::wstring();
    return dialog.GetPath().ToStdWstring();
}

void CFrameCommandHost::ShowTextDocument(const std::wstring& path) { m_frame.ShowTextDocument(path); }

void CFrameCommandHost::ShowHelp(const wchar_t* topic) { ShowHelpTopic(topic); }

std::wstring CFrameCommandHost::String(unsigned id) const { return m_frame.FrameString(id); }

void CFrameCommandHost::ShowError(const std::wstring& text)
{
    wxMessageBox(wxString(text), wxString(ProgramTitle()), wxOK | wxICON_ERROR, &m_frame);
}

void CFrameCommandHost::RunBusy(const std::function<void()>& work) { RunWithBusyCursor(work); }

} // namespace talvorn
