#include "engineplay/AIKernel.h"

#include "core/chess/Game.h"
#include "databases/books/OpeningBook.h"
#include "engineplay/tests/EngineReportRecorder.h"
#include "engineplay/tests/FakeEngineDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <tuple>
#include <mutex>
#include <utility>
#include <memory>
#include <thread>

using namespace talvorn;
using namespace talvorn::enginetest;
using namespace std::chrono_literals;

namespace {

const std::wstring kFakePath = L"" FAKE_ENGINE_PATH;

class FakeClock : public IChessClock {
public:
    int GetWhiteTime() const override { return 60000; }
    int GetBlackTime() const override { return 50000; }
    int GetWhiteIncrement() const override { return 1000; }
    int GetBlackIncrement() const override { return 2000; }
    int GetMovesToGo() const override { return 20; }
    void Stop() override { ++stops; }
    void ResetFromGame(const CGame&) override { }
    int stops = 0;
};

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
    int QueryBestMove(const PositionSetup&, int*) override { return ++requests; }
    void Answer(int request, ChessMove move) { m_listener->OnBookBestMove(*this, request, move); }
    int requests = 0;

private:
    IBookSourceListener* m_listener = nullptr;
};

class FixedBook : public FakeBook {
public:
    ChessMove ChooseMove(const PositionSetup&) override
    {
        return GetBookMode() == kBookModeBestMove ? move : ChessMove();
    }
    ChessMove move;
};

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
    std::vector<std::pair<std::string, int>> moves;

private:
    std::mutex m_mutex;
};

class PonderRecorder : public IAIKernelPonderListener {
public:
    void OnPonderStarted(CAIKernel&, const CPosition&, ChessMove expected) override { started.push_back(expected); }
    void OnPonderEnded(CAIKernel&) override { ++ended; }
    std::vector<ChessMove> started;
    int ended = 0;
};

class AIKernelTest : public ::testing::Test {
protected:
    AIKernelTest()
    {
        m_kernel.SelectEngine(kFakePath);
        m_kernel.GetEngine().SetWaitTimeout(5s);
        m_kernel.SetClock(&m_clock);
        m_kernel.AddPonderListener(&m_ponder);
        m_kernel.AttachGame(m_game.get());
    }
    ~AIKernelTest() override
    {
        m_engine.Command("release");
        m_kernel.AttachGame(nullptr);
    }

    void NewGame(const CPosition& start = StartPosition())
    {
        m_kernel.AttachGame(nullptr);
        m_game = std::make_unique<CGame>(start);
        m_kernel.AttachGame(m_game.get());
    }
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
    int CountInLog(const std::string& text)
    {
        const std::string log = m_engine.Log();
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    FakeEngine m_engine;
    CMessageQueue m_queue;
    std::unique_ptr<CGame> m_game = std::make_unique<CGame>();
    FakeClock m_clock;
    PonderRecorder m_ponder;
    FakeBookSource source;
    CAIKernel m_kernel{m_queue};
};

TEST_F(AIKernelTest, ThinksPlaysAndPondersOnTheExpectedReply)
{
    m_engine.Command("go started|pv 5 1 30 e2e4 e7e5|best e2e4 e7e5");
    m_kernel.StartEngineMove();
    ASSERT_TRUE(WaitForQueuedMove());
    m_engine.Command("go started|waitstop");
    ASSERT_TRUE(PumpUntilPly(1));
    EXPECT_EQ(LastMove(), "e2e4");
    const CEngineLine* line = m_kernel.GetLines().GetLine(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Text(line->m_moves.at(1).GetMove()), "e7e5");
    EXPECT_EQ(line->m_score, 30);
    EXPECT_NE(m_engine.Log().find("SetStartPositionA []\nGoA movetime 5000\n"), std::string::npos) << m_engine.Log();

    ASSERT_TRUE(m_engine.WaitForLog("SetStartPositionA [e2e4 e7e5]\nGoA movetime 5000 ponder"));
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kPondering);
    ASSERT_EQ(m_ponder.started.size(), 1u);
    EXPECT_EQ(Text(m_ponder.started[0]), "e7e5");
}

