/*
 * Drives CEngineLibrary with a real shared library, a fake engine that follows text commands and
 * logs the calls it receives. A test sets a script with Command, loads and searches through the
 * host, then compares the recorder's reports and the engine's log with what it expects. Searches
 * run on a worker thread, so tests wait for a best move or a log entry before they look. Loading,
 * search reports, stopping, hung engines and option traffic are covered in turn.
 */
#include "engineplay/EngineLibrary.h"

#include "core/chess/Game.h"
#include "core/util/ExceptionEx.h"
#include "core/util/SettingsStore.h"
#include "engineplay/tests/EngineReportRecorder.h"
#include "engineplay/tests/FakeEngineDriver.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace talvorn {

using namespace std::chrono_literals;
using namespace talvorn::enginetest;

namespace {

// Joining the empty wide literal to the macro's literal makes the whole path wide at compile time.
const std::wstring kFakePath = L"" FAKE_ENGINE_PATH;
const std::wstring kIncompletePath = L"" INCOMPLETE_ENGINE_PATH;

class EngineLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_library.AddListener(&m_recorder);
        m_library.SetWaitTimeout(5s);
    }

    // Runs one search of the start position with the given script and waits
    // for its best move.
    void Search(const std::string& script, const CPosition& position = StartPosition())
    {
        // The script is set before the search can begin. The library is loaded on the first call
        // only, so later searches of a test reuse the same engine.
        m_engine.Command("go " + script);
        if (!m_library.IsLoaded()) {
            ASSERT_TRUE(m_library.Load(kFakePath, true));
        }
        // Counting from the present total makes the wait end on this search's own best move, not
        // on an earlier one.
        const size_t before = m_recorder.bestMoves.size();
        ASSERT_TRUE(m_library.StartPositionSearch(position, EngineGoParams{}));
        ASSERT_TRUE(m_recorder.WaitForBestMoves(before + 1));
        // Ends the search fully, so the caller can read the recorder and set the next script.
        ASSERT_TRUE(m_library.StopSearch());
    }

    // The engine control and the recorder are declared before the library, so the library is
    // destroyed, and its engine unloaded, while both still exist.
    FakeEngine m_engine;
    Recorder m_recorder;
    CEngineLibrary m_library;
};

TEST_F(EngineLibraryTest, LoadReadsNameAndListsOnlyUserOptions)
{
    // Three of these are left for the user. The button, the hash, MultiPV, Ponder and the UCI_
    // options are held back, and the last two lines are dropped because they give no usable type.
    for (const char* line : {
             "option name Clear Hash type button",
             "option name \"Combinations\" type check default true",
             "option name Style type combo default Normal var Solid var Normal",
             "option name Hash type spin default 16 min 1 max 512",
             "option name MultiPV type spin default 1 min 1 max 4",
             "option name Ponder type check default false",
             "option name UCI_LimitStrength type check default false",
             "option name UCI_Elo type spin min 1000 max 2800",
             "option name UCI_Chess960 type check default false",
             "option name Contempt type spin default 10 min -100 max 100",
             "option name Broken type",
             "option name NoType default 3",
         })
        m_engine.Command(std::string("option ") + line);
    m_engine.Command("name Fake Engine 2");

    ASSERT_TRUE(m_library.Load(kFakePath, true));
    EXPECT_EQ(m_library.GetName(), L"Fake Engine 2");
    EXPECT_EQ(m_library.GetAuthor(), L"Talvorn tests");
    // The state call logs the size of the callback structure it was handed, so host and engine
    // must agree on its layout. The whole log is compared, which also fixes the order: data,
    // state, ready.
    EXPECT_EQ(m_engine.Log(),
              "GetEngineDataW\nSetEngineStateA " + std::to_string(sizeof(EngineCallbacks)) + "\nIsReady\n");

    std::vector<std::wstring> names;
    for (const auto& option : m_library.GetOptions())
        names.push_back(option.m_name);
    // The quotes around Combinations are not part of the name, and the engine's own order is kept.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Combinations", L"Style", L"Contempt"}));
    EXPECT_TRUE(m_library.SupportsMultiPV());
    EXPECT_TRUE(m_library.SupportsPonder());
    EXPECT_FALSE(m_library.SupportsSearchMoves());
    EXPECT_TRUE(m_library.SupportsStrengthLimit());
    // Without a default the middle of the range is taken: (1000 + 2800) / 2 = 1900.
    EXPECT_EQ(m_library.GetEloInForce(), 1900);
    EXPECT_EQ(m_library.GetEloOption().m_name, L"UCI_Elo");

    // The engine is taken to start with its defaults.
    const auto& applied = m_library.GetAppliedValues();
    // Values are stored under the engine's name, a colon and the option's name; a check option is
    // kept as 1 when it is on.
    ASSERT_NE(applied.FindEntry(L"Fake Engine 2:Contempt"), nullptr);
    EXPECT_EQ(applied.GetInt(L"Fake Engine 2:Contempt", 0), 10);
    EXPECT_EQ(applied.GetString(L"Fake Engine 2:Style"), L"Normal");
    EXPECT_EQ(applied.GetInt(L"Fake Engine 2:Combinations", 0), 1);
}

