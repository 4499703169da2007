/*
 * Runs a CAIGameController against a scripted fake engine, a fake board, canned dialogs and a
 * clock that stands still, and checks what becomes of the game. A test sends the engine its script
 * first, then attaches a game and makes the user's move or presses "Move!". The answers come back
 * as messages in m_queue, so nothing reaches the game until the test pumps that queue through
 * PumpUntil or PumpPending. The frame target records each message it receives and hands coach
 * alerts back to the controller, which asks Dialogs. Results are read from the game's moves, the
 * recorded messages, the engine's log and the fakes' fields.
 */
#include "engineplay/AIGameController.h"
#include "databases/books/LocalBookSource.h"

#include "core/chess/Game.h"
#include "core/chess/MoveNode.h"
#include "databases/books/OpeningBook.h"
#include "engineplay/InstalledEngines.h"
#include "engineplay/tests/EngineReportRecorder.h"
#include "engineplay/tests/FakeEngineDriver.h"
#include "engineplay/tests/PlayFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace talvorn;
using namespace talvorn::enginetest;
using namespace std::chrono_literals;

namespace {

using Clock = CStillClock;
using Holder = CGameHolder;

// The empty wide literal joins with the narrow literal from the build's macro, which turns the
// whole path into a wide string.
const std::wstring kFakePath = L"" FAKE_ENGINE_PATH;

// Keeps what the controller sets so that a test can read it back, or overwrite it to play the
// user's part. Colours are indexes: 0 is White, 1 is Black, for the move rights as well as for the
// bottom side.
class FakeBoard : public IBoardPlayState {
public:
    bool CanUserMove(int colour) const override { return may[colour]; }
    void SetUserMayMove(bool white, bool black) override
    {
        may[0] = white;
        may[1] = black;
    }
    int GetBottomSide() const override { return bottom; }
    void SetBottomSide(int colour) override { bottom = colour; }
    CBoardMoveSink* GetMoveSink() const override { return sink; }
    void SetMoveSink(CBoardMoveSink* newSink) override { sink = newSink; }
    void UpdateBoard() override { ++updates; }

    bool may[2] = {true, true};
    int bottom = 0;
    CBoardMoveSink* sink = nullptr;
    int updates = 0;
};

// Answers at once with the canned values, so no test waits for a person. AskCoachRemark notes the
// move and its ply before it runs whileShown, and reads takeBack and keepWatching after it; both
// must be set before the alert is pumped.
class Dialogs : public IPlayPrompt {
public:
    std::optional<CCoachRemarkAnswer> AskCoachRemark(const CMoveNode& node, int ply) override
    {
        shownMoves.push_back(Text(node.GetMove()));
        shownPlies.push_back(ply);
        if (whileShown) whileShown();
        return CCoachRemarkAnswer{takeBack, keepWatching};
    }
    std::optional<CTacticsAnswer> AskTactics(const CTacticsDialogRequest&, int&) override { return CTacticsAnswer{}; }
    bool AskTrainingResult(const std::wstring&, const std::vector<CScorePart>&) override { return true; }
    bool takeBack = true;
    bool keepWatching = true;
    std::vector<std::string> shownMoves;
    std::vector<int> shownPlies;
    // Runs while the box is up, as the box's own event loop would.
    std::function<void()> whileShown;
};

// Hands out request numbers 1, 2, 3 and so on but never delivers a move, which holds the kernel in
// its book lookup for as long as a test needs. The last number is also the count of lookups.
class NeverAnsweringBookSource : public CLocalBookSource {
public:
    int QueryBestMove(const PositionSetup&, int*) override { return ++requests; }
    int requests = 0;
};

// A book without moves: GetMoves returns the start pointer it was given, so the list it leaves is
// empty. It is there just to make the kernel begin a lookup.
class AnyBook : public COpeningBook {
public:
    ChessMove ChooseMove(const PositionSetup&) override { return {}; }
    BookMoveEntry* GetMoves(const PositionSetup&, BookMoveEntry* entries) override { return entries; }
    std::wstring GetPath() const override { return L"any.bin"; }
    bool GetDescription(std::wstring&, std::wstring&) const override { return false; }
};

// Holds one controller with its surroundings for each test. The engine is selected and pondering
// is off, but no game is attached yet: a test may enter moves or set the clock first and then call
// Attach.
class AIGameControllerTest : public ::testing::Test {
protected:
    AIGameControllerTest()
    {
        // These two values are what the tests expect later as the user's name and as the site of a
        // game the controller has named.
        m_registry.SetString(L"HKEY_CURRENT_USER\\ControlPanel\\Owner", L"Name", L"Ann Owner");
        m_registry.SetString(L"HKEY_LOCAL_MACHINE\\Ident", L"Name", L"Pocket");
        CAIKernel& kernel = m_controller.GetKernel();
        kernel.SelectEngine(kFakePath);
        kernel.GetEngine().SetWaitTimeout(5s);
        // Every reading is a second later, so every search ran long enough
        // for the coach.
        kernel.SetMillisecondClock([this] { return m_now += 1000; });
        // With pondering on, the kernel would start another search after the engine's move and use
        // up the script meant for the next one. The ponder test turns it on for itself.
        kernel.SetPonder(false);
        m_controller.SetBoard(&m_board);
        m_controller.SetClock(&m_clock);
    }
    ~AIGameControllerTest() override
    {
        m_engine.Command("release");
        // Detached here, while the holder, the board and the clock still exist, and not left to
        // the destruction of the members.
        m_controller.AttachGame(nullptr);
    }

