/*
 * Passes the commands' requests on to the IFrameServices reference given at construction, so that
 * the commands depend on neither the frame's window nor its panes. Much of it is plain forwarding
 * that hands the frame's own result back. The rest adds a step here: a pane lookup that may find
 * nothing, a file dialog with a substitute filter, or a message box placed over the frame's
 * window. No state is kept between calls.
 */
#include "app/shell/FrameCommandHost.h"

#include "widgets/ui/MessageBox.h"
#include "app/SoundManager.h"
#include "core/util/ProgramFiles.h"
#include "core/util/StringTable.h"
#include "views/ui/MediaWnd.h"
#include "widgets/ui/BusyCursor.h"
#include "widgets/ui/FileDialogEx.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace talvorn {

namespace {

// The file dialog's filters of "Chess Media...", and its settings name.
constexpr unsigned kStringMediaFilter = 285;
constexpr const wchar_t* kMediaDialogName = L"MediaDialog";

} // namespace

CGame& CFrameCommandHost::GetGame() { return m_frame.GetGame(); }

bool CFrameCommandHost::SetGame(const CGame& game, bool resetAnalysis, bool leaveMediaLayout)
{
    return m_frame.SetGame(game, resetAnalysis, leaveMediaLayout);
}

bool CFrameCommandHost::ConfirmReplaceGame() { return m_frame.ConfirmReplaceGame(); }
void CFrameCommandHost::MarkGameUnchanged() { m_frame.MarkGameUnchanged(); }

bool CFrameCommandHost::CanReplaceGame() { return m_frame.CanReplaceGame(); }

int CFrameCommandHost::GetLayout() const { return m_frame.GetLayout(); }

void CFrameCommandHost::SetLayout(int layout) { m_frame.SetLayout(layout); }

bool CFrameCommandHost::IsBookPaneShown() const
{
    // A null pane counts as not shown, so callers need no check of their own.
    const wxWindow* pane = m_frame.GetPane(Pane::Book);
    return pane != nullptr && pane->IsShown();
}

IFrameDialogs& CFrameCommandHost::Dialogs() { return m_frame.FrameDialogs(); }

CDatabaseOpenContext& CFrameCommandHost::OpenContext() { return m_frame.OpenContext(); }

void CFrameCommandHost::PlaySoundEvent(int event) { m_frame.GetSounds().PlayEvent(event); }

bool CFrameCommandHost::IsMediaPlayerInstalled() const { return m_frame.IsMediaPlayerInstalled(); }

void CFrameCommandHost::PlayLesson(const std::wstring& path)
{
    // The cast gives null both for an absent pane and for one of another class; the path is then
    // dropped without a message.
    if (auto* media = dynamic_cast<CMediaWnd*>(m_frame.GetPane(Pane::Media))) media->PlayFile(path);
}

std::wstring CFrameCommandHost::ChooseMediaFile()
{
    std::wstring filter = m_frame.FrameString(kStringMediaFilter);
    // Stands in when the string lookup comes back empty. The part before the first bar is the text
    // the user sees; the part after it, *.wma;*.nut, does the matching.
    if (filter.empty()) filter = L"Audio Files (*.wma;*.nut)|*.wma;*.nut||";
    // The program's file dialog keeps the folder and the type under its name.
    CFileDialogEx dialog(kMediaDialogName, false, filter, &m_frame.Window(), m_frame.GetSettings(),
                         m_frame.ResourceChain());
    // The first time it opens at the program's lessons.
    dialog.SetStartFolder(GetProgramFolderFile(L"HTML"), false);
    // An empty path means that the user chose nothing, so callers have to test for it before
    // playing the file.
    if (dialog.DoModal() != wxID_OK) return std::wstring();
    return dialog.GetPathName();
}

void CFrameCommandHost::ShowTextDocument(const std::wstring& path) { m_frame.ShowDocument(path); }

void CFrameCommandHost::ShowHelp(const wchar_t* topic) { m_frame.ShowHelpTopic(topic); }

std::wstring CFrameCommandHost::String(unsigned id) const { return m_frame.FrameString(id); }

void CFrameCommandHost::ShowError(const std::wstring& text)
{
    ShowMessageBox(wxString(text), wxString(ProgramTitle()), wxOK | wxICON_ERROR, &m_frame.Window());
}

void CFrameCommandHost::RunBusy(const std::function<void()>& work) { RunWithBusyCursor(work); }

} // namespace talvorn
