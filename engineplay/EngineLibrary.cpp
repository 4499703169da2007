#include "engineplay/EngineLibrary.h"

#include "core/chess/Game.h"
#include "core/util/CodePage.h"
#include "core/util/LargeBlockAllocator.h"
#include "core/util/SettingsStore.h"
#include "engineplay/EngineBinding.h"
#include "engineplay/EngineOptionSet.h"
#include "engineplay/EngineReports.h"
#include "engineplay/EngineWorker.h"
#include "engineplay/RecursiveTimedLock.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace talvorn {

namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_loadedMutex;
std::vector<CEngineLibrary*> g_loaded;
std::atomic<int> g_abandonedWorkers{0};

void RemoveLoaded(CEngineLibrary* library)
{
    std::lock_guard lock(g_loadedMutex);
    g_loaded.erase(std::remove(g_loaded.begin(), g_loaded.end(), library), g_loaded.end());
}

void AppendLoaded(CEngineLibrary* library)
{
    std::lock_guard lock(g_loadedMutex);
    g_loaded.erase(std::remove(g_loaded.begin(), g_loaded.end(), library), g_loaded.end());
    g_loaded.push_back(library);
}

// Options reach the engine through the library's own SetOption, under its
// lock.
CEngineOptionSet::OptionSender SenderOf(CEngineLibrary& library)
{
    return [&library](const std::wstring& name, const std::wstring& value) { return library.SetOption(name, value); };
}

} // namespace

// The allocator base records every block handed to the engine, so that what
// the engine leaves behind is freed at unload.
struct CEngineLibrary::Core : CLargeBlockAllocator {
    Core();
    ~Core() override;

    bool AcceptsReports() const;
    template <class F>
    void ForEachListener(F&& call);
    void MarkFailed();
    bool LockLibrary(std::unique_lock<CRecursiveTimedLock>& lock);
    std::chrono::milliseconds Timeout() const { return std::chrono::milliseconds(m_timeoutMs.load()); }

    void RunRequest();
    void ReportBestMove(ChessMove best, ChessMove ponder);
    int ParseLine(const char* text, ChessMove* moves) const
    {
        return ParseEngineLine(m_positionSent, text, moves, kMaxPvMoves);
    }

    static void OnDepthReport(void* context, int depth, int selectiveDepth, int64_t nodes);
    static void OnCurrentMoveReport(void* context, const char* text, int number);
    static void OnBestMoveReport(void* context, const char* best, const char* ponder);
    static void OnPvScoreReport(void* context, int depth, int index, int centipawns, const char* text);
    static void OnPvMateReport(void* context, int depth, int index, int matePlies, const char* text);
    static void* OnAllocate(void* context, size_t size);
    static void OnFree(void* context, void* block);
    static void OnSearchStarted(void* context);

    std::wstring m_path;
    std::unique_ptr<IEngineBinding> m_engine;
    std::wstring m_name;
    std::wstring m_author;
    EngineCallbacks m_callbacks{};
    CEngineOptionSet m_settings;

    std::recursive_mutex m_reportMutex; // guards the listeners and m_silenced
    std::vector<IEngineListener*> m_listeners;
    bool m_silenced = false;

    Clock::time_point m_searchStart;
    // Written by the user-interface thread while no search runs; read by the
    // worker during the search and copied out under its own lock.
    CPosition m_positionSent;
    mutable std::mutex m_positionSentMutex;
    EngineGoParams m_parameters{};
    std::string m_searchMoves;
    int m_legalCount = 0;
    ChessMove m_legalMoves[kMaxPvMoves];
    std::wstring m_movesText;
    std::wstring m_fenText;

    CRecursiveTimedLock m_libraryLock;
    CEngineWorker m_worker{m_libraryLock, [this] { RunRequest(); }};
    std::atomic<int> m_pending{0};
    std::atomic<int> m_stopCounter{0};
    // The same meeting for a ponder hit: an engine drops a hit that comes
    // before its ponder search began, which then never ends.
    std::atomic<int> m_ponderHitCounter{0};
    std::atomic<bool> m_failed{false};
    std::atomic<int64_t> m_timeoutMs{kDefaultWaitTimeout.count()};