    // Replaces the whole header before attaching, because the controller settles the names while
    // it attaches. Moves already in the game stay, so a test that wants another side to move
    // enters them beforehand.
    void Attach(const wchar_t* white = L"", const wchar_t* black = L"")
    {
        CGameHeader header;
        header.m_white = white;
        header.m_black = black;
        m_holder.game.SetHeader(header);
        m_controller.AttachGame(&m_holder);
    }
    CGame& Game() { return m_holder.game; }
    CAIKernel& Kernel() { return m_controller.GetKernel(); }
    // Gives the moves up to the current ply, separated by blanks, with a null move as "--". Moves
    // after the current position are left out, so the text also shows where the game stands, not
    // just what it contains.
    std::string Moves()
    {
        std::string text;
        for (int ply = 0; ply < Game().GetCurrentPly(); ++ply)
            text += (ply ? " " : "") +
                (Game().GetMoveAt(ply).GetMove().IsNull() ? std::string("--") : Text(Game().GetMoveAt(ply).GetMove()));
        return text;
    }
    // Pumps for at most 500 rounds of a 10 ms wait and then asks the condition once more, so a
    // failure takes about five seconds instead of hanging. The condition is tested repeatedly and
    // must have no side effects. Messages are handled inside this call, on the test's own thread.
    bool PumpUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
            m_queue.WaitAndPump(10ms);
        return done();
    }
    // Accepts a later ply too, since several moves can arrive in one round of pumping.
    bool PumpUntilPly(int ply)
    {
        return PumpUntil([&] { return Game().GetCurrentPly() >= ply; });
    }
    int CountInLog(const std::string& text) const { return m_engine.Count(text); }
    // Counts messages the frame has received, not those still waiting in the queue; a count of 0
    // proves something only after the queue has been pumped.
    int Posted(unsigned id) const
    {
        int count = 0;
        for (const auto& [message, wParam] : m_posted)
            count += message == id;
        return count;
    }

    // The order of these members matters: the controller is declared last because it takes the
    // frame's handle, the dialogs, the registry and the queue, and so it is destroyed before them.
    // The queue likewise comes before the frame that is bound to it.
    FakeEngine m_engine;
    CMessageQueue m_queue;
    std::vector<std::pair<unsigned, uintptr_t>> m_posted;
    // When false, an alert is not passed on; its search number is kept in m_alertSearch, and the
    // test calls OnCoachAlert itself after changing the game.
    bool m_handleAlerts = true;
    uint64_t m_alertSearch = 0;
    // The message is recorded before it is handled, so an alert already counts in Posted while its
    // box is up. The lambda names m_controller, which is constructed later; that works because it
    // runs only when the queue is pumped.
    CMessageTarget m_frame{m_queue, [this](CMessage& message) {
                               m_posted.emplace_back(message.m_id, message.m_wParam);
                               if (message.m_id != kCoachAlertMessage) return;
                               if (m_handleAlerts)
                                   m_controller.OnCoachAlert(message);
                               else if (const uint64_t* search = message.PayloadValue<uint64_t>())
                                   m_alertSearch = *search;
                           }};
    CRegistry m_registry;
    Dialogs m_dialogs;
    FakeBoard m_board;
    Clock m_clock;
    Holder m_holder;
    // Atomic because the engine's reports come from another thread, while the test may move the
    // time on from its own.
    std::atomic<uint32_t> m_now{0};
    CAIGameController m_controller{m_frame.GetHandle(), m_dialogs, m_registry, m_queue};
};

TEST_F(AIGameControllerTest, NamelessGameBecomesTheUsersAgainstTheEngine)
{
    Attach();
    const CGameHeader& header = Game().Header();
    EXPECT_EQ(header.m_white, L"Ann Owner");
    EXPECT_EQ(header.m_black, Kernel().GetEngineName());
    EXPECT_FALSE(header.m_black.empty());
    EXPECT_EQ(header.m_event.m_site, L"Pocket");
    CDateRecord today;
    GetToday(today);
    EXPECT_EQ(header.m_date, today);

    int side = -1;
    // White is to move in the empty game, so the user gets side 0.
    EXPECT_TRUE(m_controller.FindUserSide(Game(), side));
    EXPECT_EQ(side, 0);
}

