/*
 * Runs a CAIKernel against a scripted engine and checks which searches it asks for, which moves it
 * plays and which lines it shows. A test gives the engine its script with Command, tells the
 * kernel to move, analyse or answer a request, and reads the calls the engine received from its
 * log. Best moves and analysis lines take effect only when the message queue is pumped, so a test
 * can leave a result waiting and change the kernel in between. Receivers of hints and threats are
 * called without pumping, which is why those tests sleep and poll instead. Fakes for the clock,
 * the book and the listeners supply fixed answers and count calls.
 */
#include "engineplay/AIKernel.h"

#include "core/chess/Game.h"
#include "core/chess/EvalAnnotation.h"
#include "core/chess/MoveNode.h"
#include "core/chess/TextAnnotation.h"
#include "databases/books/OpeningBook.h"
#include "engineplay/tests/EngineReportRecorder.h"
#include "engineplay/tests/FakeEngineDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <tuple>
#include <mutex>
#include <utility>
#include <memory>
#include <thread>

namespace aikernel_test {

using namespace talvorn;
using namespace talvorn::enginetest;
using namespace std::chrono_literals;

namespace {

// The empty wide literal turns the macro's narrow literal into a wide one when the two are joined.
const std::wstring kFakePath = L"" FAKE_ENGINE_PATH;

// Gives fixed times that can be recognised in the engine's log, and ignores the setters so that
// the kernel cannot change them. Only White's time can be varied by a test, and only the stops are
// counted.
class FakeClock : public IChessClock {
public:
    int GetWhiteTime() const override { return whiteTime; }
    int GetBlackTime() const override { return 50000; }
    int GetWhiteIncrement() const override { return 1000; }
    int GetBlackIncrement() const override { return 2000; }
    void SetWhiteTime(int) override { }
    void SetBlackTime(int) override { }
    int GetMovesToGo() const override { return 20; }
    bool IsRunning() const override { return false; }
    void Start() override { }
    void Stop() override { ++stops; }
    void ResetFromGame(const CGame&) override { }
    int MoveMade() override { return 0; }
    void ApplyMoveTime(int) override { }
    int stops = 0;
    int whiteTime = 60000;
};

// A book without an answer: ChooseMove gives an empty move and GetMoves returns the buffer pointer
// unadvanced. The book mode is kept by the base class.
class FakeBook : public COpeningBook {
public:
    ChessMove ChooseMove(const PositionSetup&) override { return {}; }
    BookMoveEntry* GetMoves(const PositionSetup&, BookMoveEntry* entries) override { return entries; }
    std::wstring GetPath() const override { return L"fake.bin"; }
    bool GetDescription(std::wstring&, std::wstring&) const override { return false; }
};

// Records the queries; the test answers them through the kernel.
class FakeBookSource : public CLocalBookSource {
public:
    void SetListener(IBookSourceListener* listener) override { m_listener = listener; }
    // Requests are numbered from 1, so `requests` is both their count and the number of the
    // latest; `requests - 1` serves as a stale number.
    int QueryBestMove(const PositionSetup&, int*) override { return ++requests; }
    // Calls the listener directly, so the kernel has reacted when this returns. The kernel must
    // have been given this source before, as m_listener is null until then.
    void Answer(int request, ChessMove move) { m_listener->OnBookBestMove(*this, request, move); }
    int requests = 0;

private:
    IBookSourceListener* m_listener = nullptr;
};

// Answers only in best move mode. That lets a test see whether the kernel switched the mode for a
// query and put it back afterwards.
class FixedBook : public FakeBook {
public:
    ChessMove ChooseMove(const PositionSetup&) override
    {
        return GetBookMode() == kBookModeBestMove ? move : ChessMove();
    }
    ChessMove move;
};

// Takes the moves of hints and threats with their kind. The mutex is needed because the test polls
// Count on its own thread while the engine's answer may arrive on another.
class MoveRecorder : public IEngineMoveReceiver {
public:
    void OnEngineMove(ChessMove move, int kind) override
    {
        std::lock_guard lock(m_mutex);
        moves.emplace_back(Text(move), kind);
    }
    size_t Count()
    {
        std::lock_guard lock(m_mutex);
        return moves.size();
    }
    // The tests read this without the lock, but only after Count has shown that the awaited move
    // is in.
    std::vector<std::pair<std::string, int>> moves;

private:
    std::mutex m_mutex;
};

class PonderRecorder : public IAIKernelPonderListener {
public:
    void OnPonderStarted(CAIKernel&, const CPosition&, ChessMove expected) override { started.push_back(expected); }
    void OnPonderEnded(CAIKernel&) override { ++ended; }
    std::vector<ChessMove> started;
    // Adds up over the whole test. The ponder hit test can expect exactly 1 because the hit is its
    // first round.
    int ended = 0;
};

class AIKernelTest : public ::testing::Test {
protected:
    // The engine, clock and listener are in place before the game is attached, so a test starts
    // with a kernel ready to move.
    AIKernelTest()
    {
        m_kernel.SelectEngine(kFakePath);
        m_kernel.GetEngine().SetWaitTimeout(5s);
        m_kernel.SetClock(&m_clock);
        m_kernel.AddPonderListener(&m_ponder);
        m_kernel.AttachGame(m_game.get());
    }
    // The game is detached while it still exists; the members are destroyed only after this body.
    ~AIKernelTest() override
    {
        m_engine.Command("release");
        m_kernel.AttachGame(nullptr);
    }

