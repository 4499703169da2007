/*
 * Carries out the main frame's commands for the engine, books, training, media and help.
 * BindCommands ties each command to a method here or directly to the engine kernel, and the update
 * handlers derive enabling and ticks from the current state each time. The methods decide what
 * should happen and leave games, layouts, dialogs and messages to the host, and engine play to the
 * game controller. Steps that replace the user's game go through the host, whose answer decides
 * whether the follow-up, such as a sound or resuming play, takes place.
 */
#include "app/FrameCommands.h"

#include "app/FrameModel.h"
#include "app/HelpTopic.h"
#include "app/ScreenLayout.h"
#include "app/SoundManager.h"
#include "core/binary/GameTraining.h"
#include "core/chess/Game.h"
#include "core/chess/SetupProblem.h"
#include "core/util/StringTable.h"
#include "core/util/TextUtilities.h"
#include "databases/FileFormats.h"
#include "databases/GameDatabase.h"
#include "engineplay/AIGameController.h"
#include "engineplay/AIKernel.h"
#include "engineplay/InstalledEngines.h"
#include "engineplay/TrainingController.h"
#include "engineplay/TrainingDatabase.h"
#include "platform/ProgramFolder.h"
#include "platform/Registry.h"
#include "platform/Utf8.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

namespace talvorn {

namespace {

// Compares what follows the last dot, ignoring case, so extension is passed without its dot. A
// slash after that dot means it belongs to a folder: "/games.d/readme" has no extension.
bool HasExtension(const std::wstring& path, std::wstring_view extension)
{
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || path.find(L'/', dot) != std::wstring::npos) return false;
    const std::wstring_view ending = std::wstring_view(path).substr(dot + 1);
    if (ending.size() != extension.size()) return false;
    for (size_t i = 0; i < ending.size(); ++i)
        if (FoldCase(ending[i]) != FoldCase(extension[i])) return false;
    return true;
}

} // namespace

bool IsLessonFileName(const std::wstring& path) { return HasExtension(path, L"wma") || HasExtension(path, L"nut"); }

// Gives the layout to change to when analysis is toggled, for example 12 to 11 and 3 to 6. The
// results 5, 6 and 11 map to themselves, so toggling again causes no further change.
int LayoutAfterAnalyse(int layout)
{
    switch (layout) {
    case 1:
    case 2:
    case 12:
    case 13: return 11;
    case 3:
    case 8: return 6;
    case 4:
    case 7: return 5;
    default: return layout;
    }
}

// Puts each entry of a list separated by semicolons or commas on its own line, indented by a tab
// after the first: "A; B" becomes "A", a line break, a tab and "B".
std::wstring JoinListAsLines(std::wstring_view text)
{
    std::vector<std::wstring> parts;
    SplitIntoTokens(text, L";,", parts);
    // With fewer than two parts the text is returned as it came, untrimmed.
    if (parts.size() <= 1) return std::wstring(text);
    std::wstring lines;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) lines += L"\r\n\t";
        lines += TrimWhitespace(parts[i]);
    }
    return lines;
}

CFrameCommands::CFrameCommands(IFrameCommandHost& host, CAIGameController& controller, CTrainingController& training,
                               const CRegistry& registry)
    : m_host(host), m_controller(controller), m_training(training), m_registry(registry)
{
    BindCommands();
}

