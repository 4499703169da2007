#pragma once
// The program side of the engine library interface. One CEngineLibrary stands
// for one engine library file: it loads the file by path, binds its twelve
// exports, hands it the callback record, keeps its name, author and options,
// and runs every search on a worker thread of its own. Engine reports arrive
// on that thread and are passed to the listeners.
//
// Every wait on the engine (for the library lock, for a stopped search to
// end, for the worker to end) is limited by the wait time-out. An engine that
// does not answer within it is reported as failed (IsFailed, OnEngineFailed)
// and is not called again; its worker is left to finish on its own and frees
// what belongs to it when it does.

#include "engineplay/EngineBinding.h"
#include "engineplay/EngineChess.h"
#include "engineplay/EngineListener.h"
#include "engineplay/EngineOption.h"
#include "engines/common/EngineInterface.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace talvorn {

class CGame;
class CSettingsStore;

class CEngineLibrary {
public:
    static constexpr int kMaxPvMoves = 256;
    static constexpr std::chrono::milliseconds kDefaultWaitTimeout{10000};

    CEngineLibrary();
    ~CEngineLibrary();
    CEngineLibrary(const CEngineLibrary&) = delete;
    CEngineLibrary& operator=(const CEngineLibrary&) = delete;

    // Loads the library (unloading any held before). Returns IsReady's answer
    // when callIsReady, else true. Throws CEngineException when the file cannot
    // be loaded or lacks one of the twelve exports (the message names it).
    bool Load(const std::wstring& path, bool callIsReady);
    // The same with the exports bound already (an in-process engine, a test's
    // fake); path is what GetPath reports.
    bool Load(std::unique_ptr<IEngineBinding> engine, const std::wstring& path, bool callIsReady);
    // Quits the engine and frees the library and every block it still holds.
    void Unload();
    bool IsLoaded() const;

    std::wstring GetName() const;
    std::wstring GetAuthor() const;
    std::wstring GetPath() const;

    void AddListener(IEngineListener* listener);
    // Removes every occurrence; once it returns the listener is not called.
    void RemoveListener(IEngineListener* listener);

    // Searches the game's current position: its start position and the moves
    // up to the current one are sent, then `extraMove` when not empty.
    bool StartGameSearch(const CGame& game, const EngineGoParams& parameters, ChessMove extraMove);
    // Searches from `start` after `moves` (and `extraMove` when not empty).
    // A running search is stopped first. False when no engine is loaded, the
    // engine failed, or the library lock was not obtained in time.
    bool StartSearch(const CPosition& start, const std::vector<ChessMove>& moves, ChessMove extraMove,
                     const EngineGoParams& parameters);
    bool StartPositionSearch(const CPosition& position, const EngineGoParams& parameters);
    // A copy of the position of the last search sent to the engine (the one
    // its reports' moves belong to); any thread.
    CPosition GetPositionSent() const;

    // Stores the coordinate texts of `moves` in the parameters' search-moves
    // text (null when `moves` is empty); FreeSearchMoves releases it.
    static void SetSearchMoves(EngineGoParams& parameters, const std::vector<ChessMove>& moves);
    static void FreeSearchMoves(EngineGoParams& parameters);

    // The stop protocol: asks a pending search to end and waits for the
    // worker to become idle. False when the engine did not end in time (it is
    // then marked failed). The last search counts as stopped even when it had
    // ended on its own.
    bool StopSearch();
    // Turns the pending ponder search into a timed one. A hit that comes
    // before the engine reported its search started is passed on then.
    void PonderHit();
    // Calls the engine's NewGame under the library lock.
    bool NewGame();
    // True from a search request until its best move was reported.
    bool IsSearchPending() const;
    // Every search request has a new number; a report made on the worker
    // belongs to the search numbered GetSearchId at that moment (the next
    // request waits until the worker is done with the one before). Any thread.
    uint64_t GetSearchId() const;
    // The search was stopped (StopSearch) or followed by another: reports of
    // it still queued are out of date.
    bool IsSearchStopped(uint64_t searchId) const;
    bool IsFailed() const;

    bool SetMultiPV(int count);
    void SetStrengthLimit(bool limit, int elo);
    bool SetOption(const std::wstring& name, const std::wstring& value);

    // Reads the engine's option list (done by Load).
    void ReadOptions();
    // True when the option is kept out of the listed options; notes the
    // special names (MultiPV, ponder, search moves, strength limit, Elo).
    bool ClassifyOption(const CEngineOption& option);
    void ApplySettings(const CSettingsStore& program);
    // ApplySettings would send the engine something.
    bool SettingsDiffer(const CSettingsStore& program) const;

    const std::vector<CEngineOption>& GetOptions() const;
    // Every option the library describes, the specially handled ones too.
    const std::vector<CEngineOption>& GetAllOptions() const;
    const CSettingsStore& GetAppliedValues() const;
    bool SupportsMultiPV() const;
    bool SupportsPonder() const;
    bool SupportsSearchMoves() const;
    bool SupportsStrengthLimit() const;
    const CEngineOption& GetEloOption() const;
    int GetEloInForce() const;
    bool GetStrengthLimitInForce() const;
    int GetMultiPVInForce() const;
    int GetHashInForce() const;

    // Starts the worker thread ahead of the first search (which otherwise
    // starts it): a thread made at the search waits behind every busy one on
    // a loaded machine before it first runs, time a clock pays for.
    void StartWorker();
    // Ends the worker thread (it is otherwise ended by the destructor).
    // False when it did not end in time.
    bool EndWorker();

    void SetWaitTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds GetWaitTimeout() const;

    // The program-wide list of loaded engine libraries.
    static std::vector<CEngineLibrary*> GetLoadedLibraries();
    static CEngineLibrary* FindLoadedLibrary(const std::wstring& path);
    // Workers of failed engines that have not ended yet.
    static int GetAbandonedWorkerCount();

    // Score of a principal variation that ends in mate after `matePlies`.
    static int MateScore(int matePlies);

    struct Core;

private:
    void Abandon();

    std::unique_ptr<Core> m_core;
    // Kept outside the core, which an abandoned engine's worker may outlive.
    std::atomic<uint64_t> m_searchId{0};
    // The last search stopped; every search up to it is over.
    std::atomic<uint64_t> m_stoppedSearchId{0};
};

} // namespace talvorn