    // The kernel lets go of the old game first, because the assignment to m_game destroys it.
    void NewGame(const CPosition& start = StartPosition())
    {
        m_kernel.AttachGame(nullptr);
        m_game = std::make_unique<CGame>(start);
        m_kernel.AttachGame(m_game.get());
    }
    // Enters the moves in the game alone and does not call OnUserMove, so the kernel learns of
    // them only as changes of the game. ReadEngineMove takes one move off the text at each call
    // and ends the loop when none is left.
    void Play(const char* moves)
    {
        std::string_view text(moves);
        ChessMove move;
        while (ReadEngineMove(text, move))
            m_game->EnterMove(move);
    }
    // Pumps the kernel's queue until the game reaches `ply` (or time runs out).
    bool PumpUntilPly(int ply)
    {
        // At most 500 waits of 10 ms, so a move that never comes costs about 5 s. The ply is
        // tested again on return, which counts a move delivered in the last round.
        for (int i = 0; i < 500 && m_game->GetCurrentPly() < ply; ++i)
            m_queue.WaitAndPump(10ms);
        return m_game->GetCurrentPly() >= ply;
    }
    // Waits until the best move message is queued, without delivering it.
    bool WaitForQueuedMove()
    {
        for (int i = 0; i < 5000 && m_queue.PendingCount() == 0; ++i)
            std::this_thread::sleep_for(1ms);
        return m_queue.PendingCount() != 0;
    }
    std::string LastMove() { return Text(m_game->GetCurrentMove().GetMove()); }
    int CountInLog(const std::string& text) const { return m_engine.Count(text); }

    FakeEngine m_engine;
    CMessageQueue m_queue;
    std::unique_ptr<CGame> m_game = std::make_unique<CGame>();
    FakeClock m_clock;
    PonderRecorder m_ponder;
    FakeBookSource source;
    // Declared last, so it is built after the queue, clock and book source and destroyed before
    // them and the game.
    CAIKernel m_kernel{m_queue};
};

TEST_F(AIKernelTest, ThinksPlaysAndPondersOnTheExpectedReply)
{
    // The numbers of a pv step are depth, line number from 1 and score. The second move after best
    // is the reply the engine expects and the one to ponder on.
    m_engine.Command("go started|pv 5 1 30 e2e4 e7e5|best e2e4 e7e5");
    m_kernel.StartEngineMove();
    ASSERT_TRUE(WaitForQueuedMove());
    // Set while the best move still waits in the queue: pumping plays e2e4 and starts the ponder
    // search at once, and that search must find a script that keeps it running.
    m_engine.Command("go started|waitstop");
    ASSERT_TRUE(PumpUntilPly(1));
    EXPECT_EQ(LastMove(), "e2e4");
    const CEngineLine* line = m_kernel.GetLines().GetLine(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Text(line->m_moves.at(1).GetMove()), "e7e5");
    EXPECT_EQ(line->m_score, 30);
    // An empty move list is the start position; 5000 ms is the time per move when no level was
    // set.
    EXPECT_NE(m_engine.Log().find("SetStartPositionA []\nGoA movetime 5000\n"), std::string::npos) << m_engine.Log();

    // Pondering sends the expected reply as if it had been played: e7e5 is in the list though the
    // game stands at ply 1.
    ASSERT_TRUE(m_engine.WaitForLog("SetStartPositionA [e2e4 e7e5]\nGoA movetime 5000 ponder"));
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kPondering);
    ASSERT_EQ(m_ponder.started.size(), 1u);
    EXPECT_EQ(Text(m_ponder.started[0]), "e7e5");
}

TEST_F(AIKernelTest, PonderHitContinuesTheSearchAndAMissStartsANewOne)
{
    for (const bool hit : {true, false}) {
        SCOPED_TRACE(hit);
        // Ends the search left by the first round and empties the log, since the second round
        // expects no PonderHit in it at all.
        m_kernel.StopEngine();
        m_engine.Command("reset");
        NewGame();
        m_engine.Command("go best e2e4 e7e5");
        m_kernel.StartEngineMove();
        ASSERT_TRUE(WaitForQueuedMove());
        m_engine.Command("go started|waitstop|best g1f3 b8c6");
        ASSERT_TRUE(PumpUntilPly(1));
        ASSERT_TRUE(m_engine.WaitForLog("ponder"));

        // The engine expects e7e5, so d7d5 is the miss. The move is entered in the game before the
        // kernel is told of it.
        const ChessMove reply = Move(hit ? "e7e5" : "d7d5");
        m_game->EnterMove(reply);
        m_kernel.OnUserMove(reply);
        if (hit) {
            EXPECT_EQ(m_ponder.ended, 1);
            EXPECT_EQ(m_kernel.GetState(), CAIKernel::kThinking);
            EXPECT_TRUE(m_engine.WaitForLog("PonderHit"));
            // One search for e2e4 and one for pondering. A third would mean that the hit had
            // started over instead of going on.
            EXPECT_EQ(CountInLog("GoA movetime"), 2);
        } else {
            EXPECT_TRUE(m_engine.WaitForLog("StopEngine")) << m_engine.Log();
            EXPECT_TRUE(m_engine.WaitForLog("SetStartPositionA [e2e4 d7d5]\nGoA movetime 5000\n")) << m_engine.Log();
            EXPECT_EQ(CountInLog("PonderHit"), 0);
        }
        // The search now running is the engine's own: its best move is played.
        m_engine.Command("go best g1f3");
        // StopEngine ends the wait in the script, but the best move that follows still counts and
        // is played, unlike after SetEngineOn(false).
        m_kernel.StopEngine();
        ASSERT_TRUE(PumpUntilPly(3));
        EXPECT_EQ(LastMove(), "g1f3");
    }
}

TEST_F(AIKernelTest, FixedDepthNeverPondersAndTimeControlReadsTheClock)
{
    // A search to a fixed depth leads to no pondering even though the engine names e7e5 as the
    // expected reply.
    m_kernel.SetLevel(CAIMode::Depth(7));
    m_engine.Command("go best e2e4 e7e5");
    m_kernel.StartEngineMove();
    ASSERT_TRUE(PumpUntilPly(1));
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kIdle);
    EXPECT_NE(m_engine.Log().find("GoA depth 7\n"), std::string::npos);
    EXPECT_EQ(CountInLog("ponder"), 0);