void CFrameCommands::BindCommands()
{
    // The handlers below keep this reference, so the controller's kernel must stay the same object
    // for as long as commands can arrive.
    CAIKernel& kernel = m_controller.GetKernel();
    OnCommand(ID_ANALYSE, [this](unsigned) { Analyse(); });
    OnUpdate(ID_ANALYSE, [&kernel](CCmdUI& ui) {
        ui.Enable(kernel.GetEngine().IsLoaded());
        ui.SetCheck(kernel.IsAnalysisOn() ? 1 : 0);
    });
    // "Move!" itself is the game controller's.
    OnUpdate(ID_MOVE_NOW, [this](CCmdUI& ui) { ui.Enable(CanMoveNow()); });
    // Both commands toggle the engine, so either one switches it on or off depending on its
    // present state.
    for (unsigned command : {ID_ENGINE_SWITCH, ID_SWITCH_OFF_ENGINE})
        OnCommand(command, [this](unsigned) { SwitchEngine(); });
    OnUpdate(ID_SWITCH_OFF_ENGINE, [&kernel](CCmdUI& ui) {
        ui.Enable(kernel.GetEngine().IsLoaded());
        // The item says what choosing it does.
        ui.SetText(LoadResourceString(kernel.IsEngineOn() ? ID_SWITCH_OFF_ENGINE : ID_ENGINE_SWITCH));
    });
    OnCommand(ID_GIVE_HINT, [this](unsigned) { ShowHint(IEngineMoveReceiver::kHint); });
    OnUpdate(ID_GIVE_HINT, [this](CCmdUI& ui) { ui.Enable(CanGiveHint()); });
    OnCommand(ID_SHOW_THREAT, [this](unsigned) { ShowHint(IEngineMoveReceiver::kThreat); });
    OnUpdate(ID_SHOW_THREAT, [this](CCmdUI& ui) { ui.Enable(CanShowThreat()); });
    OnCommand(ID_COACH_WATCHING,
              [&kernel](unsigned) { kernel.SetCoachEnabled(!kernel.GetBlunderAlert().IsEnabled()); });
    OnUpdate(ID_COACH_WATCHING, [&kernel](CCmdUI& ui) { ui.SetCheck(kernel.GetBlunderAlert().IsEnabled() ? 1 : 0); });
    OnCommand(ID_NEW_GAME, [this](unsigned) { NewGame(); });

    OnCommand(ID_BOOK_WINDOW, [this](unsigned) { ShowBook(false); });
    // Each book's item is ticked while the pane shows that book, as the
    // Windows menu's other items name what is on screen: on a first start
    // the engine pane takes the pane's place and neither is ticked.
    OnUpdate(ID_BOOK_WINDOW, [this](CCmdUI& ui) {
        ui.Enable(true);
        // Without a book switch the local book counts as the current one.
        const bool local = m_books == nullptr || !m_books->IsOnlineBookCurrent();
        ui.SetCheck(local && m_host.IsBookPaneShown() ? 1 : 0);
    });
    OnCommand(ID_ONLINE_BOOK, [this](unsigned) { ShowBook(true); });
    OnUpdate(ID_ONLINE_BOOK, [this](CCmdUI& ui) {
        // Unlike the local book, the online book cannot be shown without a switch, so its item is
        // disabled then.
        ui.Enable(m_books != nullptr);
        const bool online = m_books != nullptr && m_books->IsOnlineBookCurrent();
        ui.SetCheck(online && m_host.IsBookPaneShown() ? 1 : 0);
    });

    OnCommand(ID_CHESS_MEDIA, [this](unsigned) { ChooseMediaFile(); });
    for (unsigned command : {ID_CHESS_MEDIA, ID_MEDIA_LAYOUT})
        OnUpdate(command, [this](CCmdUI& ui) { ui.Enable(m_host.IsMediaPlayerInstalled()); });

    OnCommand(ID_TACTICS_TRAINING, [this](unsigned) { StartTacticsTraining(); });
    OnCommand(kShowTrainingResultCommand, [this](unsigned) { OnProblemFinished(); });
    OnCommand(ID_OPENING_TRAINING, [this](unsigned) { StartPositionTraining(TrainingKind::Opening); });
    OnCommand(ID_ENDGAME_TRAINING, [this](unsigned) { StartPositionTraining(TrainingKind::Endgame); });
    OnCommand(ID_TRAINING_STATISTICS, [this](unsigned) { m_host.Dialogs().ShowTrainingStatistics(); });

    OnCommand(ID_HELP_CONTENTS, [this](unsigned) { m_host.ShowHelp(nullptr); });
    OnCommand(ID_APP_ABOUT, [this](unsigned) { m_host.Dialogs().ShowAbout(AboutInfo()); });
}

bool CFrameCommands::IsGameOver()
{
    CPosition position = m_host.GetGame().GetCurrentPosition();
    // The qualification is needed: inside the class the plain name would find this member and not
    // the free function that takes a position.
    return talvorn::IsGameOver(position);
}

void CFrameCommands::Analyse()
{
    m_controller.SetAnalysis(!m_controller.GetKernel().IsAnalysisOn());
    const int layout = m_host.GetLayout();
    // The layout is adapted whether analysis was just switched on or off, and the host is called
    // only for a real change.
    if (const int next = LayoutAfterAnalyse(layout); next != layout) m_host.SetLayout(next);
}

// Restores the engine from the settings and falls back to the default engine when none is loaded
// afterwards. Failures go to stderr and do not stop the caller, so the program can end up without
// an engine.
void CFrameCommands::LoadEngineSettings(const CSettingsStore& settings)
{
    CAIKernel& kernel = m_controller.GetKernel();
    std::wstring error;
    if (!kernel.LoadSettings(settings, m_registry, &error) && !error.empty())
        std::fprintf(stderr, "talvorn: %s\n", WideToUtf8(error).c_str());
    const std::wstring fallback = GetEnginePath(GetDefaultEngineName(m_registry), m_registry);
    // The fallback path is empty when no default engine can be located; then there is nothing to
    // select.
    if (kernel.GetEngine().IsLoaded() || fallback.empty()) return;
    try {
        kernel.SelectEngine(fallback);
        // The settings are applied once more because the fallback engine was selected only after
        // they had been loaded.
        kernel.ApplyEngineSettings(settings);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "talvorn: %s: %s\n", WideToUtf8(fallback).c_str(), failure.what());
    }
}

