// The coach's hint and threat wait over the kernel and a scripted engine.

#include "dialogs/HintRequest.h"

#include "core/chess/Game.h"
#include "databases/books/OpeningBook.h"
#include "engineplay/AIGameController.h"
#include "engineplay/tests/EngineReportRecorder.h"
#include "engineplay/tests/FakeEngineDriver.h"
#include "engineplay/tests/PlayFakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

using namespace talvorn;
using namespace talvorn::enginetest;
using namespace std::chrono_literals;
using Outcome = CHintRequest::Outcome;

namespace {

using Holder = CGameHolder;

// Declines the three questions at once, so nothing here can block on a dialog.
class NoPrompt : public IPlayPrompt {
public:
    std::optional<CCoachRemarkAnswer> AskCoachRemark(const CMoveNode&, int) override { return std::nullopt; }
    std::optional<CTacticsAnswer> AskTactics(const CTacticsDialogRequest&, int&) override { return std::nullopt; }
    bool AskTrainingResult(const std::wstring&, const std::vector<CScorePart>&) override { return false; }
};

class OneMoveBook : public COpeningBook {
public:
    explicit OneMoveBook(ChessMove move) : m_move(move) { }
    ChessMove ChooseMove(const PositionSetup&) override
    {
        // Gives its move only in best-move mode. The book test sets tournament mode, so its hint
        // can come from the book only if the mode is switched for the lookup.
        return GetBookMode() == kBookModeBestMove ? m_move : ChessMove();
    }
    BookMoveEntry* GetMoves(const PositionSetup&, BookMoveEntry* entries) override { return entries; }
    std::wstring GetPath() const override { return L"one.bin"; }
    bool GetDescription(std::wstring&, std::wstring&) const override { return false; }

private:
    ChessMove m_move;
};

// Members are torn down in reverse order of declaration: the request goes before the controller it
// uses, and the controller and the frame go before the queue they were given.
class HintRequestTest : public ::testing::Test {
protected:
    HintRequestTest()
    {
        // The empty wide literal makes the joined path a wide one.
        Kernel().SelectEngine(L"" FAKE_ENGINE_PATH);
        Kernel().GetEngine().SetWaitTimeout(5s);
        Kernel().SetEngineOn(false); // the user moves both sides
        m_controller.AttachGame(&m_holder);
    }
    ~HintRequestTest() override
    {
        // Lets a search still held by the engine script return before the request and the
        // controller are taken down.
        m_engine.Command("release");
        m_request.reset();
        m_controller.AttachGame(nullptr);
    }

    CAIKernel& Kernel() { return m_controller.GetKernel(); }
    // Replaces an earlier request and starts nothing; the caller does that with Start.
    CHintRequest& Request(int kind)
    {
        m_request = std::make_unique<CHintRequest>(m_controller, kind, m_queue);
        m_request->SetEndHandler([this](Outcome outcome) {
            m_ends.push_back(outcome);
            // Counted inside the end handler, the one moment at which it shows whether the mark
            // was posted before the wait ended.
            m_marksAtEnd = m_queue.PendingCount();
        });
        return *m_request;
    }
    bool PumpUntil(const std::function<bool()>& done)
    {
        // At most 500 rounds of 10 ms, so a condition that never comes true fails after about five
        // seconds instead of hanging.
        for (int i = 0; i < 500 && !done(); ++i)
            m_queue.WaitAndPump(10ms);
        return done();
    }
    bool PumpUntilEnd()
    {
        return PumpUntil([this] { return !m_ends.empty(); });
    }

