#pragma once
// The program's main window: menu bar 128, toolbar 128 (when the resource
// extension library supplies it), the panes placed by the numbered screen
// layouts, the header button, the frame's commands with their routing and
// the lesson lock, and the application messages of other components.
// The frame makes its panes from one table (PaneTable.h) and hands them its
// game and its engine through the pane base, in the table's attach order;
// the AI game controller takes the board's moves and lets the engine answer
// them.

#include "app/DescrCmdTarget.h"
#include "app/FrameCommands.h"
#include "app/FrameSettings.h"
#include "app/FrameDatabase.h"
#include "app/GameChangeGuard.h"
#include "app/GameEndAnnouncer.h"
#include "app/KeptFiles.h"
#include "app/SoundManager.h"
#include "app/UpdateService.h"
#include "app/FrameMessages.h"
#include "app/FrameModel.h"
#include "app/ScreenLayout.h"
#include "app/shell/FrameDialogs.h"
#include "app/shell/GameChangeCall.h"
#include "dialogs/ui/MoveSelectionPrompt.h"
#include "app/shell/PaneTable.h"
#include "app/shell/StatusWord.h"
#include "core/util/SettingsStore.h"
#include "platform/CmdTarget.h"
#include "platform/CommandTable.h"
#include "platform/MessageTarget.h"
#include "platform/Resource.h"
#include "dialogs/ui/CommentsSheet.h"
#include "dialogs/ui/MoveActionDialog.h"
#include "dialogs/ui/PlayDialogsWx.h"
#include "dialogs/ui/SelectLineDialog.h"
#include "databases/books/LocalBookSource.h"
#include "databases/eco/EcoClassifier.h"
#include "databases/eco/EcoTracker.h"
#include "engineplay/AIGameController.h"
#include "engineplay/BoardPlayState.h"
#include "engineplay/FrameLink.h"
#include "engineplay/TrainingController.h"
#include "platform/Registry.h"
#include "views/TrainingAnswerAdapter.h"
#include "views/GameNotifier.h"
#include "views/media/MediaStateListener.h"
#include "views/board/ui/BmpManager.h"
#include "widgets/ui/ClipboardWatch.h"
#include "widgets/ui/FocusFrameMark.h"
#include "widgets/ui/ModalWindows.h"
#include "widgets/ui/PaneWindow.h"

#include <wx/event.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace talvorn {

class CImageToolBar;
class CChessTextDialog;

namespace com {
class CComRuntime;
}
class CFrameDatabaseHost;
class CFrameCommandHost;
class CEngineNotifier;
class CBookNotifier;

// The frame's game as the game controller enters moves into it: through the
// game's editing commands with their remembered move-entry action.
class CFrameGameHolder : public IGameMoveHolder {
public:
    explicit CFrameGameHolder(CDescrCmdTarget& commands) : m_commands(commands) { }
    CGame* GetGame() const override { return m_commands.GetGame(); }
    bool EnterMove(const ChessMove& move) override
    {
        return m_commands.EnterMove(move, m_commands.GetRememberedAction());
    }

private:
    CDescrCmdTarget& m_commands;
};

// The frame's command target: the lesson lock first, then the command
// target of the pane that has the focus, then the targets the frame routes
// to (in order), then its own handlers.
class CFrameCommandTarget : public CCmdTarget {
public:
    bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe) override;

    LessonState m_lessonState = LessonState::Idle;
    // The focused pane's command target, or null.
    std::function<CCmdTarget*()> m_focusedTarget;
    // A target that is also the focused one is not asked twice.
    std::vector<CCmdTarget*> m_route;
};

// One of the frame's own followers of the game, at its place among the panes.
class CGameFollowerFunction final : public IDocumentFollower {
public:
    explicit CGameFollowerFunction(std::function<void(CGameNotifier*)> follow) : m_follow(std::move(follow)) { }
    void FollowGame(CGameNotifier* notifier) override { m_follow(notifier); }

private:
    std::function<void(CGameNotifier*)> m_follow;
};

class CFramePaste;