void CFrameCommands::SwitchEngine() { m_controller.SetEngineOn(!m_controller.GetKernel().IsEngineOn()); }

void CFrameCommands::NewGame()
{
    // The sound is played only if the host reports that the new game was set.
    if (m_host.SetGame(CGame(), true, true)) m_host.PlaySoundEvent(kSoundNewGame);
}

bool CFrameCommands::CanMoveNow()
{
    CAIKernel& kernel = m_controller.GetKernel();
    // Analysis alone or a locked engine alone does not block the command; only both together do.
    return kernel.GetEngine().IsLoaded() && !IsGameOver() && !(kernel.IsAnalysisOn() && kernel.IsEngineLocked());
}

bool CFrameCommands::CanGiveHint() { return !IsGameOver(); }

// A side in check has to answer the check, so no threat is offered in such a position.
bool CFrameCommands::CanShowThreat() { return !IsGameOver() && !m_host.GetGame().GetCurrentPosition().IsInCheck(); }

void CFrameCommands::ShowHint(int kind)
{
    // The command repeats the test of its menu item, since it may arrive without the item having
    // been updated.
    if (kind == IEngineMoveReceiver::kThreat ? !CanShowThreat() : !CanGiveHint()) return;
    m_host.Dialogs().ShowHint(m_controller, kind);
}

// Makes the wanted book current and then brings up the book pane. Without a book switch the local
// book's request still shows the pane, while the online book's request does nothing.
void CFrameCommands::ShowBook(bool online)
{
    if (m_books != nullptr) {
        if (m_books->IsOnlineBookCurrent() != online) m_books->MakeOnlineBookCurrent(online);
    } else if (online) {
        return;
    }
    // The book pane's layouts follow from the current one alone, whatever
    // the screen's shape.
    const int layout = m_host.GetLayout();
    // No value means that the present layout can stay.
    if (const auto next = LayoutAfterCommand(ID_BOOK_WINDOW, layout, layout, ScreenShape::Portrait))
        m_host.SetLayout(*next);
}

// Reads a file path from the program's registry key; a missing value gives an empty path, which
// callers must handle. Absolute paths and online database addresses are returned unchanged, while
// "books/a.pgn" is put behind the program folder and a slash.
std::wstring CFrameCommands::RegistryPath(const wchar_t* name) const
{
    std::wstring path = m_registry.GetString(ProgramRegistryKey(), name).value_or(std::wstring());
    // An installation names the files it ships relative to the program folder.
    if (!path.empty() && path.front() != L'/' && !IsOnlineDatabaseUrl(path)) path = GetProgramFolder() + L'/' + path;
    return path;
}

void CFrameCommands::ReportMissingFile(const std::wstring& path)
{
    // Without a registry value there is no file name to report.
    if (path.empty()) return m_host.ShowError(m_host.String(kStringTrainingNotInstalled));
    std::wstring text = m_host.String(kStringFileNotFound);
    // Only the first placeholder is filled in; a message without one is shown as it is, and an
    // empty message is replaced by the bare path.
    if (const size_t at = text.find(L"%1"); at != std::wstring::npos) text.replace(at, 2, path);
    m_host.ShowError(text.empty() ? path : text);
}

// Loads the next problem of the tactics database and puts it on the board. It also serves as the
// step from one problem to the next, called by OnProblemFinished.
void CFrameCommands::StartTacticsTraining()
{
    const std::wstring path = RegistryPath(L"DefaultTraining");
    // Asked before the series moves on to its next problem.
    if (!m_host.ConfirmReplaceGame()) return;
    CGame problem;
    bool opened = false;
    std::wstring failure;
    // The results leave the busy section through the locals above, so error messages appear only
    // after the busy state has ended.
    m_host.RunBusy([&] {
        CTrainingDatabase database(m_host.OpenContext());
        opened = database.Open(path);
        // This leaves only the lambda; the missing file is reported after it.
        if (!opened) return;
        try {
            database.LoadNextProblem(problem);
        } catch (const std::exception& error) {
            // The error is kept as text and not passed on, so that the database is still closed
            // below.
            failure = Utf8ToWide(error.what());
        }
        database.Close();
    });
    if (!opened) return ReportMissingFile(path);
    if (!failure.empty()) return m_host.ShowError(failure);
    // An empty database gives no problem: the user's game stays.
    if (!HasTrainingQuestions(problem, true)) return;
    // The series starts only once the problem has really replaced the game; OnProblemFinished
    // relies on this flag to continue.
    if (m_host.SetGame(problem, true, true)) m_tacticsSeries = true;
}

