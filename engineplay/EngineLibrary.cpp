#include "engineplay/EngineLibrary.h"

#include "core/chess/Game.h"
#include "core/util/CodePage.h"
#include "core/util/ExceptionEx.h"
#include "core/util/LargeBlockAllocator.h"
#include "core/util/SettingsStore.h"
#include "platform/Event.h"
#include "platform/Utf8.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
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

bool EqualsNoCase(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return i == a.size() && b[i] == 0;
}

// A recursive lock with timed waits, built on a plain mutex and a condition
// variable (timed standard mutexes use a clock wait that ThreadSanitizer does
// not follow). Meets the standard's timed-lockable requirements.
class CRecursiveTimedLock {
public:
    void lock() { Acquire(nullptr); }
    bool try_lock() { return Acquire(&kNoWait); }
    template <class Rep, class Period>
    bool try_lock_for(std::chrono::duration<Rep, Period> timeout)
    {
        const std::chrono::milliseconds limit = std::chrono::ceil<std::chrono::milliseconds>(timeout);
        return Acquire(&limit);
    }
    void unlock()
    {
        {
            std::lock_guard guard(m_mutex);
            if (--m_depth == 0)
                m_owner = std::thread::id();
        }
        m_released.notify_one();
    }

private:
    static constexpr std::chrono::milliseconds kNoWait{0};

    bool Acquire(const std::chrono::milliseconds* timeout)
    {
        std::unique_lock guard(m_mutex);
        const auto self = std::this_thread::get_id();
        if (m_owner != self) {
            const auto isFree = [this] { return m_depth == 0; };
            if (timeout == nullptr)
                m_released.wait(guard, isFree);
            else if (!m_released.wait_for(guard, *timeout, isFree))
                return false;
            m_owner = self;
        }
        ++m_depth;
        return true;
    }

    std::mutex m_mutex;
    std::condition_variable m_released;
    std::thread::id m_owner;
    int m_depth = 0;
};

struct EngineFunctions {
    GetEngineDataWFunction getEngineData = nullptr;
    IsReadyFunction isReady = nullptr;
    SetEngineStateAFunction setEngineState = nullptr;
    SetStartPositionAFunction setStartPosition = nullptr;
    SetPositionAFunction setPosition = nullptr;
    GoAFunction go = nullptr;
    StopEngineFunction stop = nullptr;
    PonderHitFunction ponderHit = nullptr;
    QuitEngineFunction quit = nullptr;
    NewGameFunction newGame = nullptr;
    SetOptionWFunction setOption = nullptr;
    DescribeOptionWFunction describeOption = nullptr;
};

}  // namespace

// The allocator base records every block handed to the engine, so that what
// the engine leaves behind is freed at unload.
struct CEngineLibrary::Core : CLargeBlockAllocator {
    Core();
    ~Core() override;

    void FreeModule();
    bool AcceptsReports() const;
    template <class F>
    void ForEachListener(F&& call);
    void MarkFailed();
    bool LockLibrary(std::unique_lock<CRecursiveTimedLock>& lock);
    std::chrono::milliseconds Timeout() const { return std::chrono::milliseconds(m_timeoutMs.load()); }

    void StartWorker();
    void WorkerLoop();
    void RunRequest();
    void ReportBestMove(ChessMove best, ChessMove ponder);
    // Parses up to kMaxPvMoves moves, stopping at the first that is not legal.
    int ParseLine(const char* text, ChessMove* moves) const;

    static void OnDepthReport(void* context, int depth, int selectiveDepth, int64_t nodes);
    static void OnCurrentMoveReport(void* context, const char* text, int number);
    static void OnBestMoveReport(void* context, const char* best, const char* ponder);
    static void OnPvScoreReport(void* context, int depth, int index, int centipawns, const char* text);
    static void OnPvMateReport(void* context, int depth, int index, int matePlies, const char* text);
    static void* OnAllocate(void* context, size_t size);
    static void OnFree(void* context, void* block);
    static void OnSearchStarted(void* context);