// The frame serves its panes' makers and its hosts through IFrameServices;
// the members that implement only that are private here.
class CChessFrame : public wxFrame,
                    public IMediaStateListener,
                    public IFrameServices,
                    public CFrameDialogSeams,
                    public IClipboardHolder {
public:
    // `registry` names the installed engines; it outlives the frame. `panes`
    // makes the panes; where two rows name the same pane, the later one holds.
    // `runtime` creates the media player (none: lessons cannot play); it
    // outlives the frame. `clipboard` is the program's clipboard, for the
    // frame's commands and the text fields of its windows; it outlives the
    // frame (none: the frame follows the system clipboard itself).
    CChessFrame(CSettingsStore& settings, const CResourceChain& chain = CResourceChain::Program(),
                const CRegistry& registry = CRegistry::Program(),
                const std::vector<CPaneRow>& panes = ProgramPaneRows(), com::CComRuntime* runtime = nullptr,
                CClipboardSnapshot* clipboard = nullptr);
    ~CChessFrame() override;

    void SetLayout(int layout) override;
    int GetLayout() const override { return m_layout; }
    int GetPreviousLayout() const { return m_previousLayout; }

    // Both of the below, and the kernel's settings: the AI kernel loads its
    // own keys and selects the stored engine, else the installed default one.
    void ApplySettings();
    // Reads "ChessFrame:Layout" and "ChessFrame:LayPrev" and the panes'
    // settings and applies them: what the window shows.
    void ApplyViewSettings();
    // The kernel's keys and engine, after the first paint; the first reading
    // switches on the engine it loads.
    void LoadEngineSettings();
    void StoreSettings();
    // "ChessFrame:LastDB" and the backup of the last game, once the window
    // has been drawn; stored again by SaveDocuments, when they were loaded,
    // which answers the files it could not write.
    void LoadDocuments();
    std::vector<CUnwrittenFile> SaveDocuments();
    // One line for the user in a message over the window, once it is there:
    // e.g. a file that could not be read at start and what was done instead.
    void ShowNotice(const std::wstring& line);
    // The activation moved to or came back from another program.
    void OnProgramActivation(bool active);

    // Opens a file named by the user, the command line or a second instance:
    // a document in the viewer, a database in the games dialog, a lesson in
    // the media pane.
    void OpenFile(const std::wstring& path) override;
    const std::vector<std::wstring>& OpenedFiles() const { return m_openedFiles; }
    // The help file at a topic ("Main_Contents" for null or an unknown one)
    // in the viewer; says so when the file is missing.
    void ShowHelp(const wchar_t* topic, wxWindow* over = nullptr);
    // The viewer while it runs, else null.
    CChessTextDialog* GetTextDialog() const { return m_textDialog; }

    // Makes a game current: the engine stops and starts a new game, a game
    // with unanswered training questions starts tactics mode, the views
    // follow the new game. `game` may be the frame's own. Every command that
    // replaces the game comes here: the frame's game with changes since it
    // was loaded, saved or started goes only once the user saved or
    // discarded them (ConfirmReplaceGame); false when the user kept it.
    bool SetGame(const CGame& game, bool resetAnalysis, bool leaveMediaLayout) override;
    CGame& GetGame() override { return m_game; }
    bool IsGameChanged() const { return m_changes.IsChanged(m_game); }
    // Writes a lesson's command into the frame's game. A command that
    // replaces the game (`replaces`) asks first, as SetGame does; false when
    // the user kept the game. What a lesson writes is no work of the user's:
    // a game without unsaved changes has none afterwards.
    bool WriteLessonCommand(bool replaces, const std::function<void()>& write) override;
    bool IsTacticsMode() const { return !m_training.IsFinished(); }
    // Whether a command may replace the game now (the lesson lock).
    bool CanReplaceGame() override;
    // A playing lesson makes the game read-only and stops navigation.
    void SetLessonState(LessonState state);
    // Plays an audio lesson in a media layout; without the player says so.
    void PlayMediaFile(const std::wstring& path);

    CMessageTargetHandle GetMessageTarget() override { return m_messages.GetHandle(); }
    CFrameCommandTarget& Commands() { return m_commands; }
    CDescrCmdTarget& GameCommands() { return m_gameCommands; }
    CFrameDatabase& Database() { return *m_database; }
    CAIGameController& GetGameController() { return *m_controller; }
    CGameEndAnnouncer& GetAnnouncer() { return m_announcer; }
    wxWindow* GetPane(Pane pane) const override { return m_panes[static_cast<size_t>(pane)]; }
    // The pane as its class; null where the table made another window.
    template <class Window>
    Window* PaneAs(Pane pane) const
    {
        return dynamic_cast<Window*>(GetPane(pane));
    }
    CClipboardSnapshot& Clipboard() override { return *m_clipboard; }

    // Called once from the first paint event of the frame or a pane: it
    // notes the time and defers any work.
    std::function<void()> m_onFirstPaint;
    // The settings file's folder: the backup's folder.
    std::wstring m_dataFolder;
    // Writes the settings file as the window closes, after the backup (which
    // stores its move in the settings); the file when it could not be
    // written. Unset, no settings file is written.
    std::function<std::optional<CUnwrittenFile>()> m_saveSettingsFile;

private:
    // A lesson started, paused or stopped (0, 1, 2).
    void OnMediaStateChanged(int state) override;
    // The chess document viewer on a document (empty: the last one, else
    // the home page; a "file:" URL may carry an anchor), modal over the
    // window given (the frame for null).
    // The help (asHelp) leaves the last document and the history alone.
    void ShowTextDocument(const std::wstring& path, wxWindow* over = nullptr, bool asHelp = false);

    // IFrameServices: what the panes' makers and the hosts ask of the frame.
    wxWindow& Window() override { return *this; }
    CSettingsStore& GetSettings() override { return m_settings; }
    const CRegistry& GetRegistry() const override { return m_registry; }
    const CResourceChain& ResourceChain() const override { return m_chain; }
    CBmpManager& GetBmpManager() override { return *m_bmpManager; }
    com::CComRuntime* GetComRuntime() const override { return m_runtime; }
    // Re-applies the current layout (size changes, activation).
    void ApplyLayout() override;
    CCmdTarget& CommandRoute() override { return m_commands; }
    CBoardMoveSink& MoveSink() override { return *m_controller; }
    CSoundManager& GetSounds() override { return m_sounds; }
    CBookNotifier& BookNotifier() override { return *m_bookNotifier; }
    IMediaStateListener& MediaStates() override { return *this; }
    INotationSheetPrompt& SheetPrompt() override { return m_commentsSheet; }
    IMoveSelectionPrompt& MoveSelection() override { return m_moveSelection; }
    // The training game while a problem runs, else the frame's game.
    const CGame& GetGameForWriting() override;
    // Whether the frame's game may be replaced now: at once when it is
    // unchanged (or a tactics problem), else after asking Save / Discard /
    // Cancel. Afterwards the game counts as unchanged, so the SetGame that
    // follows does not ask again. One question at a time: while it is open,
    // a second command that would replace the game (a lesson's, a file
    // handed over) is refused. Cancel is the default answer: a Return writes
    // nothing and loses nothing.
    bool ConfirmReplaceGame() override;
    // The frame's game as it is now counts as loaded or saved.
    void MarkGameUnchanged() override;
    // The dialogs of the frame's commands: the seam's where a test set one.
    IFrameDialogs& FrameDialogs() override;
    // The book pane shows the online book.
    bool IsOnlineBookCurrent() const override;
    // The current database, possibly null; the frame keeps it.
    CGameDatabase* GetCurrentDatabase() const override;
    CDatabaseOpenContext& OpenContext() override;
    CFrameDialogSeams& DialogSeams() override { return *this; }
    void ShowDocument(const std::wstring& path) override { ShowTextDocument(path); }
    void ShowHelpTopic(const wchar_t* topic) override { ShowHelp(topic); }
    std::wstring FrameString(unsigned id) const override;
    void ShowStatusWord(const std::wstring& text) override;
    // Whether the media player plug-in is registered.
    bool IsMediaPlayerInstalled() const override;

    void CreatePanes(const std::vector<CPaneRow>& rows);
    void CreateCommandBars();
    void SetFirstSize();
    void BindCommands();
    void ApplyAccelerators();
    void OnCharHook(wxKeyEvent& event);
    // Places the header button over the layout's host pane, again whenever
    // the host's size changes (its client area may lose or gain a scroll bar).
    void PlaceHeaderButton();
    void OnMessage(CMessage& message);
    // Makes the frame's members that follow the game and the engine and
    // hands them to the followers; once, at construction.
    void AttachViews();
    // The followers leave the game; then follow it again in the attach order.
    void DetachGameViews();
    void AttachGameViews();
    void FollowGameWithListeners(CGameNotifier* notifier);
    // Detaches the views, copies the game in and attaches them again in the
    // frame's order; nothing for the frame's own game.
    void AttachGame(const CGame& game);
    // Runs a write of the program's own into the game (a lesson's move, the
    // engine's name in the header): a game without unsaved changes has none
    // afterwards.
    void WriteAsProgram(const std::function<void()>& write);
    // SetGame for a cause that decides the side the board shows.
    bool SetGame(const CGame& game, bool resetAnalysis, bool leaveMediaLayout, GameSetCause cause);
    // Turns the board to the side its game shows for the cause; newGame: the
    // game was just put in place of another.
    void ShowBoardSide(GameSetCause cause, bool newGame = false);
    void PauseActivity();
    // The command target of the frame's pane that has the focus (or holds
    // the focused window), else null.
    CCmdTarget* FocusedPaneTarget() const;
    // Whether the focus is in the book pane, where the navigation keys
    // (table 400) belong to the pane's list.
    bool IsFocusInBookPane() const;
    std::unique_ptr<IBookSourceSwitch> MakeBookSourceSwitch();
    void BindFileCommands();
    // Whether a label of the menu item of `command` fits the screen's width
    // (nothing when the item is not in the menus).
    std::function<bool(std::wstring_view)> MenuLabelFits(unsigned command);
    // Design width of a menu's margins beside its labels.
    static constexpr int kMenuMarginsX = 36;
    void BindUpdateCommand();
    void AnnounceGameEnd(unsigned stringId);
    void BindStateKeeping();
    // What the backup keeps beside the game now.
    CBackupFacts CurrentBackupFacts();
    // The settings and the backup written as they are now, on the kept
    // files' worker; nothing before the documents were loaded.
    void KeepState();
    // KeepState shortly, once a burst of changes (a game loaded) is over.
    void KeepStateSoon();
    // The session ends (SIGTERM, SIGHUP): what a kill would lose is written
    // at once, every open dialog or question is cancelled, and the window
    // closes as Exit closes it, within a second or so.
    void EndSession();
    void CloseAtSessionEnd();
    // A kept file could not be written: the user is told, once a streak.
    void OnFileNotKept(const CUnwrittenFile& file);
    void ShowMoveMark(uintptr_t packedMove, COLORREF colour);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void RunLayoutCommand(unsigned command);
    // "Setup Position...": the current position edited, then a new game
    // starting from it.
    void SetupPosition();
    // "Game Data..." on the current game's header.
    void EditGameData();
    // Tools > Options...: the options sheet over the frame's settings, applied
    // on OK; on Cancel the board keeps its colours of before.
    void ShowOptions();
    // "Update Program...": asks the update service, downloads and checks a
    // newer version and hands it to the update bootstrapper, which installs it
    // once the frame has closed.
    bool UpdateProgram();
    ScreenShape CurrentShape() const;
    // What the lesson layouts leave the notation and the media window beside
    // the board (CLayoutInput).
    int NotationColumnWidth() const;
    int MediaColumnWidth() const;

    CSettingsStore& m_settings;
    const CResourceChain& m_chain;
    int m_layout = 0;
    int m_previousLayout = 0;
    // The pane the header button lies over and the button's picture.
    std::optional<Pane> m_headerButtonHost;
    uint32_t m_headerButtonBitmap = 0;
    std::array<wxWindow*, kPaneCount> m_panes{};
    // The frame over the pane that has the keys.
    std::unique_ptr<CFocusFrameMark> m_focusMark;
    CImageToolBar* m_toolbar = nullptr;
    std::unique_ptr<CBmpManager> m_bmpManager;
    std::unique_ptr<CClipboardWatch> m_ownClipboard;
    CClipboardSnapshot* m_clipboard;
    // Answers that come after the frame's end find it expired.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    const CRegistry& m_registry;
    com::CComRuntime* m_runtime;
    CGame m_game;
    // The opening's ECO code: the tracker keeps the game's ECO text (it ends
    // before the game does).
    CECOClassifier m_ecoClassifier;
    CECOTracker m_ecoTracker{m_ecoClassifier};
    // The views' notifier of the game; made after the game controller's
    // registration, so the views hear of a change after the controller.
    std::unique_ptr<CGameNotifier> m_gameNotifier;
    // The views' notifier of the kernel; it goes before the kernel.
    std::unique_ptr<CEngineNotifier> m_engineNotifier;
    CDescrCmdTarget m_gameCommands;
    CFrameGameHolder m_gameHolder{m_gameCommands};
    CFrameCommandTarget m_commands;
    CMessageTarget m_messages;
    CWxPlayDialogs m_dialogs{this, m_chain};
    std::unique_ptr<IFrameDialogs> m_programDialogs;
    // The notation's annotation sheet.
    CCommentsSheetPrompt m_commentsSheet{this, m_settings, m_chain};
    // "New Move": asked when a move is entered where the game continues.
    CMoveActionQuestion m_moveActionQuestion{this, m_settings, m_chain};
    CFrameMoveSelection m_moveSelection{this, m_settings, m_chain};
    // "Choose Line": asked when stepping forward where the next move branches.
    CSelectLineQuestion m_selectLineQuestion{this, m_chain};
    // The kernel's own book-move queries (the book pane has its own sources).
    CLocalBookSource m_bookSource;
    // The book pane's local and online sources; the pane goes before them.
    std::unique_ptr<CBookNotifier> m_bookNotifier;
    std::unique_ptr<CAIGameController> m_controller;
    CActivationTimer m_activation;
    wxTimer m_timer;
    std::vector<std::wstring> m_openedFiles;
    CChessTextDialog* m_textDialog = nullptr;
    std::wstring m_fileAfterTextDialog;
    bool m_painted = false;
    // The kernel's stored settings are written back only once they were read:
    // a frame closed before the deferred engine load keeps them as they are.
    bool m_engineSettingsLoaded = false;
    // Tactics problems: the first in the command route.
    CTrainingController m_training;
    CTrainingAnswerAdapter m_trainingAnswers{m_training};
    CGameEndAnnouncer m_announcer;
    CSoundManager m_sounds{std::make_unique<CWaveFilePlayer>()};
    std::vector<CSubscription> m_gameSubscriptions;
    // The game controller takes up the game after the board; the ECO tracker,
    // the announcer and the sounds after the header line.
    CGameFollowerFunction m_controllerFollower{[this](CGameNotifier* notifier) {
        m_controller->AttachGame(notifier != nullptr ? &m_gameHolder : nullptr, m_gameKeepsHeader);
    }};
    CGameFollowerFunction m_listenersFollower{[this](CGameNotifier* notifier) { FollowGameWithListeners(notifier); }};
    // The panes that follow documents and the frame's own followers, in the
    // attach order.
    std::vector<IDocumentFollower*> m_followers;
    std::unique_ptr<CFrameDatabaseHost> m_databaseHost;
    std::unique_ptr<CFrameDatabase> m_database;
    std::unique_ptr<CFrameCommandHost> m_commandHost;
    std::unique_ptr<CFrameCommands> m_frameCommands;
    // The book commands' view of the book pane's sources.
    std::unique_ptr<IBookSourceSwitch> m_bookSourceSwitch;
    CFrameKeptSettings m_keptSettings;
    // Table 400: the navigation keys, translated before the user's keys.
    std::vector<CAcceleratorRecord> m_navigationKeys;
    // The shortcuts in force, for the character keys the frame matches itself.
    std::vector<CAcceleratorRecord> m_shortcuts;
    bool m_documentsLoaded = false;
    // The game on the board keeps its header as it came: a game loaded from
    // a database, a pasted one, or a restored one that was stored or that
    // nobody had claimed. Its players are never renamed; a nameless one
    // becomes the user's game against the engine once the user plays on in
    // it. The next SetGame of another game takes m_nextGameKeepsHeader.
    bool m_gameKeepsHeader = false;
    bool m_nextGameKeepsHeader = false;
    // SetGame of a game that keeps its header.
    bool SetGameAsItCame(const CGame& game, bool resetAnalysis, bool leaveMediaLayout) override;
    // The lines ShowNotice has yet to show.
    std::wstring m_notices;
    // The frame's game as it was loaded, saved or started.
    CGameChangeGuard m_changes;
    bool m_askingToReplace = false;
    // Edit > Paste and Paste Position.
    std::unique_ptr<CFramePaste> m_paste;
    CStatusWord m_statusWord{*this};
    // The backup and the settings kept current as play goes on: written
    // every few seconds when they changed, and soon after each change of
    // the game.
    CKeptFiles m_keptFiles;
    static constexpr int kKeepStateMs = 2000;
    static constexpr int kKeepStateSoonMs = 200;
    wxTimer m_keepTimer;
    wxTimer m_keepSoonTimer;
    CGameChangeCall m_backupFollower{[this] { KeepStateSoon(); }};
    // At the session's end the open dialogs are cancelled, innermost first,
    // one each time the frame looks again, and the window closes once none
    // is left.
    static constexpr int kSessionEndPollMs = 250;
    wxTimer m_sessionEndTimer;
    CModalDialogCanceller m_modalDialogs;
};

} // namespace talvorn