TEST_F(EngineLibraryTest, ReportsIsReadyAndKeepsLoadedList)
{
    m_engine.Command("ready 0");
    // An engine that says it is not ready makes Load return false without throwing, and the
    // library stays in the loaded list until Unload.
    EXPECT_FALSE(m_library.Load(kFakePath, true));
    EXPECT_EQ(CEngineLibrary::FindLoadedLibrary(kFakePath), &m_library);
    m_library.Unload();
    EXPECT_EQ(CEngineLibrary::FindLoadedLibrary(kFakePath), nullptr);
    EXPECT_TRUE(m_library.GetPath().empty());
}

TEST_F(EngineLibraryTest, LibraryLackingAnExportIsRejected)
{
    try {
        m_library.Load(kIncompletePath, true);
        FAIL() << "loaded a library without PonderHit";
    } catch (const CEngineException& error) {
        // The message has to name the missing function, so that the user can tell what the library
        // lacks.
        EXPECT_NE(error.GetMessageText().find(L"PonderHit"), std::wstring::npos);
    }
    EXPECT_FALSE(m_library.IsLoaded());
    EXPECT_EQ(m_library.GetPath(), kIncompletePath);
    // Nothing of it was called: the fake's log stays empty.
    EXPECT_EQ(m_engine.Log(), "");

    EXPECT_THROW(m_library.Load(L"/nonexistent/engine.so", false), CEngineException);
    // The path is kept after a failed load, so a filled path does not mean that an engine is
    // loaded; IsLoaded tells that.
    EXPECT_EQ(m_library.GetPath(), L"/nonexistent/engine.so");
}

TEST_F(EngineLibraryTest, UnloadQuitsAndFreesEngineMemory)
{
    m_engine.Command("readyalloc 4096"); // never freed by the engine
    ASSERT_TRUE(m_library.Load(kFakePath, true));
    // A second load quits the first engine before loading again.
    ASSERT_TRUE(m_library.Load(kFakePath, true));
    m_library.Unload();
    // The 80 is the size of the callback structure written out, so this text has to change when
    // the structure grows. Each load has its own quit, and the second load quits the first engine
    // before asking anything of the new one.
    EXPECT_EQ(m_engine.Log(),
              "GetEngineDataW\nSetEngineStateA 80\nIsReady\nQuitEngine\n"
              "GetEngineDataW\nSetEngineStateA 80\nIsReady\nQuitEngine\n");
    EXPECT_FALSE(m_library.IsLoaded());
    // Leak checking of the sanitizer build verifies the blocks were freed.
}

TEST_F(EngineLibraryTest, SearchReportsLegalLinesOnly)
{
    // Move lists are checked move by move from the searched position. The first line is cut at
    // zz9, and b8c6 after it is lost too although it would be legal; the second has no moves, and
    // e2e5 fails at once, so one line of three is left.
    Search("started|current e2e4 1|depth 3 5 1000|pv 3 1 34 e2e4 e7e5 g1f3 zz9 b8c6|pv 3 2 -5|"
           "pv 4 1 20 e2e5|best e2e4 e7e5");
    EXPECT_NE(m_engine.Log().find("SetStartPositionA []\nGoA\n"), std::string::npos);
    ASSERT_EQ(m_recorder.bestMoves.size(), 1u);
    EXPECT_EQ(Text(m_recorder.bestMoves[0].first), "e2e4");
    EXPECT_EQ(Text(m_recorder.bestMoves[0].second), "e7e5");
    ASSERT_EQ(m_recorder.lines.size(), 1u); // empty and wholly illegal lines are dropped
    EXPECT_EQ(m_recorder.lines[0].moves, "e2e4 e7e5 g1f3");
    EXPECT_EQ(m_recorder.lines[0].score, 34);
    ASSERT_EQ(m_recorder.currentMoves.size(), 1u);
    EXPECT_EQ(m_recorder.currentMoves[0], std::make_pair(std::string("e2e4"), 1));
    EXPECT_FALSE(m_library.IsSearchPending());
}