    std::wstring m_path;
    void* m_module = nullptr;
    EngineFunctions m_fn;
    std::wstring m_name;
    std::wstring m_author;
    EngineCallbacks m_callbacks{};
    int m_multiPvInForce = 1;
    int m_hashInForce = 0;

    std::recursive_mutex m_reportMutex;  // guards the listeners and m_silenced
    std::vector<IEngineListener*> m_listeners;
    bool m_silenced = false;

    Clock::time_point m_searchStart;
    CPosition m_positionSent;
    EngineGoParams m_parameters{};
    std::string m_searchMoves;
    int m_legalCount = 0;
    ChessMove m_legalMoves[kMaxPvMoves];
    std::wstring m_movesText;
    std::wstring m_fenText;

    std::vector<CEngineOption> m_options;
    std::vector<CEngineOption> m_allOptions;
    std::unique_ptr<CSettingsStore> m_applied;
    bool m_supportsMultiPv = false;
    bool m_supportsPonder = false;
    bool m_supportsSearchMoves = false;
    bool m_supportsStrengthLimit = false;
    CEngineOption m_eloOption;
    bool m_strengthLimitInForce = false;
    int m_eloInForce = 0;

    std::thread m_worker;
    std::thread::id m_workerId;
    CEvent m_idle{CEvent::Reset::automatic};
    CEvent m_request{CEvent::Reset::automatic};
    CRecursiveTimedLock m_libraryLock;
    std::atomic<int> m_pending{0};
    std::atomic<int> m_stopCounter{0};
    std::atomic<int> m_quit{0};
    std::atomic<bool> m_failed{false};
    std::atomic<int64_t> m_timeoutMs{kDefaultWaitTimeout.count()};

    // Worker-only state.
    bool m_inSearch = false;
    bool m_bestReported = false;
    ChessMove m_lineBuffer[kMaxPvMoves];

    // Lifetime of the worker: a worker of a failed engine that has not ended
    // is detached and deletes the core itself when it ends.
    std::mutex m_lifeMutex;
    std::condition_variable m_lifeChanged;
    bool m_workerDone = false;
    bool m_abandoned = false;
};

CEngineLibrary::Core::Core() : m_applied(std::make_unique<CSettingsStore>())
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
    FreeModule();
    FreeAll();
}

void CEngineLibrary::Core::FreeModule()
{
    if (m_module != nullptr) {
        dlclose(m_module);
        m_module = nullptr;
    }
    m_fn = EngineFunctions();
}

bool CEngineLibrary::Core::AcceptsReports() const
{
    return std::this_thread::get_id() == m_workerId && m_inSearch;
}

template <class F>
void CEngineLibrary::Core::ForEachListener(F&& call)
{
    std::lock_guard lock(m_reportMutex);
    if (m_silenced)
        return;
    // Index loop: a listener may remove itself while being called.
    for (size_t i = 0; i < m_listeners.size(); ++i)
        call(m_listeners[i]);
}

void CEngineLibrary::Core::MarkFailed()
{
    if (m_failed.exchange(true))
        return;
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
    if (lock.try_lock_for(Timeout()))
        return true;
    // The worker holds the lock for a whole search. Past a search's best move
    // it has no reason to keep it: the engine is stuck.
    if (m_pending.load() == 0)
        MarkFailed();
    return false;
}

void CEngineLibrary::Core::StartWorker()
{
    if (m_worker.joinable())
        return;
    m_quit.store(0);
    {
        std::lock_guard lock(m_lifeMutex);
        m_workerDone = false;
    }
    m_worker = std::thread([this] { WorkerLoop(); });
    // Read by the worker only after the request event it waits for.
    m_workerId = m_worker.get_id();
}

void CEngineLibrary::Core::WorkerLoop()
{
    // Below normal priority, so that the user interface stays responsive.
    const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno == 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid), std::min(nice + 2, 19));

    for (;;) {
        m_request.Wait();
        std::unique_lock lock(m_libraryLock);
        if (m_quit.load() != 0)
            break;
        m_idle.ResetEvent();
        RunRequest();
        m_idle.Set();
    }

    bool deleteSelf;
    {
        std::lock_guard lock(m_lifeMutex);
        m_workerDone = true;
        deleteSelf = m_abandoned;
    }
    m_lifeChanged.notify_all();
    if (deleteSelf) {
        delete this;
        g_abandonedWorkers.fetch_sub(1);
    }
}