    CTimeControl control;
    control.Add({60000, 1000, 40});
    m_kernel.SetLevel(CAIMode::Control(control));
    m_kernel.SetPonder(false);
    // The script still answers e2e4, which is no longer legal with that pawn gone from e2. The
    // test only asks that some move brings the game to ply 3.
    Play("e7e5");
    m_kernel.StartEngineMove();
    ASSERT_TRUE(PumpUntilPly(3));
    // Times, increments and the 20 moves to go come from the fake clock, not from the control,
    // whose 40 moves do not appear.
    EXPECT_NE(m_engine.Log().find("GoA wtime 60000 btime 50000 winc 1000 binc 2000 movestogo 20\n"), std::string::npos)
        << m_engine.Log();
    EXPECT_EQ(CountInLog("ponder"), 0);
}

// The engine interface reads 0 as "no limit": a level or clock of zero or
// less goes out as the smallest limit, which the engine answers at once.
TEST_F(AIKernelTest, ZeroLevelsAndAnEmptyClockAskForAMoveAtOnce)
{
    m_kernel.SetPonder(false);
    CTimeControl control;
    control.Add({60000, 1000, 40});
    m_clock.whiteTime = 0;
    struct Case {
        CAIMode level;
        const char* sent;
    };
    const Case cases[] = {{CAIMode::Depth(0), "GoA depth 1\n"},
                          {CAIMode::Depth(-4), "GoA depth 1\n"},
                          {CAIMode::MoveTime(0), "GoA movetime 1\n"},
                          {CAIMode::Control(control), "GoA wtime 1 btime 50000 winc 1000 binc 2000 movestogo 20\n"}};
    int ply = 0;
    // Cases run in pairs, White's move then Black's, with a new game after each pair. The clock
    // case is the fourth, so Black is to move, and White's empty clock is still raised to 1
    // because both times are sent.
    for (const Case& c : cases) {
        m_kernel.SetLevel(c.level);
        m_engine.Command(ply % 2 == 0 ? "go best e2e4" : "go best e7e5");
        // The first two cases send the same text and the log is not emptied, so the count is
        // compared with the one before.
        const int before = CountInLog(c.sent);
        m_kernel.StartEngineMove();
        ASSERT_TRUE(PumpUntilPly(++ply)) << c.sent;
        EXPECT_EQ(CountInLog(c.sent), before + 1) << m_engine.Log();
        if (ply == 2) {
            // Back to the start position for the next case.
            NewGame();
            ply = 0;
        }
    }
}

TEST_F(AIKernelTest, NoPonderingOnAReplyThatEndsTheGame)
{
    // With g2g4 and d8h4 to follow this is the shortest mate: the expected reply ends the game and
    // leaves nothing to search.
    Play("f2f3 e7e5");
    m_engine.Command("go best g2g4 d8h4");
    m_kernel.StartEngineMove();
    ASSERT_TRUE(PumpUntilPly(3));
    // Delivers whatever is still queued before the state is read, so a ponder search started late
    // would show.
    m_queue.PumpPending();
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kIdle);
    EXPECT_EQ(CountInLog("ponder"), 0);
}

// Unless the coach watches: then the engine searches the forced reply, since
// that search is what judges the user's move.
TEST_F(AIKernelTest, ForcedMoveNeedsNeitherBookNorEngine)
{
    m_kernel.SetBookSource(&source);
    m_kernel.SetBook(std::make_shared<FakeBook>(), kBookModeBestMove);
    for (const bool coach : {false, true}) {
        SCOPED_TRACE(coach ? "coach watching" : "no coach");
        m_kernel.SetCoachEnabled(coach);
        // The queen on b2 gives check and covers a2 and b1, and nothing protects it, so taking it
        // is White's only legal move.
        NewGame(CPosition(std::wstring_view(L"7k/8/8/8/8/8/1q6/K7 w - - 0 1")));
        ASSERT_EQ(m_kernel.IsCoachWatching(), coach);
        if (coach) m_engine.Command("go started|pv 3 1 -900 a1b2|best a1b2");
        m_kernel.StartEngineMove();
        ASSERT_TRUE(PumpUntilPly(1));
        EXPECT_EQ(LastMove(), "a1b2");
        EXPECT_EQ(source.requests, 0);
        // The log is kept over both rounds. The total of 1 in the second holds because the first
        // round searched nothing.
        EXPECT_EQ(CountInLog("GoA movetime"), coach ? 1 : 0);
    }
}