    // Worker-only state.
    bool m_inSearch = false;
    bool m_bestReported = false;
    ChessMove m_lineBuffer[kMaxPvMoves];
};

CEngineLibrary::Core::Core()
{
    m_callbacks.size = sizeof(EngineCallbacks);
    m_callbacks.context = this;
    m_callbacks.depthCallback = &OnDepthReport;
    m_callbacks.currentMoveCallback = &OnCurrentMoveReport;
    m_callbacks.bestMoveCallback = &OnBestMoveReport;
    m_callbacks.pvScoreCallback = &OnPvScoreReport;
    m_callbacks.pvMateCallback = &OnPvMateReport;
    m_callbacks.allocateCallback = &OnAllocate;
    m_callbacks.freeCallback = &OnFree;
    m_callbacks.searchStartedCallback = &OnSearchStarted;
}

CEngineLibrary::Core::~Core()
{
    m_engine.reset();
    FreeAll();
}

bool CEngineLibrary::Core::AcceptsReports() const { return m_worker.IsWorkerThread() && m_inSearch; }

template <class F>
void CEngineLibrary::Core::ForEachListener(F&& call)
{
    std::lock_guard lock(m_reportMutex);
    if (m_silenced) return;
    // Index loop: a listener may remove itself while being called.
    for (size_t i = 0; i < m_listeners.size(); ++i)
        call(m_listeners[i]);
}

void CEngineLibrary::Core::MarkFailed()
{
    if (m_failed.exchange(true)) return;
    std::vector<IEngineListener*> listeners;
    {
        std::lock_guard lock(m_reportMutex);
        listeners = m_listeners;
        m_silenced = true;
    }
    for (IEngineListener* listener : listeners)
        listener->OnEngineFailed();
}

bool CEngineLibrary::Core::LockLibrary(std::unique_lock<CRecursiveTimedLock>& lock)
{
    lock = std::unique_lock(m_libraryLock, std::defer_lock);
    if (lock.try_lock_for(Timeout())) return true;
    // The worker holds the lock for a whole search. Past a search's best move
    // it has no reason to keep it: the engine is stuck.
    if (m_pending.load() == 0) MarkFailed();
    return false;
}

void CEngineLibrary::Core::RunRequest()
{
    m_bestReported = false;
    if (m_failed.load()) {
        ReportBestMove(m_legalCount > 0 ? m_legalMoves[0] : ChessMove{}, ChessMove{});
        return;
    }
    // A stop that came before the search began still calls the engine: its
    // search-started callback carries the stop out, and the engine answers at
    // once with a move of its own choosing (its book move, or the first of its
    // ordered root moves) where the first move generated could be any move.
    m_searchStart = Clock::now();
    const std::string moves = WideToUtf8(m_movesText);
    m_inSearch = true;
    if (!m_fenText.empty())
        m_engine->SetPosition(WideToUtf8(m_fenText).c_str(), moves.c_str());
    else
        m_engine->SetStartPosition(moves.c_str());
    m_engine->Go(&m_parameters);
    m_inSearch = false;
    // The engine must report one best move per search; without it the
    // search still ends, with no move.
    if (!m_bestReported) ReportBestMove(ChessMove{}, ChessMove{});
}

void CEngineLibrary::Core::ReportBestMove(ChessMove best, ChessMove ponder)
{
    if (m_bestReported) return;
    m_bestReported = true;
    m_pending.fetch_sub(1);
    ForEachListener([&](IEngineListener* listener) { listener->OnBestMove(best, ponder); });
}

void CEngineLibrary::Core::OnDepthReport(void* context, int depth, int selectiveDepth, int64_t nodes)
{
    auto* core = static_cast<Core*>(context);
    if (core == nullptr || !core->AcceptsReports()) return;
    const int64_t elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - core->m_searchStart).count();
    const int64_t perSecond = NodesPerSecond(nodes, elapsed);
    core->ForEachListener(
        [&](IEngineListener* listener) { listener->OnDepth(depth, selectiveDepth, nodes, perSecond); });
}