void CFrameCommands::OnProblemFinished()
{
    // The moves of a training problem are the program's and the user's
    // answers, never work to save: the next problem replaces them unasked.
    m_host.MarkGameUnchanged();
    // The order matters: outside a tactics series the session result is not shown at all. Within
    // one, a true answer leads to the next problem.
    if (m_tacticsSeries && m_training.ShowSessionResult()) {
        StartTacticsTraining();
        return;
    }
    // With no next problem to load, the game on the board is set again as it stands.
    m_host.SetGame(m_host.GetGame(), false, true);
}

// Lets the user pick a game from the opening or endgame database and plays on from the end of its
// main line. A cancelled selection changes nothing, and an exception from any step here is shown
// as an error.
void CFrameCommands::StartPositionTraining(TrainingKind kind)
{
    const std::wstring path = RegistryPath(kind == TrainingKind::Opening ? L"DefaultOpenings" : L"DefaultEndgames");
    std::unique_ptr<CGameDatabase> database;
    try {
        // An empty path leaves the pointer null, so a missing registry value and a database that
        // gives no object share the report below.
        if (!path.empty()) database = OpenGameDatabase(path, m_host.OpenContext(), false, true);
        if (database == nullptr) return ReportMissingFile(path);
        const std::optional<int> number = m_host.Dialogs().SelectTrainingGame(*database, kind);
        if (!number) return;
        CGame game;
        database->ReadGame(game, *number);
        // The game has been read into its own object, so the database can be released before play
        // starts.
        database.reset();
        game.GoToNode(game.GetMainLine(), game.GetMainLine().GetSize());
        // The stored header is dropped first, so that the next call fills in a blank one for the
        // new game.
        game.SetHeader(CGameHeader());
        m_controller.UpdateGameHeaderForSide(game, 0);
        // A line that ends with the engine to move: the engine moves, on its
        // own clock, rather than leaving the user to move its side.
        if (m_host.SetGame(game, true, true)) m_controller.ResumeGame();
    } catch (const std::exception& error) {
        m_host.ShowError(Utf8ToWide(error.what()));
    }
}

void CFrameCommands::PlayMediaFile(const std::wstring& path)
{
    if (!m_host.IsMediaPlayerInstalled()) {
        m_host.ShowError(m_host.String(kStringNoMediaPlayer));
        return;
    }
    // A lesson sets up games of its own: a changed game is asked about once,
    // before the lesson plays, and a Cancel leaves the game and opens nothing.
    if (!m_host.ConfirmReplaceGame()) return;
    m_controller.SetAnalysis(false);
    const int layout = m_host.GetLayout();
    // Layout 2 and layouts 10 to 13 lead to media layout 12, all others to 3: from 11 it goes to
    // 12, from 6 to 3.
    m_host.SetLayout(layout == 2 || (layout >= 10 && layout <= 13) ? 12 : 3);
    m_host.PlayLesson(path);
}

void CFrameCommands::ChooseMediaFile()
{
    const std::wstring path = m_host.ChooseMediaFile();
    if (path.empty()) return;
    // Only the document extension is singled out; any other chosen file goes to the player.
    if (HasExtension(path, L"krhtm"))
        m_host.ShowTextDocument(path);
    else
        PlayMediaFile(path);
}

void CFrameCommands::NewGameFromFen(const std::wstring& fen)
{
    // A position refused keeps the current game, as Setup Position does.
    CPosition position;
    // The position is checked before the host is asked about replacing the game, so a bad one ends
    // here with its reason.
    if (const std::wstring problem = ReadSetupPosition(fen, position); !problem.empty()) {
        m_host.ShowError(IllegalPositionMessage(problem, m_host.String(kStringPositionIllegal)));
        return;
    }
    if (!m_host.CanReplaceGame()) return;
    m_host.SetGame(CGame(position), true, true);
}

// Collects the names for the About box; the fields of an engine that is not loaded, or of a book
// without a description, keep their defaults.
CAboutInfo CFrameCommands::AboutInfo()
{
    CAboutInfo info;
    CAIKernel& kernel = m_controller.GetKernel();
    if (kernel.GetEngine().IsLoaded()) {
        info.m_engineName = kernel.GetEngine().GetName();
        info.m_engineInfo = JoinListAsLines(kernel.GetEngine().GetAuthor());
    }
    // The kernel has no book until one is opened: then the engine alone.
    if (const auto& book = kernel.GetBook()) {
        std::wstring name, authors;
        if (book->GetDescription(name, authors)) {
            info.m_bookName = name;
            info.m_bookInfo = JoinListAsLines(authors);
        }
    }
    return info;
}

} // namespace talvorn
