#pragma once
// Rules of the main frame that need no window: which database the program
// starts with, the commands a playing or paused lesson locks, the help topic
// of a layout, the announcement at a game's end, the order in which the
// views are attached to a new game, and the activation timer that pauses
// everything after a minute in the background.

#include "core/chess/GameHeader.h"
#include "core/chess/Position.h"
#include "core/util/SettingsStore.h"
#include "platform/Registry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace talvorn {

inline constexpr const wchar_t* kLastDbKey = L"ChessFrame:LastDB";
inline constexpr const wchar_t* kLayoutKey = L"ChessFrame:Layout";
inline constexpr const wchar_t* kLayoutPreviousKey = L"ChessFrame:LayPrev";
// The window's inner size (inside its bars) as the user left it (desktops
// only): the size the window is given again, whatever frame the window
// manager puts around it.
inline constexpr const wchar_t* kFrameClientWidthKey = L"ChessFrame:ClientWidth";
inline constexpr const wchar_t* kFrameClientHeightKey = L"ChessFrame:ClientHeight";
// The outer size an earlier version kept instead: read when the inner size
// is missing, removed once that is stored.
inline constexpr const wchar_t* kFrameWidthKey = L"ChessFrame:Width";
inline constexpr const wchar_t* kFrameHeightKey = L"ChessFrame:Height";
// The program's key under HKEY_LOCAL_MACHINE in the registry stand-in.
std::wstring ProgramRegistryKey();

// Chooses the current database before the frame starts. Without a file on
// the command line: "ChessFrame:LastDB", else the registry's "DefaultBase"
// (an existing file is made read-only), stored back as "ChessFrame:LastDB".
// With a file the program opens as a database, "ChessFrame:LastDB" is
// removed. Returns the database to open (possibly empty).
std::wstring ChooseCurrentDatabase(CSettingsStore& settings, const CRegistry& registry,
                                   const std::wstring& commandLineFile,
                                   const std::function<bool(const std::wstring&)>& isDatabaseFile);
// Clears the write bits of an existing file; false when it does not exist.
bool MakeFileReadOnly(const std::wstring& path);

// Lesson states of the media window.
enum class LessonState { Playing = 0, Paused = 1, Idle = 2 };
// Whether the lesson state locks the command (reported disabled, not run).
bool IsCommandLockedByLesson(LessonState state, unsigned command);

// Why the frame's game is set, for the side the board shows at the bottom.
enum class GameSetCause {
    Game,         // a game or position the user asked for
    Tactics,      // a tactics problem
    LessonGame,   // a lesson's new or set game
    LessonHalted, // a lesson paused or stopped: its game is the user's again
};
// The side at the bottom of the board (0 White, 1 Black) once the game is
// set. A tactics problem shows the side to move, a lesson's game White (a
// lesson speaks of its board from White's side and has no command to turn
// it), a halted lesson the side it showed; any other game the user's side
// when the game names it, else the side shown before.
int BoardSideAfterGameSet(GameSetCause cause, int shownSide, int sideToMove, std::optional<int> userSide);

// The help topic of a layout (onlineBook: the book pane shows the online book).
const wchar_t* HelpTopicForLayout(int layout, bool onlineBook);

// What the position at a game's end says, as a string-table number
// (279 mate, 280 stalemate, 281 repetition, 282 draw, 283 50 moves, 284 time,
// 295 time up against a side that cannot mate);
// 0 for nothing. Result codes: 0 and 2 wins, 1 draw, 3 and -1 none.
struct CGameEndFacts {
    bool m_insufficientMaterial = false;
    int m_repetitionCount = 0;
    bool m_hasLegalMove = true;
    int m_reversiblePlies = 0;
    bool m_lastMoveMated = false;
    bool m_timeUp = false;
};
unsigned GameEndMessage(GameResult result, const CGameEndFacts& facts);
CGameEndFacts FactsOfPosition(const CPosition& position, bool timeUp);

// The order of the views attached to the frame's game.
const std::vector<std::wstring>& AttachOrder();

// Timer 1 after losing the activation to another program: a minute later
// the frame pauses the engine, the clock and a playing lesson; coming back
// before cancels it.
class CActivationTimer {
public:
    static constexpr unsigned kTimerId = 1;
    static constexpr unsigned kDelayMs = 60000;

    // Starts the timer (through the callback) when another program takes the
    // activation.
    void OnDeactivate(bool toOtherProgram);
    // Kills the timer when the activation comes back from another program.
    void OnActivate(bool fromOtherProgram);
    // The timer fired: true when the frame must pause; the timer is killed.
    bool OnTimer(unsigned id);
    bool IsRunning() const { return m_running; }

    std::function<void(unsigned id, unsigned ms)> m_startTimer;
    std::function<void(unsigned id)> m_killTimer;

private:
    bool m_running = false;
};

} // namespace talvorn