void CEngineLibrary::Core::OnCurrentMoveReport(void* context, const char* text, int number)
{
    auto* core = static_cast<Core*>(context);
    if (core == nullptr || !core->AcceptsReports()) return;
    if (text == nullptr || core->ParseLine(text, core->m_lineBuffer) == 0) return;
    const ChessMove move = core->m_lineBuffer[0];
    core->ForEachListener(
        [&](IEngineListener* listener) { listener->OnCurrentMove(move, number, core->m_legalCount); });
}

void CEngineLibrary::Core::OnBestMoveReport(void* context, const char* best, const char* ponder)
{
    auto* core = static_cast<Core*>(context);
    if (core == nullptr || !core->AcceptsReports()) return;
    // The best move and the expected reply form a line of at most two moves,
    // cut at the first move that is not legal.
    const std::string line = BestMoveLine(best, ponder);
    ChessMove moves[kMaxPvMoves];
    const int count = line.empty() ? 0 : core->ParseLine(line.c_str(), moves);
    core->ReportBestMove(count > 0 ? moves[0] : ChessMove{}, count > 1 ? moves[1] : ChessMove{});
}

void CEngineLibrary::Core::OnPvScoreReport(void* context, int depth, int index, int centipawns, const char* text)
{
    auto* core = static_cast<Core*>(context);
    if (core == nullptr || !core->AcceptsReports()) return;
    const int count = core->ParseLine(text, core->m_lineBuffer);
    if (count == 0) return;
    core->ForEachListener([&](IEngineListener* listener) {
        listener->OnPV(core->m_positionSent, depth, index, centipawns, count, core->m_lineBuffer);
    });
}

void CEngineLibrary::Core::OnPvMateReport(void* context, int depth, int index, int matePlies, const char* text)
{
    auto* core = static_cast<Core*>(context);
    if (core == nullptr || !core->AcceptsReports()) return;
    const int count = core->ParseLine(text, core->m_lineBuffer);
    const int score = MateScoreOf(matePlies);
    core->ForEachListener([&](IEngineListener* listener) {
        listener->OnPV(core->m_positionSent, depth, index, score, count, core->m_lineBuffer);
    });
}

void* CEngineLibrary::Core::OnAllocate(void* context, size_t size)
{
    auto* core = static_cast<Core*>(context);
    return core != nullptr ? core->Allocate(size) : nullptr;
}

void CEngineLibrary::Core::OnFree(void* context, void* block)
{
    auto* core = static_cast<Core*>(context);
    if (core != nullptr) core->Free(block);
}

void CEngineLibrary::Core::OnSearchStarted(void* context)
{
    auto* core = static_cast<Core*>(context);
    if (core == nullptr || !core->AcceptsReports()) return;
    // A stop asked for before the search began is carried out now.
    if (core->m_stopCounter.fetch_add(1) + 1 >= 2) core->m_engine->Stop();
    if (core->m_ponderHitCounter.fetch_add(1) + 1 >= 2) core->m_engine->PonderHit();
}

// ---------------------------------------------------------------------------

CEngineLibrary::CEngineLibrary() : m_core(std::make_unique<Core>()) { }

CEngineLibrary::~CEngineLibrary()
{
    if (EndWorker()) Unload();
    RemoveLoaded(this);
}

int CEngineLibrary::MateScore(int matePlies) { return MateScoreOf(matePlies); }

bool CEngineLibrary::Load(const std::wstring& path, bool callIsReady)
{
    Unload();
    m_core->m_path = path;
    return Load(BindEngineLibrary(path), path, callIsReady);
}

bool CEngineLibrary::Load(std::unique_ptr<IEngineBinding> engine, const std::wstring& path, bool callIsReady)
{
    Unload();
    Core& core = *m_core;
    core.m_path = path;
    core.m_engine = std::move(engine);

    constexpr int kTextLength = 128;
    char16_t name[kTextLength + 1] = {};
    char16_t author[kTextLength + 1] = {};
    core.m_engine->GetEngineData(name, kTextLength, author, kTextLength);
    core.m_name = Utf16UnitsToWide(std::u16string_view(name, std::char_traits<char16_t>::length(name)));
    core.m_author = Utf16UnitsToWide(std::u16string_view(author, std::char_traits<char16_t>::length(author)));

    core.m_engine->SetEngineState(&core.m_callbacks);
    ReadOptions();
    AppendLoaded(this);
    if (callIsReady) return core.m_engine->IsReady() != 0;
    return true;
}