TEST_F(AIKernelTest, BookAnswers)
{
    m_kernel.SetBookSource(&source);
    m_kernel.SetBook(std::make_shared<FakeBook>(), kBookModeBestMove);
    // A stale answer is ignored; the pending one is played without the engine.
    m_kernel.StartEngineMove();
    // The first request has number 1, so this answers number 0; the kernel has to go on waiting
    // for the book.
    source.Answer(source.requests - 1, Move("a2a3"));
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kBookLookup);
    source.Answer(source.requests, Move("e2e4"));
    EXPECT_EQ(LastMove(), "e2e4");
    EXPECT_EQ(CountInLog("GoA"), 0);

    // A move the book gives that is illegal here, and no move, let the engine answer.
    int searches = 0;
    // The first round has Black to move after e2e4, where e2e4 is illegal; the second has White to
    // move and gets an empty answer. The scripts differ so that each engine reply is legal at its
    // ply.
    for (const char* answer : {"e2e4", ""}) {
        const int ply = m_game->GetCurrentPly();
        m_engine.Command(ply == 1 ? "go started|waitstop|best d7d5" : "go started|waitstop|best d2d4");
        m_kernel.StartEngineMove();
        source.Answer(source.requests, *answer ? Move(answer) : ChessMove());
        EXPECT_EQ(m_kernel.GetState(), CAIKernel::kThinking) << answer;
        ++searches;
        // Waits until the engine has really been asked, so that StopEngine ends this search and
        // does not come before it. The log keeps growing, hence the running total in searches.
        for (int i = 0; i < 5000 && CountInLog("GoA movetime") < searches; ++i)
            std::this_thread::sleep_for(1ms);
        m_kernel.StopEngine();
        ASSERT_TRUE(PumpUntilPly(ply + 1)) << answer;
    }
    EXPECT_EQ(CountInLog("GoA movetime"), 2);
    EXPECT_EQ(Text(m_game->GetCurrentMove().GetMove()), "d2d4");
}

TEST_F(AIKernelTest, AnEmptyBestMoveBecomesTheFirstLegalMove)
{
    m_engine.Command("go bestnull");
    m_kernel.StartEngineMove();
    ASSERT_TRUE(PumpUntilPly(1));
    // The substitute is the first move in the order of CollectLegalMoves, so the test builds the
    // same list for the position before the move.
    ChessMove moves[kMaxMoves];
    CollectLegalMoves(m_game->GetStartPosition(), moves);
    EXPECT_EQ(m_game->GetCurrentMove().GetMove(), moves[0]);
}

TEST_F(AIKernelTest, SwitchingOffWhileThinkingPlaysNothing)
{
    m_engine.Command("go started|waitstop|best e2e4");
    m_kernel.StartEngineMove();
    // The search must be under way before the engine is switched off, or there would be nothing to
    // stop.
    ASSERT_TRUE(m_engine.WaitForLog("GoA"));
    m_kernel.SetEngineOn(false);
    EXPECT_TRUE(m_engine.WaitForLog("StopEngine"));
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kIdle);
    EXPECT_GE(m_clock.stops, 1);
    // The stopped script still gives e2e4. These 50 ms give that message time to arrive and be
    // ignored.
    m_queue.WaitAndPump(50ms);
    EXPECT_EQ(m_game->GetCurrentPly(), 0);
}