TEST_F(EngineLibraryTest, IllegalBestMoveIsNeverHandedOn)
{
    struct Case {
        const char* script;
        const char* best;
        const char* ponder;
    };
    // Best move and reply are checked separately, so an illegal reply such as a second e2e4 is
    // dropped while the best move stands. A search that ends without a best move still reports an
    // empty one, which keeps a waiting caller from waiting on.
    const Case cases[] = {
        {"best e2e5 e7e5", "", ""},
        {"best e2e4 e2e4", "e2e4", ""},
        {"best e7e8q", "", ""},
        {"bestnull", "", ""},
        {"best e2e4 e7e5 garbage", "e2e4", "e7e5"},
        {"started", "", ""},                 // no best move at all
        {"best d2d4|best e2e4", "d2d4", ""}, // only the first counts
    };
    for (const auto& c : cases) {
        m_recorder.bestMoves.clear();
        Search(c.script);
        ASSERT_EQ(m_recorder.bestMoves.size(), 1u) << c.script;
        EXPECT_EQ(Text(m_recorder.bestMoves[0].first), c.best) << c.script;
        EXPECT_EQ(Text(m_recorder.bestMoves[0].second), c.ponder) << c.script;
        EXPECT_FALSE(m_library.IsSearchPending());
    }
}

TEST_F(EngineLibraryTest, MateDistancesMapToScores)
{
    // Mate in 3 gives 32767 - 3 = 32764, being mated in 2 gives -32766 + 2 = -32764, and 0 means
    // already mated, -32766. The ordinary line without moves is dropped, which leaves three.
    Search("mate 5 1 3 e2e4|mate 5 1 -2 e2e4|mate 5 1 0|pv 5 1 20|best e2e4");
    ASSERT_EQ(m_recorder.lines.size(), 3u);
    EXPECT_EQ(m_recorder.lines[0].score, 32767 - 3);
    EXPECT_EQ(m_recorder.lines[1].score, -32766 + 2);
    EXPECT_EQ(m_recorder.lines[2].score, -32766);
    EXPECT_EQ(m_recorder.lines[2].count, 0); // a mate line is reported without moves
}

TEST_F(EngineLibraryTest, LongVariationIsCutTo256Moves)
{
    std::string line;
    // Each round brings the knights back home, so every move is legal. 70 rounds make 280 moves,
    // and only the limit can cut them to 256.
    for (int i = 0; i < 70; ++i)
        line += "g1f3 g8f6 f3g1 f6g8 ";
    Search("pv 9 1 0 " + line + "|best g1f3");
    ASSERT_EQ(m_recorder.lines.size(), 1u);
    EXPECT_EQ(m_recorder.lines[0].count, 256);
}