void CEngineLibrary::Core::RunRequest()
{
    m_bestReported = false;
    if (m_stopCounter.load() != 0 || m_failed.load()) {
        // Stopped before it began: the engine is not called.
        ReportBestMove(m_legalCount > 0 ? m_legalMoves[0] : ChessMove{}, ChessMove{});
        return;
    }
    m_searchStart = Clock::now();
    const std::string moves = WideToUtf8(m_movesText);
    m_inSearch = true;
    if (!m_fenText.empty())
        m_fn.setPosition(WideToUtf8(m_fenText).c_str(), moves.c_str());
    else
        m_fn.setStartPosition(moves.c_str());
    m_fn.go(&m_parameters);
    m_inSearch = false;
    // The engine must report one best move per search; without it the
    // search still ends, with no move.
    if (!m_bestReported)
        ReportBestMove(ChessMove{}, ChessMove{});
}

void CEngineLibrary::Core::ReportBestMove(ChessMove best, ChessMove ponder)
{
    if (m_bestReported)
        return;
    m_bestReported = true;
    m_pending.fetch_sub(1);
    ForEachListener([&](IEngineListener* listener) { listener->OnBestMove(best, ponder); });
}

int CEngineLibrary::Core::ParseLine(const char* text, ChessMove* moves) const
{
    if (text == nullptr)
        return 0;
    std::string_view rest(text);
    CPosition position = m_positionSent;
    int count = 0;
    while (count < kMaxPvMoves) {
        ChessMove move;
        if (!ReadEngineMove(rest, move) || move.IsNull() || !position.IsLegalMove(move))
            break;
        moves[count++] = move;
        PlayMove(position, move);
    }
    return count;
}

void CEngineLibrary::Core::OnDepthReport(void* context, int depth, int selectiveDepth, int64_t nodes)
{
    auto* core = static_cast<Core*>(context);
    if (core == nullptr || !core->AcceptsReports())
        return;
    const int64_t elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - core->m_searchStart).count();
    int64_t perSecond = 0;
    if (elapsed > 0 && nodes > 0)
        perSecond = nodes / elapsed * 1000 + nodes % elapsed * 1000 / elapsed;
    core->ForEachListener(
        [&](IEngineListener* listener) { listener->OnDepth(depth, selectiveDepth, nodes, perSecond); });
}

void CEngineLibrary::Core::OnCurrentMoveReport(void* context, const char* text, int number)
{
    auto* core = static_cast<Core*>(context);
    if (core == nullptr || !core->AcceptsReports())
        return;
    ChessMove move;
    if (text == nullptr || core->ParseLine(text, core->m_lineBuffer) == 0)
        return;
    move = core->m_lineBuffer[0];
    core->ForEachListener(
        [&](IEngineListener* listener) { listener->OnCurrentMove(move, number, core->m_legalCount); });
}

void CEngineLibrary::Core::OnBestMoveReport(void* context, const char* best, const char* ponder)
{
    auto* core = static_cast<Core*>(context);
    if (core == nullptr || !core->AcceptsReports())
        return;
    // The best move and the expected reply form a line of at most two moves,
    // cut at the first move that is not legal.
    std::string line = best != nullptr ? best : "";
    const size_t end = line.find_first_of(" \t");
    if (end != std::string::npos)
        line.resize(end);
    if (!line.empty() && ponder != nullptr) {
        line += ' ';
        line += ponder;
    }
    ChessMove moves[kMaxPvMoves];
    const int count = line.empty() ? 0 : core->ParseLine(line.c_str(), moves);
    core->ReportBestMove(count > 0 ? moves[0] : ChessMove{}, count > 1 ? moves[1] : ChessMove{});
}

