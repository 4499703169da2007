#pragma once
// The main frame's side of its file commands: the dialogs and messages they
// open, the game they make current, and the program's open context
// (password, overwrite question, progress, archive size limit). The games
// dialog is the database dialog; documents open in the viewer. The frame's
// dialog seams (CFrameDialogSeams) replace them in tests.

#include "app/FrameDatabase.h"
#include "app/ProgramOpenContext.h"
#include "app/shell/FrameServices.h"

namespace talvorn {
class CDBDialog;

class CFrameDatabaseHost : public IFrameDatabaseHost, public IOpenContextDialogs {
public:
    CFrameDatabaseHost(IFrameServices& frame, CSettingsStore& settings);

    bool CanReplaceGame() override;
    bool SetGame(const CGame& game) override;
    bool ConfirmReplaceGame() override;
    void OnGameSaved(const std::wstring& said) override;
    void RunBusy(const std::function<void()>& work) override;
    const CGame& GetGameForWriting() override;
    bool IsOnlineBookCurrent() override;
    GamesDialogResult RunGamesDialog(CGamesDialogState& state) override;
    std::wstring ChooseDatabaseFile(const wchar_t* settingsName) override;
    void ShowError(const std::wstring& message) override;
    void ShowInformation(const std::wstring& message) override;
    void ShowTextDocument(const std::wstring& path) override;
    void ShowTextRecord(int number) override;
    std::wstring LoadString(unsigned id) override;
    CDatabaseOpenContext& OpenContext() override { return m_context; }
    std::unique_ptr<CGameDatabase> MakeOnlineDatabase() override;

    std::optional<std::wstring> AskPassword(const std::wstring& path) override;
    bool AskYesNo(const std::wstring& question) override;
    void RunWithProgress(const std::function<void(CProgressSink&)>& work) override;

    // The games dialog while it runs, else null.
    CDBDialog* GetRunningGamesDialog() const { return m_runningDialog; }
    // A file handed over while the games dialog runs: a database is shown in
    // that dialog (true); another file closes it and opens once it has gone.
    bool OpenPassedFileInGamesDialog(const std::wstring& path);

private:
    IFrameServices& m_frame;
    CDBDialog* m_runningDialog = nullptr;
    std::wstring m_fileAfterDialog;
    CSettingsStore& m_settings;
    CDatabaseOpenContext m_context;
};

} // namespace talvorn