TEST_F(EngineLibraryTest, NullMovesSetThePositionAfterTheLastOne)
{
    const ChessMove null{};
    struct Case {
        std::vector<ChessMove> moves;
        ChessMove extra;
        std::string expected;
    };
    // A null move cannot go into the move list, so the position after the last one is sent as FEN
    // and only later moves follow as a list. In the third case e2e4 and a passed Black turn lead
    // to move 2 with White to play, then d2d4 d7d5. The extra move counts as the last of the list.
    const Case cases[] = {
        {{Move("e2e4"), Move("e7e5")}, {}, "SetStartPositionA [e2e4 e7e5]"},
        {{Move("e2e4"), Move("e7e5")}, Move("g1f3"), "SetStartPositionA [e2e4 e7e5 g1f3]"},
        {{Move("e2e4"), null, Move("d2d4"), Move("d7d5")},
         {},
         "SetPositionA [rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 1 2] [d2d4 d7d5]"},
        {{Move("e2e4"), Move("e7e5"), null},
         {},
         "SetPositionA [rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 1 2] []"},
        {{Move("e2e4"), Move("e7e5"), null},
         Move("b8c6"),
         "SetPositionA [rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 1 2] [b8c6]"},
    };
    ASSERT_TRUE(m_library.Load(kFakePath, true));
    // The answer is not legal in every case, which does no harm: an empty best move is still
    // recorded and ends the wait. The log is what counts here.
    m_engine.Command("go started|best a2a3");
    for (const auto& c : cases) {
        const size_t before = m_recorder.bestMoves.size();
        ASSERT_TRUE(m_library.StartSearch(StartPosition(), c.moves, c.extra, EngineGoParams{}));
        ASSERT_TRUE(m_recorder.WaitForBestMoves(before + 1));
        // Asking for GoA right after the position shows that nothing was sent between the two.
        EXPECT_NE(m_engine.Log().find(c.expected + "\nGoA"), std::string::npos) << c.expected << "\n" << m_engine.Log();
    }

    // A set-up start position is sent as FEN.
    const wchar_t* fen = L"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
    m_engine.Command("go best e2e4");
    const size_t before = m_recorder.bestMoves.size();
    ASSERT_TRUE(m_library.StartSearch(FromFen(fen), {Move("e2e3")}, {}, EngineGoParams{}));
    ASSERT_TRUE(m_recorder.WaitForBestMoves(before + 1));
    EXPECT_NE(m_engine.Log().find("SetPositionA [4k3/8/8/8/8/8/4P3/4K3 w - - 0 1] [e2e3]"), std::string::npos);
}

TEST_F(EngineLibraryTest, GameSearchSendsTheMovesUpToTheCurrentOne)
{
    CGame game;
    for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6"})
        game.EnterMove(Move(move));
    game.GoBack(); // the last move is not part of the search
    ASSERT_TRUE(m_library.Load(kFakePath, true));
    m_engine.Command("go best b8c6");
    // Going back leaves three moves, and the extra argument adds b8c6 again, so the engine gets
    // four although the game stands after g1f3.
    ASSERT_TRUE(m_library.StartGameSearch(game, EngineGoParams{}, Move("b8c6")));
    ASSERT_TRUE(m_recorder.WaitForBestMoves(1));
    EXPECT_NE(m_engine.Log().find("SetStartPositionA [e2e4 e7e5 g1f3 b8c6]\nGoA"), std::string::npos);
    EXPECT_EQ(m_recorder.bestMoves[0].first, ChessMove()); // b8c6 again is not legal there
}

TEST_F(EngineLibraryTest, StopBeforeTheSearchStartedReachesTheEngineFromItsCallback)
{
    ASSERT_TRUE(m_library.Load(kFakePath, true));
    // The pause keeps the engine from reporting its start for 30 ms, the window in which the stop
    // must arrive. It then waits for that stop, so its best move can come only after the host has
    // passed the stop on.
    m_engine.Command("go sleep 30|started|waitstop|best d2d4");
    ASSERT_TRUE(m_library.StartPositionSearch(StartPosition(), EngineGoParams{}));
    ASSERT_TRUE(m_engine.WaitForLog("GoA"));
    ASSERT_TRUE(m_library.StopSearch()); // the engine has not called "started" yet
    ASSERT_EQ(m_recorder.bestMoves.size(), 1u);
    EXPECT_EQ(Text(m_recorder.bestMoves[0].first), "d2d4");
    // The stop has to lie between the call of GoA and its return; sent earlier it would be lost,
    // and later it would be useless.
    EXPECT_NE(m_engine.Log().find("GoA\nStopEngine\nGoA returns"), std::string::npos) << m_engine.Log();
}

// An engine drops a hit that comes before its ponder search began: the host
// holds it until the search-started callback.
TEST_F(EngineLibraryTest, PonderHitBeforeTheSearchStartedReachesTheEngineFromItsCallback)
{
    ASSERT_TRUE(m_library.Load(kFakePath, true));
    m_engine.Command("go sleep 30|started|sleep 30|best d2d4");
    EngineGoParams parameters{};
    parameters.ponder = 1;
    ASSERT_TRUE(m_library.StartPositionSearch(StartPosition(), parameters));
    // Called straight after the request, while the engine is still in its pause or has not even
    // been entered.
    m_library.PonderHit();
    ASSERT_TRUE(m_recorder.WaitForBestMoves(1));
    ASSERT_TRUE(m_engine.WaitForLog("PonderHit"));
    const std::string log = m_engine.Log();
    EXPECT_LT(log.find("GoA"), log.find("PonderHit")) << log;
    // The held hit is delivered once, not both directly and from the callback.
    EXPECT_EQ(m_engine.Count("PonderHit"), 1);
}