void CEngineLibrary::Core::OnPvScoreReport(void* context, int depth, int index, int centipawns, const char* text)
{
    auto* core = static_cast<Core*>(context);
    if (core == nullptr || !core->AcceptsReports())
        return;
    const int count = core->ParseLine(text, core->m_lineBuffer);
    if (count == 0)
        return;
    core->ForEachListener([&](IEngineListener* listener) {
        listener->OnPV(core->m_positionSent, depth, index, centipawns, count, core->m_lineBuffer);
    });
}

void CEngineLibrary::Core::OnPvMateReport(void* context, int depth, int index, int matePlies, const char* text)
{
    auto* core = static_cast<Core*>(context);
    if (core == nullptr || !core->AcceptsReports())
        return;
    const int count = core->ParseLine(text, core->m_lineBuffer);
    const int score = MateScore(matePlies);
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
    if (core != nullptr)
        core->Free(block);
}

void CEngineLibrary::Core::OnSearchStarted(void* context)
{
    auto* core = static_cast<Core*>(context);
    if (core == nullptr || !core->AcceptsReports())
        return;
    // A stop asked for before the search began is carried out now.
    if (core->m_stopCounter.fetch_add(1) + 1 >= 2)
        core->m_fn.stop();
}

// ---------------------------------------------------------------------------

CEngineLibrary::CEngineLibrary() : m_core(std::make_unique<Core>()) {}

CEngineLibrary::~CEngineLibrary()
{
    if (EndWorker())
        Unload();
    RemoveLoaded(this);
}

int CEngineLibrary::MateScore(int matePlies)
{
    return matePlies > 0 ? 32767 - matePlies : -32766 - matePlies;
}

bool CEngineLibrary::Load(const std::wstring& path, bool callIsReady)
{
    Unload();
    Core& core = *m_core;
    core.m_path = path;
    void* module = dlopen(WideToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        throw CEngineException(std::wstring());

    void* bound[12];
    static constexpr const char* kNames[12] = {
        "GetEngineDataW", "IsReady",    "SetEngineStateA", "SetStartPositionA",
        "SetPositionA",   "GoA",        "StopEngine",      "PonderHit",
        "QuitEngine",     "NewGame",    "SetOptionW",      "DescribeOptionW"};
    for (int i = 0; i < 12; ++i) {
        bound[i] = dlsym(module, kNames[i]);
        if (bound[i] == nullptr) {
            dlclose(module);
            throw CEngineException(L"The engine library does not export " + Utf8ToWide(kNames[i]) + L".");
        }
    }
    core.m_module = module;
    core.m_fn.getEngineData = reinterpret_cast<GetEngineDataWFunction>(bound[0]);
    core.m_fn.isReady = reinterpret_cast<IsReadyFunction>(bound[1]);
    core.m_fn.setEngineState = reinterpret_cast<SetEngineStateAFunction>(bound[2]);
    core.m_fn.setStartPosition = reinterpret_cast<SetStartPositionAFunction>(bound[3]);
    core.m_fn.setPosition = reinterpret_cast<SetPositionAFunction>(bound[4]);
    core.m_fn.go = reinterpret_cast<GoAFunction>(bound[5]);
    core.m_fn.stop = reinterpret_cast<StopEngineFunction>(bound[6]);
    core.m_fn.ponderHit = reinterpret_cast<PonderHitFunction>(bound[7]);
    core.m_fn.quit = reinterpret_cast<QuitEngineFunction>(bound[8]);
    core.m_fn.newGame = reinterpret_cast<NewGameFunction>(bound[9]);
    core.m_fn.setOption = reinterpret_cast<SetOptionWFunction>(bound[10]);
    core.m_fn.describeOption = reinterpret_cast<DescribeOptionWFunction>(bound[11]);

    constexpr int kTextLength = 128;
    char16_t name[kTextLength + 1] = {};
    char16_t author[kTextLength + 1] = {};
    core.m_fn.getEngineData(name, kTextLength, author, kTextLength);
    core.m_name = Utf16UnitsToWide(std::u16string_view(name, std::char_traits<char16_t>::length(name)));
    core.m_author = Utf16UnitsToWide(std::u16string_view(author, std::char_traits<char16_t>::length(author)));

    core.m_fn.setEngineState(&core.m_callbacks);
    ReadOptions();
    AppendLoaded(this);
    if (callIsReady)
        return core.m_fn.isReady() != 0;
    return true;
}

void CEngineLibrary::Unload()
{
    Core& core = *m_core;
    if (core.m_module == nullptr)
        return;
    if (core.m_pending.load() != 0)
        StopSearch();
    {
        // The worker may still be on its way out of the engine's search
        // after reporting the best move; the lock waits for that.
        std::unique_lock<CRecursiveTimedLock> lock;
        if (!core.m_failed.load() && !core.LockLibrary(lock))
            core.MarkFailed();
    }
    if (core.m_failed.load()) {
        Abandon();
        return;
    }
    core.m_fn.quit();
    core.FreeAll();
    core.FreeModule();
    core.m_path.clear();
    core.m_name.clear();
    core.m_author.clear();
    core.m_options.clear();
    core.m_applied = std::make_unique<CSettingsStore>();
    RemoveLoaded(this);
    core.m_multiPvInForce = 1;
    core.m_hashInForce = 0;
    core.m_supportsMultiPv = core.m_supportsPonder = core.m_supportsSearchMoves = false;
    core.m_supportsStrengthLimit = false;
    core.m_eloOption = CEngineOption();
    core.m_strengthLimitInForce = false;
    core.m_eloInForce = 0;
}

bool CEngineLibrary::IsLoaded() const { return m_core->m_module != nullptr; }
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
    Core* core = m_core.release();
    const auto timeout = core->m_timeoutMs.load();
    std::vector<IEngineListener*> listeners;
    {
        std::lock_guard lock(core->m_reportMutex);
        listeners = core->m_listeners;
    }
    RemoveLoaded(this);
    bool running = false;
    {
        std::lock_guard lock(core->m_lifeMutex);
        if (core->m_worker.joinable() && !core->m_workerDone) {
            running = true;
            core->m_abandoned = true;
            g_abandonedWorkers.fetch_add(1);
        }
    }
    {
        // No listener is called any more: they may be gone soon.
        std::lock_guard lock(core->m_reportMutex);
        core->m_silenced = true;
        core->m_listeners.clear();
    }
    if (running) {
        core->m_quit.store(1);
        core->m_request.Set();
        core->m_worker.detach();
    } else {
        if (core->m_worker.joinable())
            core->m_worker.join();
        delete core;
    }
    m_core = std::make_unique<Core>();
    m_core->m_timeoutMs.store(timeout);
    m_core->m_listeners = std::move(listeners);
}

