// The frame's state outlives the process: the backup of the game and the
// settings are kept current as play goes on, and the end of the session
// (SIGTERM, SIGHUP) closes the window as Exit does.

#include "app/shell/ChessFrame.h"

#include "core/util/SettingsFile.h"
#include "platform/MemFile.h"
#include "widgets/ui/ModalWindows.h"

namespace talvorn {

void CChessFrame::BindStateKeeping()
{
    m_keepTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { KeepState(); });
    m_keepSoonTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { KeepState(); });
    m_keptFiles.SetReport([target = m_messages.GetHandle()](CUnwrittenFile failure) {
        target.PostMessage(WM_FRAME_FILE_NOT_KEPT, 0, 0, MakePayload(std::move(failure)));
    });
    m_sessionEndTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CloseAtSessionEnd(); });
}

void CChessFrame::KeepStateSoon()
{
    if (m_documentsLoaded && !m_keepSoonTimer.IsRunning()) m_keepSoonTimer.StartOnce(kKeepStateSoonMs);
}

void CChessFrame::KeepState()
{
    if (!m_documentsLoaded) return;
    StoreSettings();
    m_database->StoreSettings(m_settings);
    // Closing writes the backup once more, without this mark: one that a
    // start finds tells that the program ended unexpectedly.
    CBackupFacts facts = CurrentBackupFacts();
    facts.m_running = true;
    StoreBackupFacts(m_settings, facts);
    m_keptFiles.Offer(m_dataFolder + L"/" + kAutosaveFileName, BackupBytes(GetGameForWriting(), facts),
                      L"The game on the board");
    // The settings file lies beside the backup, when the program writes one.
    if (m_saveSettingsFile) {
        CMemFile settings;
        m_settings.Save(settings);
        const std::vector<unsigned char>& bytes = settings.Bytes();
        m_keptFiles.Offer(m_dataFolder + L"/" + kSettingsFileName, std::string(bytes.begin(), bytes.end()),
                          L"The settings");
    }
}

void CChessFrame::OnFileNotKept(const CUnwrittenFile& file)
{
    ShowNotice(file.m_what + L" could not be written to " + file.m_path + L": " + file.m_reason +
               L". The file keeps what it held before; the program tries again as play goes on.");
}

void CChessFrame::EndSession()
{
    // A kill that follows the signal finds everything written.
    KeepState();
    m_keptFiles.Flush(std::chrono::seconds(10));
    CloseAtSessionEnd();
}

void CChessFrame::CloseAtSessionEnd()
{
    // A dialog's loop runs under this call: closing now would take the window
    // from under it. The innermost dialog is cancelled as its Cancel would
    // (the backup keeps the game it was about); the one below it goes the
    // next time round, once its loop runs again.
    if (IsModalWindowOpen()) {
        m_modalDialogs.CancelInnermost();
        if (!m_sessionEndTimer.IsRunning()) m_sessionEndTimer.Start(kSessionEndPollMs);
        return;
    }
    m_sessionEndTimer.Stop();
    // Nothing is asked on the way out: what could not be written was said
    // while the program ran, and the backup holds the game.
    Close(true);
}

} // namespace talvorn