TEST_F(EngineLibraryTest, StopRightAfterTheRequestNeverLosesTheBestMove)
{
    // Whether or not the worker had taken the request, the engine is called
    // and stopped (from its search-started callback when the stop came
    // first): its own move is the answer, not the first move generated.
    ASSERT_TRUE(m_library.Load(kFakePath, true));
    m_engine.Command("go started|waitstop|best d2d4");
    // Black has no legal move here, so the engine's d2d4 is refused and an empty best move is the
    // right answer.
    const CPosition stalemate = FromFen(L"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    // The stop races with the worker, so many rounds are run to meet both orders; odd rounds use
    // the stalemate.
    for (int i = 0; i < 40; ++i) {
        const bool noMoves = i % 2 == 1;
        const size_t before = m_recorder.bestMoves.size();
        // The log keeps growing, so each round looks only at what was added after this point.
        const size_t logBefore = m_engine.Log().size();
        ASSERT_TRUE(m_library.StartPositionSearch(noMoves ? stalemate : StartPosition(), EngineGoParams{}));
        ASSERT_TRUE(m_library.StopSearch());
        ASSERT_EQ(m_recorder.bestMoves.size(), before + 1);
        const std::string log = m_engine.Log().substr(logBefore);
        const std::string best = Text(m_recorder.bestMoves.back().first);
        EXPECT_NE(log.find("GoA"), std::string::npos) << log;
        EXPECT_NE(log.find("StopEngine"), std::string::npos) << log;
        EXPECT_EQ(best, noMoves ? "" : "d2d4") << log;
    }
}

TEST_F(EngineLibraryTest, ASearchIsOverOnceStoppedOrFollowedEvenWhenItEndedOnItsOwn)
{
    ASSERT_TRUE(m_library.Load(kFakePath, true));
    m_engine.Command("go started|best e2e4");
    ASSERT_TRUE(m_library.StartPositionSearch(StartPosition(), EngineGoParams{}));
    ASSERT_TRUE(m_recorder.WaitForBestMoves(1));
    const uint64_t first = m_library.GetSearchId();
    // Giving a best move does not mark a search as stopped. Only a stop or a following search
    // does, so late reports of the latest search can still be told from stale ones.
    EXPECT_FALSE(m_library.IsSearchStopped(first)) << "its last reports still count";

    ASSERT_TRUE(m_library.StartPositionSearch(StartPosition(), EngineGoParams{}));
    const uint64_t second = m_library.GetSearchId();
    // Ids grow from search to search, so an older search can be recognised by its smaller id.
    EXPECT_GT(second, first);
    EXPECT_TRUE(m_library.IsSearchStopped(first));
    EXPECT_FALSE(m_library.IsSearchStopped(second));
    ASSERT_TRUE(m_recorder.WaitForBestMoves(2));
    EXPECT_TRUE(m_library.StopSearch());
    EXPECT_TRUE(m_library.IsSearchStopped(second)) << "a stop after the end still ends it";
}

TEST_F(EngineLibraryTest, HungEngineReachesTheTimeOutInsteadOfFreezing)
{
    m_library.SetWaitTimeout(100ms);
    ASSERT_TRUE(m_library.Load(kFakePath, true));
    m_engine.Command("go started|hang|best e2e4");
    ASSERT_TRUE(m_library.StartPositionSearch(StartPosition(), EngineGoParams{}));
    ASSERT_TRUE(m_engine.WaitForLog("GoA"));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_library.StopSearch());
    // The wait itself is 100 ms; the wide limit leaves room for a slow machine and still tells a
    // time-out from a freeze.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s) << "waited for the hung engine";
    EXPECT_TRUE(m_library.IsFailed());
    EXPECT_EQ(m_recorder.failures, 1);
    // A failed engine takes no further requests.
    EXPECT_FALSE(m_library.StartPositionSearch(StartPosition(), EngineGoParams{}));
    EXPECT_FALSE(m_library.SetOption(L"Contempt", L"5"));

    // Unloading leaves the stuck worker to end on its own.
    m_library.Unload();
    EXPECT_FALSE(m_library.IsLoaded());
    // Unloading clears the failure, so the state belongs to the engine that was let go and not to
    // the object.
    EXPECT_FALSE(m_library.IsFailed());
    EXPECT_EQ(CEngineLibrary::GetAbandonedWorkerCount(), 1);
    m_engine.Command("release");
    for (int i = 0; i < 5000 && CEngineLibrary::GetAbandonedWorkerCount() != 0; ++i)
        std::this_thread::sleep_for(1ms);
    // The worker ends only after the release above. The loop allows about five seconds for that
    // and stops as soon as the count is zero.
    EXPECT_EQ(CEngineLibrary::GetAbandonedWorkerCount(), 0);
    // The late best move of the failed engine reached nobody.
    EXPECT_TRUE(m_recorder.bestMoves.empty());

    // The object is usable again for a new engine.
    m_engine.Command("go best e2e4");
    // The short wait was meant for the hang; a healthy engine gets the usual time again.
    m_library.SetWaitTimeout(5s);
    ASSERT_TRUE(m_library.Load(kFakePath, true));
    ASSERT_TRUE(m_library.StartPositionSearch(StartPosition(), EngineGoParams{}));
    EXPECT_TRUE(m_recorder.WaitForBestMoves(1));
}