bool CEngineLibrary::EndWorker()
{
    Core& core = *m_core;
    if (!core.m_worker.joinable())
        return true;
    if (core.m_failed.load()) {
        Abandon();
        return false;
    }
    core.m_quit.store(1);
    core.m_request.Set();
    bool ended;
    {
        std::unique_lock lock(core.m_lifeMutex);
        ended = core.m_lifeChanged.wait_for(lock, core.Timeout(), [&] { return core.m_workerDone; });
    }
    if (!ended) {
        core.MarkFailed();
        Abandon();
        return false;
    }
    core.m_worker.join();
    core.m_quit.store(0);
    return true;
}

bool CEngineLibrary::StartSearch(const CPosition& start, const std::vector<ChessMove>& moves, ChessMove extraMove,
                                 const EngineGoParams& parameters)
{
    Core& core = *m_core;
    if (core.m_module == nullptr || core.m_failed.load())
        return false;
    if (core.m_pending.load() != 0 && !StopSearch())
        return false;
    std::unique_lock<CRecursiveTimedLock> lock;
    if (!core.LockLibrary(lock))
        return false;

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
            if (!core.m_movesText.empty())
                core.m_movesText += L' ';
            AppendCoordinateMove(core.m_movesText, moves[i]);
        }
    }
    core.m_positionSent = end;
    if (extraMove != ChessMove()) {
        PlayMove(core.m_positionSent, extraMove);
        if (!core.m_movesText.empty())
            core.m_movesText += L' ';
        AppendCoordinateMove(core.m_movesText, extraMove);
    }
    core.m_legalCount = CollectLegalMoves(core.m_positionSent, core.m_legalMoves);
    if (lastNull >= 0)
        core.m_fenText = PositionToFen(afterNull);
    else if (!IsStandardStartPosition(start))
        core.m_fenText = PositionToFen(start);
    else
        core.m_fenText.clear();

    // Post the request.
    core.StartWorker();
    core.m_searchStart = Clock::now();
    core.m_parameters = parameters;
    core.m_searchMoves = parameters.searchMoves != nullptr ? parameters.searchMoves : "";
    core.m_parameters.searchMoves = core.m_searchMoves.empty() ? nullptr : core.m_searchMoves.c_str();
    core.m_pending.fetch_add(1);
    core.m_stopCounter.store(0);
    core.m_idle.ResetEvent();
    core.m_request.Set();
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
    if (moves.empty())
        return;
    std::wstring text;
    for (const ChessMove& move : moves) {
        if (!text.empty())
            text += L' ';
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
    if (core.m_pending.load() == 0)
        return true;
    if (core.m_failed.load())
        return false;
    if (core.m_stopCounter.fetch_add(1) + 1 >= 2)
        core.m_fn.stop();
    if (core.m_idle.WaitFor(core.Timeout()))
        return true;
    core.MarkFailed();
    return false;
}

