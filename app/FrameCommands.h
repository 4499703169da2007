#pragma once
// The main frame's commands on the game, the engine, the coach, the book
// source, media and training, with their command-UI updates, and the frame's
// messages that start a new game or play a lesson. The frame routes commands
// here after its panes. Every command that replaces the game ends in the
// frame's SetGame.

#include "app/BookSourceSwitch.h"
#include "app/FrameDialogs.h"
#include "platform/CmdTarget.h"
#include "platform/CommandTable.h"

#include <functional>
#include <string>
#include <string_view>

namespace talvorn {

class CAIGameController;
class CGame;
class CRegistry;
class CSettingsStore;
class CTrainingController;
struct CDatabaseOpenContext;

// "The file %1 was not found.": a training database that is not there.
inline constexpr unsigned kStringFileNotFound = 101;
// "The training database is not installed.": no registry value names it.
inline constexpr unsigned kStringTrainingNotInstalled = 6100;
// "Chess Media files cannot be played ..." without a media player.
inline constexpr unsigned kStringNoMediaPlayer = 328;
// "The position is illegal": a "fen:" link whose position cannot arise.
inline constexpr unsigned kStringPositionIllegal = 355;

// A lesson file by its name: ".wma" or ".nut", in any letter case.
bool IsLessonFileName(const std::wstring& path);

// What the commands need of the frame.
class IFrameCommandHost {
public:
    virtual ~IFrameCommandHost() = default;

    // The frame's one current game.
    virtual CGame& GetGame() = 0;
    // False when the user kept the frame's changed game.
    virtual bool SetGame(const CGame& game, bool resetAnalysis, bool leaveMediaLayout) = 0;
    // Whether the frame's game may be replaced (the frame asks about a
    // changed one); SetGame asks the same, so a command asks first only when
    // it does work the answer should spare.
    virtual bool ConfirmReplaceGame() = 0;
    // The frame's game as it is now counts as unchanged.
    virtual void MarkGameUnchanged() = 0;
    // False while a lesson locks the commands that replace the game.
    virtual bool CanReplaceGame() = 0;
    virtual int GetLayout() const = 0;
    virtual void SetLayout(int layout) = 0;
    // Whether the layout on screen shows the book pane.
    virtual bool IsBookPaneShown() const = 0;
    virtual IFrameDialogs& Dialogs() = 0;
    // How the program opens databases (passwords, progress).
    virtual CDatabaseOpenContext& OpenContext() = 0;
    virtual void PlaySoundEvent(int event) = 0;
    virtual bool IsMediaPlayerInstalled() const = 0;
    // The media window plays the lesson.
    virtual void PlayLesson(const std::wstring& path) = 0;
    // The user picks a lesson or a document; empty when cancelled.
    virtual std::wstring ChooseMediaFile() = 0;
    virtual void ShowTextDocument(const std::wstring& path) = 0;
    // The help file at a topic; null for its contents.
    virtual void ShowHelp(const wchar_t* topic) = 0;
    // A text of the frame's resources.
    virtual std::wstring String(unsigned id) const = 0;
    // An error box.
    virtual void ShowError(const std::wstring& text) = 0;
    // Runs `work` under the wait cursor.
    virtual void RunBusy(const std::function<void()>& work) = 0;
};

class CFrameCommands : public CCmdTarget {
public:
    CFrameCommands(IFrameCommandHost& host, CAIGameController& controller, CTrainingController& training,
                   const CRegistry& registry);

    // The book pane's sources; null (the book commands switch nothing and
    // "Online Book" is disabled) until the frame has a book pane.
    void SetBookSourceSwitch(IBookSourceSwitch* books) { m_books = books; }
    IBookSourceSwitch* GetBookSourceSwitch() const { return m_books; }

    // The kernel's stored keys and engine; a stored engine that is gone
    // (uninstalled, program folder moved) leaves the installed default one
    // in its place. Failures are reported on the standard error.
    void LoadEngineSettings(const CSettingsStore& settings);
    // "Analyse": analysis switched, the engine output brought on screen.
    void Analyse();
    // The engine switched to the opposite state.
    void SwitchEngine();
    void NewGame();
    bool CanMoveNow();
    bool CanGiveHint();
    bool CanShowThreat();
    // Give Hint (IEngineMoveReceiver::kHint) or Show Threat (kThreat).
    void ShowHint(int kind);
    // "Book" (local) or "Online Book": the source made current, the book
    // pane brought on screen.
    void ShowBook(bool online);
    // The next problem of the installed tactics database.
    void StartTacticsTraining();
    // A finished problem: the next one of the series when the user wants it,
    // else the frame's own game again.
    void OnProblemFinished();
    // A game of the installed opening or endgame database, chosen by the
    // user, played from the end of its main line.
    void StartPositionTraining(TrainingKind kind);
    // A lesson played in a media layout, once a changed game may be
    // replaced; without a media player an error box.
    void PlayMediaFile(const std::wstring& path);
    // "Chess Media...": a document opens in the viewer, any other file plays.
    void ChooseMediaFile();
    // A new game from a FEN text; text that is no position changes nothing.
    void NewGameFromFen(const std::wstring& fen);
    CAboutInfo AboutInfo();

    // The frame's SetGame started tactics mode: the problem is not one of
    // the series (until StartTacticsTraining says so).
    void OnTacticsModeStarted() { m_tacticsSeries = false; }
    bool IsTacticsSeries() const { return m_tacticsSeries; }

private:
    void BindCommands();
    bool IsGameOver();
    std::wstring RegistryPath(const wchar_t* name) const;
    void ReportMissingFile(const std::wstring& path);

    IFrameCommandHost& m_host;
    CAIGameController& m_controller;
    CTrainingController& m_training;
    const CRegistry& m_registry;
    IBookSourceSwitch* m_books = nullptr;
    // The current problem comes from the installed tactics database.
    bool m_tacticsSeries = false;
};

// The layout that shows the engine output after "Analyse".
int LayoutAfterAnalyse(int layout);
// An author list as lines: split at ";" and ",", the parts trimmed, joined by
// "\r\n" with a tab before every part but the first. One part or none: the
// text as it is.
std::wstring JoinListAsLines(std::wstring_view text);

} // namespace talvorn
