/*
 * Gives tests short ways to build moves and positions and to compare moves as plain text. Recorder
 * stores the reports of a search as they come in, turning lines and current moves into text with
 * the same helpers. A test starts a search, waits for a number of best moves and then compares the
 * stored lists. One mutex guards all of those lists, so a test that reads them while reports may
 * still come in has to hold it.
 */
#pragma once
// What the engine host's tests share: moves from and to coordinate text,
// positions, and a listener that records every report it gets.

#include "engineplay/EngineChess.h"
#include "engineplay/EngineListener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvorn::enginetest {

// Text that cannot be read marks the test as failed but does not stop it; the move is still
// returned.
inline ChessMove Move(const char* text)
{
    std::string_view view(text);
    ChessMove move;
    EXPECT_TRUE(ReadEngineMove(view, move)) << text;
    return move;
}

// A default ChessMove gives empty text. Narrowing character by character is enough because
// coordinate moves such as e2e4 are plain ASCII.
inline std::string Text(ChessMove move)
{
    std::wstring text;
    if (move != ChessMove()) AppendCoordinateMove(text, move);
    return std::string(text.begin(), text.end());
}

// Moves are separated by one space with none at the ends, and a count of 0 gives empty text
// without reading the array.
inline std::string Text(const ChessMove* moves, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + Text(moves[i]);
    return text;
}

inline CPosition StartPosition()
{
    CPosition position;
    position.SetStartPosition();
    return position;
}

inline CPosition FromFen(const wchar_t* fen)
{
    CPosition position;
    EXPECT_TRUE(position.ReadFEN(fen)) << fen;
    return position;
}

struct Recorder : IEngineListener {
    struct Line {
        int depth, index, score, count;
        std::string moves;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<ChessMove, ChessMove>> bestMoves;
    std::vector<Line> lines;
    std::vector<int64_t> nodesPerSecond;
    std::vector<std::pair<std::string, int>> currentMoves;
    int failures = 0;

    void OnDepth(int, int, int64_t, int64_t nps) override
    {
        std::lock_guard lock(mutex);
        nodesPerSecond.push_back(nps);
    }
    void OnCurrentMove(ChessMove move, int number, int) override
    {
        std::lock_guard lock(mutex);
        currentMoves.emplace_back(Text(move), number);
    }
    // Of all the reports, only this one wakes WaitForBestMoves.
    void OnBestMove(ChessMove best, ChessMove ponder) override
    {
        std::lock_guard lock(mutex);
        bestMoves.emplace_back(best, ponder);
        changed.notify_all();
    }
    void OnPV(const CPosition&, int depth, int index, int score, int count, const ChessMove* moves) override
    {
        std::lock_guard lock(mutex);
        // The moves are turned into text during the call, so the recorder keeps no pointer to the
        // caller's array.
        lines.push_back({depth, index, score, count, Text(moves, count)});
    }
    void OnEngineFailed() override
    {
        std::lock_guard lock(mutex);
        ++failures;
    }
    // The count is the total since the recorder was made, so a second search waits for 2. Returns
    // false after five seconds without enough answers.
    bool WaitForBestMoves(size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return bestMoves.size() >= count; });
    }
};

} // namespace talvorn::enginetest