void CEngineLibrary::PonderHit()
{
    Core& core = *m_core;
    if (core.m_module != nullptr && !core.m_failed.load())
        core.m_fn.ponderHit();
}

bool CEngineLibrary::NewGame()
{
    Core& core = *m_core;
    if (core.m_module == nullptr || core.m_failed.load())
        return false;
    std::unique_lock<CRecursiveTimedLock> lock;
    if (!core.LockLibrary(lock))
        return false;
    core.m_fn.newGame();
    return true;
}

bool CEngineLibrary::IsSearchPending() const { return m_core->m_pending.load() != 0; }
bool CEngineLibrary::IsFailed() const { return m_core->m_failed.load(); }

bool CEngineLibrary::SetOption(const std::wstring& name, const std::wstring& value)
{
    Core& core = *m_core;
    if (core.m_module == nullptr || core.m_failed.load())
        return false;
    std::unique_lock<CRecursiveTimedLock> lock;
    if (!core.LockLibrary(lock))
        return false;
    const std::u16string name16 = WideToUtf16Units(name);
    const std::u16string value16 = WideToUtf16Units(value);
    return core.m_fn.setOption(name16.c_str(), value16.c_str()) != 0;
}

bool CEngineLibrary::SetMultiPV(int count)
{
    if (!SetOption(L"MultiPV", std::to_wstring(count)))
        return false;
    m_core->m_multiPvInForce = count;
    return true;
}

void CEngineLibrary::SetStrengthLimit(bool limit, int elo)
{
    Core& core = *m_core;
    if (!core.m_supportsStrengthLimit)
        return;
    if (limit != core.m_strengthLimitInForce && SetOption(L"UCI_LimitStrength", limit ? L"true" : L"false"))
        core.m_strengthLimitInForce = limit;
    if (elo >= 1 && elo != core.m_eloInForce && SetOption(L"UCI_Elo", std::to_wstring(elo)))
        core.m_eloInForce = elo;
}

void CEngineLibrary::ReadOptions()
{
    Core& core = *m_core;
    core.m_options.clear();
    core.m_allOptions.clear();
    core.m_applied = std::make_unique<CSettingsStore>();
    if (core.m_module == nullptr)
        return;
    // Bounds against a library that never ends its list or asks for absurd
    // buffers.
    constexpr int kMaxOptions = 4096;
    constexpr int kMaxLineLength = 1 << 16;
    for (int index = 0; index < kMaxOptions; ++index) {
        int length = 0;
        if (core.m_fn.describeOption(index, nullptr, 0, &length) == 0)
            break;
        if (length <= 0 || length > kMaxLineLength)
            continue;
        std::u16string buffer(static_cast<size_t>(length) + 1, u'\0');
        if (core.m_fn.describeOption(index, buffer.data(), length, &length) == 0)
            continue;
        buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
        CEngineOption option;
        if (!option.Parse(Utf16UnitsToWide(buffer)))
            continue;
        core.m_allOptions.push_back(option);
        if (!ClassifyOption(option))
            core.m_options.push_back(std::move(option));
    }
    for (const CEngineOption& option : core.m_options)
        option.StoreDefault(core.m_name, *core.m_applied);
}