TEST_F(AIKernelTest, ABestMoveWaitingInTheQueueIsDroppedWhenTheSearchWasLeft)
{
    struct Case {
        const char* name;
        std::function<void(CAIKernel&, CGame&)> between;
    };
    const Case cases[] = {
        {"engine off", [](CAIKernel& kernel, CGame&) { kernel.SetEngineOn(false); }},
        {"off and on again",
         [](CAIKernel& kernel, CGame&) {
             // After off and on the kernel looks as it did before, so the waiting move can't be
             // refused just because the engine is off; it has to be recognised as belonging to an
             // abandoned search.
             kernel.SetEngineOn(false);
             kernel.SetEngineOn(true);
         }},
        {"user went back", [](CAIKernel&, CGame& game) { game.GoBack(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewGame();
        m_kernel.SetEngineOn(true);
        Play("e2e4");
        m_engine.Command("go best e7e5");
        m_kernel.StartEngineMove();
        ASSERT_TRUE(WaitForQueuedMove());
        const int ply = m_game->GetCurrentPly();
        // The best move is in the queue but not delivered. What happens here must be enough to
        // make it void.
        c.between(m_kernel, *m_game);
        // Taken after the change, because going back itself lowers the ply from 1 to 0; pumping
        // must then add nothing.
        const int after = m_game->GetCurrentPly();
        m_queue.PumpPending();
        EXPECT_EQ(m_game->GetCurrentPly(), after);
        EXPECT_LE(after, ply);
    }
}

TEST_F(AIKernelTest, AFailedEngineSwitchesTheKernelOff)
{
    m_engine.Command("go started|hang");
    m_kernel.StartEngineMove();
    ASSERT_TRUE(m_engine.WaitForLog("GoA"));
    // Shortened only once the search runs, so the start still has its 5 s. The engine hangs and
    // does not react to the change of level, and after 100 ms it counts as failed.
    m_kernel.GetEngine().SetWaitTimeout(100ms);
    m_kernel.SetLevel(CAIMode::Depth(3));
    // The kernel deals with the failure through the queue, so it is pumped before the state is
    // checked.
    m_queue.WaitAndPump(1s);
    EXPECT_TRUE(m_kernel.GetEngine().IsFailed());
    EXPECT_FALSE(m_kernel.IsEngineOn());
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kIdle);
    EXPECT_GE(m_clock.stops, 2);
}

TEST_F(AIKernelTest, HintFromTheBookAtOnceElseFromAShortSearch)
{
    auto book = std::make_shared<FixedBook>();
    book->move = Move("d2d4");
    m_kernel.SetBookSource(&source);
    // The book answers only in best move mode but is set to another one. A hint therefore proves
    // that the kernel switched the mode, and the check below that it restored it.
    m_kernel.SetBook(book, kBookModeTournament);
    MoveRecorder receiver;
    m_kernel.RequestHint(&receiver);
    ASSERT_EQ(receiver.moves.size(), 1u);
    // Kind 1 marks a hint; a threat arrives as 2.
    EXPECT_EQ(receiver.moves[0], std::make_pair(std::string("d2d4"), 1));
    EXPECT_EQ(book->GetBookMode(), kBookModeTournament);
    ASSERT_NE(m_kernel.GetLines().GetLine(0), nullptr);
    EXPECT_TRUE(m_kernel.GetLines().GetLine(0)->m_book);
    EXPECT_EQ(CountInLog("GoA"), 0);

    // Without a book move the same request goes to the engine, for 3000 ms instead of the 5000 of
    // a normal move.
    book->move = ChessMove();
    m_engine.Command("go best e2e4 e7e5");
    m_kernel.RequestHint(&receiver);
    for (int i = 0; i < 5000 && receiver.Count() < 2; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(receiver.Count(), 2u);
    EXPECT_EQ(receiver.moves[1], std::make_pair(std::string("e2e4"), 1));
    EXPECT_NE(m_engine.Log().find("GoA movetime 3000\n"), std::string::npos);
    // The hint reached its receiver without the queue. Pumping now would bring out a best move
    // wrongly meant for the game.
    m_queue.WaitAndPump(20ms);
    EXPECT_EQ(m_game->GetCurrentPly(), 0); // a hint is not played
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kIdle);
}

TEST_F(AIKernelTest, AHintThatCannotStartIsRefused)
{
    MoveRecorder receiver;
    // A kernel of its own, since the fixture's already has a game and an engine. The two are added
    // step by step, so each refusal has one cause.
    CAIKernel bare(m_queue);
    EXPECT_FALSE(bare.RequestHint(&receiver)) << "no game";
    CGame game;
    bare.AttachGame(&game);
    EXPECT_FALSE(bare.RequestHint(&receiver)) << "no engine";
    bare.AttachGame(nullptr);
    EXPECT_EQ(receiver.Count(), 0u);
    m_engine.Command("go best e2e4");
    EXPECT_TRUE(m_kernel.RequestHint(&receiver));
    for (int i = 0; i < 5000 && receiver.Count() < 1; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(receiver.Count(), 1u);
}

TEST_F(AIKernelTest, ThreatSearchesAfterANullMoveAndIsRefusedInCheckOrAfterOne)
{
    Play("e2e4");
    m_engine.Command("go best d2d4");
    MoveRecorder receiver;
    // Black is to move after e2e4; the null move passes the turn, so the engine looks for White's
    // next move, here d2d4.
    ASSERT_TRUE(m_kernel.RequestThreat(&receiver));
    for (int i = 0; i < 5000 && receiver.Count() < 1; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(receiver.Count(), 1u);
    EXPECT_EQ(receiver.moves[0], std::make_pair(std::string("d2d4"), 2));
    // White to move again after the null move: the position is set up, not the game's moves.
    EXPECT_NE(m_engine.Log().find("SetPositionA [rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w"), std::string::npos)
        << m_engine.Log();
    EXPECT_NE(m_engine.Log().find("GoA movetime 3000\n"), std::string::npos);

    m_game->EnterMove(ChessMove()); // a null move
    // The last move was already a null move, and a second one in a row is refused.
    EXPECT_FALSE(m_kernel.RequestThreat(&receiver));
    // The rook on e2 checks the king, and passing would leave it in check.
    NewGame(CPosition(std::wstring_view(L"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1")));
    EXPECT_FALSE(m_kernel.RequestThreat(&receiver));
}

TEST_F(AIKernelTest, ACancelledRequestCallsNobody)
{
    m_engine.Command("go started|waitstop|best e2e4");
    MoveRecorder receiver;
    m_kernel.RequestHint(&receiver);
    ASSERT_TRUE(m_engine.WaitForLog("GoA"));
    m_kernel.CancelRequest(&receiver);
    // Waits for the engine to leave the search, so that a call to the cancelled receiver would
    // have happened by now.
    EXPECT_TRUE(m_engine.WaitForLog("GoA returns"));
    EXPECT_EQ(receiver.Count(), 0u);
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kIdle);
}

class LinesRecorder : public IAIKernelLinesListener {
public:
    void OnLinesChanged(CAIKernel&, const CAnalysisLines&) override { ++changes; }
    void OnBookMove(ChessMove move, ChessMove) override { bookMoves.push_back(move); }
    void OnOutputCleared(CAIKernel&) override { ++cleared; }
    int changes = 0;
    int cleared = 0;
    std::vector<ChessMove> bookMoves;
};

TEST_F(AIKernelTest, AnalysisFollowsTheGameUnlessLockedAndSearchesTheSelectedMoves)
{
    LinesRecorder lines;
    m_kernel.AddLinesListener(&lines);
    m_engine.Command("go started|pv 3 1 20 e2e4|waitstop|best e2e4");
    m_kernel.SetAnalysis(true);
    // Analysis has no limit: it runs until something stops it.
    ASSERT_TRUE(m_engine.WaitForLog("SetStartPositionA []\nGoA infinite\n")) << m_engine.Log();
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kAnalysing);
    for (int i = 0; i < 500 && lines.changes == 0; ++i)
        m_queue.WaitAndPump(10ms);
    EXPECT_GT(lines.changes, 0);

    // A move of the game restarts the analysis on the new position.
    m_engine.Command("go started|waitstop|best e7e5");
    Play("e2e4");
    ASSERT_TRUE(m_engine.WaitForLog("SetStartPositionA [e2e4]\nGoA infinite\n")) << m_engine.Log();

    // Locked: the analysis stays on its position.
    m_kernel.SetLockEngine(true);
    // The log already holds stops from the restart above, so only a growing number would show that
    // the lock failed.
    const int stops = CountInLog("StopEngine");
    Play("e7e5");
    EXPECT_EQ(CountInLog("StopEngine"), stops);
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kAnalysing);
    EXPECT_FALSE(m_kernel.IsAnalysingCurrentPosition());

    // Following again, restricted to two moves, then to all of them.
    m_kernel.SetLockEngine(false);
    Play("g1f3");
    ASSERT_TRUE(m_engine.WaitForLog("SetStartPositionA [e2e4 e7e5 g1f3]\nGoA infinite\n")) << m_engine.Log();
    // Black is to move: the second b8c6 is a duplicate and e1e2 is a move of White's king, so two
    // of the four remain.
    m_kernel.SelectAnalysisMoves({Move("b8c6"), Move("g8f6"), Move("b8c6"), Move("e1e2")});
    EXPECT_EQ(m_kernel.GetSelectedAnalysisMoves().size(), 2u);
    // The analysis is started afresh so that the engine receives the selection.
    m_kernel.StopEngine();
    m_kernel.StartAnalysis();
    ASSERT_TRUE(m_engine.WaitForLog("GoA infinite searchmoves b8c6 g8f6\n")) << m_engine.Log();
    Play("b8c6");
    // No searchmoves here: the selection belonged to the old position and is dropped with it.
    ASSERT_TRUE(m_engine.WaitForLog("SetStartPositionA [e2e4 e7e5 g1f3 b8c6]\nGoA infinite\n")) << m_engine.Log();

    m_kernel.SetAnalysis(false);
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kIdle);
    EXPECT_FALSE(m_kernel.IsEngineLocked());

    // A reported book move appears as a line without a search and is passed on to the listeners.
    m_kernel.ReportBookMove(Move("f1b5"));
    EXPECT_EQ(lines.bookMoves, std::vector<ChessMove>{Move("f1b5")});
    ASSERT_NE(m_kernel.GetLines().GetLine(0), nullptr);
    // Switching the engine off or attaching another game clears the lines.
    m_kernel.SetEngineOn(false);
    EXPECT_EQ(m_kernel.GetLines().GetLine(0), nullptr);
    m_kernel.SetEngineOn(true);
    // Reported again so that there is a line for the new game to clear.
    m_kernel.ReportBookMove(Move("f1b5"));
    NewGame();
    EXPECT_EQ(m_kernel.GetLines().GetLine(0), nullptr);
    // The recorder is a local and goes before the kernel, so it must be taken off the list first.
    m_kernel.RemoveLinesListener(&lines);
}

