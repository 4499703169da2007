// The engine libraries read a negative time or depth word as "answer at once"
// (0 stays "no limit"): each answers such a search with a legal move.
#include "engineplay/EngineLibrary.h"

#include "core/chess/Position.h"
#include "engineplay/EngineChess.h"
#include "engines/common/EngineInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace talvorn { }
using namespace talvorn;

namespace {

// The mutex guards moves, so a search can report from another thread while the test waits. Depth,
// current move and line reports are dropped, because only the answers matter here.
struct BestMoves : IEngineListener {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ChessMove> moves;

    void OnDepth(int, int, int64_t, int64_t) override { }
    void OnCurrentMove(ChessMove, int, int) override { }
    void OnPV(const CPosition&, int, int, int, int, const ChessMove*) override { }
    void OnBestMove(ChessMove best, ChessMove) override
    {
        std::lock_guard lock(mutex);
        moves.push_back(best);
        changed.notify_all();
    }
    // Waits on the total number of answers so far, not on the next signal, so a best move that
    // arrives before the wait starts still counts. Returns false when 20 seconds pass without
    // enough answers.
    bool WaitFor(size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return moves.size() >= count; });
    }
};

TEST(EngineNegativeLimits, AnswerWithALegalMove)
{
    CPosition position;
    ASSERT_TRUE(position.ReadFEN(L"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"));
    // Each set makes one kind of limit negative and leaves its other fields at their initial
    // values, so each search tests a single kind.
    EngineGoParams moveTime{}, clock{}, depth{};
    moveTime.moveTime = -1;
    clock.whiteTime = clock.blackTime = -5;
    depth.depth = -2;
    for (const wchar_t* path : {L"" SKARROW_ENGINE_PATH, L"" QUENDRA13_ENGINE_PATH}) {
        CEngineLibrary library;
        ASSERT_TRUE(library.Load(path, true));
        BestMoves recorder;
        library.AddListener(&recorder);
        // The recorder is never cleared between searches, so the count runs on: the third search
        // waits until three moves are stored.
        size_t count = 0;
        for (const EngineGoParams& parameters : {moveTime, clock, depth}) {
            ASSERT_TRUE(library.StartPositionSearch(position, parameters));
            ASSERT_TRUE(recorder.WaitFor(++count)) << "no answer to search " << count;
            std::lock_guard lock(recorder.mutex);
            EXPECT_TRUE(position.IsLegalMove(recorder.moves.back())) << "search " << count;
        }
        // The recorder is destroyed before the library at the end of the loop body, so it is taken
        // off the listener list first.
        library.RemoveListener(&recorder);
        library.Unload();
    }
}

} // namespace