void CEngineLibrary::Unload()
{
    Core& core = *m_core;
    if (core.m_engine == nullptr) return;
    if (core.m_pending.load() != 0) StopSearch();
    {
        // The worker may still be on its way out of the engine's search
        // after reporting the best move; the lock waits for that.
        std::unique_lock<CRecursiveTimedLock> lock;
        if (!core.m_failed.load() && !core.LockLibrary(lock)) core.MarkFailed();
    }
    if (core.m_failed.load()) {
        Abandon();
        return;
    }
    core.m_engine->Quit();
    core.FreeAll();
    core.m_engine.reset();
    core.m_path.clear();
    core.m_name.clear();
    core.m_author.clear();
    core.m_settings.Reset();
    RemoveLoaded(this);
}

CPosition CEngineLibrary::GetPositionSent() const
{
    std::lock_guard lock(m_core->m_positionSentMutex);
    return m_core->m_positionSent;
}

bool CEngineLibrary::IsLoaded() const { return m_core->m_engine != nullptr; }
std::wstring CEngineLibrary::GetName() const { return m_core->m_name; }
std::wstring CEngineLibrary::GetAuthor() const { return m_core->m_author; }
std::wstring CEngineLibrary::GetPath() const { return m_core->m_path; }

void CEngineLibrary::AddListener(IEngineListener* listener)
{
    std::lock_guard lock(m_core->m_reportMutex);
    m_core->m_listeners.push_back(listener);
}