TEST_F(AIKernelTest, PonderHitContinuesTheSearchAndAMissStartsANewOne)
{
    for (const bool hit : {true, false}) {
        SCOPED_TRACE(hit);
        m_kernel.StopEngine();
        m_engine.Command("reset");
        NewGame();
        m_engine.Command("go best e2e4 e7e5");
        m_kernel.StartEngineMove();
        ASSERT_TRUE(WaitForQueuedMove());
        m_engine.Command("go started|waitstop|best g1f3 b8c6");
        ASSERT_TRUE(PumpUntilPly(1));
        ASSERT_TRUE(m_engine.WaitForLog("ponder"));

        const ChessMove reply = Move(hit ? "e7e5" : "d7d5");
        m_game->EnterMove(reply);
        m_kernel.OnUserMove(reply);
        if (hit) {
            EXPECT_EQ(m_ponder.ended, 1);
            EXPECT_EQ(m_kernel.GetState(), CAIKernel::kThinking);
            EXPECT_TRUE(m_engine.WaitForLog("PonderHit"));
            EXPECT_EQ(CountInLog("GoA movetime"), 2);
        } else {
            EXPECT_TRUE(m_engine.WaitForLog("StopEngine")) << m_engine.Log();
            EXPECT_TRUE(m_engine.WaitForLog("SetStartPositionA [e2e4 d7d5]\nGoA movetime 5000\n")) << m_engine.Log();
            EXPECT_EQ(CountInLog("PonderHit"), 0);
        }
        // The search now running is the engine's own: its best move is played.
        m_engine.Command("go best g1f3");
        m_kernel.StopEngine();
        ASSERT_TRUE(PumpUntilPly(3));
        EXPECT_EQ(LastMove(), "g1f3");
    }
}

TEST_F(AIKernelTest, FixedDepthNeverPondersAndTimeControlReadsTheClock)
{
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
    Play("e7e5");
    m_kernel.StartEngineMove();
    ASSERT_TRUE(PumpUntilPly(3));
    EXPECT_NE(m_engine.Log().find("GoA wtime 60000 btime 50000 winc 1000 binc 2000 movestogo 20\n"), std::string::npos)
        << m_engine.Log();
    EXPECT_EQ(CountInLog("ponder"), 0);
}

TEST_F(AIKernelTest, NoPonderingOnAReplyThatEndsTheGame)
{
    Play("f2f3 e7e5");
    m_engine.Command("go best g2g4 d8h4");
    m_kernel.StartEngineMove();
    ASSERT_TRUE(PumpUntilPly(3));
    m_queue.PumpPending();
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kIdle);
    EXPECT_EQ(CountInLog("ponder"), 0);
}

TEST_F(AIKernelTest, ForcedMoveNeedsNeitherBookNorEngine)
{
    m_kernel.SetBookSource(&source);
    m_kernel.SetBook(std::make_shared<FakeBook>(), kBookModeBestMove);
    NewGame(CPosition(std::wstring_view(L"7k/8/8/8/8/8/1q6/K7 w - - 0 1")));
    m_kernel.StartEngineMove();
    EXPECT_EQ(m_game->GetCurrentPly(), 1);
    EXPECT_EQ(LastMove(), "a1b2");
    EXPECT_EQ(source.requests, 0);
    EXPECT_EQ(CountInLog("GoA"), 0);
}