// A nameless game attached as it came (a pasted one) is nobody's game
// against the engine until the user plays on in it.
TEST_F(AIGameControllerTest, ANamelessGameAttachedAsItCameKeepsItsHeaderUntilTheUserPlaysOn)
{
    m_engine.Command("go best g8f6");
    m_holder.game.EnterMove(Move("e2e4"));
    m_holder.game.EnterMove(Move("e7e5"));
    // The second argument keeps the header as it came. After two plies White is to move, so the
    // user's 2.Nf3 makes him White when the names are filled in.
    m_controller.AttachGame(&m_holder, true);
    EXPECT_EQ(Game().GetHeader(), CGameHeader());
    EXPECT_TRUE(m_controller.OnUserMoveEntered(Move("g1f3")));
    EXPECT_EQ(Game().Header().m_white, L"Ann Owner");
    EXPECT_EQ(Game().Header().m_black, Kernel().GetEngineName());
}

TEST_F(AIGameControllerTest, OtherPlayersHeadersStayAndTheUserMovesOnlyHisSide)
{
    m_engine.Command("go best e7e5");
    Attach(L"Kasparov", L"Karpov");
    const CGameHeader before = Game().GetHeader();
    EXPECT_EQ(before.m_white, L"Kasparov");
    EXPECT_TRUE(before.m_event.m_site.empty());
    int side = -1;
    EXPECT_FALSE(m_controller.FindUserSide(Game(), side));
    // With the engine off no reply is started, and the same user can enter moves for both colours,
    // as the refused Black moves below need.
    Kernel().SetEngineOn(false);
    EXPECT_TRUE(m_controller.OnUserMoveEntered(Move("e2e4")));
    EXPECT_EQ(Game().GetHeader(), before);

    // Refused: a colour the user may not move, or the holder says no.
    m_board.may[1] = false;
    EXPECT_FALSE(m_controller.OnUserMoveEntered(Move("e7e5")));
    m_board.may[1] = true;
    m_holder.refuse = true;
    EXPECT_FALSE(m_controller.OnUserMoveEntered(Move("e7e5")));
    EXPECT_EQ(Moves(), "e2e4");
}

// A game keeps its players and event unless the user edits them: only
// a nameless game, or the user's own game against an engine, is named by
// the controller; a game that keeps its header as it came (a stored one) is
// never renamed. "E" stands for the engine's name, "U" for the user's.
TEST_F(AIGameControllerTest, AGameKeepsItsPlayersUnlessItIsTheUsersAgainstTheEngine)
{
    // Makes "Quendra 13" known as an installed engine that is not the selected one. The last case
    // needs it: a game against it still counts as the user's game against an engine, and after
    // "Move!" the selected engine's name takes its place.
    m_registry.SetString(std::wstring(kFirstEngineKey) + L"\\Quendra 13", L"", L"Engines/libQuendra13.so");
    enum class Action { Attach, UserMove, MoveNow };
    const struct {
        const char* name;
        const wchar_t* white;
        const wchar_t* black;
        bool keepsHeader;
        Action action;
        const wchar_t* expectedWhite;
        const wchar_t* expectedBlack;
    } cases[] = {
        {"stored game of others, Move!", L"Novak, David", L"Lindqvist, Greta", true, Action::MoveNow, L"Novak, David",
         L"Lindqvist, Greta"},
        {"stored game of others, played on", L"Novak, David", L"Lindqvist, Greta", true, Action::UserMove,
         L"Novak, David", L"Lindqvist, Greta"},
        {"another user's game against the engine, played on", L"Ada Other", L"E", true, Action::UserMove, L"Ada Other",
         L"E"},
        {"the same, not stored", L"Ada Other", L"E", false, Action::UserMove, L"Ada Other", L"E"},
        {"a White typed by the user, attached again", L"Ana Lopez", L"U", false, Action::Attach, L"Ana Lopez", L"U"},
        {"a White typed by the user, Move!", L"Ana Lopez", L"U", false, Action::MoveNow, L"Ana Lopez", L"U"},
        {"the user's own stored game, Move!", L"U", L"E", true, Action::MoveNow, L"U", L"E"},
        {"a nameless stored game, played on", L"", L"", true, Action::UserMove, L"U", L"E"},
        {"the user's new game, Move! swaps the sides", L"U", L"E", false, Action::MoveNow, L"E", L"U"},
        {"against an installed engine, Move!", L"U", L"Quendra 13", false, Action::MoveNow, L"E", L"U"},
    };
    const std::wstring user = m_controller.GetUserName();
    const std::wstring engine = Kernel().GetEngineName();
    ASSERT_FALSE(engine.empty());
    // Resolves the placeholders of the table at run time, since the user's and the engine's names
    // come from the registry and the kernel. Other texts, the empty one included, pass through
    // unchanged.
    const auto name = [&](const wchar_t* text) {
        return std::wstring(text) == L"U" ? user : std::wstring(text) == L"E" ? engine : std::wstring(text);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The controller lets go of the game before it is overwritten, so it never holds on to a
        // position of the previous case.
        m_controller.AttachGame(nullptr);
        m_holder.game = CGame();
        CGameHeader header;
        header.m_white = name(c.white);
        header.m_black = name(c.black);
        header.m_event.m_name = L"Club Championship";
        m_holder.game.SetHeader(header);
        // An earlier case can leave one colour barred, and then the user's move of this case would
        // be refused.
        m_board.may[0] = m_board.may[1] = true;
        m_controller.AttachGame(&m_holder, c.keepsHeader);
        switch (c.action) {
        // Attaches the same game a second time, which must not rename a White the user has typed
        // in.
        case Action::Attach: m_controller.AttachGame(&m_holder, c.keepsHeader); break;
        case Action::UserMove:
            m_engine.Command("go best e7e5");
            ASSERT_TRUE(m_controller.OnUserMoveEntered(Move("e2e4")));
            ASSERT_TRUE(PumpUntilPly(2));
            break;
        case Action::MoveNow:
            m_engine.Command("go best d2d4");
            // The game is still empty, so the engine moves for White. In the user's own unsaved
            // game that makes him Black, which is why "U" against "E" is expected to become "E"
            // against "U".
            m_controller.OnMoveNow();
            ASSERT_TRUE(PumpUntilPly(1));
            EXPECT_EQ(Moves(), "d2d4");
            break;
        }
        const CGameHeader& after = Game().Header();
        EXPECT_EQ(after.m_white, name(c.expectedWhite));
        EXPECT_EQ(after.m_black, name(c.expectedBlack));
        EXPECT_EQ(after.m_event.m_name, L"Club Championship");
        // Compares with the header as it was built, before the first attach, so a renaming during
        // the attach counts as well as one during the action.
        const bool named = after.m_white != header.m_white || after.m_black != header.m_black;
        EXPECT_EQ(after.m_event.m_site.empty(), !named) << "the site is filled only where the names are";
    }
    m_controller.AttachGame(nullptr);
}

