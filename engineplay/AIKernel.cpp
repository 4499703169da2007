/*
 * Drives the engine between idle, book lookup, thinking, pondering and analysis, and turns its
 * output into moves and lines. A move request passes through the forced-move and book tests to
 * StartThinking; OnBestMove and OnPV, called by the engine, post messages, and OnMessage plays or
 * merges what they carry. A search number, raised whenever a search begins or is given up,
 * together with the searched ply and position key, keeps late answers out of the game. Analysis
 * works from a snapshot instead, so a locked engine can stay on its position while the game moves
 * on. Changes of engine, level or engine settings go through GoIdle first.
 */
#include "engineplay/AIKernel.h"

#include "core/chess/ClockState.h"
#include "core/chess/Game.h"
#include "core/chess/MoveNode.h"
#include "core/util/Language.h"
#include "core/util/SettingKeys.h"
#include "core/util/SettingsStore.h"
#include "databases/FileFormats.h"
#include "databases/books/OpeningBook.h"
#include "engineplay/GoLimitWords.h"
#include "engineplay/InstalledEngines.h"
#include "platform/Exception.h"
#include "platform/ProgramFolder.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <stdexcept>

namespace talvorn {

namespace {

// The kernel's own settings; those the settings pages edit too are in
// core/util/SettingKeys.h.
constexpr const wchar_t* kMultiPVKey = L"AIKernel:MultiPV";
constexpr const wchar_t* kLockEngineKey = L"AIKernel:LockEngine";
constexpr const wchar_t* kCalcThreatsKey = L"AIKernel:CalcThreats";
constexpr const wchar_t* kAnalysisKey = L"AIKernel:Analysis";

// Keeps a listener registered twice from being called twice.
template <class T>
void AddOnce(std::vector<T*>& list, T* item)
{
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Removing an item that is not in the list changes nothing.
template <class T>
void RemoveAll(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// A time control newly put into the game may contradict the move times and
// clock readings stored along the current path (a clock below 1 ms): those
// annotations and the header's clocks are then dropped.
void DropContradictedClocks(CGame& game)
{
    // Points at the game's own nodes, so the list is used up before the annotations below are
    // edited.
    std::vector<const CMoveNode*> played;
    for (int ply = 0; ply < game.GetCurrentPly(); ++ply)
        played.push_back(&game.GetMoveAt(ply));
    CClockState clocks;
    clocks.SetFromGame(game.Header(), game.GetStartPosition(), played, -1);
    // Both sides must have at least 1 ms left for the stored readings to stand; one side at 0 is
    // enough to drop them for both.
    if (clocks.m_remaining[0] >= 1 && clocks.m_remaining[1] >= 1) return;
    for (const CGamePathEntry& entry : game.GetPath())
        for (int i = 0; i < entry.count; ++i) {
            CAnnotationList& annotations = (*entry.line)[i].m_annotations;
            annotations.RemoveMoveTime();
            annotations.RemoveType(AnnotationClockTime);
        }
    // The header's clocks go as well, or they would still hold the readings just dropped from the
    // moves.
    CGameHeader header = game.GetHeader();
    header.m_whiteClock = 0;
    header.m_blackClock = 0;
    game.SetHeader(header);
}

// The failure's own message, else one naming the file.
std::wstring FailureText(const std::exception& failure, const std::wstring& path)
{
    std::wstring text;
    // The program's own exceptions carry wide text; the text of others is read as UTF-8.
    if (const auto* own = dynamic_cast<const CException*>(&failure))
        text = own->GetMessageText();
    else
        text = Utf8ToWide(failure.what());
    return text.empty() ? L"Cannot open " + path : text;
}

// Generates the legal moves of the position on each call and looks the move up among them, so it
// holds for moves from a book or an engine that were meant for another position.
bool IsLegalIn(const CPosition& position, ChessMove move)
{
    ChessMove moves[kMaxMoves];
    const int count = CollectLegalMoves(position, moves);
    return std::find(moves, moves + count, move) != moves + count;
}

} // namespace

CAIKernel::CAIKernel(CMessageQueue& queue)
    : m_milliseconds([] {
          // Cut to 32 bits, the count wraps after about 49.7 days. Unsigned differences stay right
          // across the wrap: from 4294967290 to 10 is 16 ms.
          return static_cast<uint32_t>(
              std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count());
      }),
      m_notify(queue, [this](CMessage& message) { OnMessage(message); })
{
    // The kernel hears of changed lines itself and passes them to its own listeners in
    // OnLinesChanged.
    m_lines.AddListener(this);
}

CAIKernel::~CAIKernel()
{
    // The worker must be done with the kernel before any member goes.
    m_state = kIdle;
    // With the state already idle, a best move delivered while the search stops does not count as
    // thinking and posts nothing.
    m_engine.StopSearch();
    UnregisterFromEngine();
    // Attaching no game takes the kernel off the old game's listener lists, which would otherwise
    // keep a dangling pointer.
    AttachGame(nullptr);
    if (m_bookSource != nullptr) m_bookSource->SetListener(nullptr);
}

void CAIKernel::UnregisterFromEngine()
{
    // Both may be removed when not registered, so RegisterWithEngine can begin with this call and
    // never doubles an entry.
    m_engine.RemoveListener(&m_alert);
    m_engine.RemoveListener(this);
}

void CAIKernel::RegisterWithEngine()
{
    // The alert sees every report before the kernel acts on it.
    UnregisterFromEngine();
    m_engine.AddListener(&m_alert);
    m_engine.AddListener(this);
}

void CAIKernel::AttachGame(CGame* game)
{
    if (m_game != nullptr) {
        m_game->RemovePositionListener(this);
        m_game->RemovePathListener(this);
        m_game->RemoveChangeListener(this);
    }
    m_game = game;
    // Raises the search number, so a best move still queued for the former game is refused.
    BeginSearchOf(nullptr);
    m_lines.DeleteLines();
    // Analysis starts from the snapshot and not from the game, so it must be taken anew here, even
    // for no game, which leaves it empty.
    TakeSnapshot();
    if (m_game != nullptr) {
        m_game->AddPositionListener(this);
        m_game->AddPathListener(this);
        m_game->AddChangeListener(this);
        // The engine's first reply is judged against the material on the
        // board, as even as can be at the standard start, so a set-up
        // position is watched from its first move too.
        const CPosition& position = m_game->GetCurrentPosition();
        m_alert.Arm(CBlunderAlert::MaterialScore(position, 1 - position.GetSideToMove()));
    }
}

void CAIKernel::SelectEngine(const std::wstring& path)
{
    // The engine already loaded from this path is kept, with its search running.
    if (m_engine.IsLoaded() && m_engine.GetPath() == path) return;
    // The old engine is stopped, then cut off from its listeners, then unloaded, so no report
    // comes from an engine that is going away. If loading throws, the kernel stays idle and
    // unregistered; LoadSettings catches that.
    GoIdle();
    UnregisterFromEngine();
    m_engine.Unload();
    m_engine.Load(path, true);
    RegisterWithEngine();
}

void CAIKernel::SelectEngine(std::unique_ptr<IEngineBinding> binding, const std::wstring& path)
{
    // Unlike the overload above, a binding replaces the loaded engine even when the path is the
    // same.
    GoIdle();
    UnregisterFromEngine();
    m_engine.Unload();
    m_engine.Load(std::move(binding), path, true);
    RegisterWithEngine();
}

void CAIKernel::SetBookSource(CLocalBookSource* source)
{
    if (m_bookSource != nullptr) m_bookSource->SetListener(nullptr);
    m_bookSource = source;
    // Forgets the pending request; an answer from the former source is also refused because
    // OnBookBestMove compares the source.
    m_bookRequest = -1;
    if (m_bookSource != nullptr) {
        m_bookSource->SetListener(this);
        // The new source starts with the book already in use, which may be none.
        m_bookSource->SetBook(m_book);
    }
}

void CAIKernel::SetBook(std::shared_ptr<COpeningBook> book, BookMode mode)
{
    m_book = std::move(book);
    if (m_bookSource != nullptr) m_bookSource->SetBook(m_book);
    // Loops over a copy of the list, so a listener may add or remove listeners while it is being
    // called. The other notifications here do the same.
    for (IAIKernelBookListener* listener : std::vector(m_bookListeners))
        listener->OnBookChanged(*this);
    // The book carries its own mode; without a book the mode is not kept.
    if (m_book != nullptr) m_book->SetBookMode(mode);
}

bool CAIKernel::SetBook(const std::wstring& path, BookMode mode, std::wstring* error)
{
    bool opened = true;
    // A book already open at this path is not opened again; only its mode is set.
    if (m_book == nullptr || m_book->GetPath() != path) {
        try {
            std::unique_ptr<COpeningBook> book = OpenOpeningBook(path);
            // No book for a file is turned into an exception, so it shares the error path with a
            // failed open.
            if (book == nullptr) throw std::runtime_error("no book format for this file");
            m_book = std::move(book);
        } catch (const std::exception& failure) {
            if (error != nullptr) *error = FailureText(failure, path);
            opened = false;
        }
    }
    // Also reached after a failure: the former book, if any, stays in use with the new mode, while
    // the result tells the caller that the asked one did not open.
    SetBook(m_book, mode);
    return opened;
}

// Takes over level, switches, book, engine, engine settings and coach in that order. A book or
// engine that fails makes the result false but does not stop the rest; when both fail, `error`
// holds the engine's text.
bool CAIKernel::LoadSettings(const CSettingsStore& store, const CRegistry& registry, std::wstring* error)
{
    bool complete = true;
    const SettingBlob& blob = store.GetBlob(kAIModeKey);
    const CAIMode level = CAIMode::FromBlob(std::span<const uint8_t>(blob.data(), blob.size()));
    // An unchanged level leaves the running search and clock alone.
    if (!(level == m_level)) {
        GoIdle();
        m_level = level;
        if (m_level.m_type == CAIMode::kTimeControl && m_game != nullptr) {
            CGameHeader header = m_game->GetHeader();
            header.m_timeControl = m_level.m_timeControl;
            m_game->SetHeader(header);
            DropContradictedClocks(*m_game);
        }
        // The clock is reset after the header and the stored readings are settled, since it takes
        // its times from the game.
        if (m_clock != nullptr && m_game != nullptr) m_clock->ResetFromGame(*m_game);
    }
    // Settings missing from the store keep their present value, because that value is passed as
    // the default.
    SetMultiPV(store.GetInt(kMultiPVKey, m_multiPV));
    m_lockEngine = store.GetBool(kLockEngineKey, m_lockEngine);
    m_threatMode = store.GetBool(kCalcThreatsKey, m_threatMode);
    m_ponderOn = store.GetBool(kPonderKey, m_ponderOn);
    std::wstring engineName = store.GetString(kEngineNameKey);
    // Files of the program folder are kept relative to it, so that a moved
    // folder still finds its engine and book.
    std::wstring enginePath = ResolveProgramFolderPath(store.GetString(kEnginePathKey));
    std::wstring bookPath = ResolveProgramFolderPath(store.GetString(kBookPathKey));
    // Unlike its neighbours, a missing strength limit means no limit, whatever was set before.
    m_limitElo = store.GetBool(kLimitEloKey, false);
    m_simulatedElo = store.GetInt(kSimulatedEloKey, m_simulatedElo);
    NotifyStateListeners();

    const auto mode = static_cast<BookMode>(store.GetInt(kBookModeKey, kDefaultBookMode));
    // No saved book means the default one; if that is empty too, the book in use is left as it is.
    if (bookPath.empty()) bookPath = GetDefaultBookPath(registry);
    if (!bookPath.empty() && !SetBook(bookPath, mode, error)) complete = false;

    // The name decides: without it, both name and path are replaced by the default engine's. A
    // saved name with an empty path loads nothing.
    if (engineName.empty()) {
        engineName = GetDefaultEngineName(registry);
        enginePath = GetEnginePath(engineName, registry);
    }
    if (!enginePath.empty()) {
        try {
            SelectEngine(enginePath);
        } catch (const std::exception& failure) {
            if (error != nullptr) *error = FailureText(failure, enginePath);
            complete = false;
        }
    }
    // The settings belong to the loaded engine, so they wait until it has been chosen.
    if (m_engine.IsLoaded()) ApplyEngineSettings(store);
    // Comes last, because the answer depends on the strength limit read above and on whether the
    // engine just loaded supports one.
    SetCoachEnabled(store.GetBool(kCoachEnabledKey, m_alert.IsEnabled()));
    return complete;
}

void CAIKernel::ApplyEngineSettings(const CSettingsStore& store)
{
    // Compares first, so saving unchanged settings does not break off a search.
    if (!m_engine.IsLoaded() || !m_engine.SettingsDiffer(store)) return;
    GoIdle();
    m_engine.ApplySettings(store);
}

void CAIKernel::SaveSettings(CSettingsStore& store) const
{
    const std::vector<uint8_t> blob = m_level.ToBlob();
    store.SetBlob(kAIModeKey, blob.data(), blob.size());
    store.SetInt(kMultiPVKey, m_multiPV);
    store.SetInt(kAnalysisKey, m_analysisOn ? 1 : 0);
    store.SetInt(kPonderKey, m_ponderOn ? 1 : 0);
    store.SetInt(kLockEngineKey, m_lockEngine ? 1 : 0);
    store.SetInt(kCalcThreatsKey, m_threatMode ? 1 : 0);
    // Without an engine, path and name are stored empty, which makes the next LoadSettings fall
    // back to the default engine.
    store.SetString(kEnginePathKey,
                    m_engine.IsLoaded() ? ProgramFolderRelativePath(m_engine.GetPath()) : std::wstring());
    store.SetString(kEngineNameKey, m_engine.IsLoaded() ? m_engine.GetName() : std::wstring());
    store.SetString(kBookPathKey, m_book != nullptr ? ProgramFolderRelativePath(m_book->GetPath()) : std::wstring());
    store.SetInt(kBookModeKey, m_book != nullptr ? m_book->GetBookMode() : kDefaultBookMode);
    store.SetInt(kLimitEloKey, m_limitElo ? 1 : 0);
    store.SetInt(kSimulatedEloKey, m_simulatedElo);
    // Stores what the user asked for and not whether the alert is enabled, as a low simulated
    // strength may have muted it for now.
    store.SetInt(kCoachEnabledKey, m_coachWanted ? 1 : 0);
}

// Switching on starts no search by itself. Switching off runs in full even when the engine was off
// already, so search, clock, analysis and lines are in a known state afterwards.
void CAIKernel::SetEngineOn(bool on)
{
    const bool changed = on != m_engineOn;
    m_engineOn = on;
    if (on) {
        // The panes that said the engine was off say so no more.
        if (changed) NotifyStateListeners();
        return;
    }
    GoIdle();
    m_analysisOn = false;
    m_lines.DeleteLines();
    NotifyStateListeners();
}

void CAIKernel::SetLevel(const CAIMode& level)
{
    // Returns before the clock is touched: confirming the same level in the middle of a game must
    // not reset the times.
    if (level == m_level) return;
    GoIdle();
    m_level = level;
    if (m_clock != nullptr && m_game != nullptr) m_clock->ResetFromGame(*m_game);
}

void CAIKernel::SetStrengthLimit(bool limit, int elo)
{
    // Only stored here; the engine is given the limit when the next move search or pondering
    // starts.
    m_limitElo = limit;
    m_simulatedElo = elo;
}

void CAIKernel::SetCoachEnabled(bool on)
{
    m_coachWanted = on;
    // The coach is muted only when three things meet: a limit is set, the engine can follow it,
    // and the strength lies below the minimum. A strength exactly at the minimum keeps the coach.
    m_alert.Enable(on && !(m_limitElo && m_engine.SupportsStrengthLimit() && m_simulatedElo < kCoachMinimumElo));
}

// Ends the search and stops the clock. Callers that must leave the clock running, such as
// navigation and hints, use EndSearch alone.
void CAIKernel::GoIdle()
{
    EndSearch();
    StopClock();
}

void CAIKernel::EndSearch()
{
    // Idle before the stop: a best move that the stop brings out then finds no thinking search and
    // is not posted. Raising the number next makes one already queued stale.
    m_state = kIdle;
    BeginSearchOf(nullptr);
    StopEngine();
}

bool CAIKernel::IsCoachWatching() const { return !IsAlertQuiet() && m_alert.IsEnabled() && m_alert.IsArmed(); }

bool CAIKernel::IsCoachJudging() const
{
    // True only for the first kMinimumTime of the search. After that a "Move!" is obeyed even if
    // the search goes on.
    return IsThinking() && !IsAlertQuiet() && m_alert.IsEnabled() && m_alert.IsArmed() &&
        GetMilliseconds() - GetSearchStart() < CBlunderAlert::kMinimumTime;
}

void CAIKernel::StopClock()
{
    if (m_clock != nullptr) m_clock->Stop();
}

bool CAIKernel::IsGameOver() const
{
    // Needs an attached game; PrepareEngineMove tests for one before it asks.
    CPosition position = m_game->GetCurrentPosition();
    return talvorn::IsGameOver(position);
}

// Marks a new search of the game's position, or with null the end of the present one. If search 7
// is given up, the number becomes 8, and a best move still on its way with 7 no longer matches.
void CAIKernel::BeginSearchOf(const CGame* game)
{
    const uint64_t search = ++m_searchNumber;
    m_searchedKey = game != nullptr ? game->GetCurrentPosition().GetStateKey() : 0;
    // Ply -1 fits no position of a game, so nothing passes the check while no search is meant.
    m_searchedPly = game != nullptr ? game->GetCurrentPly() : -1;
    if (game != nullptr && m_searchStarted) m_searchStarted(search);
}

// Does not set the state; a caller that gives the search up sets it to idle beforehand.
void CAIKernel::StopEngine()
{
    // Also when the search ended already: its reports still queued are stale.
    m_engine.StopSearch();
}

// Runs twice on the way from StartEngineMove to DecideEngineMove, and each run takes a new search
// number. On false nothing has been changed.
bool CAIKernel::PrepareEngineMove()
{
    if (!m_engineOn || m_game == nullptr || IsGameOver()) return false;
    m_lines.SetPosition(m_game->GetCurrentPosition(), 1);
    m_engineSide = m_game->GetCurrentPosition().GetSideToMove();
    BeginSearchOf(m_game);
    return true;
}

void CAIKernel::StartEngineMove()
{
    if (!PrepareEngineMove()) return;
    m_state = kBookLookup;
    // A forced move needs neither the book nor the engine.
    ChessMove moves[kMaxMoves];
    if (m_book == nullptr || m_bookSource == nullptr || CollectLegalMoves(m_game->GetCurrentPosition(), moves) == 1) {
        DecideEngineMove();
        return;
    }
    // The answer comes through OnBookBestMove, which compares this number.
    m_bookRequest = m_bookSource->QueryBestMove(m_game->GetCurrentPosition().GetSetup(), nullptr);
    // A negative number means that the source took no request, so no answer would come and the
    // engine is asked at once.
    if (m_bookRequest < 0) DecideEngineMove();
}

void CAIKernel::OnBookBestMove(CBookSource& source, int request, ChessMove move)
{
    // All three must fit. After EndSearch the state is no longer a book lookup, so an answer for a
    // position since left is dropped here.
    if (&source != m_bookSource || request != m_bookRequest || m_state != kBookLookup) return;
    m_bookRequest = -1;
    m_state = kIdle;
    // A move the book gives that is not legal here counts as no book move, so
    // the engine still answers.
    if (move.IsNull() || !IsLegalIn(m_game->GetCurrentPosition(), move)) {
        DecideEngineMove();
        return;
    }
    m_bestMove = Pack(move);
    // The book names no expected reply, and one left from an earlier search must not be pondered
    // on.
    m_ponderMove = 0;
    PlayEngineMove();
    // Armed after the move is entered, because the kernel's path and change handlers disarm the
    // alert and could undo an earlier arming.
    m_alert.Arm(0);
}

void CAIKernel::DecideEngineMove()
{
    if (!PrepareEngineMove()) return;
    ChessMove moves[kMaxMoves];
    const int count = CollectLegalMoves(m_game->GetCurrentPosition(), moves);
    if (count == 0) return;
    // A single legal move is played without a search, unless the coach still needs that search to
    // judge the move before it.
    if (count == 1 && !IsCoachWatching()) {
        m_state = kIdle;
        m_bestMove = Pack(moves[0]);
        m_ponderMove = 0;
        PlayEngineMove();
        return;
    }
    // A forced reply the coach watches is searched all the same: the search
    // is what judges the user's move.
    if (count == 1) m_alert.ExpectForcedReply();
    StartThinking();
}

// Turns the level into the engine's limits; fields the level does not use stay zero from the
// caller's initialization.
void CAIKernel::FillGoParams(EngineGoParams& parameters, bool ponder) const
{
    parameters.ponder = ponder ? 1 : 0;
    switch (m_level.m_type) {
    case CAIMode::kFixedDepth: parameters.depth = GoDepthWord(m_level.m_depth); break;
    case CAIMode::kTimePerMove: parameters.moveTime = GoTimeWord(m_level.m_moveTime); break;
    case CAIMode::kTimeControl:
        // Under a time control without a clock no times are passed.
        if (m_clock != nullptr) {
            // A clock at zero or below (a fallen flag) asks for a move at once.
            parameters.whiteTime = GoTimeWord(m_clock->GetWhiteTime());
            parameters.blackTime = GoTimeWord(m_clock->GetBlackTime());
            parameters.whiteIncrement = GoCountWord(m_clock->GetWhiteIncrement(), kLargestGoTimeMs);
            parameters.blackIncrement = GoCountWord(m_clock->GetBlackIncrement(), kLargestGoTimeMs);
            parameters.movesToGo = GoCountWord(m_clock->GetMovesToGo(), kLargestGoTimeMs);
        }
        break;
    default: break;
    }
}

void CAIKernel::StartThinking()
{
    EngineGoParams parameters{};
    FillGoParams(parameters, false);
    // Set before the engine starts: the answer may come from the worker before the start call
    // returns, and setting the state afterwards would overwrite the idle it left.
    m_state = kThinking;
    NoteSearchStart();
    // Strength and line count are set before each search, because analysis and hints leave other
    // values in the engine.
    m_engine.SetStrengthLimit(m_limitElo, m_simulatedElo);
    m_engine.SetMultiPV(1);
    if (!m_engine.StartGameSearch(*m_game, parameters, ChessMove())) m_state = kIdle;
    CEngineLibrary::FreeSearchMoves(parameters);
}

// Takes the engine's answer, on its worker thread, and sends it one of three ways: a hint or
// threat goes straight to its receiver, a game move is posted as a message, and the result of an
// analysis or of pondering is merely stored.
void CAIKernel::OnBestMove(ChessMove best, ChessMove ponder)
{
    m_bestMove = Pack(best);
    m_ponderMove = Pack(ponder);
    if (const int request = m_request.load(); request != 0) {
        // Under the lock, so CancelRequest cannot return while the receiver is
        // being called; a cancelled request has no receiver left. The kernel
        // is idle before the receiver hears of the answer: it may ask again
        // at once, and that request must not be cleared behind its back.
        std::lock_guard lock(m_receiverMutex);
        IEngineMoveReceiver* receiver = m_receiver.exchange(nullptr);
        m_request = 0;
        m_state = kIdle;
        if (receiver != nullptr) receiver->OnEngineMove(best, request);
        return;
    }
    // The number travels with the move, so that the handler can compare it with the one in force
    // when the message arrives.
    const uint64_t search = m_searchNumber.load();
    // Read and set idle in one step: the user-interface thread may change the
    // state at the same time.
    const int was = m_state.exchange(kIdle);
    // Pondering that ends by itself also leaves the kernel idle; the user's next move then starts
    // a fresh search, even if it was the expected one.
    if (was == kThinking && !m_analysisOn)
        m_notify.PostMessage(kBestMoveMessage, Pack(best), static_cast<intptr_t>(Pack(ponder)), MakePayload(search));
}

void CAIKernel::OnPV(const CPosition& position, int depth, int multiPvIndex, int score, int count,
                     const ChessMove* moves)
{
    auto line = std::make_unique<CEngineLine>();
    line->m_index = multiPvIndex;
    line->m_depth = depth;
    line->m_score = score;
    // Unsigned difference: the millisecond count may wrap.
    line->m_elapsed = static_cast<uint32_t>(m_milliseconds() - m_searchStart.load());
    line->m_positionKey = position.GetHashKey();
    line->m_moveNumber = position.GetSetup().moveNumber;
    // The moves are played on a copy, since `position` stays the start of the line.
    CPosition walk = position;
    for (int i = 0; i < count; ++i) {
        CMoveNode node(moves[i]);
        // The details of a move depend on the position before it, so they are filled in before the
        // copy is advanced.
        node.CompleteMoveInfo(walk);
        PlayMove(walk, moves[i]);
        line->m_moves.push_back(std::move(node));
    }
    // Ownership of the line goes with the message, and the handler moves it on into the lines.
    m_notify.PostMessage(kLineMessage, 0, 0, MakePayload(std::move(line)));
}

void CAIKernel::OnEngineFailed()
{
    // Runs on the thread that met the time-out; the message brings it to the
    // user-interface thread.
    m_state = kIdle;
    m_notify.PostMessage(kEngineFailedMessage);
}

void CAIKernel::OnMessage(CMessage& message)
{
    if (message.m_id == kBestMoveMessage) {
        const uint64_t* search = message.PayloadValue<uint64_t>();
        OnEngineBestMoveMessage(static_cast<uint32_t>(message.m_wParam), static_cast<uint32_t>(message.m_lParam),
                                search != nullptr ? *search : 0);
    } else if (message.m_id == kLineMessage) {
        if (auto* line = message.PayloadValue<std::unique_ptr<CEngineLine>>()) m_lines.MergeLine(std::move(*line));
    } else if (message.m_id == kEngineFailedMessage) {
        // Set idle again, since a search may have been started between the failure and this
        // message. Switching the engine off then clears analysis and lines and tells the
        // listeners.
        m_state = kIdle;
        StopClock();
        SetEngineOn(false);
    }
}

void CAIKernel::HoldEngineMove(bool hold)
{
    // Changed before the replay below; with the flag still set the move would only be parked
    // again.
    m_holdEngineMove = hold;
    if (hold || !m_heldMove) return;
    // The slot is emptied first, then the move goes through the same checks as a new message, so
    // it is dropped if the user took a move back meanwhile.
    const HeldMove held = *std::exchange(m_heldMove, std::nullopt);
    OnEngineBestMoveMessage(held.best, held.ponder, held.search);
}

void CAIKernel::OnEngineBestMoveMessage(uint32_t best, uint32_t ponder, uint64_t search)
{
    // A best move of a search the kernel has left behind (engine switched off
    // or changed, the user moved elsewhere) belongs to no position here.
    if (!m_engineOn || m_game == nullptr || search != m_searchNumber.load() ||
        m_game->GetCurrentPly() != m_searchedPly || m_game->GetCurrentPosition().GetStateKey() != m_searchedKey)
        return;
    // Held only after it passed the checks. There is one slot, so a later move replaces an earlier
    // one.
    if (m_holdEngineMove) {
        m_heldMove = HeldMove{best, ponder, search};
        return;
    }
    m_bestMove = best;
    m_ponderMove = ponder;
    PlayEngineMove();
    // Pondering begins after the engine's move is in the game, as the expected reply answers that
    // move.
    if (m_ponderOn && ponder != 0) StartPondering();
}

void CAIKernel::PlayEngineMove()
{
    if (m_game == nullptr) return;
    const CPosition& position = m_game->GetCurrentPosition();
    ChessMove best = GetBestMove();
    if (best.IsNull() || !IsLegalIn(position, best)) {
        // Nothing illegal reaches move entry: the first legal move stands in.
        ChessMove moves[kMaxMoves];
        if (CollectLegalMoves(position, moves) == 0) return;
        best = moves[0];
        m_bestMove = Pack(best);
        // The expected reply belonged to the rejected move. Cleared, it makes StartPondering
        // return even though the message carried one.
        m_ponderMove = 0;
    }
    // Raised before the move is entered, so a second message of the same search cannot play
    // another move. The controller's alert place stays valid, because no hook is called for null.
    BeginSearchOf(nullptr);
    // Tells OnPositionChanged that this move heads the lines shown, so they are kept.
    m_enteringOwnMove = true;
    m_game->EnterMove(best);
    m_enteringOwnMove = false;
}

// Lets the engine think in the user's time on the position after the expected reply. Only levels
// with a time measure ponder; a fixed depth does not.
void CAIKernel::StartPondering()
{
    if (!m_ponderOn || m_game == nullptr ||
        (m_level.m_type != CAIMode::kTimePerMove && m_level.m_type != CAIMode::kTimeControl))
        return;
    const ChessMove expected = GetPonderMove();
    CPosition copy = m_game->GetCurrentPosition();
    if (expected.IsNull() || !IsLegalIn(copy, expected)) return;
    EngineGoParams parameters{};
    FillGoParams(parameters, true);
    // Told with the position before the expected move; the copy is advanced only afterwards.
    for (IAIKernelPonderListener* listener : std::vector(m_ponderListeners))
        listener->OnPonderStarted(*this, copy, expected);
    PlayMove(copy, expected);
    if (talvorn::IsGameOver(copy)) return;
    m_state = kPondering;
    NoteSearchStart();
    m_lines.SetPosition(copy, 1);
    m_engine.SetStrengthLimit(m_limitElo, m_simulatedElo);
    m_engine.SetMultiPV(1);
    // The game still stands before the user's move, so the expected one is handed over separately.
    if (!m_engine.StartGameSearch(*m_game, parameters, expected)) m_state = kIdle;
}

void CAIKernel::OnUserMove(ChessMove move)
{
    // The user played the expected move: the search under way is kept and becomes the thinking
    // search, with the time already spent on it. The move must be in the game by now.
    if (m_state == kPondering && move == GetPonderMove()) {
        for (IAIKernelPonderListener* listener : std::vector(m_ponderListeners))
            listener->OnPonderEnded(*this);
        m_engineSide = m_game->GetCurrentPosition().GetSideToMove();
        // The number and the state are set before PonderHit, because the engine may answer at
        // once, and that answer must carry the new number and find the kernel thinking.
        BeginSearchOf(m_game);
        m_state = kThinking;
        m_engine.PonderHit();
        return;
    }
    if (m_state == kPondering) {
        // Idle before the stop, so the best move found for the wrong reply is not posted.
        m_state = kIdle;
        StopEngine();
    }
    StartEngineMove();
}

void CAIKernel::OnPathChanged(CGame&)
{
    // Analysis follows the new position on its own. Navigation never changes
    // a running clock.
    if (m_analysisOn) return;
    EndSearch();
    // Moving through the game is no user move, so the next search has nothing to judge.
    m_alert.Disarm();
    ClearOutput();
}

void CAIKernel::ClearOutput()
{
    m_lines.DeleteLines();
    for (IAIKernelLinesListener* listener : std::vector(m_linesListeners))
        listener->OnOutputCleared(*this);
}

void CAIKernel::OnGameChanged(CGame&) { OnGameEdited(); }

// An edit also stops the clock, which navigation does not. During analysis nothing is done here,
// since OnPositionChanged restarts the search.
void CAIKernel::OnGameEdited()
{
    if (m_analysisOn) return;
    GoIdle();
    m_alert.Disarm();
    ClearOutput();
}

bool CAIKernel::IsPonderHit() const
{
    // Asked while the move just entered is the last of the path. At ply 0 there is no such move,
    // and index -1 would be read without the test.
    return m_state == kPondering && m_game != nullptr && m_game->GetCurrentPly() > 0 &&
        m_game->GetMoveAt(m_game->GetCurrentPly() - 1).GetMove() == GetPonderMove();
}

void CAIKernel::OnPositionChanged(CGame&)
{
    // In play, the user's move leaves the lines shown behind: they belong to
    // the position before. The engine's own move heads the line it found,
    // and the expected move played keeps the lines its pondering found. The
    // status strip keeps the last search's figures.
    if (!m_analysisOn && !m_enteringOwnMove && !IsPonderHit()) {
        m_lines.DeleteLines();
        OnLinesChanged(m_lines);
    }
    // With the lock on, the analysis goes on with its own position while the game moves.
    if (!m_engineOn || !m_analysisOn || m_lockEngine) return;
    StopEngine();
    ClearOutput();
    // Must come before StartAnalysis, which reads the snapshot and would otherwise search the
    // position just left.
    TakeSnapshot();
    StartAnalysis();
}

void CAIKernel::SetAnalysis(bool on)
{
    if (m_analysisOn == on) return;
    m_alert.Disarm();
    if (on) {
        // The engine is switched on before the analysis flag is set; the controller is not asked,
        // so this also works for callers that use the kernel alone.
        if (!m_engineOn) SetEngineOn(true);
        GoIdle();
        m_analysisOn = true;
        TakeSnapshot();
        StartAnalysis();
    } else {
        GoIdle();
        m_analysisOn = false;
        // The lock ends with the analysis, so the next one follows the game again.
        m_lockEngine = false;
    }
    NotifyStateListeners();
}

bool CAIKernel::ChangeMultiPV(int lines)
{
    if (!m_analysisOn || lines < 1) return false;
    StopEngine();
    // The engine may accept the option yet hold another value. Asked for 4 lines with 3 in force,
    // the change counts as refused and m_multiPV stays.
    const bool taken = m_engine.SetMultiPV(lines) && m_engine.GetMultiPVInForce() == lines;
    if (taken) {
        m_multiPV = lines;
        // Lines laid out for another number of slots are dropped; with the same number they stay
        // until new ones arrive.
        if (m_lines.GetSlotCount() != lines) m_lines.DeleteLines();
    }
    NotifyStateListeners();
    // Runs after a refusal too, as the search was stopped to try; StartAnalysis then sets the old
    // number again.
    StartAnalysis();
    return taken;
}

// Keeps the snapshot, so a locked engine starts again on its own position and excluded moves stay
// excluded.
void CAIKernel::RestartAnalysis()
{
    if (!m_analysisOn) return;
    StopEngine();
    NotifyStateListeners();
    StartAnalysis();
}

bool CAIKernel::ExcludeBestMove()
{
    std::vector<ChessMove>& selected = m_threatMode ? m_snapshot.nullSelected : m_snapshot.selected;
    // At least one move must remain to be searched.
    if (!m_analysisOn || selected.size() < 2) return false;
    StopEngine();
    const CEngineLine* best = m_lines.GetLine(0);
    // The first shown line is the newest view of the best move; the stored best move serves when
    // no line has arrived.
    const ChessMove move = best != nullptr && !best->m_moves.empty() ? best->m_moves.front().GetMove() : GetBestMove();
    std::erase(selected, move);
    // With 20 legal moves and one taken out, 19 is less than 20, so StartAnalysis limits the
    // search to the moves left.
    StartAnalysis();
    return true;
}

void CAIKernel::ToggleLockEngine()
{
    m_lockEngine = !m_lockEngine;
    // Locking changes nothing at once. Unlocking moves the analysis to where the game stands now.
    if (m_lockEngine || !m_analysisOn) return;
    StopEngine();
    TakeSnapshot();
    StartAnalysis();
}

// Copies what an analysis needs, so the search and its move selection no longer depend on the
// game. Taking a new one also brings excluded moves back.
void CAIKernel::TakeSnapshot()
{
    m_snapshot = AnalysisSnapshot();
    if (m_game == nullptr) return;
    m_snapshot.start = m_game->GetStartPosition();
    m_snapshot.end = m_game->GetCurrentPosition();
    m_snapshot.ply = m_game->GetCurrentPly();
    CMoveLine path;
    m_game->GetPathMoves(path);
    for (int i = 0; i < path.GetSize(); ++i)
        m_snapshot.path.push_back(path[i].GetMove());
    const auto collect = [](const CPosition& position, std::vector<ChessMove>& moves) {
        ChessMove buffer[kMaxMoves];
        const int count = CollectLegalMoves(position, buffer);
        moves.assign(buffer, buffer + count);
        return count;
    };
    // The selection begins with the full set of legal moves; as long as its size equals the count,
    // the search is not limited.
    m_snapshot.legalCount = collect(m_snapshot.end, m_snapshot.selected);
    // A side in check cannot pass, and two null moves in a row are refused, so no threat is
    // searched in either case.
    const bool afterNull = !m_snapshot.path.empty() && m_snapshot.path.back().IsNull();
    m_snapshot.canPlayNullMove = !afterNull && !m_snapshot.end.IsInCheck();
    if (m_snapshot.canPlayNullMove) {
        // The position in which the opponent has the move once more: what the engine finds there
        // is the threat.
        m_snapshot.afterNullMove = m_snapshot.end;
        PlayMove(m_snapshot.afterNullMove, ChessMove());
        m_snapshot.nullLegalCount = collect(m_snapshot.afterNullMove, m_snapshot.nullSelected);
    }
}

bool CAIKernel::InsertLinesInNotation()
{
    if (m_game == nullptr) return false;
    // Analysis may be locked on a position other than the game's, so the lines go where they were
    // searched.
    const CPosition target = m_analysisOn || m_threatMode ? m_snapshot.end : m_game->GetCurrentPosition();
    CGamePathEntry at = m_game->FindPosition(target);
    // The searched position may have left the game since, for instance when moves were deleted.
    if (at.line == nullptr) return false;
    CPosition searched = target;
    if (m_threatMode && target.IsInCheck()) return false;
    const bool notifications = m_game->GetNotifications();
    // Switched off for the whole insertion: the kernel's own change handler would clear the lines
    // while they are being read. One notification follows at the end.
    m_game->SetNotifications(false);
    if (m_threatMode) {
        PlayMove(searched, ChessMove());
        // The lines follow a null move: the one already there, or a new one.
        CMoveLine nullMove;
        nullMove.AppendNode(CMoveNode(ChessMove()));
        // At the end of a line the null move goes on the line itself: with 10 moves it becomes
        // index 10, and the lines then follow at count 11.
        if (at.count == at.line->GetSize()) {
            m_game->AddVariationLine(*at.line, at.count, nullMove);
            ++at.count;
        } else if ((*at.line)[at.count].IsNullMove()) {
            ++at.count;
        } else if (const int variation = (*at.line)[at.count].FindVariation(ChessMove()); variation >= 0) {
            // A null move found as a variation is used again; the lines follow its first move,
            // hence count 1.
            at = {(*at.line)[at.count].GetVariation(variation), 1};
        } else {
            at = m_game->AddVariationLine(*at.line, at.count, nullMove);
            at.count = 1;
        }
    }

    const std::wstring name = GetEngineName();
    // With several lines wanted, no more than there are legal moves can be filled: 4 slots and 2
    // legal moves give 2.
    const int useful = m_lines.GetLinesWanted() <= 1 ? 1 : m_lines.GetLegalMoveCount();
    const int count = std::min(useful, m_lines.GetSlotCount());
    for (int i = 0; i < count; ++i) {
        const CEngineLine* line = m_lines.GetLine(i);
        if (line == nullptr || line->m_moves.empty()) break;
        // Only what is legal from the searched position goes in.
        CMoveLine moves;
        CPosition walk = searched;
        for (const CMoveNode& node : line->m_moves) {
            // The line is cut at its first illegal move, and the legal part before it is kept.
            if (!IsLegalIn(walk, node.GetMove())) break;
            CMoveNode copy(node.GetMove());
            copy.CompleteMoveInfo(walk);
            PlayMove(walk, node.GetMove());
            moves.AppendNode(std::move(copy));
        }
        // The first line without a legal move ends the insertion; lines before it stay.
        if (moves.IsEmpty()) break;
        const CGamePathEntry added = m_game->AddVariationLine(*at.line, at.count, moves);
        // Adding returns where the moves landed, which may be a new variation or the line itself,
        // so label and evaluation are placed through that result.
        CMoveNode& first = (*added.line)[added.count];
        std::wstring label = name;
        // With several lines the rank is added, so the second one reads as the engine's name
        // followed by " 2)".
        if (m_multiPV > 1) label += L" " + std::to_wstring(i + 1) + L")";
        first.m_annotations.SetTextBefore(label, GetUILanguage());
        EvalValue value;
        // The score is stored with the side to move in the searched position; in threat mode that
        // is the side after the null move.
        value.Set(searched.GetSideToMove(), line->m_score, line->m_depth, name);
        first.m_annotations.SetEval(value);
    }
    // Puts back the former setting, which may have been off already.
    m_game->SetNotifications(notifications);
    m_game->NotifyChanged();
    return true;
}

// Replaces the selection with the given moves, leaving out illegal ones and repeats. The size must
// be comparable with the legal count, since StartAnalysis decides by it. A running search is not
// affected.
void CAIKernel::SelectAnalysisMoves(const std::vector<ChessMove>& moves)
{
    const CPosition& position = m_threatMode ? m_snapshot.afterNullMove : m_snapshot.end;
    std::vector<ChessMove>& selected = m_threatMode ? m_snapshot.nullSelected : m_snapshot.selected;
    selected.clear();
    for (const ChessMove& move : moves)
        if (IsLegalIn(position, move) && FindChessMove(selected.data(), static_cast<int>(selected.size()), move) < 0)
            selected.push_back(move);
}

const std::vector<ChessMove>& CAIKernel::GetSelectedAnalysisMoves() const
{
    return m_threatMode ? m_snapshot.nullSelected : m_snapshot.selected;
}

bool CAIKernel::IsAnalysingCurrentPosition() const
{
    // Ply and key are both needed: a repeated position can have the same key at another ply.
    return m_game != nullptr && m_snapshot.ply == m_game->GetCurrentPly() &&
        m_snapshot.end.GetStateKey() == m_game->GetCurrentPosition().GetStateKey();
}

// Searches the snapshot without a limit until it is stopped. Returns without a search for an empty
// snapshot, a finished game, or threat mode where no null move is possible.
void CAIKernel::StartAnalysis()
{
    if (m_game == nullptr || m_snapshot.ply < 0 || talvorn::IsGameOver(m_snapshot.end)) return;
    if (m_threatMode && !m_snapshot.canPlayNullMove) return;
    EngineGoParams parameters{};
    parameters.infinite = 1;
    // Analysis runs at full strength, whatever limit is set for play.
    m_engine.SetStrengthLimit(false, 0);
    m_engine.SetMultiPV(m_multiPV);
    const std::vector<ChessMove>& selected = m_threatMode ? m_snapshot.nullSelected : m_snapshot.selected;
    const int legalCount = m_threatMode ? m_snapshot.nullLegalCount : m_snapshot.legalCount;
    // The move list is passed only when moves were left out.
    if (static_cast<int>(selected.size()) < legalCount) CEngineLibrary::SetSearchMoves(parameters, selected);
    // Raised directly and not through BeginSearchOf, so no alert place is noted: an analysis
    // judges no user move.
    ++m_searchNumber;
    m_state = kAnalysing;
    NoteSearchStart();
    bool started = false;
    if (m_threatMode) {
        m_lines.SetPosition(m_snapshot.afterNullMove, m_multiPV);
        if (static_cast<int>(selected.size()) < legalCount) m_lines.LimitMoveCount(static_cast<int>(selected.size()));
        // The position after the null move is given on its own, while the other branch hands over
        // start and path, so the engine knows the moves played before.
        started = m_engine.StartPositionSearch(m_snapshot.afterNullMove, parameters);
    } else {
        m_lines.SetPosition(m_snapshot.end, m_multiPV);
        if (static_cast<int>(selected.size()) < legalCount) m_lines.LimitMoveCount(static_cast<int>(selected.size()));
        started = m_engine.StartSearch(m_snapshot.start, m_snapshot.path, ChessMove(), parameters);
    }
    // The list attached by SetSearchMoves is released whether or not the search started.
    CEngineLibrary::FreeSearchMoves(parameters);
    if (!started) m_state = kIdle;
}

// Answers from the book when it can, otherwise by a short search. A book move reaches the receiver
// before this call returns; an engine move comes later from the worker.
bool CAIKernel::RequestHint(IEngineMoveReceiver* receiver)
{
    if (m_game == nullptr) return false;
    EndSearch();
    const CPosition& position = m_game->GetCurrentPosition();
    m_lines.SetPosition(position, 1);
    if (m_book != nullptr && m_book->GetBookMode() != kBookModeOff) {
        const BookMode mode = m_book->GetBookMode();
        // The mode is changed for this one choice, so the hint is the book's best move and not one
        // picked by the user's mode. It is put back before the result is looked at.
        m_book->SetBookMode(kBookModeBestMove);
        const ChessMove move = m_book->ChooseMove(position.GetSetup());
        m_book->SetBookMode(mode);
        if (!move.IsNull() && IsLegalIn(position, move)) {
            ReportBookMove(move);
            receiver->OnEngineMove(move, IEngineMoveReceiver::kHint);
            return true;
        }
    }
    return StartRequest(receiver, IEngineMoveReceiver::kHint, nullptr);
}

bool CAIKernel::RequestThreat(IEngineMoveReceiver* receiver)
{
    if (m_game == nullptr) return false;
    CPosition position = m_game->GetCurrentPosition();
    // Refused before the running search is ended, so a request that cannot be met disturbs
    // nothing.
    if (position.IsInCheck() || (m_game->GetCurrentPly() > 0 && m_game->GetCurrentMove().IsNullMove())) return false;
    EndSearch();
    // Played on a copy: the engine is shown the position with the turn passed, while the game
    // stays as it is.
    PlayMove(position, ChessMove());
    m_lines.SetPosition(position, 1);
    return StartRequest(receiver, IEngineMoveReceiver::kThreat, &position);
}

bool CAIKernel::StartRequest(IEngineMoveReceiver* receiver, int kind, const CPosition* position)
{
    // Receiver and request kind are set before the search starts, because OnBestMove reads both
    // and may run at once.
    m_receiver = receiver;
    m_request = kind;
    m_state = kThinking;
    NoteSearchStart();
    EngineGoParams parameters{};
    // The request has its own fixed time, so it takes neither the level nor the clock into
    // account.
    parameters.moveTime = kRequestMoveTime;
    m_engine.SetStrengthLimit(false, m_simulatedElo);
    m_engine.SetMultiPV(1);
    // Without a position the game's own is searched; a threat passes the one after the null move.
    const bool started = position != nullptr ? m_engine.StartPositionSearch(*position, parameters)
                                             : m_engine.StartGameSearch(*m_game, parameters, ChessMove());
    // Undone on failure, or the next game move would be taken for the answer to this request.
    if (!started) {
        m_receiver = nullptr;
        m_request = 0;
        m_state = kIdle;
    }
    return started;
}

void CAIKernel::CancelRequest(IEngineMoveReceiver* receiver)
{
    {
        std::lock_guard lock(m_receiverMutex);
        // Only the receiver that asked can cancel; a request made since by another goes on.
        if (m_receiver.load() != receiver) return;
        m_receiver = nullptr;
    }
    // Stopped outside the lock, because OnBestMove takes the same lock and the two could wait for
    // each other.
    StopEngine();
    // The kind is cleared after the stop: a best move coming out meanwhile is still treated as a
    // request's answer, finds no receiver and is not played.
    m_request = 0;
    m_state = kIdle;
}

// Shows the book's move as a line of one move, in the form of an engine line, so the panes need no
// second path for it.
void CAIKernel::ReportBookMove(ChessMove move)
{
    const CPosition& position = m_game->GetCurrentPosition();
    auto line = std::make_unique<CEngineLine>();
    line->m_book = true;
    line->m_positionKey = position.GetHashKey();
    line->m_moveNumber = position.GetSetup().moveNumber;
    CMoveNode node(move);
    // Filled in from the position before the move, as in OnPV.
    node.CompleteMoveInfo(position);
    line->m_moves.push_back(std::move(node));
    m_lines.MergeLine(std::move(line));
    for (IAIKernelLinesListener* listener : std::vector(m_linesListeners))
        listener->OnBookMove(move, ChessMove());
}

void CAIKernel::NotifyStateListeners()
{
    for (IAIKernelStateListener* listener : std::vector(m_stateListeners))
        listener->OnKernelChanged(*this);
}

void CAIKernel::AddStateListener(IAIKernelStateListener* listener) { AddOnce(m_stateListeners, listener); }
void CAIKernel::RemoveStateListener(IAIKernelStateListener* listener) { RemoveAll(m_stateListeners, listener); }
void CAIKernel::AddPonderListener(IAIKernelPonderListener* listener) { AddOnce(m_ponderListeners, listener); }
void CAIKernel::RemovePonderListener(IAIKernelPonderListener* listener) { RemoveAll(m_ponderListeners, listener); }
void CAIKernel::AddLinesListener(IAIKernelLinesListener* listener) { AddOnce(m_linesListeners, listener); }
void CAIKernel::RemoveLinesListener(IAIKernelLinesListener* listener) { RemoveAll(m_linesListeners, listener); }

void CAIKernel::OnLinesChanged(CAnalysisLines& lines)
{
    // Passes the change on with the kernel itself, so a listener can ask it for its state.
    for (IAIKernelLinesListener* listener : std::vector(m_linesListeners))
        listener->OnLinesChanged(*this, lines);
}

void CAIKernel::AddBookListener(IAIKernelBookListener* listener) { AddOnce(m_bookListeners, listener); }
void CAIKernel::RemoveBookListener(IAIKernelBookListener* listener) { RemoveAll(m_bookListeners, listener); }

} // namespace talvorn