TEST_F(EngineLibraryTest, HungEngineDoesNotBlockDestruction)
{
    // Has its own library instead of the fixture's, so that its destruction can be timed inside
    // the test.
    auto library = std::make_unique<CEngineLibrary>();
    library->SetWaitTimeout(100ms);
    ASSERT_TRUE(library->Load(kFakePath, true));
    m_engine.Command("go hang");
    ASSERT_TRUE(library->StartPositionSearch(StartPosition(), EngineGoParams{}));
    ASSERT_TRUE(m_engine.WaitForLog("GoA"));
    const auto start = std::chrono::steady_clock::now();
    // The destructor meets a worker that is still inside the engine. It must leave it behind after
    // the wait, as Unload does, and not join it.
    library.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s) << "waited for the hung engine";
    EXPECT_EQ(CEngineLibrary::GetAbandonedWorkerCount(), 1);
    m_engine.Command("release");
    for (int i = 0; i < 5000 && CEngineLibrary::GetAbandonedWorkerCount() != 0; ++i)
        std::this_thread::sleep_for(1ms);
    // The count is static and shared by all tests, so the worker has to be gone before this one
    // ends.
    EXPECT_EQ(CEngineLibrary::GetAbandonedWorkerCount(), 0);
}

TEST_F(EngineLibraryTest, EndWorkerEndsAnIdleWorker)
{
    Search("best e2e4");
    // The search is over, so the worker is idle and can end within the wait.
    EXPECT_TRUE(m_library.EndWorker());
    // A new request starts a new worker.
    Search("best d2d4");
    EXPECT_EQ(Text(m_recorder.bestMoves.back().first), "d2d4");
}

TEST_F(EngineLibraryTest, StrengthLimitSendsOnlyWhatChanged)
{
    m_engine.Command("option option name UCI_Elo type spin default 1500 min 1000 max 2800");
    ASSERT_TRUE(m_library.Load(kFakePath, true));
    // A default given by the engine is taken in preference to the middle of the range, which would
    // be 1900.
    EXPECT_EQ(m_library.GetEloInForce(), 1500);
    const size_t start = m_engine.Log().size();
    // An Elo of 0 switches the limit on without sending a value, so 1500 stays in force and the
    // second call has nothing to send. The third sends the Elo alone.
    m_library.SetStrengthLimit(true, 0);    // only the flag
    m_library.SetStrengthLimit(true, 1500); // nothing: both in force
    m_library.SetStrengthLimit(true, 1800);
    EXPECT_EQ(m_engine.Log().substr(start), "SetOptionW UCI_LimitStrength=true\nSetOptionW UCI_Elo=1800\n");

    // A refused value stays not in force and is sent again.
    m_engine.Command("setoption 0");
    m_library.SetStrengthLimit(false, 0);
    // The value in force follows what the engine accepted, not what was asked for; MultiPV below
    // stays at 1 for the same reason.
    EXPECT_TRUE(m_library.GetStrengthLimitInForce());
    EXPECT_FALSE(m_library.SetMultiPV(3));
    EXPECT_EQ(m_library.GetMultiPVInForce(), 1);

    // An engine without the strength options is sent nothing.
    m_engine.Command("reset");
    ASSERT_TRUE(m_library.Load(kFakePath, true));
    // Measured after the reload, so the calls made while loading are not counted.
    const size_t again = m_engine.Log().size();
    m_library.SetStrengthLimit(true, 2000);
    EXPECT_EQ(m_engine.Log().substr(again), "");
}