TEST_F(AIKernelTest, ThreatAnalysisSearchesAfterANullMoveAndNotInCheck)
{
    m_engine.Command("go started|waitstop|best e7e5");
    m_kernel.SetThreatMode(true);
    m_kernel.SetAnalysis(true);
    // The start position with Black to move: the null move has been made for White before the
    // search.
    ASSERT_TRUE(m_engine.WaitForLog("SetPositionA [rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b")) << m_engine.Log();
    EXPECT_TRUE(m_kernel.CanSnapshotPlayNullMove());
    m_kernel.SetAnalysis(false);

    NewGame(CPosition(std::wstring_view(L"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1")));
    const int searches = CountInLog("GoA");
    m_kernel.SetAnalysis(true);
    // In check no null move is possible, so analysis does not start and the number of searches
    // stays as it was.
    EXPECT_FALSE(m_kernel.CanSnapshotPlayNullMove());
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kIdle);
    m_kernel.SetAnalysis(false);
    EXPECT_EQ(CountInLog("GoA"), searches);
}

// The main line from its start and each variation of its first move, with
// the text before a move shown in brackets before it.
std::vector<std::string> LinesFromTheStart(const CGame& game)
{
    const auto describe = [](const CMoveLine& moves) {
        std::string text;
        for (int i = 0; i < moves.GetSize(); ++i) {
            if (i > 0) text += " ";
            // Find returns the base type; asking for AnnotationTextBefore is what makes the cast
            // to CTextAnnotation fit.
            if (const CAnnotation* before = moves[i].m_annotations.Find(AnnotationTextBefore)) {
                const std::wstring label = static_cast<const CTextAnnotation*>(before)->m_value.text;
                text += "[" + std::string(label.begin(), label.end()) + "] ";
            }
            text += moves[i].IsNullMove() ? "--" : Text(moves[i].GetMove());
        }
        return text;
    };
    const CMoveLine& main = game.GetMainLine();
    std::vector<std::string> found{describe(main)};
    // The emptiness test comes first because main[0] does not exist in a game without moves.
    for (int v = 0; !main.IsEmpty() && v < main[0].GetVariationCount(); ++v)
        found.push_back(describe(*main[0].GetVariation(v)));
    return found;
}