// A game cut short comes back from the backup: with the engine to move its
// clock runs and it plays on; with the user to move, or in a game of other
// players, nothing starts.
TEST_F(AIGameControllerTest, AResumedGameLetsTheEngineGoOnWhenItIsItsMove)
{
    const struct {
        const char* name;
        const wchar_t* white;
        std::vector<const char*> moves;
        bool engineMoves;
    } cases[] = {
        {"engine to move", L"Ann Owner", {"e2e4"}, true},
        {"user to move", L"Ann Owner", {"e2e4", "e7e5"}, false},
        {"other players", L"Kasparov", {"e2e4"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game() = CGame();
        for (const char* move : c.moves)
            Game().EnterMove(Move(move));
        Attach(c.white, L"Karpov");
        // Set back by hand because the first case leaves the clock running, which would hide
        // whether ResumeGame started it.
        m_clock.running = false;
        m_engine.Command("go best g8f6");
        m_controller.ResumeGame();
        EXPECT_EQ(m_clock.running, c.engineMoves);
        if (c.engineMoves) {
            EXPECT_TRUE(m_board.may[0]);
            EXPECT_FALSE(m_board.may[1]) << "the user keeps his side";
            ASSERT_TRUE(PumpUntilPly(2));
            EXPECT_EQ(Moves(), "e2e4 g8f6");
        } else {
            EXPECT_EQ(Kernel().GetState(), CAIKernel::kIdle);
            EXPECT_EQ(Game().GetCurrentPly(), static_cast<int>(c.moves.size()));
        }
        m_controller.AttachGame(nullptr);
    }
}

TEST_F(AIGameControllerTest, UserMoveStartsClockTurnsBoardOnceAndTheEngineAnswers)
{
    // One move before the attach leaves Black to move, so the nameless game gives the user Black
    // and the board has something to turn.
    Game().EnterMove(Move("e2e4"));
    Attach();
    EXPECT_EQ(Game().Header().m_black, L"Ann Owner");
    m_engine.Command("go best g1f3");
    ASSERT_TRUE(m_controller.OnUserMoveEntered(Move("e7e5")));
    EXPECT_TRUE(m_clock.running);
    EXPECT_FALSE(m_board.may[0]);
    EXPECT_TRUE(m_board.may[1]);
    EXPECT_EQ(m_board.bottom, 1);
    ASSERT_TRUE(PumpUntilPly(3));
    EXPECT_EQ(Moves(), "e2e4 e7e5 g1f3");

    // Turned once per attached game: the user's own turn back stays.
    m_board.bottom = 0;
    m_engine.Command("go best f1c4");
    ASSERT_TRUE(m_controller.OnUserMoveEntered(Move("b8c6")));
    EXPECT_EQ(m_board.bottom, 0);
    ASSERT_TRUE(PumpUntilPly(5));

    // Navigation in a running game leaves the clock alone and the user his side.
    const int resets = m_clock.resets;
    Game().GoBack();
    Game().GoForward();
    EXPECT_TRUE(m_clock.running);
    EXPECT_EQ(m_clock.resets, resets);
    EXPECT_FALSE(m_board.may[0]);
    EXPECT_TRUE(m_board.may[1]);

    // With the clock stopped it lets the user move both sides and resets the clocks.
    m_clock.Stop();
    Game().GoBack();
    EXPECT_GT(m_clock.resets, resets);
    EXPECT_TRUE(m_board.may[0] && m_board.may[1]);
}

TEST_F(AIGameControllerTest, MoveNowByKernelState)
{
    Attach();
    // Idle: the engine moves for the side to move; the user gets the other.
    m_engine.Command("go best d2d4");
    m_controller.OnMoveNow();
    EXPECT_EQ(m_board.sink, &m_controller);
    EXPECT_FALSE(m_board.may[0]);
    EXPECT_TRUE(m_board.may[1]);
    EXPECT_EQ(m_board.bottom, 1);
    EXPECT_EQ(Game().Header().m_black, L"Ann Owner");
    ASSERT_TRUE(PumpUntilPly(1));
    EXPECT_EQ(Moves(), "d2d4");

    // Thinking: stopped, and the best move so far is played.
    m_engine.Command("go started|waitstop|best d7d5");
    Kernel().StartEngineMove();
    // The first such line in the log belongs to the search that played d2d4, so the second shows
    // that this search has reached the engine. The line break in the text keeps "movetime 5000
    // ponder" from being counted.
    ASSERT_TRUE(PumpUntil([&] { return CountInLog("GoA movetime 5000\n") == 2; }));
    ASSERT_EQ(Kernel().GetState(), CAIKernel::kThinking);
    m_controller.OnMoveNow();
    ASSERT_TRUE(PumpUntilPly(2));
    EXPECT_EQ(Moves(), "d2d4 d7d5");

    // Book lookup: nothing happens.
    NeverAnsweringBookSource source;
    Kernel().SetBookSource(&source);
    Kernel().SetBook(std::make_shared<AnyBook>(), kBookModeBestMove);
    Kernel().StartEngineMove();
    ASSERT_EQ(Kernel().GetState(), CAIKernel::kBookLookup);
    // The length of the log is compared because any command sent to the engine, a stop as well as
    // a new search, would make it grow.
    const size_t log = m_engine.Log().size();
    m_controller.OnMoveNow();
    EXPECT_EQ(Kernel().GetState(), CAIKernel::kBookLookup);
    EXPECT_EQ(m_engine.Log().size(), log);
    EXPECT_EQ(source.requests, 1);
    // The source is a local of this test while the kernel lives on in the fixture, so the kernel
    // must drop it before the test returns.
    Kernel().SetBookSource(nullptr);
    Kernel().SetBook(std::shared_ptr<COpeningBook>(), kBookModeOff);
}

TEST_F(AIGameControllerTest, MoveNowWhileAnalysing)
{
    const struct {
        const char* name;
        bool threat;
        bool moveAway; // the user moves while the engine is locked
        const char* best;
        const char* expected;
    } cases[] = {
        {"analysis", false, false, "d2d4", "d2d4"},
        {"threat mode: null move first", true, false, "e7e5", "-- e7e5"},
        // The locked analysis belongs to the start position: its d2d4 is
        // not played, the engine moves for Black instead.
        {"locked on another position", false, true, "d2d4", "e2e4 c7c5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_controller.AttachGame(nullptr);
        m_holder.game = CGame();
        Attach();
        Kernel().SetThreatMode(c.threat);
        // Locking keeps the analysis on the start position when the user plays e2e4; without the
        // lock it would follow him and there would be no stale best move to reject.
        Kernel().SetLockEngine(c.moveAway);
        m_engine.Command(std::string("go started|pv 1 1 10 ") + c.best + "|waitstop|best " + c.best);
        Kernel().SetAnalysis(true);
        // Its first line is in: the search has taken its script.
        ASSERT_TRUE(PumpUntil([&] {
            const CEngineLine* line = Kernel().GetLines().GetLine(0);
            return CountInLog("GoA infinite") == 1 && line != nullptr && !line->m_moves.empty() &&
                line->m_moves[0].GetMove() == Move(c.best);
        }));
        ASSERT_EQ(Kernel().GetState(), CAIKernel::kAnalysing);
        if (c.moveAway) {
            ASSERT_TRUE(m_controller.OnUserMoveEntered(Move("e2e4")));
            EXPECT_EQ(Kernel().GetState(), CAIKernel::kAnalysing);
            // Replaces the script for the search "Move!" is to start. The running analysis has
            // already taken its own, which ends with d2d4.
            m_engine.Command("go best c7c5");
        }
        m_controller.OnMoveNow();
        // Waits for the text and not for a ply: in threat mode the null move is a ply of its own,
        // so ply 1 is reached before the engine's e7e5 is in.
        ASSERT_TRUE(PumpUntil([&] { return Moves() == c.expected; })) << Moves();
        Kernel().SetAnalysis(false);
        Kernel().SetThreatMode(false);
        // The wait above expects exactly one "GoA infinite" in the log, so each case has to start
        // with a fresh one.
        m_engine.Command("reset");
    }
}

TEST_F(AIGameControllerTest, MoveNowWhilePonderingAbandonsThePonderSearch)
{
    Kernel().SetPonder(true);
    Attach();
    // The second move of the answer, g1f3, is the reply the engine expects and the one it then
    // ponders on.
    m_engine.Command("go best e7e5 g1f3");
    ASSERT_TRUE(m_controller.OnUserMoveEntered(Move("e2e4")));
    // The engine's move is queued, not delivered, before the ponder search
    // gets its script.
    for (int i = 0; i < 5000 && m_queue.PendingCount() == 0; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_NE(m_queue.PendingCount(), 0u);
    m_engine.Command("go started|waitstop|best g1f3");
    ASSERT_TRUE(PumpUntil([&] { return Kernel().GetState() == CAIKernel::kPondering; }));
    ASSERT_TRUE(m_engine.WaitForLog("GoA movetime 5000 ponder"));

    // Armed by hand so that the check after "Move!" shows it being disarmed, and not merely never
    // armed.
    Kernel().GetBlunderAlert().Arm(0);
    m_controller.OnMoveNow();
    EXPECT_FALSE(Kernel().GetBlunderAlert().IsArmed());
    EXPECT_EQ(Kernel().GetState(), CAIKernel::kThinking);
    // A new search of its own, not a ponder hit.
    ASSERT_TRUE(PumpUntil([&] { return CountInLog("GoA movetime 5000\n") == 2; })) << m_engine.Log();
    // The script holds the search until it is stopped. Its g1f3 is then played for White, the side
    // the user had until he pressed "Move!".
    Kernel().StopEngine();
    ASSERT_TRUE(PumpUntilPly(3));
    EXPECT_EQ(Moves(), "e2e4 e7e5 g1f3");
    EXPECT_EQ(m_engine.Log().find("PonderHit"), std::string::npos);
}

// The engine's first line rises by 300 while it answers 1.f3: the coach
// raises its alert with the refutation e7e5.
class CoachAlertTest : public AIGameControllerTest {
protected:
    // Plays 1.f3 and pumps until the alert has been received. With m_handleAlerts set, the box has
    // been answered by the time this returns, so the canned answers must be set before the call;
    // otherwise the alert waits in m_alertSearch.
    void BlunderAndAlert()
    {
        Attach();
        m_engine.Command("go started|pv 5 1 300 e7e5 g2g4|waitstop|best e7e5");
        ASSERT_TRUE(m_controller.OnUserMoveEntered(Move("f2f3")));
        ASSERT_TRUE(PumpUntil([&] { return Posted(kCoachAlertMessage) == 1; }));
    }
};

TEST_F(CoachAlertTest, ConfirmedAlertTakesTheMoveBackAndMarksTheRefutation)
{
    BlunderAndAlert();
    EXPECT_EQ(m_dialogs.shownMoves, std::vector<std::string>{"f2f3"});
    EXPECT_EQ(m_dialogs.shownPlies, std::vector<int>{1}) << "the number of 1.f3";
    EXPECT_EQ(Game().GetCurrentPly(), 0);
    // A ply of 0 alone would also follow from stepping back; the empty main line shows that the
    // move was deleted.
    EXPECT_EQ(Game().GetMainLine().GetSize(), 0) << "the blunder left the game";
    EXPECT_TRUE(m_clock.running) << "the user's clock runs again after the take-back";
    EXPECT_GT(m_clock.resets, 0);
    // The mark is posted as a separate message after the box is answered, so it may need another
    // round of pumping.
    ASSERT_TRUE(PumpUntil([&] { return Posted(kMarkMoveRedMessage) == 1; }));
    EXPECT_EQ(m_posted.back().second, CAIKernel::Pack(Move("e7e5")));
    EXPECT_TRUE(Kernel().GetBlunderAlert().IsEnabled());
}

// "Move!" pressed right after a blunder, before the coach had time to judge
// it, is dropped: the search goes on and the warning still comes.
TEST_F(CoachAlertTest, MoveNowBeforeTheCoachJudgedIsDropped)
{
    Attach();
    m_now = 5000;
    // Replaces the fixture's clock, which jumps a second at each reading and would carry the
    // search past the coach's time at once. Now time stands at 5000 until the test moves it.
    Kernel().SetMillisecondClock([this] { return m_now.load(); });
    // The refutation shows after the test moved the clock past the coach's time.
    m_engine.Command("go started|sleep 300|pv 5 1 300 e7e5 g2g4|waitstop|best e7e5");
    ASSERT_TRUE(m_controller.OnUserMoveEntered(Move("f2f3")));
    ASSERT_TRUE(m_engine.WaitForLog("GoA"));
    ASSERT_TRUE(Kernel().IsCoachJudging());
    m_controller.OnMoveNow();
    EXPECT_EQ(Kernel().GetState(), CAIKernel::kThinking);
    EXPECT_EQ(CountInLog("StopEngine"), 0);
    // Moves the time on by exactly the minimum, so the next check also covers the limit itself: at
    // that point the coach is no longer judging.
    m_now += CBlunderAlert::kMinimumTime;
    EXPECT_FALSE(Kernel().IsCoachJudging());
    ASSERT_TRUE(PumpUntil([&] { return Posted(kCoachAlertMessage) == 1; }));
    EXPECT_EQ(m_dialogs.shownMoves, std::vector<std::string>{"f2f3"});
}

// After 1.e4 e5 2.Qh5 Nc6, 3.Qxf7+ leaves 3...Kxf7 as the only reply: the
// coach judges it all the same, on the position after the user's move,
// even when the engine's answer comes while the box is up.
TEST_F(CoachAlertTest, AForcedReplyIsJudgedLikeAnyOther)
{
    for (const bool takeBack : {false, true}) {
        SCOPED_TRACE(takeBack ? "OK" : "Ignore");
        for (const char* move : {"e2e4", "e7e5", "d1h5", "b8c6"})
            Game().EnterMove(Move(move));
        Attach();
        m_now = 5000;
        Kernel().SetMillisecondClock([this] { return m_now.load(); }); // a short search
        m_dialogs.takeBack = takeBack;
        std::string shownOn;
        bool clockRanWhileShown = true;
        // Stands in for the box's event loop. It pumps until the search has ended and then empties
        // the queue, so the engine's reply has had its chance to arrive; the moves noted here show
        // whether it was played under the open box.
        m_dialogs.whileShown = [&] {
            PumpUntil([&] { return Kernel().GetState() == CAIKernel::kIdle; });
            m_queue.PumpPending();
            shownOn = Moves();
            clockRanWhileShown = m_clock.running;
        };
        // There is no "waitstop" here: the engine reports its line and answers at once, as it
        // would with a single legal reply. The alert must not depend on a long search.
        m_engine.Command("go started|pv 3 1 900 e8f7 h2h3|best e8f7");
        ASSERT_TRUE(m_controller.OnUserMoveEntered(Move("h5f7")));
        ASSERT_TRUE(PumpUntil([&] { return Posted(kCoachAlertMessage) == 1; }));
        EXPECT_EQ(m_dialogs.shownMoves, std::vector<std::string>{"h5f7"});
        EXPECT_EQ(m_dialogs.shownPlies, std::vector<int>{5}) << "the number of 3.Qxf7";
        EXPECT_EQ(shownOn, "e2e4 e7e5 d1h5 b8c6 h5f7") << "the reply waits while the box is up";
        EXPECT_FALSE(clockRanWhileShown) << "the clocks stand while the box is up";
        EXPECT_TRUE(m_clock.running);
        if (takeBack) {
            EXPECT_EQ(Moves(), "e2e4 e7e5 d1h5 b8c6");
        } else {
            // After "Ignore" the reply that was held back is played, so the game reaches ply 6
            // without a new search being asked for.
            EXPECT_TRUE(PumpUntilPly(6));
            EXPECT_EQ(Moves(), "e2e4 e7e5 d1h5 b8c6 h5f7 e8f7");
        }
        m_controller.AttachGame(nullptr);
        Game() = CGame();
        m_dialogs.shownMoves.clear();
        m_dialogs.shownPlies.clear();
        // The next pass again waits for exactly one alert, so the records of this one have to go.
        m_posted.clear();
    }
}

TEST_F(CoachAlertTest, ClearingCoachIsWatchingSwitchesTheAlertOff)
{
    m_dialogs.takeBack = false;
    m_dialogs.keepWatching = false;
    BlunderAndAlert();
    EXPECT_EQ(m_dialogs.shownMoves.size(), 1u);
    EXPECT_FALSE(Kernel().GetBlunderAlert().IsEnabled());
    EXPECT_EQ(Moves(), "f2f3");
    // Delivers whatever is still queued; without it a red mark that was posted wrongly would go
    // unseen by the check below.
    m_queue.PumpPending();
    EXPECT_EQ(Posted(kMarkMoveRedMessage), 0);
}

TEST_F(CoachAlertTest, TheTakeBackRemovesTheEnginesReplyToo)
{
    m_handleAlerts = false;
    BlunderAndAlert();
    Kernel().StopEngine();
    // Puts the engine's answer on the board before the alert is handed over, as when the alert is
    // handled late. The take-back then has to remove two plies, not one.
    Game().EnterMove(Move("e7e5"));
    m_controller.OnCoachAlert(Move("e7e5"), m_alertSearch);
    EXPECT_EQ(m_dialogs.shownMoves, std::vector<std::string>{"f2f3"});
    EXPECT_EQ(Game().GetCurrentPly(), 0);
    EXPECT_EQ(Game().GetMainLine().GetSize(), 0);
    // The game goes on from there as if the blunder never stood.
    Game().EnterMove(Move("e2e4"));
    EXPECT_EQ(Game().GetMainLine().GetSize(), 1);
    // The blunder must be gone altogether: had it just been stepped back over, e2e4 would stand
    // beside it and the variation count would not be 0.
    EXPECT_EQ(Game().GetMainLine()[0].GetVariationCount(), 0);
}

TEST_F(CoachAlertTest, AlertOffThePathIsDroppedUnshown)
{
    m_handleAlerts = false;
    BlunderAndAlert();
    ASSERT_NE(m_alertSearch, 0u);
    // Stepping back and playing e2e4 instead takes f2f3 off the path to the current position. The
    // alert still carries its genuine search number, so it must be dropped because of the path.
    Game().GoBack();
    Game().EnterMove(Move("e2e4"));
    m_controller.OnCoachAlert(Move("e7e5"), m_alertSearch);
    EXPECT_TRUE(m_dialogs.shownMoves.empty());
    EXPECT_EQ(Moves(), "e2e4");
    m_queue.PumpPending();
    EXPECT_EQ(Posted(kMarkMoveRedMessage), 0);
}

TEST_F(CoachAlertTest, TheKernelsOwnSlotCarriesAnAlertLikeTheCoachs)
{
    Attach();
    // The script reports no line, so the coach has nothing to judge from, and the single alert
    // expected below can come only from RaiseCoachAlert.
    m_engine.Command("go started|waitstop|best e7e5");
    ASSERT_TRUE(m_controller.OnUserMoveEntered(Move("f2f3")));
    ASSERT_TRUE(m_engine.WaitForLog("GoA"));
    // Raised on another thread, as the engine's reports are.
    std::thread raiser([this] { Kernel().RaiseCoachAlert(Move("e7e5")); });
    // Joined before pumping, so the alert has been raised when the wait begins, and the box is
    // still answered on the test's thread.
    raiser.join();
    ASSERT_TRUE(PumpUntil([&] { return Posted(kCoachAlertMessage) == 1; }));
    EXPECT_EQ(m_posted.back().second, CAIKernel::Pack(Move("e7e5")));
    EXPECT_EQ(m_dialogs.shownMoves, std::vector<std::string>{"f2f3"});
    EXPECT_EQ(m_dialogs.shownPlies, std::vector<int>{1}) << "the number of 1.f3";
    EXPECT_EQ(Game().GetCurrentPly(), 0);
}

TEST_F(AIGameControllerTest, HintsThreatsAndCommandStates)
{
    Attach();
    // Hints and threats are moves to show, not to play: each becomes a message to the frame with
    // the packed move, green for a hint and red for a threat.
    m_controller.OnEngineMove(Move("e2e4"), IEngineMoveReceiver::kHint);
    m_controller.OnEngineMove(Move("e7e5"), IEngineMoveReceiver::kThreat);
    m_queue.PumpPending();
    ASSERT_EQ(m_posted.size(), 2u);
    EXPECT_EQ(m_posted[0], std::make_pair(kMarkMoveGreenMessage, uintptr_t{CAIKernel::Pack(Move("e2e4"))}));
    EXPECT_EQ(m_posted[1], std::make_pair(kMarkMoveRedMessage, uintptr_t{CAIKernel::Pack(Move("e7e5"))}));

    // "Null Move" is refused while the engine plays; otherwise the game's
    // editing commands decide.
    CCmdUIProbe nullMove(ID_NULL_MOVE);
    // A result of true means the controller has settled the command's state itself; false passes
    // the question on, as happens below once the engine is off.
    EXPECT_TRUE(m_controller.OnCmdMsg(ID_NULL_MOVE, CN_UPDATE_COMMAND_UI, &nullMove));
    EXPECT_FALSE(nullMove.m_enabled);
    Kernel().SetEngineOn(false);
    CCmdUIProbe passedOn(ID_NULL_MOVE);
    EXPECT_FALSE(m_controller.OnCmdMsg(ID_NULL_MOVE, CN_UPDATE_COMMAND_UI, &passedOn));

    CCmdUIProbe execute(ID_EXECUTE);
    EXPECT_FALSE(m_controller.OnCmdMsg(ID_EXECUTE, CN_UPDATE_COMMAND_UI, &execute));
    // White is to move in the empty game, so barring White bars the side to move, and the
    // controller now answers for this command and disables it.
    m_board.may[0] = false;
    EXPECT_TRUE(m_controller.OnCmdMsg(ID_EXECUTE, CN_UPDATE_COMMAND_UI, &execute));
    EXPECT_FALSE(execute.m_enabled);
}

} // namespace
