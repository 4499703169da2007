// The engine host driven through an in-process binding: no library file, the
// engine's calls and reports scripted by each test.
#include "engineplay/EngineBinding.h"
#include "engineplay/EngineLibrary.h"
#include "engineplay/tests/EngineReportRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace talvorn;
using namespace talvorn::enginetest;
using namespace std::chrono_literals;

namespace {

// What a test sees of its engine; it outlives the binding the host owns.
struct EngineScript {
    // Guards the call list and the released and destroyed flags, which the test and the host's
    // worker thread both touch. The options and the search function are read without it, so a test
    // sets them before the host can use them.
    std::mutex mutex;
    // Serves two waiters, a test waiting for a call and a hanging Go waiting for its release,
    // hence notify_all and a predicate on each wait.
    std::condition_variable changed;
    std::vector<std::string> calls;
    std::vector<std::u16string> options;
    // Runs inside Go and plays the engine's part by calling the host's callbacks; when empty, the
    // search reports nothing.
    std::function<void(const EngineCallbacks&)> search;
    bool hang = false;
    bool released = false;
    bool destroyed = false;

    void Note(std::string call)
    {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
        changed.notify_all();
    }
    // Looks through the whole list, so a call noted before the wait began is found at once.
    // Returns false after five seconds without it.
    bool WaitForCall(const std::string& call)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return std::find(calls.begin(), calls.end(), call) != calls.end(); });
    }
};

// The host owns and destroys this object, so everything a test wants to inspect afterwards lives
// in the shared script.
class ScriptedEngine : public IEngineBinding {
public:
    explicit ScriptedEngine(std::shared_ptr<EngineScript> script) : m_script(std::move(script)) { }
    // Can run after Unload has returned, when a stuck search finally ends, so the flag is set
    // under the lock.
    ~ScriptedEngine() override
    {
        std::lock_guard lock(m_script->mutex);
        m_script->destroyed = true;
    }

    void GetEngineData(char16_t* name, int nameLength, char16_t* author, int authorLength) override
    {
        // copy writes at most the given length and adds no terminating null, so the text ends
        // properly only in a buffer that was zeroed beforehand.
        std::u16string(u"In-process").copy(name, static_cast<size_t>(nameLength));
        std::u16string(u"Tests").copy(author, static_cast<size_t>(authorLength));
    }
    int IsReady() override { return 1; }
    // Only the pointer is kept, so the callbacks must stay valid for as long as a search can run.
    void SetEngineState(EngineCallbacks* callbacks) override { m_callbacks = callbacks; }
    void SetStartPosition(const char* moves) override { m_script->Note(std::string("start ") + moves); }
    void SetPosition(const char* fen, const char* moves) override
    {
        m_script->Note(std::string("fen ") + fen + " moves " + moves);
    }
    // Notes the call first, so a test that waited for "go" knows the engine has been entered. The
    // scripted search runs without the mutex, and the wait gives it up, so Stop can still note its
    // call from another thread.
    int Go(const EngineGoParams*) override
    {
        m_script->Note("go");
        if (m_script->search) m_script->search(*m_callbacks);
        std::unique_lock lock(m_script->mutex);
        // A hanging search ends when the test releases it, at the latest
        // after a minute, so a test that forgets to release cannot hang.
        m_script->changed.wait_for(lock, std::chrono::seconds(60),
                                   [this] { return !m_script->hang || m_script->released; });
        return 1;
    }
    void Stop() override { m_script->Note("stop"); }
    void PonderHit() override { }
    void Quit() override { m_script->Note("quit"); }
    void NewGame() override { }
    int SetOption(const char16_t*, const char16_t*) override { return 1; }
    // Answers in two ways: with a null line it gives only the length, otherwise it also copies the
    // text. The length counts no terminator, and 0 is returned for an index outside the list.
    int DescribeOption(int index, char16_t* line, int lineLength, int* length) override
    {
        if (index < 0 || static_cast<size_t>(index) >= m_script->options.size()) return 0;
        const std::u16string& text = m_script->options[static_cast<size_t>(index)];
        *length = static_cast<int>(text.size());
        if (line != nullptr) text.copy(line, static_cast<size_t>(lineLength));
        return 1;
    }

private:
    std::shared_ptr<EngineScript> m_script;
    EngineCallbacks* m_callbacks = nullptr;
};

class EngineLibraryInProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_library.AddListener(&m_recorder);
        m_library.SetWaitTimeout(5s);
    }
    void Load() { ASSERT_TRUE(m_library.Load(std::make_unique<ScriptedEngine>(m_script), L"in-process", true)); }

    std::shared_ptr<EngineScript> m_script = std::make_shared<EngineScript>();
    Recorder m_recorder;
    // Declared last so that it is destroyed first, while the recorder it reports to and the script
    // still exist.
    CEngineLibrary m_library;
};