TEST_F(AIKernelTest, LinesGoIntoTheNotationWithTheEngineNameAndTheirNumbers)
{
    const struct {
        int lines;
        bool threat;
        const char* script;
        std::vector<std::string> expected;
    } cases[] = {
        {1, false, "go started|pv 5 1 30 e2e4 e7e5|waitstop|best e2e4", {"[Fake Engine] e2e4 e7e5"}},
        {2,
         false,
         "go started|pv 5 1 30 e2e4 e7e5|pv 5 2 10 d2d4 d7d5|waitstop|best e2e4",
         {"[Fake Engine 1)] e2e4 e7e5", "[Fake Engine 2)] d2d4 d7d5"}},
        // At the end of the line a null move comes first; a move that is not
        // legal ends its line.
        {1, true, "go started|pv 5 1 30 e7e5 e7e6|waitstop|best e7e5", {"-- [Fake Engine] e7e5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Stops the search of the previous round before its script and log are reset and the game
        // is replaced.
        m_kernel.SetAnalysis(false);
        m_engine.Command("reset");
        NewGame();
        m_kernel.SetMultiPV(c.lines);
        m_kernel.SetThreatMode(c.threat);
        m_engine.Command(c.script);
        m_kernel.SetAnalysis(true);
        // Waits for the last line wanted, which the script sends after the others, so all of them
        // are there to insert.
        for (int i = 0; i < 500 && m_kernel.GetLines().GetLine(c.lines - 1) == nullptr; ++i)
            m_queue.WaitAndPump(10ms);
        ASSERT_NE(m_kernel.GetLines().GetLine(c.lines - 1), nullptr);
        ASSERT_TRUE(m_kernel.InsertLinesInNotation());
        EXPECT_EQ(LinesFromTheStart(*m_game), c.expected);
        // Inserting must not move the user from the place in the game where they stand.
        EXPECT_EQ(m_game->GetCurrentPly(), 0);
        // The evaluation belongs to the engine's first move, which is at index 1 when the null
        // move takes index 0.
        const CMoveNode& first = m_game->GetMainLine()[c.threat ? 1 : 0];
        const auto* eval = static_cast<const CEvalAnnotation*>(first.m_annotations.Find(AnnotationEval));
        ASSERT_NE(eval, nullptr);
        EXPECT_EQ(eval->m_value.depth, 5);
        EXPECT_EQ(eval->m_value.text, L"Fake Engine");
    }
    m_kernel.SetAnalysis(false);
    m_kernel.SetThreatMode(false);
    m_kernel.SetMultiPV(1);

    // Locked on a position the game no longer holds: nothing goes in.
    NewGame();
    Play("e2e4");
    // Locked after e2e4, the analysis keeps that position. Going back and deleting the move then
    // leaves no place in the game for its lines.
    m_kernel.SetLockEngine(true);
    m_kernel.SetAnalysis(true);
    m_game->GoBack();
    m_game->DeleteRemainingMoves();
    EXPECT_FALSE(m_kernel.InsertLinesInNotation());
    EXPECT_TRUE(m_game->GetMainLine().IsEmpty());
    m_kernel.SetAnalysis(false);
}

TEST(AIKernelCoachTest, AStrengthLimitBelow1600SwitchesTheAlertOff)
{
    FakeEngine engine;
    // The options are announced before the engine is selected, so that loading finds them and the
    // kernel sees a strength limit as supported.
    engine.Command("option option name UCI_LimitStrength type check default false");
    engine.Command("option option name UCI_Elo type spin default 1500 min 1000 max 2800");
    CMessageQueue queue;
    CAIKernel kernel(queue);
    kernel.SelectEngine(kFakePath);
    ASSERT_TRUE(kernel.GetEngine().SupportsStrengthLimit());
    // A limit of 1500 switches the alert off and exactly 1600 leaves it on. In the last case 1500
    // is set but the limit is not in use, so it has no effect.
    for (const auto& [limit, elo, enabled] :
         {std::tuple{true, 1500, false}, std::tuple{true, 1600, true}, std::tuple{false, 1500, true}}) {
        kernel.SetStrengthLimit(limit, elo);
        kernel.SetCoachEnabled(true);
        EXPECT_EQ(kernel.GetBlunderAlert().IsEnabled(), enabled) << limit << " " << elo;
    }
}

TEST(AIModeTest, StoredLevels)
{
    CTimeControl control;
    control.Add({300000, 2000, 40});
    // A second period, so that saving and loading back has to keep more than one.
    control.Add({60000, 0, 0});
    for (const CAIMode& mode : {CAIMode::Depth(9), CAIMode::MoveTime(250), CAIMode::Control(control)})
        EXPECT_TRUE(CAIMode::FromBlob(mode.ToBlob()) == mode) << mode.m_type;

    const std::vector<std::vector<uint8_t>> damaged = {
        {},
        {0, 1, 2, 3, 4},
        {2, 1, 2},
        {1},
        {3, 1, 0, 0, 0, 1, 2, 3},
        {3, 0xff, 0xff, 0xff, 0x7f},
        {3, 0, 0, 0, 0x80},
        {9, 1, 0, 0, 0},
    };
    for (const auto& blob : damaged) {
        // A damaged blob gives no error but the standard level of 5000 ms per move, so a broken
        // setting still leaves the kernel a level to play with.
        const CAIMode mode = CAIMode::FromBlob(blob);
        EXPECT_EQ(mode.m_type, CAIMode::kTimePerMove);
        EXPECT_EQ(mode.m_moveTime, 5000);
    }
    // Copying keeps the value of the type only.
    CAIMode copy = CAIMode::Depth(4);
    copy = CAIMode::MoveTime(100);
    EXPECT_TRUE(copy == CAIMode::MoveTime(100));
}

} // namespace

namespace {

// Pumps until the kernel's first line slot holds a line (or time runs out).
const CEngineLine* PumpUntilLine(CMessageQueue& queue, const CAIKernel& kernel, int slot)
{
    for (int i = 0; i < 500 && kernel.GetLines().GetLine(slot) == nullptr; ++i)
        queue.WaitAndPump(10ms);
    return kernel.GetLines().GetLine(slot);
}

} // namespace

TEST_F(AIKernelTest, LinesCarryTheirSearchTimeAndTheHostKeepsTheSearchedPosition)
{
    Play("e2e4");
    // The search starts at 5 s; the line comes at 2 min 10 s.
    std::atomic<int> calls{0};
    // The first reading gives 5000 and each later one 130000, so the line's time is 130000 - 5000
    // = 125000 ms however often the clock is read. The counter is atomic in case the readings come
    // from different threads.
    m_kernel.SetMillisecondClock([&calls] { return calls++ == 0 ? 5000u : 130000u; });
    m_engine.Command("go started|pv 3 1 20 e7e5|waitstop|best e7e5");
    m_kernel.SetAnalysis(true);
    const CEngineLine* line = PumpUntilLine(m_queue, m_kernel, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_elapsed, 125000);
    CPosition after = m_game->GetStartPosition();
    PlayMove(after, Move("e2e4"));
    // Hash keys are compared because the engine's copy must equal the position after e2e4, not the
    // one the game started from.
    EXPECT_EQ(m_kernel.GetEngine().GetPositionSent().GetHashKey(), after.GetHashKey());
    m_kernel.SetAnalysis(false);
}

TEST_F(AIKernelTest, MoreMainLinesOnlyWhenTheEngineTakesTheCountAndNextBestDropsTheBestMove)
{
    m_engine.Command("go started|waitstop|best e2e4");
    EXPECT_FALSE(m_kernel.ChangeMultiPV(2)) << "only while analysing";
    m_kernel.SetAnalysis(true);
    ASSERT_TRUE(m_engine.WaitForLog("GoA infinite"));

    // Makes the engine accept option changes; 0 makes it refuse them. The answer decides whether
    // the new count is kept.
    m_engine.Command("setoption 1");
    EXPECT_TRUE(m_kernel.ChangeMultiPV(2));
    EXPECT_EQ(m_kernel.GetMultiPV(), 2);
    EXPECT_EQ(m_kernel.GetEngine().GetMultiPVInForce(), 2);
    // An engine that refuses the count keeps the previous one in force.
    m_engine.Command("setoption 0");
    EXPECT_FALSE(m_kernel.ChangeMultiPV(3));
    EXPECT_EQ(m_kernel.GetMultiPV(), 2);
    EXPECT_EQ(m_kernel.GetLines().GetLinesWanted(), 2);
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kAnalysing);
    m_engine.Command("setoption 1");

    // Next Best: the best line's first move leaves the searched moves.
    m_engine.Command("go started|pv 3 1 20 e2e4|pv 3 2 10 d2d4|waitstop|best e2e4");
    // The count is 2 already, but the call starts the search again, and that is how the new script
    // with its two lines comes into use.
    ASSERT_TRUE(m_kernel.ChangeMultiPV(2));
    ASSERT_NE(PumpUntilLine(m_queue, m_kernel, 1), nullptr);
    // Ready before ExcludeBestMove, which restarts the search at once.
    m_engine.Command("go started|waitstop|best d2d4");
    EXPECT_TRUE(m_kernel.ExcludeBestMove());
    const std::vector<ChessMove>& selected = m_kernel.GetSelectedAnalysisMoves();
    // The start position has 20 legal moves, and without e2e4 there are 19.
    EXPECT_EQ(selected.size(), 19u);
    EXPECT_EQ(std::count(selected.begin(), selected.end(), Move("e2e4")), 0);
    ASSERT_TRUE(m_engine.WaitForLog("GoA infinite searchmoves")) << m_engine.Log();
    m_kernel.SetAnalysis(false);
}