TEST_F(AIKernelTest, BookAnswers)
{
    m_kernel.SetBookSource(&source);
    m_kernel.SetBook(std::make_shared<FakeBook>(), kBookModeBestMove);
    // A stale answer is ignored; the pending one is played without the engine.
    m_kernel.StartEngineMove();
    source.Answer(source.requests - 1, Move("a2a3"));
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kBookLookup);
    source.Answer(source.requests, Move("e2e4"));
    EXPECT_EQ(LastMove(), "e2e4");
    EXPECT_EQ(CountInLog("GoA"), 0);

    // A move the book gives that is illegal here, and no move, let the engine answer.
    int searches = 0;
    for (const char* answer : {"e2e4", ""}) {
        const int ply = m_game->GetCurrentPly();
        m_engine.Command(ply == 1 ? "go started|waitstop|best d7d5" : "go started|waitstop|best d2d4");
        m_kernel.StartEngineMove();
        source.Answer(source.requests, *answer ? Move(answer) : ChessMove());
        EXPECT_EQ(m_kernel.GetState(), CAIKernel::kThinking) << answer;
        ++searches;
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
    ChessMove moves[kMaxMoves];
    CollectLegalMoves(m_game->GetStartPosition(), moves);
    EXPECT_EQ(m_game->GetCurrentMove().GetMove(), moves[0]);
}

TEST_F(AIKernelTest, SwitchingOffWhileThinkingPlaysNothing)
{
    m_engine.Command("go started|waitstop|best e2e4");
    m_kernel.StartEngineMove();
    ASSERT_TRUE(m_engine.WaitForLog("GoA"));
    m_kernel.SetEngineOn(false);
    EXPECT_TRUE(m_engine.WaitForLog("StopEngine"));
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kIdle);
    EXPECT_GE(m_clock.stops, 1);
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
        c.between(m_kernel, *m_game);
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
    m_kernel.GetEngine().SetWaitTimeout(100ms);
    m_kernel.SetLevel(CAIMode::Depth(3));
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
    m_kernel.SetBook(book, kBookModeTournament);
    MoveRecorder receiver;
    m_kernel.RequestHint(&receiver);
    ASSERT_EQ(receiver.moves.size(), 1u);
    EXPECT_EQ(receiver.moves[0], std::make_pair(std::string("d2d4"), 1));
    EXPECT_EQ(book->GetBookMode(), kBookModeTournament);
    ASSERT_NE(m_kernel.GetLines().GetLine(0), nullptr);
    EXPECT_TRUE(m_kernel.GetLines().GetLine(0)->m_book);
    EXPECT_EQ(CountInLog("GoA"), 0);

    book->move = ChessMove();
    m_engine.Command("go best e2e4 e7e5");
    m_kernel.RequestHint(&receiver);
    for (int i = 0; i < 5000 && receiver.Count() < 2; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(receiver.Count(), 2u);
    EXPECT_EQ(receiver.moves[1], std::make_pair(std::string("e2e4"), 1));
    EXPECT_NE(m_engine.Log().find("GoA movetime 3000\n"), std::string::npos);
    m_queue.WaitAndPump(20ms);
    EXPECT_EQ(m_game->GetCurrentPly(), 0); // a hint is not played
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kIdle);
}

TEST_F(AIKernelTest, ThreatSearchesAfterANullMoveAndIsRefusedInCheckOrAfterOne)
{
    Play("e2e4");
    m_engine.Command("go best d2d4");
    MoveRecorder receiver;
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
    EXPECT_FALSE(m_kernel.RequestThreat(&receiver));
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
    EXPECT_TRUE(m_engine.WaitForLog("GoA returns"));
    EXPECT_EQ(receiver.Count(), 0u);
    EXPECT_EQ(m_kernel.GetState(), CAIKernel::kIdle);
}

TEST(AIKernelCoachTest, AStrengthLimitBelow1600SwitchesTheAlertOff)
{
    FakeEngine engine;
    engine.Command("option option name UCI_LimitStrength type check default false");
    engine.Command("option option name UCI_Elo type spin default 1500 min 1000 max 2800");
    CMessageQueue queue;
    CAIKernel kernel(queue);
    kernel.SelectEngine(kFakePath);
    ASSERT_TRUE(kernel.GetEngine().SupportsStrengthLimit());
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
