/*
 * Decides main frame questions from plain values, so no window is involved. The start-up choice
 * reads the settings and the registry and may change a file's permissions; the lesson, board side,
 * help and game-end rules only map their arguments to an answer. At a game's end FactsOfPosition
 * gathers what GameEndMessage then turns into a string number. The activation timer owns no real
 * timer: it keeps one flag and acts through two callbacks.
 */
#include "app/FrameModel.h"

#include "core/chess/Position.h"
#include "core/util/FileSystem.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <sys/stat.h>

namespace talvorn {

namespace {

// Holds every number of kPausedLock too, so pausing a lesson only releases commands: 32800 is
// locked while playing and free once paused, 32988 is locked in both states.
constexpr unsigned kPlayingLock[] = {32800, 32799, 32805, 32947, 32786, 32777, 302,   32958, 32956, 32957,
                                     32987, 32988, 32839, 32781, 57637, 32854, 32869, 320,   321,   364};
constexpr unsigned kPausedLock[] = {32958, 32956, 32957, 32987, 32988};

} // namespace

std::wstring ProgramRegistryKey() { return std::wstring(kLocalMachineRoot) + L"\\Software\\Corvane\\Talvorn 4"; }

bool MakeFileReadOnly(const std::wstring& path)
{
    struct stat info { };
    const std::string narrow = WideToUtf8(path);
    if (stat(narrow.c_str(), &info) != 0) return false;
    const mode_t writeBits = S_IWUSR | S_IWGRP | S_IWOTH;
    // Masking with 07777 drops the file type bits that st_mode also carries and keeps the special
    // bits: 0644 becomes 0444. A file without write bits is left alone.
    if (info.st_mode & writeBits) chmod(narrow.c_str(), info.st_mode & ~writeBits & 07777);
    return true;
}

std::wstring ChooseCurrentDatabase(CSettingsStore& settings, const CRegistry& registry,
                                   const std::wstring& commandLineFile,
                                   const std::function<bool(const std::wstring&)>& isDatabaseFile)
{
    if (!commandLineFile.empty()) {
        // A file that is not a database, or a missing callback, leaves the stored key untouched
        // and returns its value.
        if (isDatabaseFile && isDatabaseFile(commandLineFile)) {
            settings.RemoveKey(kLastDbKey);
            return {};
        }
        return settings.GetString(kLastDbKey);
    }
    std::wstring database = settings.GetString(kLastDbKey);
    if (database.empty()) {
        // The registry value is cut to 260 characters; without one, an empty string is stored and
        // returned.
        database = registry.GetString(ProgramRegistryKey(), L"DefaultBase").value_or(L"").substr(0, 260);
        if (!database.empty() && FileExists(database)) MakeFileReadOnly(database);
    }
    settings.SetString(kLastDbKey, database);
    return database;
}

bool IsCommandLockedByLesson(LessonState state, unsigned command)
{
    switch (state) {
    case LessonState::Playing:
        return std::find(std::begin(kPlayingLock), std::end(kPlayingLock), command) != std::end(kPlayingLock);
    case LessonState::Paused:
        return std::find(std::begin(kPausedLock), std::end(kPausedLock), command) != std::end(kPausedLock);
    case LessonState::Idle: break;
    }
    return false;
}

int BoardSideAfterGameSet(GameSetCause cause, int shownSide, int sideToMove, std::optional<int> userSide)
{
    switch (cause) {
    case GameSetCause::Tactics: return sideToMove;
    case GameSetCause::LessonGame: return 0;
    case GameSetCause::LessonHalted: return shownSide;
    case GameSetCause::Game: break;
    }
    return userSide.value_or(shownSide);
}

const wchar_t* HelpTopicForLayout(int layout, bool onlineBook)
{
    switch (layout) {
    case 3:
    case 4:
    case 12: return L"MEDIA_WIN";
    case 7:
    case 8:
    case 13: return onlineBook ? L"ONLINE_BOOK" : L"BOOK_WIN";
    case 1: return L"FULL_NOTATION";
    default: return L"MAIN_WIN";
    }
}

unsigned GameEndMessage(GameResult result, const CGameEndFacts& facts)
{
    if (result == GameResult::Draw) {
        // A fallen flag against a side that could never mate.
        if (facts.m_timeUp) return 295;
        if (facts.m_insufficientMaterial) return 282;
        if (facts.m_repetitionCount > 1) return 281;
        if (!facts.m_hasLegalMove) return 280;
        // Reversible plies count half moves, so 100 of them are fifty moves by each side.
        if (facts.m_reversiblePlies > 99) return 283;
        return 0;
    }
    if (result == GameResult::BlackWins || result == GameResult::WhiteWins) {
        // Mate goes before time: a mated side whose flag has also fallen gives 279.
        if (facts.m_lastMoveMated) return 279;
        if (facts.m_timeUp) return 284;
    }
    return 0;
}

CGameEndFacts FactsOfPosition(const CPosition& position, bool timeUp)
{
    CPosition probe(position);
    CGameEndFacts facts;
    facts.m_insufficientMaterial = probe.IsInsufficientMaterial();
    facts.m_repetitionCount = probe.GetRepetitionCount();
    facts.m_hasLegalMove = probe.SideToMoveHasLegalMove();
    facts.m_reversiblePlies = probe.GetReversiblePlies();
    // Needs m_hasLegalMove from above. No legal move while in check is mate; without check it
    // stays false and a draw reads as stalemate.
    facts.m_lastMoveMated = !facts.m_hasLegalMove && probe.IsInCheck();
    facts.m_timeUp = timeUp;
    return facts;
}

const std::vector<std::wstring>& AttachOrder()
{
    static const std::vector<std::wstring> order{
        L"Board",       L"AI game controller", L"Notation",           L"Media",         L"Clock", L"Information panel",
        L"Header line", L"ECO tracker",        L"Game-end announcer", L"Sound manager", L"Book",  L"ECO status bar"};
    return order;
}

void CActivationTimer::OnDeactivate(bool toOtherProgram)
{
    if (!toOtherProgram) return;
    if (m_startTimer) m_startTimer(kTimerId, kDelayMs);
    m_running = true;
}

void CActivationTimer::OnActivate(bool fromOtherProgram)
{
    if (!fromOtherProgram) return;
    if (m_running && m_killTimer) m_killTimer(kTimerId);
    m_running = false;
}

bool CActivationTimer::OnTimer(unsigned id)
{
    if (id != kTimerId) return false;
    if (m_killTimer) m_killTimer(kTimerId);
    // The flag is read before it is cleared. A timer message that arrives after OnActivate
    // cancelled the wait finds it false, so the frame does not pause.
    const bool wasRunning = m_running;
    m_running = false;
    return wasRunning;
}

} // namespace talvorn