// The user's time runs while a hint is sought and while the game is looked
// through; every position the board shows anew drops the old search's lines.
TEST_F(AIKernelTest, HintsAndNavigationKeepTheClockAndNewPositionsClearTheLines)
{
    LinesRecorder lines;
    m_kernel.AddLinesListener(&lines);
    struct Case {
        const char* name;
        std::function<void(CAIKernel&, CGame&, MoveRecorder&)> act;
        bool stopsClock;
        bool clearsLines;
    };
    // The two flags say whether the clock stops and whether the lines are cleared. Going back and
    // forward ends on the same position and clears them all the same, while a hint or threat
    // touches neither. NotifyChanged counts as a new game, so it does both.
    const Case cases[] = {
        {"give hint", [](CAIKernel& k, CGame&, MoveRecorder& r) { k.RequestHint(&r); }, false, false},
        {"show threat", [](CAIKernel& k, CGame&, MoveRecorder& r) { k.RequestThreat(&r); }, false, false},
        {"back", [](CAIKernel&, CGame& g, MoveRecorder&) { g.GoBack(); }, false, true},
        {"back and forward", [](CAIKernel&, CGame& g, MoveRecorder&) { g.GoBack(), g.GoForward(); }, false, true},
        {"new game in place", [](CAIKernel&, CGame& g, MoveRecorder&) { g.NotifyChanged(); }, true, true},
        {"engine off", [](CAIKernel& k, CGame&, MoveRecorder&) { k.SetEngineOn(false); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewGame();
        m_kernel.SetEngineOn(true);
        Play("e2e4 e7e5");
        MoveRecorder receiver;
        // Read after the set-up, because attaching a game and entering moves can change both
        // counts.
        const int stops = m_clock.stops;
        const int cleared = lines.cleared;
        c.act(m_kernel, *m_game, receiver);
        // Whether the count rose is compared with the flag, so it does not matter how often the
        // clock was stopped.
        EXPECT_EQ(m_clock.stops > stops, c.stopsClock);
        EXPECT_EQ(lines.cleared > cleared, c.clearsLines);
        // The receiver ends with this round, so a hint or threat still being searched must not
        // call it later.
        m_kernel.CancelRequest(&receiver);
    }
    m_kernel.RemoveLinesListener(&lines);
}

} // namespace aikernel_test