TEST_F(EngineLibraryTest, ApplySettingsSendsChangedValuesAndTheHash)
{
    m_engine.Command("option option name Contempt type spin default 10 min -100 max 100");
    m_engine.Command("option option name Style type combo default Normal var Solid var Normal");
    m_engine.Command("option option name Hash type spin default 16 min 1 max 512");
    ASSERT_TRUE(m_library.Load(kFakePath, true));
    CSettingsStore program;
    program.SetInt(L"Fake Engine:Contempt", 10); // same as applied: not sent
    program.SetString(L"Fake Engine:Style", L"Solid");
    const size_t start = m_engine.Log().size();
    m_library.ApplySettings(program);
    // The hash goes first. The store has no entry for it, and it is sent as 1, not left at the
    // engine's default of 16. Contempt is left out because 10 is already applied.
    EXPECT_EQ(m_engine.Log().substr(start), "SetOptionW Hash=1\nSetOptionW Style=Solid\n");
    EXPECT_EQ(m_library.GetHashInForce(), 1);

    // Nothing changed: nothing sent. A refused hash is sent again next time.
    program.SetInt(L"Engine:Hash", 32);
    m_engine.Command("setoption 0");
    const size_t second = m_engine.Log().size();
    m_library.ApplySettings(program);
    // The second call repeats the hash because the first was refused. Style was accepted earlier
    // and is not sent again.
    m_library.ApplySettings(program);
    EXPECT_EQ(m_engine.Log().substr(second), "SetOptionW Hash=32\nSetOptionW Hash=32\n");
    EXPECT_EQ(m_library.GetHashInForce(), 1);
}

TEST_F(EngineLibraryTest, SearchMovesReachTheEngine)
{
    EngineGoParams parameters{};
    // The moves are joined by spaces into a string that the parameters hold until FreeSearchMoves
    // releases it.
    CEngineLibrary::SetSearchMoves(parameters, {Move("e2e4"), Move("d2d4")});
    ASSERT_NE(parameters.searchMoves, nullptr);
    EXPECT_STREQ(parameters.searchMoves, "e2e4 d2d4");
    ASSERT_TRUE(m_library.Load(kFakePath, true));
    m_engine.Command("go best d2d4");
    ASSERT_TRUE(m_library.StartPositionSearch(StartPosition(), parameters));
    // Freed while the search may still be waiting for the worker, so the host must not depend on
    // the caller's string once the start call has returned.
    CEngineLibrary::FreeSearchMoves(parameters); // the host keeps its own copy
    ASSERT_TRUE(m_recorder.WaitForBestMoves(1));
    EXPECT_NE(m_engine.Log().find("GoA searchmoves e2e4 d2d4"), std::string::npos);
    CEngineLibrary::SetSearchMoves(parameters, {});
    // An empty list gives a null pointer, which means no restriction and leaves nothing to free.
    EXPECT_EQ(parameters.searchMoves, nullptr);
}

TEST_F(EngineLibraryTest, NodesPerSecondFromElapsedTime)
{
    // The pause makes sure that at least 20 ms have passed when the 1000 nodes are reported, so
    // the rate can be at most 1000 * 1000 / 20 = 50000. A slower machine only lowers it, which is
    // why the lower check asks for no more than a positive number.
    Search("sleep 20|depth 4 6 1000|best e2e4");
    ASSERT_EQ(m_recorder.nodesPerSecond.size(), 1u);
    EXPECT_GT(m_recorder.nodesPerSecond[0], 0);
    EXPECT_LE(m_recorder.nodesPerSecond[0], 1000 * 1000 / 20);
}

} // namespace

} // namespace talvorn
