#pragma once
// The state machine that drives the loaded engine for the game: the engine's
// own moves (a book move first, an immediate answer when only one move is
// legal unless the coach watches), pondering on the expected reply, and
// strength limits. It lives on the user-interface thread; engine reports
// arrive on the engine's worker thread and come back through the notify
// target as messages.
//
// Everything the worker reads or writes is atomic. A best move is played only
// while the engine is on and the game still stands at the searched position.

#include "core/chess/GameListeners.h"
#include "engineplay/AIKernelInterfaces.h"
#include "databases/books/BookMode.h"
#include "databases/books/LocalBookSource.h"
#include "engineplay/AIMode.h"
#include "engineplay/AnalysisLines.h"
#include "engineplay/BlunderAlert.h"
#include "engineplay/EngineLibrary.h"
#include "platform/MessageTarget.h"
#include "platform/Registry.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace talvorn {

class CAIKernel : public IEngineListener,
                  public CGamePathListener,
                  public CGameChangeListener,
                  public CGamePositionListener,
                  public IBookSourceListener,
                  public IAnalysisLinesListener,
                  public IBlunderAlertHost {
public:
    enum State : int { kIdle = 0, kBookLookup = 2, kAnalysing = 3, kThinking = 4, kPondering = 5 };
    static constexpr unsigned kBestMoveMessage = kAppMessageBase + 5;
    // Carries a CEngineLine (owned by the message's payload).
    static constexpr unsigned kLineMessage = kAppMessageBase + 6;
    // The host gave up on the engine (posted from the thread that met its time-out).
    static constexpr unsigned kEngineFailedMessage = kAppMessageBase + 0x10;

    explicit CAIKernel(CMessageQueue& queue = CMessageQueue::Main());
    ~CAIKernel() override;
    CAIKernel(const CAIKernel&) = delete;
    CAIKernel& operator=(const CAIKernel&) = delete;

    void AttachGame(CGame* game);
    // Loads the engine library at `path` unless it is loaded already. A
    // CEngineException passes to the caller; the kernel then has no engine.
    void SelectEngine(const std::wstring& path);
    // The same with the exports bound already (an in-process engine).
    void SelectEngine(std::unique_ptr<IEngineBinding> binding, const std::wstring& path);
    void SetBookSource(CLocalBookSource* source);
    void SetBook(std::shared_ptr<COpeningBook> book, BookMode mode);
    // Opens the book at `path` unless it is the one open already, then sets
    // its mode. A book that cannot be opened leaves the previous one; false
    // with the reason in `error`.
    bool SetBook(const std::wstring& path, BookMode mode, std::wstring* error = nullptr);
    const std::shared_ptr<COpeningBook>& GetBook() const { return m_book; }

    // The "AIKernel:*", "Engine:*" and "Tutor:Enabled" settings. Loading
    // selects the stored engine (the installed default when none is stored)
    // and book; an engine or book that cannot be opened is skipped, its
    // reason in `error`, and the rest still loads (false then).
    bool LoadSettings(const CSettingsStore& store, const CRegistry& registry, std::wstring* error = nullptr);
    void SaveSettings(CSettingsStore& store) const;
    // Applies the hash size and the engine's options; a search is stopped
    // only when something changes.
    void ApplyEngineSettings(const CSettingsStore& store);
    void SetClock(IChessClock* clock) { m_clock = clock; }

    void SetEngineOn(bool on);
    bool IsEngineOn() const { return m_engineOn.load(); }
    void SetPonder(bool on) { m_ponderOn = on; }
    void SetLevel(const CAIMode& level);
    const CAIMode& GetLevel() const { return m_level; }
    void SetStrengthLimit(bool limit, int elo);
    // Switches the coach's blunder alert; it stays off while the engine plays
    // with a strength limit below kCoachMinimumElo (its scores say little then).
    void SetCoachEnabled(bool on);
    static constexpr int kCoachMinimumElo = 1600;

    void StartEngineMove();
    void DecideEngineMove();
    void StartThinking();
    void OnUserMove(ChessMove move);
    void StopEngine();
    // Ends any search but leaves the clock as it is: the user's time runs on
    // while a hint is sought or the game is looked through.
    void EndSearch();
    void PlayEngineMove();
    void StartPondering();
    void FillGoParams(EngineGoParams& parameters, bool ponder) const;

    // Infinite analysis of the game's current position (in threat mode of the
    // position after a null move), restarted whenever the game moves unless
    // the engine is locked on its position.
    void SetAnalysis(bool on);
    bool IsAnalysisOn() const { return m_analysisOn.load(); }
    void StartAnalysis();
    void SetThreatMode(bool on) { m_threatMode = on; }
    bool IsThreatMode() const { return m_threatMode; }
    void SetLockEngine(bool on) { m_lockEngine = on; }
    bool IsEngineLocked() const { return m_lockEngine; }
    void SetMultiPV(int lines) { m_multiPV = lines < 1 ? 1 : lines; }
    int GetMultiPV() const { return m_multiPV; }
    // While analysing: stops, asks the engine for `lines` main lines and
    // restarts. An engine keeps a limit of its own, and a line it never
    // sends would hold back every display of the set: the count changes only
    // when the engine takes it (false otherwise, or when not analysing).
    bool ChangeMultiPV(int lines);
    // While analysing: stop, tell the state listeners, start again.
    void RestartAnalysis();
    // While analysing: the best line's first move leaves the searched moves
    // and the analysis restarts; false when fewer than two moves are searched.
    bool ExcludeBestMove();
    // Releasing the lock while analysing moves the analysis to the game's
    // current position at once.
    void ToggleLockEngine();
    // The snapshot of the analysed place is the game's current position.
    bool IsAnalysingCurrentPosition() const;
    // A null move is possible after the analysed position: its side to move
    // is not in check and the path does not end with a null move.
    bool CanSnapshotPlayNullMove() const { return m_snapshot.canPlayNullMove; }
    // Inserts the analysis lines as variations where the analysed position
    // stands in the game (in threat mode after a null move there), each
    // labelled with the engine's name and evaluated. Moves that are not legal
    // there end a line; false when the position is not in the game.
    bool InsertLinesInNotation();
    // The moves the analysis searches, of the analysed position or, in threat
    // mode, of the position after the null move: all legal moves when the
    // analysis starts on a position. Selecting keeps only legal moves; the
    // choice counts from the next StartAnalysis.
    void SelectAnalysisMoves(const std::vector<ChessMove>& moves);
    const std::vector<ChessMove>& GetSelectedAnalysisMoves() const;

    static constexpr int kRequestMoveTime = 3000;
    // A hint: a book move at once when the book has one, else a search of
    // kRequestMoveTime. False when neither can be had (no game, or the
    // engine's search cannot start): the receiver is then never called.
    bool RequestHint(IEngineMoveReceiver* receiver);
    // The opponent's threat: a search of the position after a null move.
    // Refused (false) in check and right after a null move, where the side
    // not to move would stand in check.
    bool RequestThreat(IEngineMoveReceiver* receiver);
    // Stops the pending request of `receiver`; once it returns the receiver
    // is not called.
    void CancelRequest(IEngineMoveReceiver* receiver);
    void ReportBookMove(ChessMove move);

    State GetState() const { return static_cast<State>(m_state.load()); }
    ChessMove GetBestMove() const { return Unpack(m_bestMove.load()); }
    ChessMove GetPonderMove() const { return Unpack(m_ponderMove.load()); }
    CEngineLibrary& GetEngine() { return m_engine; }
    std::wstring GetEngineName() const { return m_engine.GetName(); }
    const CAnalysisLines& GetLines() const { return m_lines; }
    CBlunderAlert& GetBlunderAlert() { return m_alert; }
    // Drops the lines and tells the windows that show them.
    void ClearOutput();
    // The coach would judge the user's move by the engine's next search.
    bool IsCoachWatching() const;
    // The coach watches the engine's reply to the user's move and has not yet
    // searched long enough to judge that move.
    bool IsCoachJudging() const;
    // While the coach's box is up the board keeps the position after the
    // user's move: an engine move that arrives meanwhile waits, and is played
    // when the hold ends if the game still stands where it was searched.
    void HoldEngineMove(bool hold);
    // The kernel's own coach-alert slot beside the blunder alert's: the game
    // controller points both at the one sink that carries an alert to the
    // frame, so an alert raised by the kernel travels like the coach's. Set
    // it while no search runs; it is called on the thread that raises.
    void SetCoachAlertSink(std::function<void(ChessMove)> sink) { m_coachAlertSink = std::move(sink); }
    // Passes the refutation to the slot; nothing without a sink.
    void RaiseCoachAlert(ChessMove refutation) const
    {
        if (m_coachAlertSink) m_coachAlertSink(refutation);
    }
    // Every search the kernel starts has a new number; the hook runs on the
    // user-interface thread when a search of the game's current position
    // begins, so callers can note the place a worker's report belongs to.
    uint64_t GetSearchNumber() const { return m_searchNumber.load(); }
    void SetSearchStartedHook(std::function<void(uint64_t search)> hook) { m_searchStarted = std::move(hook); }
    // The millisecond clock of search starts and the alert's minimum time.
    void SetMillisecondClock(std::function<uint32_t()> clock) { m_milliseconds = std::move(clock); }

    // IBlunderAlertHost (worker thread).
    bool IsAlertQuiet() const override { return m_analysisOn.load() || m_request.load() != 0; }
    bool IsThinking() const override { return m_state.load() == kThinking; }
    uint32_t GetMilliseconds() const override { return m_milliseconds(); }
    uint32_t GetSearchStart() const override { return m_searchStart.load(); }

    void AddStateListener(IAIKernelStateListener* listener);
    void RemoveStateListener(IAIKernelStateListener* listener);
    void AddPonderListener(IAIKernelPonderListener* listener);
    void RemovePonderListener(IAIKernelPonderListener* listener);
    void AddLinesListener(IAIKernelLinesListener* listener);
    void RemoveLinesListener(IAIKernelLinesListener* listener);
    void AddBookListener(IAIKernelBookListener* listener);
    void RemoveBookListener(IAIKernelBookListener* listener);
    void NotifyStateListeners();

    static uint32_t Pack(ChessMove move) { return move.from | move.to << 6 | move.promotion << 12; }
    static ChessMove Unpack(uint32_t packed)
    {
        return ChessMove(static_cast<int>(packed & 63), static_cast<int>(packed >> 6 & 63),
                         static_cast<int>(packed >> 12 & 255));
    }

    // IEngineListener (worker thread).
    void OnDepth(int, int, int64_t, int64_t) override { }
    void OnCurrentMove(ChessMove, int, int) override { }
    void OnBestMove(ChessMove best, ChessMove ponder) override;
    void OnPV(const CPosition& position, int depth, int multiPvIndex, int score, int count,
              const ChessMove* moves) override;
    void OnEngineFailed() override;

    // Game listeners and the book source (user-interface thread).
    void OnPathChanged(CGame& game) override;
    void OnGameChanged(CGame& game) override;
    void OnPositionChanged(CGame& game) override;
    void OnBookBestMove(CBookSource& source, int request, ChessMove move) override;
    void OnBookMoves(CBookSource&, int, const std::vector<CMoveNode>&, const std::vector<CBookStatistics>&,
                     const CBookStatistics&) override
    { }
    // The line store (user-interface thread).
    void OnLinesChanged(CAnalysisLines& lines) override;

private:
    void OnMessage(CMessage& message);
    void OnEngineBestMoveMessage(uint32_t best, uint32_t ponder, uint64_t search);
    void OnGameEdited();
    void GoIdle();

    // False when the engine has no move to make here; else the search of the
    // current position begins.
    bool PrepareEngineMove();
    void StopClock();
    bool IsGameOver() const;
    // The game's last move is the one the engine ponders on.
    bool IsPonderHit() const;
    // Marks a new search of the game's current position (or of none).
    void BeginSearchOf(const CGame* game);
    void UnregisterFromEngine();
    void RegisterWithEngine();
    // A search of kRequestMoveTime for a hint (the game's position) or a
    // threat (`position`) whose best move goes to the receiver.
    bool StartRequest(IEngineMoveReceiver* receiver, int kind, const CPosition* position);
    void NoteSearchStart() { m_searchStart = m_milliseconds(); }
    void TakeSnapshot();

    // The place the analysis searches, taken when it starts on a position.
    struct AnalysisSnapshot {
        CPosition start;
        std::vector<ChessMove> path;
        CPosition end;
        int ply = -1;
        int legalCount = 0;
        std::vector<ChessMove> selected;
        bool canPlayNullMove = false;
        CPosition afterNullMove;
        int nullLegalCount = 0;
        std::vector<ChessMove> nullSelected;
    };

    std::atomic<bool> m_engineOn{true};
    CGame* m_game = nullptr;
    CEngineLibrary m_engine;
    std::shared_ptr<COpeningBook> m_book;
    CBlunderAlert m_alert{*this};
    std::atomic<bool> m_analysisOn{false};
    bool m_threatMode = false;
    bool m_lockEngine = false;
    int m_multiPV = 1;
    AnalysisSnapshot m_snapshot;
    std::atomic<int> m_state{kIdle};
    bool m_ponderOn = true;
    IChessClock* m_clock = nullptr;
    std::atomic<uint32_t> m_ponderMove{0};
    std::atomic<uint32_t> m_bestMove{0};
    CAIMode m_level;
    std::atomic<int> m_request{0};
    std::atomic<IEngineMoveReceiver*> m_receiver{nullptr};
    std::mutex m_receiverMutex;
    std::vector<IAIKernelStateListener*> m_stateListeners;
    std::vector<IAIKernelPonderListener*> m_ponderListeners;
    std::vector<IAIKernelLinesListener*> m_linesListeners;
    std::vector<IAIKernelBookListener*> m_bookListeners;
    CAnalysisLines m_lines;
    int m_bookRequest = -1;
    CLocalBookSource* m_bookSource = nullptr;
    bool m_coachWanted = true;
    bool m_limitElo = false;
    int m_simulatedElo = 0;
    int m_engineSide = 0;
    // The search whose best move may be played: its number and the game's
    // position key and ply when it started. The number changes whenever the
    // kernel leaves a search behind, so a queued best move of it is dropped.
    std::atomic<uint64_t> m_searchNumber{0};
    uint64_t m_searchedKey = 0;
    int m_searchedPly = -1;
    std::function<uint32_t()> m_milliseconds;
    std::atomic<uint32_t> m_searchStart{0};
    std::function<void(uint64_t)> m_searchStarted;
    std::function<void(ChessMove)> m_coachAlertSink;
    bool m_enteringOwnMove = false;
    bool m_holdEngineMove = false;
    struct HeldMove {
        uint32_t best = 0;
        uint32_t ponder = 0;
        uint64_t search = 0;
    };
    std::optional<HeldMove> m_heldMove;
    // Last: destroyed first, so no message is delivered to a half-gone kernel.
    CMessageTarget m_notify;
};

} // namespace talvorn