    FakeEngine m_engine;
    CMessageQueue m_queue;
    std::vector<std::pair<unsigned, uintptr_t>> m_marks;
    // Plays the main window: messages posted to its handle are kept in m_marks in the order they
    // are delivered.
    CMessageTarget m_frame{m_queue,
                           [this](CMessage& message) { m_marks.emplace_back(message.m_id, message.m_wParam); }};
    CRegistry m_registry;
    NoPrompt m_prompt;
    Holder m_holder;
    CAIGameController m_controller{m_frame.GetHandle(), m_prompt, m_registry, m_queue};
    std::unique_ptr<CHintRequest> m_request;
    std::vector<Outcome> m_ends;
    size_t m_marksAtEnd = 0;
};

TEST_F(HintRequestTest, AnEngineAnswerIsMarkedThenEndsTheWait)
{
    const struct {
        int kind;
        const char* answer;
        unsigned mark;
    } cases[] = {{IEngineMoveReceiver::kHint, "e2e4", kMarkMoveGreenMessage},
                 {IEngineMoveReceiver::kThreat, "d7d5", kMarkMoveRedMessage}};
    for (const auto& c : cases) {
        m_ends.clear();
        m_marks.clear();
        m_engine.Command(std::string("go best ") + c.answer);
        // The engine log runs on through both cases, so the count is compared with its value
        // before this request.
        const int searches = m_engine.Count("GoA movetime");
        CHintRequest& request = Request(c.kind);
        request.Start();
        EXPECT_EQ(m_engine.Count("GoA movetime"), searches) << "the kernel is asked once the start is delivered";
        ASSERT_TRUE(PumpUntilEnd()) << c.answer;
        EXPECT_EQ(m_ends, std::vector<Outcome>{Outcome::Answered});
        EXPECT_EQ(m_marksAtEnd, 1u) << "the mark was posted before the wait ended";
        // The mark may still be in the queue when the wait ends; this pump hands it to the frame.
        m_queue.PumpPending();
        ASSERT_EQ(m_marks.size(), 1u);
        EXPECT_EQ(m_marks[0], std::make_pair(c.mark, uintptr_t{CAIKernel::Pack(Move(c.answer))}));
    }
    EXPECT_EQ(m_engine.Count("GoA movetime 3000"), 2);
}

TEST_F(HintRequestTest, ABookHintNeedsNoSearch)
{
    Kernel().SetBook(std::make_shared<OneMoveBook>(Move("g1f3")), kBookModeTournament);
    Request(IEngineMoveReceiver::kHint).Start();
    m_queue.PumpPending(); // the start
    m_queue.PumpPending(); // the answer it posted
    EXPECT_EQ(m_ends, std::vector<Outcome>{Outcome::Answered});
    m_queue.PumpPending();
    ASSERT_EQ(m_marks.size(), 1u);
    EXPECT_EQ(m_marks[0].first, kMarkMoveGreenMessage);
    EXPECT_EQ(m_engine.Count("GoA"), 0);
}

TEST_F(HintRequestTest, ACancelledSearchCallsNobodyLater)
{
    // The engine holds its search until it is told to stop and then still answers e2e4, so a move
    // does arrive after the cancel and has to be dropped.
    m_engine.Command("go started|waitstop|best e2e4");
    CHintRequest& request = Request(IEngineMoveReceiver::kHint);
    request.Start();
    m_queue.PumpPending();
    ASSERT_TRUE(m_engine.WaitForLog("GoA"));
    request.Cancel();
    EXPECT_EQ(m_ends, std::vector<Outcome>{Outcome::Cancelled});
    EXPECT_TRUE(m_engine.WaitForLog("GoA returns"));
    m_request.reset();
    // Leaves a late answer 20 ms to show up before the checks that nothing came.
    m_queue.WaitAndPump(20ms);
    EXPECT_TRUE(m_marks.empty());
    EXPECT_EQ(m_ends.size(), 1u);
    EXPECT_EQ(Kernel().GetState(), CAIKernel::kIdle);

    // Going away in the middle of a search withdraws it the same way.
    Request(IEngineMoveReceiver::kHint).Start();
    m_queue.PumpPending();
    // 2 because the cancelled search above is in the same log.
    ASSERT_TRUE(PumpUntil([this] { return m_engine.Count("GoA movetime") == 2; }));
    m_request.reset();
    EXPECT_TRUE(PumpUntil([this] { return m_engine.Count("GoA returns") == 2; }));
    m_queue.WaitAndPump(20ms);
    EXPECT_TRUE(m_marks.empty());
}

TEST_F(HintRequestTest, WaitsThatCannotBeAnsweredEndWithoutAnAnswer)
{
    // A threat right after a null move is refused by the kernel.
    m_holder.game.EnterMove(ChessMove());
    Request(IEngineMoveReceiver::kThreat).Start();
    // One pump is enough, as the refusal ends the wait while the start is being delivered; no
    // search is involved.
    m_queue.PumpPending();
    EXPECT_EQ(m_ends, std::vector<Outcome>{Outcome::NoAnswer});
    EXPECT_EQ(m_engine.Count("GoA"), 0);

    // An engine that ends its search without a move.
    m_ends.clear();
    m_engine.Command("go bestnull");
    Request(IEngineMoveReceiver::kHint).Start();
    ASSERT_TRUE(PumpUntilEnd());
    EXPECT_EQ(m_ends, std::vector<Outcome>{Outcome::NoAnswer});

    // No answer in time: the wait gives up after the search time and the
    // host's time-out, and the search is withdrawn.
    m_ends.clear();
    m_engine.Command("go started|waitstop|best e2e4");
    CHintRequest& slow = Request(IEngineMoveReceiver::kHint);
    // 3000 ms of search plus the 5 s wait set in the fixture.
    EXPECT_EQ(slow.GetTimeout(), 8000ms);
    slow.Start();
    m_queue.PumpPending();
    ASSERT_TRUE(PumpUntil([this] { return m_engine.Count("GoA movetime") == 2; }));
    // Called directly, so the test doesn't sit out the eight seconds.
    slow.OnTimeout();
    EXPECT_EQ(m_ends, std::vector<Outcome>{Outcome::NoAnswer});
    EXPECT_TRUE(PumpUntil([this] { return m_engine.Count("GoA returns") == 2; }));

    // An engine that fails while the coach waits ends the wait at once.
    m_ends.clear();
    // Short, so the engine is soon written off when its search ignores the stop.
    Kernel().GetEngine().SetWaitTimeout(100ms);
    m_engine.Command("go started|hang");
    Request(IEngineMoveReceiver::kHint).Start();
    m_queue.PumpPending();
    // Third search in this log: the null answer and the slow one came before it, and the refused
    // threat started none.
    ASSERT_TRUE(PumpUntil([this] { return m_engine.Count("GoA movetime") == 3; }));
    Kernel().SetLevel(CAIMode::Depth(3)); // stops the search, which does not stop
    ASSERT_TRUE(PumpUntilEnd());
    EXPECT_EQ(m_ends, std::vector<Outcome>{Outcome::NoAnswer});
    EXPECT_TRUE(Kernel().GetEngine().IsFailed());

    // A failed engine cannot even start a search.
    m_ends.clear();
    Request(IEngineMoveReceiver::kHint).Start();
    m_queue.PumpPending();
    // The wait ends during the pump that delivers the start, without another search, so the
    // returns counted at the end come to three.
    EXPECT_EQ(m_ends, std::vector<Outcome>{Outcome::NoAnswer});
    EXPECT_TRUE(m_marks.empty());

    // The written-off engine's thread is let go before the next test loads the engine again.
    m_engine.Command("release");
    EXPECT_TRUE(PumpUntil([this] { return m_engine.Count("GoA returns") == 3; }));
}

} // namespace
