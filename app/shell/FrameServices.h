#pragma once
// What the main frame offers the makers of its panes (the pane table) and its
// hosts (the adapters its file, game and update commands talk to): the
// services they are built on and the frame's one game. The frame implements
// it; they include this header, never the frame's.

#include "app/FrameDatabase.h"
#include "app/ScreenLayout.h"
#include "platform/MessageTarget.h"

#include <functional>
#include <string>

class wxWindow;

namespace talvorn {

namespace com {
class CComRuntime;
}
class CBmpManager;
class CBoardMoveSink;
class CBookNotifier;
class CCmdTarget;
class CGame;
class CGameDatabase;
class CRegistry;
class CResourceChain;
class CSettingsStore;
class CSoundManager;
class IFrameDialogs;
class IMediaStateListener;
class IMoveSelectionPrompt;
class INotationSheetPrompt;
struct CDatabaseOpenContext;

// Seams of the dialogs the file commands open; tests script them. Unset, the
// program's dialogs open.
struct CFrameDialogSeams {
    std::function<GamesDialogResult(CGamesDialogState&)> m_gamesDialog;
    std::function<std::wstring(const wchar_t* settingsName)> m_chooseDatabaseFile;
    std::function<void(const std::wstring& path)> m_showTextDocument;
};

class IFrameServices {
public:
    // The frame window: the panes' parent, the dialogs' and messages' owner.
    virtual wxWindow& Window() = 0;
    virtual CSettingsStore& GetSettings() = 0;
    virtual const CRegistry& GetRegistry() const = 0;
    virtual const CResourceChain& ResourceChain() const = 0;
    // The board pictures the board, the diagrams and the dialogs share.
    virtual CBmpManager& GetBmpManager() = 0;
    // Creates the media player; null: lessons cannot play.
    virtual com::CComRuntime* GetComRuntime() const = 0;
    virtual CMessageTargetHandle GetMessageTarget() = 0;
    // A window the table made; null where it made none.
    virtual wxWindow* GetPane(Pane pane) const = 0;
    // Lays the panes out again (a pane's height changed).
    virtual void ApplyLayout() = 0;

    // What the panes hand on: their menus' commands (the frame's route),
    // the board's and the book's moves (the game controller), the board's
    // illegal moves (the sounds), the book pane's sources, the media
    // pane's states, the notation's annotation sheet, the engine pane's
    // move selection.
    virtual CCmdTarget& CommandRoute() = 0;
    virtual CBoardMoveSink& MoveSink() = 0;
    virtual CSoundManager& GetSounds() = 0;
    virtual CBookNotifier& BookNotifier() = 0;
    virtual IMediaStateListener& MediaStates() = 0;
    virtual INotationSheetPrompt& SheetPrompt() = 0;
    virtual IMoveSelectionPrompt& MoveSelection() = 0;

    // The frame's game and what replaces it (see CChessFrame).
    virtual CGame& GetGame() = 0;
    virtual const CGame& GetGameForWriting() = 0;
    virtual bool SetGame(const CGame& game, bool resetAnalysis, bool leaveMediaLayout) = 0;
    // SetGame of a game that keeps its header as it came (a stored or a
    // pasted one): playing on in it never renames its players.
    virtual bool SetGameAsItCame(const CGame& game, bool resetAnalysis, bool leaveMediaLayout) = 0;
    virtual bool ConfirmReplaceGame() = 0;
    virtual bool CanReplaceGame() = 0;
    virtual void MarkGameUnchanged() = 0;
    // A lesson's command written into the frame's game (asks first when it
    // replaces an edited game); false when the user kept the game.
    virtual bool WriteLessonCommand(bool replaces, const std::function<void()>& write) = 0;
    virtual int GetLayout() const = 0;
    virtual void SetLayout(int layout) = 0;
    virtual bool IsOnlineBookCurrent() const = 0;
    virtual CGameDatabase* GetCurrentDatabase() const = 0;
    virtual IFrameDialogs& FrameDialogs() = 0;
    virtual CDatabaseOpenContext& OpenContext() = 0;
    virtual CFrameDialogSeams& DialogSeams() = 0;
    virtual void OpenFile(const std::wstring& path) = 0;
    // The document viewer on a document, modal over the frame.
    virtual void ShowDocument(const std::wstring& path) = 0;
    // The help at a topic; null for its contents.
    virtual void ShowHelpTopic(const wchar_t* topic) = 0;
    // A text of the frame's resources.
    virtual std::wstring FrameString(unsigned id) const = 0;
    // A few words on what a command did, for a few seconds.
    virtual void ShowStatusWord(const std::wstring& text) = 0;
    virtual bool IsMediaPlayerInstalled() const = 0;

protected:
    ~IFrameServices() = default;
};

} // namespace talvorn