bool CEngineLibrary::ClassifyOption(const CEngineOption& option)
{
    Core& core = *m_core;
    const std::wstring& name = option.m_name;
    for (const wchar_t* hidden : {L"hash", L"clear hash", L"ownBook", L"ownBookPath", L"nalimovPath", L"nalimovCache"})
        if (EqualsNoCase(name, hidden))
            return true;
    // Options the host drives itself: their presence is all it needs to know.
    static constexpr std::pair<const wchar_t*, bool Core::*> kCapabilities[] = {
        {L"multiPV", &Core::m_supportsMultiPv},
        {L"ponder", &Core::m_supportsPonder},
        {L"UCI_SearchMoves", &Core::m_supportsSearchMoves},
        {L"UCI_LimitStrength", &Core::m_supportsStrengthLimit},
    };
    for (const auto& [capabilityName, flag] : kCapabilities)
        if (EqualsNoCase(name, capabilityName)) {
            core.*flag = true;
            return true;
        }
    if (EqualsNoCase(name, L"UCI_Elo")) {
        core.m_supportsStrengthLimit = true;
        core.m_eloOption = option;
        if (option.m_defaultValue != 0)
            core.m_eloInForce = option.m_defaultValue;
        else if (option.m_rangeGiven)
            core.m_eloInForce = static_cast<int>((int64_t(option.m_min) + option.m_max) / 2);
        else
            core.m_eloInForce = 0;
        return true;
    }
    if (name.size() >= 4 && EqualsNoCase(name.substr(0, 4), L"UCI_"))
        return true;
    return false;
}

void CEngineLibrary::ApplySettings(const CSettingsStore& program)
{
    Core& core = *m_core;
    if (const int timeout = program.GetInt(L"Engine:WaitTimeout", 0); timeout > 0)
        core.m_timeoutMs.store(timeout);
    const int hash = program.GetInt(L"Engine:Hash", 1);
    if (hash != core.m_hashInForce && SetOption(L"Hash", std::to_wstring(hash)))
        core.m_hashInForce = hash;
    for (const CEngineOption& option : core.m_options) {
        if (option.IsSameValue(core.m_name, program, *core.m_applied))
            continue;
        option.CopyValue(core.m_name, program, *core.m_applied);
        SetOption(option.m_name, option.FormatValue(core.m_name, *core.m_applied));
    }
}

const std::vector<CEngineOption>& CEngineLibrary::GetOptions() const { return m_core->m_options; }
const std::vector<CEngineOption>& CEngineLibrary::GetAllOptions() const { return m_core->m_allOptions; }
const CSettingsStore& CEngineLibrary::GetAppliedValues() const { return *m_core->m_applied; }
bool CEngineLibrary::SupportsMultiPV() const { return m_core->m_supportsMultiPv; }
bool CEngineLibrary::SupportsPonder() const { return m_core->m_supportsPonder; }
bool CEngineLibrary::SupportsSearchMoves() const { return m_core->m_supportsSearchMoves; }
bool CEngineLibrary::SupportsStrengthLimit() const { return m_core->m_supportsStrengthLimit; }
const CEngineOption& CEngineLibrary::GetEloOption() const { return m_core->m_eloOption; }
int CEngineLibrary::GetEloInForce() const { return m_core->m_eloInForce; }
bool CEngineLibrary::GetStrengthLimitInForce() const { return m_core->m_strengthLimitInForce; }
int CEngineLibrary::GetMultiPVInForce() const { return m_core->m_multiPvInForce; }
int CEngineLibrary::GetHashInForce() const { return m_core->m_hashInForce; }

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
        if (library->GetPath() == path)
            return library;
    return nullptr;
}

int CEngineLibrary::GetAbandonedWorkerCount() { return g_abandonedWorkers.load(); }

} // namespace talvorn