TEST_F(EngineLibraryInProcess, LoadsABindingWithoutALibraryFile)
{
    m_script->options = {u"option name Hash type spin default 16 min 1 max 64",
                         u"option name Style type combo default Solid var Solid var Wild",
                         u"option name UCI_Elo type spin min 1200 max 2400"};
    Load();
    EXPECT_EQ(m_library.GetName(), L"In-process");
    EXPECT_EQ(m_library.GetAuthor(), L"Tests");
    EXPECT_EQ(CEngineLibrary::FindLoadedLibrary(L"in-process"), &m_library);
    ASSERT_EQ(m_library.GetOptions().size(), 1u);
    EXPECT_EQ(m_library.GetOptions()[0].m_name, L"Style");
    EXPECT_TRUE(m_library.SupportsStrengthLimit());
    // No default is given for UCI_Elo, so the middle of its range counts as in force: (1200 +
    // 2400) / 2 = 1800.
    EXPECT_EQ(m_library.GetEloInForce(), 1800);

    m_library.Unload();
    // Loading and unloading set no position and start no search, so the quit is the single call
    // noted.
    EXPECT_EQ(m_script->calls, std::vector<std::string>{"quit"});
    EXPECT_TRUE(m_script->destroyed);
    EXPECT_EQ(CEngineLibrary::FindLoadedLibrary(L"in-process"), nullptr);
}

TEST_F(EngineLibraryInProcess, ReportsReachListenersAsLegalMovesAndScores)
{
    // Black is to move after d2d4. The first line is cut at e1e3, which no king can play, leaving
    // "g8f6 c2c4"; the best move is read from the first words and the rest of the text is ignored.
    m_script->search = [](const EngineCallbacks& engine) {
        engine.searchStartedCallback(engine.context);
        engine.depthCallback(engine.context, 3, 5, 1000);
        engine.currentMoveCallback(engine.context, "g8f6", 2);
        engine.currentMoveCallback(engine.context, "e2e4", 3); // not legal for black: dropped
        engine.pvScoreCallback(engine.context, 3, 1, 25, "g8f6 c2c4 e1e3 d2d4");
        engine.pvMateCallback(engine.context, 5, 2, 3, "e7e5");
        // Left behind by the engine: freed when it is unloaded.
        engine.allocateCallback(engine.context, 1000);
        engine.bestMoveCallback(engine.context, "g8f6 trailing words", "c2c4");
    };
    Load();
    ASSERT_TRUE(m_library.StartSearch(StartPosition(), {Move("d2d4")}, ChessMove{}, EngineGoParams{}));
    ASSERT_TRUE(m_recorder.WaitForBestMoves(1));
    // The best move arrives while Go is still running, so the search is brought to its end before
    // the records are read.
    ASSERT_TRUE(m_library.StopSearch());

    EXPECT_EQ(Text(m_recorder.bestMoves[0].first), "g8f6");
    EXPECT_EQ(Text(m_recorder.bestMoves[0].second), "c2c4");
    ASSERT_EQ(m_recorder.currentMoves.size(), 1u);
    EXPECT_EQ(m_recorder.currentMoves[0], (std::pair<std::string, int>("g8f6", 2)));
    ASSERT_EQ(m_recorder.lines.size(), 2u);
    EXPECT_EQ(m_recorder.lines[0].moves, "g8f6 c2c4");
    EXPECT_EQ(m_recorder.lines[0].score, 25);
    EXPECT_EQ(m_recorder.lines[1].moves, "e7e5");
    EXPECT_EQ(m_recorder.lines[1].score, CEngineLibrary::MateScore(3));
    EXPECT_EQ(m_recorder.nodesPerSecond.size(), 1u);

    // A position that is not the standard start goes as its FEN.
    ASSERT_TRUE(m_library.StartPositionSearch(FromFen(L"4k3/8/8/8/8/8/8/4K3 w - - 0 1"), EngineGoParams{}));
    ASSERT_TRUE(m_recorder.WaitForBestMoves(2));
    ASSERT_TRUE(m_library.StopSearch());
    // Entry 1 is the first "go". Finding the second position at entry 2 also means that stopping
    // an already answered search sent the engine no "stop".
    EXPECT_EQ(m_script->calls[0], "start d2d4");
    EXPECT_EQ(m_script->calls[2], "fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves ");
}

TEST_F(EngineLibraryInProcess, StuckEngineIsLetGoAndFreedWhenItReturns)
{
    m_script->hang = true;
    // StopSearch has to sit out the whole wait before it gives up, so the wait is kept short.
    m_library.SetWaitTimeout(100ms);
    Load();
    ASSERT_TRUE(m_library.StartPositionSearch(StartPosition(), EngineGoParams{}));
    // Without this the stop could come before the worker had entered the engine.
    ASSERT_TRUE(m_script->WaitForCall("go"));

    EXPECT_FALSE(m_library.StopSearch());
    EXPECT_TRUE(m_library.IsFailed());
    EXPECT_EQ(m_recorder.failures, 1);
    m_library.Unload();
    EXPECT_FALSE(m_library.IsLoaded());
    EXPECT_EQ(CEngineLibrary::GetAbandonedWorkerCount(), 1);
    // The worker is still inside Go, so its binding must survive the unload and is freed only once
    // Go returns.
    EXPECT_FALSE(m_script->destroyed);

    {
        // Changing the flag under the lock keeps the waiting Go from missing it between its check
        // and its sleep.
        std::lock_guard lock(m_script->mutex);
        m_script->released = true;
    }
    m_script->changed.notify_all();
    for (int i = 0; i < 5000 && CEngineLibrary::GetAbandonedWorkerCount() != 0; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(CEngineLibrary::GetAbandonedWorkerCount(), 0);
    std::lock_guard lock(m_script->mutex);
    EXPECT_TRUE(m_script->destroyed);
    // A failed engine is never asked to quit.
    EXPECT_EQ(std::count(m_script->calls.begin(), m_script->calls.end(), "quit"), 0);
}

} // namespace
