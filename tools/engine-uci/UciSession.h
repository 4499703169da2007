#pragma once
// engine-uci's session: speaks the UCI protocol on one side and drives an
// engine library through the program's engine host on the other.

#include "engineplay/EngineLibrary.h"
#include "engineplay/EngineListener.h"
#include "tools/engine-uci/UciCommand.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace talvorn {

// The UCI score of a host score: "cp N" or "mate M" with the plies halved
// (rounded up) and signed.
std::string UciScoreText(int score);

class CUciSession : private IEngineListener {
public:
    using Output = std::function<void(const std::string&)>;

    // Lines written by the session go to `output` one at a time, from the
    // reading thread and the engine's worker thread.
    explicit CUciSession(Output output);
    ~CUciSession() override;
    CUciSession(const CUciSession&) = delete;
    CUciSession& operator=(const CUciSession&) = delete;

    // Loads the library, calls IsReady once and sends the option defaults.
    // False (with a message written) when it cannot be loaded or is not ready.
    bool Load(const std::string& libraryPath);

    // Handles one input line; false after "quit".
    bool HandleLine(const std::string& line);

    // Waits until the running search (if any) has reported its best move.
    void WaitForBestMove();

private:
    void OnDepth(int depth, int selectiveDepth, int64_t nodes, int64_t nodesPerSecond) override;
    void OnCurrentMove(ChessMove move, int moveNumber, int legalMoveCount) override;
    void OnBestMove(ChessMove best, ChessMove ponder) override;
    void OnPV(const CPosition& position, int depth, int multiPvIndex, int score, int count,
              const ChessMove* moves) override;

    void Emit(const std::string& line);
    void SendIdentity();
    void SetOption(const std::string& name, const std::string& value);
    void SetPosition(const UciCommand& command);
    void StartGo(const UciGoLimits& limits);
    void Stop();
    void EndLimitWatch();
    void FlushPendingLine();
    // nodesPerSecond < 0 leaves the rate out.
    std::string FormatPendingLine(int selectiveDepth, int64_t nodes, int64_t nodesPerSecond) const;
    void RunBench(int depth);
    int64_t ElapsedMs() const;

    Output m_output;
    std::mutex m_outputMutex;
    CEngineLibrary m_library;
    bool m_loaded = false;

    CPosition m_start;
    std::vector<ChessMove> m_moves;

    // Search state shared with the worker thread.
    std::mutex m_searchMutex;
    std::condition_variable m_searchChanged;
    bool m_searching = false;
    int64_t m_lastNodes = 0;
    int64_t m_nodeLimit = 0;
    int64_t m_mateLimit = 0;     // moves; 0 when no mate was asked for
    bool m_limitReached = false; // a line mates within m_mateLimit
    struct PendingLine {
        bool active = false;
        int depth = 0;
        int multiPv = 0; // 0: single-line search
        bool bookMove = false;
        std::string score;
        std::string moves;
    };
    PendingLine m_pendingLine; // a PV waiting for the depth report that follows it
    int m_selectiveDepth = 0;
    int64_t m_searchStartMs = 0;

    std::thread m_limitWatch;
    bool m_endWatch = false;
};

} // namespace talvorn