void CEngineLibrary::RemoveListener(IEngineListener* listener)
{
    std::lock_guard lock(m_core->m_reportMutex);
    auto& listeners = m_core->m_listeners;
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void CEngineLibrary::Abandon()
{
    // Nothing the abandoned engine reported counts any more.
    m_stoppedSearchId.store(m_searchId.load());
    Core* core = m_core.release();
    const auto timeout = core->m_timeoutMs.load();
    std::vector<IEngineListener*> listeners;
    {
        // No listener is called any more: they may be gone soon.
        std::lock_guard lock(core->m_reportMutex);
        listeners = std::move(core->m_listeners);
        core->m_listeners.clear();
        core->m_silenced = true;
    }
    RemoveLoaded(this);
    // A worker still inside the engine frees the core when it comes out.
    g_abandonedWorkers.fetch_add(1);
    const bool running = core->m_worker.LetGo([core] {
        delete core;
        g_abandonedWorkers.fetch_sub(1);
    });
    if (!running) {
        g_abandonedWorkers.fetch_sub(1);
        delete core;
    }
    m_core = std::make_unique<Core>();
    m_core->m_timeoutMs.store(timeout);
    m_core->m_listeners = std::move(listeners);
}

void CEngineLibrary::StartWorker()
{
    if (m_core->m_engine != nullptr && !m_core->m_failed.load()) m_core->m_worker.Start();
}

bool CEngineLibrary::EndWorker()
{
    Core& core = *m_core;
    if (!core.m_worker.IsStarted()) return true;
    if (core.m_failed.load()) {
        Abandon();
        return false;
    }
    if (!core.m_worker.End(core.Timeout())) {
        core.MarkFailed();
        Abandon();
        return false;
    }
    return true;
}

bool CEngineLibrary::StartSearch(const CPosition& start, const std::vector<ChessMove>& moves, ChessMove extraMove,
                                 const EngineGoParams& parameters)
{
    Core& core = *m_core;
    if (core.m_engine == nullptr || core.m_failed.load()) return false;
    if (core.m_pending.load() != 0 && !StopSearch()) return false;
    std::unique_lock<CRecursiveTimedLock> lock;
    if (!core.LockLibrary(lock)) return false;

    // The position the engine searches, and the text that leads to it: the
    // moves after the last null move, from the position that null move left.
    CPosition end = start;
    CPosition afterNull = start;
    int lastNull = -1;
    core.m_movesText.clear();
    for (size_t i = 0; i < moves.size(); ++i) {
        PlayMove(end, moves[i]);
        if (moves[i].IsNull()) {
            core.m_movesText.clear();
            lastNull = static_cast<int>(i);
            afterNull = end;
        } else {
            if (!core.m_movesText.empty()) core.m_movesText += L' ';
            AppendCoordinateMove(core.m_movesText, moves[i]);
        }
    }
    if (extraMove != ChessMove()) {
        PlayMove(end, extraMove);
        if (!core.m_movesText.empty()) core.m_movesText += L' ';
        AppendCoordinateMove(core.m_movesText, extraMove);
    }
    {
        std::lock_guard positionLock(core.m_positionSentMutex);
        core.m_positionSent = end;
    }
    core.m_legalCount = CollectLegalMoves(core.m_positionSent, core.m_legalMoves);
    if (lastNull >= 0)
        core.m_fenText = PositionToFen(afterNull);
    else if (!IsStandardStartPosition(start))
        core.m_fenText = PositionToFen(start);
    else
        core.m_fenText.clear();

    // Post the request.
    core.m_worker.Start();
    core.m_searchStart = Clock::now();
    core.m_parameters = parameters;
    core.m_searchMoves = parameters.searchMoves != nullptr ? parameters.searchMoves : "";
    core.m_parameters.searchMoves = core.m_searchMoves.empty() ? nullptr : core.m_searchMoves.c_str();
    // The search before, if it ended on its own, is over as well.
    m_stoppedSearchId.store(m_searchId.fetch_add(1));
    core.m_pending.fetch_add(1);
    core.m_stopCounter.store(0);
    core.m_ponderHitCounter.store(0);
    core.m_worker.Post();
    return true;
}

bool CEngineLibrary::StartGameSearch(const CGame& game, const EngineGoParams& parameters, ChessMove extraMove)
{
    std::vector<ChessMove> moves;
    const int plies = game.GetCurrentPly();
    moves.reserve(static_cast<size_t>(plies));
    for (int ply = 0; ply < plies; ++ply)
        moves.push_back(game.GetMoveAt(ply).GetMove());
    return StartSearch(game.GetStartPosition(), moves, extraMove, parameters);
}

bool CEngineLibrary::StartPositionSearch(const CPosition& position, const EngineGoParams& parameters)
{
    return StartSearch(position, {}, ChessMove{}, parameters);
}

void CEngineLibrary::SetSearchMoves(EngineGoParams& parameters, const std::vector<ChessMove>& moves)
{
    FreeSearchMoves(parameters);
    if (moves.empty()) return;
    std::wstring text;
    for (const ChessMove& move : moves) {
        if (!text.empty()) text += L' ';
        AppendCoordinateMove(text, move);
    }
    const std::string bytes = WideToUtf8(text);
    char* copy = new char[bytes.size() + 1];
    std::copy(bytes.begin(), bytes.end(), copy);
    copy[bytes.size()] = '\0';
    parameters.searchMoves = copy;
}

void CEngineLibrary::FreeSearchMoves(EngineGoParams& parameters)
{
    delete[] parameters.searchMoves;
    parameters.searchMoves = nullptr;
}

bool CEngineLibrary::StopSearch()
{
    Core& core = *m_core;
    m_stoppedSearchId.store(m_searchId.load());
    if (core.m_pending.load() == 0) return true;
    if (core.m_failed.load()) return false;
    if (core.m_stopCounter.fetch_add(1) + 1 >= 2) core.m_engine->Stop();
    if (core.m_worker.WaitIdle(core.Timeout())) return true;
    core.MarkFailed();
    return false;
}

void CEngineLibrary::PonderHit()
{
    Core& core = *m_core;
    if (core.m_engine == nullptr || core.m_failed.load()) return;
    // Passed on once the engine has reported the search started.
    if (core.m_ponderHitCounter.fetch_add(1) + 1 >= 2) core.m_engine->PonderHit();
}

bool CEngineLibrary::NewGame()
{
    Core& core = *m_core;
    if (core.m_engine == nullptr || core.m_failed.load()) return false;
    std::unique_lock<CRecursiveTimedLock> lock;
    if (!core.LockLibrary(lock)) return false;
    core.m_engine->NewGame();
    return true;
}

bool CEngineLibrary::IsSearchPending() const { return m_core->m_pending.load() != 0; }
bool CEngineLibrary::IsFailed() const { return m_core->m_failed.load(); }
uint64_t CEngineLibrary::GetSearchId() const { return m_searchId.load(); }
bool CEngineLibrary::IsSearchStopped(uint64_t searchId) const { return searchId <= m_stoppedSearchId.load(); }

bool CEngineLibrary::SetOption(const std::wstring& name, const std::wstring& value)
{
    Core& core = *m_core;
    if (core.m_engine == nullptr || core.m_failed.load()) return false;
    std::unique_lock<CRecursiveTimedLock> lock;
    if (!core.LockLibrary(lock)) return false;
    const std::u16string name16 = WideToUtf16Units(name);
    const std::u16string value16 = WideToUtf16Units(value);
    return core.m_engine->SetOption(name16.c_str(), value16.c_str()) != 0;
}

bool CEngineLibrary::SetMultiPV(int count) { return m_core->m_settings.SetMultiPV(count, SenderOf(*this)); }

void CEngineLibrary::SetStrengthLimit(bool limit, int elo)
{
    m_core->m_settings.SetStrengthLimit(limit, elo, SenderOf(*this));
}

void CEngineLibrary::ReadOptions()
{
    Core& core = *m_core;
    if (core.m_engine == nullptr) {
        core.m_settings.m_options.clear();
        core.m_settings.m_applied = std::make_unique<CSettingsStore>();
        return;
    }
    core.m_settings.Read(*core.m_engine, core.m_name);
}

bool CEngineLibrary::ClassifyOption(const CEngineOption& option) { return m_core->m_settings.Classify(option); }

void CEngineLibrary::ApplySettings(const CSettingsStore& program)
{
    Core& core = *m_core;
    if (const int timeout = program.GetInt(L"Engine:WaitTimeout", 0); timeout > 0) core.m_timeoutMs.store(timeout);
    core.m_settings.Apply(program, core.m_name, SenderOf(*this));
}

bool CEngineLibrary::SettingsDiffer(const CSettingsStore& program) const
{
    return m_core->m_settings.Differs(program, m_core->m_name);
}

const std::vector<CEngineOption>& CEngineLibrary::GetOptions() const { return m_core->m_settings.m_options; }
const std::vector<CEngineOption>& CEngineLibrary::GetAllOptions() const { return m_core->m_settings.m_allOptions; }
const CSettingsStore& CEngineLibrary::GetAppliedValues() const { return *m_core->m_settings.m_applied; }
bool CEngineLibrary::SupportsMultiPV() const { return m_core->m_settings.m_supportsMultiPv; }
bool CEngineLibrary::SupportsPonder() const { return m_core->m_settings.m_supportsPonder; }
bool CEngineLibrary::SupportsSearchMoves() const { return m_core->m_settings.m_supportsSearchMoves; }
bool CEngineLibrary::SupportsStrengthLimit() const { return m_core->m_settings.m_supportsStrengthLimit; }
const CEngineOption& CEngineLibrary::GetEloOption() const { return m_core->m_settings.m_eloOption; }
int CEngineLibrary::GetEloInForce() const { return m_core->m_settings.m_eloInForce; }
bool CEngineLibrary::GetStrengthLimitInForce() const { return m_core->m_settings.m_strengthLimitInForce; }
int CEngineLibrary::GetMultiPVInForce() const { return m_core->m_settings.m_multiPvInForce; }
int CEngineLibrary::GetHashInForce() const { return m_core->m_settings.m_hashInForce; }

void CEngineLibrary::SetWaitTimeout(std::chrono::milliseconds timeout)
{
    m_core->m_timeoutMs.store(std::max<int64_t>(1, timeout.count()));
}

std::chrono::milliseconds CEngineLibrary::GetWaitTimeout() const { return m_core->Timeout(); }

std::vector<CEngineLibrary*> CEngineLibrary::GetLoadedLibraries()
{
    std::lock_guard lock(g_loadedMutex);
    return g_loaded;
}

CEngineLibrary* CEngineLibrary::FindLoadedLibrary(const std::wstring& path)
{
    std::lock_guard lock(g_loadedMutex);
    for (CEngineLibrary* library : g_loaded)
        if (library->GetPath() == path) return library;
    return nullptr;
}

int CEngineLibrary::GetAbandonedWorkerCount() { return g_abandonedWorkers.load(); }

} // namespace talvorn
