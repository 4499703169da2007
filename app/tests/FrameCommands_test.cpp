/*
 * Checks the frame's commands with the real engine and training controllers, a scripted fake
 * engine and fakes for whatever the frame would provide. A test sets up the fake host, sends a
 * command id or calls a command method, then reads what the host, the dialogs, the prompt or the
 * clock recorded. The host's game is the one shared state: commands replace it through SetGame,
 * and the controller reaches the same object through a holder. The training tests add small game
 * files in a temporary folder and registry values that point to them.
 */
#include "app/FrameCommands.h"

#include "app/FrameModel.h"
#include "app/GameChangeGuard.h"
#include "app/SoundManager.h"
#include "core/binary/GameTraining.h"
#include "core/chess/Game.h"
#include "databases/FileFormats.h"
#include "databases/FormatFactory.h"
#include "databases/books/OpeningBook.h"
#include "engineplay/AIGameController.h"
#include "engineplay/TrainingController.h"
#include "engineplay/tests/EngineReportRecorder.h"
#include "engineplay/tests/FakeEngineDriver.h"
#include "engineplay/tests/PlayFakes.h"
#include "core/tests/SetupPositionCases.h"
#include "platform/ProgramFolder.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace talvorn;
using namespace talvorn::enginetest;
using namespace std::chrono_literals;

namespace {

using Clock = CStillClock;

namespace fs = std::filesystem;

// Opens no window: each method records its call or returns a fixed or preset answer. An empty
// chosenGame is a cancelled choice, and games stays at -1 until a choice is asked for.
class RecordingDialogs : public IFrameDialogs {
public:
    std::optional<CGameHeader> EditGameData(const CGameHeader&) override { return std::nullopt; }
    void ShowAbout(const CAboutInfo& info) override { about.push_back(info); }
    bool RunOptions(CSettingsStore&, CBmpManager&) override { return false; }
    void ShowHint(CAIGameController&, int kind) override { hints.push_back(kind); }
    std::optional<int> SelectTrainingGame(CGameDatabase& database, TrainingKind kind) override
    {
        kinds.push_back(kind);
        // Read during the call, because the database is only passed in for the choice and the
        // tests have no other access to it.
        games = database.GetGameCount();
        return chosenGame;
    }
    void ShowTrainingStatistics() override { ++statistics; }
    bool CloseDespiteUnwrittenFiles(const std::vector<CUnwrittenFile>&) override { return true; }

    std::vector<CAboutInfo> about;
    std::vector<int> hints;
    std::vector<TrainingKind> kinds;
    int games = -1;
    std::optional<int> chosenGame;
    int statistics = 0;
};

// One call of SetGame as the host received it; ownGame is true when the commands hand the host its
// own game back.
struct SetGameCall {
    bool resetAnalysis;
    bool leaveMediaLayout;
    bool ownGame;
};

class FakeHost : public IFrameCommandHost {
public:
    CGame& GetGame() override { return game; }
    bool SetGame(const CGame& newGame, bool resetAnalysis, bool leaveMediaLayout) override
    {
        // Recorded before the user is asked, so a refused replacement appears in calls as well.
        // Own and new game are told apart by address, not by content.
        calls.push_back({resetAnalysis, leaveMediaLayout, &newGame == &game});
        // The host's own game is neither asked about nor copied onto itself, which lets a training
        // end by returning to the game already there.
        if (&newGame != &game && !ConfirmReplaceGame()) return false;
        if (&newGame != &game) game = newGame;
        // This is the host's only call into the commands. It comes after the copy, so the commands
        // find the new problem in place when they are told.
        if (HasTrainingQuestions(game, true) && commands != nullptr) commands->OnTacticsModeStarted();
        // The game just set becomes the state later changes are measured against; without this the
        // next replacement would ask about a game nobody touched.
        changes.MarkUnchanged(game);
        return true;
    }
    // Asks as the frame does: only about a changed game.
    bool ConfirmReplaceGame() override
    {
        // Refuses without counting a question, so saveQuestions holds only the questions that were
        // answered with Discard.
        if (keepGame) return false;
        return changes.MayReplace(
            game,
            [this] {
                // The guard runs this only for a game that differs from the one last marked, so
                // the count shows whether the user would have been bothered.
                ++saveQuestions;
                return ReplaceAnswer::Discard;
            },
            [] { return false; });
    }
    void MarkGameUnchanged() override { changes.MarkUnchanged(game); }
    bool CanReplaceGame() override { return canReplace; }
    int GetLayout() const override { return layout; }
    // The layouts that show the book pane on a portrait screen.
    bool IsBookPaneShown() const override { return layout == 7 || layout == 8; }
    void SetLayout(int next) override { layout = next; }
    IFrameDialogs& Dialogs() override { return dialogs; }
    CDatabaseOpenContext& OpenContext() override { return context; }
    void PlaySoundEvent(int event) override { sounds.push_back(event); }
    bool IsMediaPlayerInstalled() const override { return mediaPlayer; }
    void PlayLesson(const std::wstring& path) override { lessons.push_back(path); }
    std::wstring ChooseMediaFile() override { return chosenMedia; }
    void ShowTextDocument(const std::wstring& path) override { documents.push_back(path); }
    // A null topic is stored as empty text, since a std::wstring must not be built from a null
    // pointer.
    void ShowHelp(const wchar_t* topic) override { helpTopics.push_back(topic == nullptr ? L"" : topic); }
    std::wstring String(unsigned id) const override
    {
        // The file message keeps its placeholder so that tests can see the path filled in. Other
        // strings show their number, 328 as "#328", which ties an error to its resource without
        // loading one.
        return id == kStringFileNotFound ? L"No %1." : L"#" + std::to_wstring(id);
    }
    void ShowError(const std::wstring& text) override { errors.push_back(text); }
    void RunBusy(const std::function<void()>& work) override
    {
        // The work runs at once inside the call; a count of 0 shows that a command stopped before
        // its slow part.
        ++busy;
        work();
    }

    CGame game;
    CGameChangeGuard changes;
    int saveQuestions = 0;
    CFrameCommands* commands = nullptr;
    std::vector<SetGameCall> calls;
    bool canReplace = true;
    // The user keeps the frame's changed game when asked.
    bool keepGame = false;
    int layout = 6;
    RecordingDialogs dialogs;
    CDatabaseOpenContext context;
    std::vector<int> sounds;
    bool mediaPlayer = true;
    std::vector<std::wstring> lessons;
    std::wstring chosenMedia;
    std::vector<std::wstring> documents;
    std::vector<std::wstring> helpTopics;
    std::vector<std::wstring> errors;
    int busy = 0;
};

// Counts each call, even one that sets the current source again, so an unchanged count proves that
// no call was made.
class FakeBooks : public IBookSourceSwitch {
public:
    bool IsOnlineBookCurrent() const override { return online; }
    void MakeOnlineBookCurrent(bool on) override
    {
        online = on;
        ++switches;
    }
    bool online = false;
    int switches = 0;
};

// Stands for the user during play and training: remarks and tactics questions are cancelled, and
// anotherProblem answers whether the series goes on.
class Prompt : public IPlayPrompt {
public:
    std::optional<CCoachRemarkAnswer> AskCoachRemark(const CMoveNode&, int) override { return std::nullopt; }
    std::optional<CTacticsAnswer> AskTactics(const CTacticsDialogRequest& request, int&) override
    {
        tutor.push_back(request.text);
        return std::nullopt;
    }
    bool AskTrainingResult(const std::wstring& text, const std::vector<CScorePart>&) override
    {
        asked.push_back(text);
        return anotherProblem;
    }
    std::vector<std::wstring> asked;
    std::vector<std::wstring> tutor;
    bool anotherProblem = true;
};

class Board : public IBoardPlayState {
public:
    // The colour indexes the array directly and has to be 0 for White or 1 for Black.
    bool CanUserMove(int colour) const override { return may[colour]; }
    void SetUserMayMove(bool white, bool black) override
    {
        may[0] = white;
        may[1] = black;
    }
    int GetBottomSide() const override { return 0; }
    void SetBottomSide(int) override { }
    CBoardMoveSink* GetMoveSink() const override { return nullptr; }
    void SetMoveSink(CBoardMoveSink*) override { }
    void UpdateBoard() override { }
    bool may[2] = {true, true};
};

// Refers to the game instead of copying it. Tests assign a new value to the host's game, the
// object stays the same, and the controller therefore sees the new position.
class Holder : public IGameMoveHolder {
public:
    explicit Holder(CGame& game) : m_game(game) { }
    CGame* GetGame() const override { return &m_game; }
    bool EnterMove(const ChessMove& move) override
    {
        m_game.EnterMove(move);
        return true;
    }
    CGame& m_game;
};

// A book with a description but no moves: GetMoves writes nothing and returns the start of the
// caller's buffer.
class DescribedBook : public COpeningBook {
public:
    ChessMove ChooseMove(const PositionSetup&) override { return {}; }
    BookMoveEntry* GetMoves(const PositionSetup&, BookMoveEntry* entries) override { return entries; }
    std::wstring GetPath() const override { return L"/books/main.obk"; }
    bool GetDescription(std::wstring& title, std::wstring& authors) const override
    {
        title = L"Main Book";
        // Both separators appear on purpose, because the About text splits the names at semicolons
        // and commas alike.
        authors = L"Ann; Bob, Cy";
        return true;
    }
};

CGame GameOf(const wchar_t* fen)
{
    CPosition position;
    // An EXPECT does not stop the helper, so a bad text marks the test as failed but still yields
    // a game.
    EXPECT_TRUE(position.ReadFEN(fen));
    return CGame(position);
}

bool Enabled(CCmdTarget& target, unsigned id)
{
    CCmdUIProbe probe(id);
    // Fails the test when the target does not answer for the command at all, so a missing handler
    // is not mistaken for a disabled item.
    EXPECT_TRUE(probe.DoUpdate(target, true)) << id;
    return probe.m_enabled;
}

int Checked(CCmdTarget& target, unsigned id)
{
    CCmdUIProbe probe(id);
    probe.DoUpdate(target, true);
    return probe.m_check;
}

// Wires the parts together as the frame would, with a running fake engine. The board, clock and
// game are attached before the engine is switched on.
class FrameCommandsTest : public ::testing::Test {
protected:
    FrameCommandsTest()
    {
        // Set before the engine is selected; the About test expects these names back, one to a
        // line.
        m_engine.Command("author Ann; Bob, Cy");
        CAIKernel& kernel = m_controller.GetKernel();
        kernel.SelectEngine(L"" FAKE_ENGINE_PATH);
        kernel.GetEngine().SetWaitTimeout(5s);
        // Without pondering the engine does not think on the user's time, so a search happens only
        // when a test causes one.
        kernel.SetPonder(false);
        m_controller.SetBoard(&m_board);
        m_controller.SetClock(&m_clock);
        m_controller.AttachGame(&m_holder);
        kernel.SetEngineOn(true);
        m_host.commands = &m_commands;
        // The game as the controller left it (its players named) is the loaded one.
        m_host.MarkGameUnchanged();
    }
    ~FrameCommandsTest() override
    {
        // Done in the destructor's body because the members are still alive here. The engine is
        // stopped and the game detached before the objects they use are destroyed.
        m_engine.Command("release");
        m_controller.GetKernel().StopEngine();
        m_controller.AttachGame(nullptr);
    }
    CAIKernel& Kernel() { return m_controller.GetKernel(); }

    // The order of these members matters: they are built downwards and destroyed upwards. The
    // controllers take the queue, prompt, registry and frame target, the holder takes the host's
    // game, and the commands take nearly all of them, so each stands below what it refers to.
    FakeEngine m_engine;
    CMessageQueue m_queue;
    CMessageTarget m_frame{m_queue, [](CMessage&) {}};
    CRegistry m_registry;
    Prompt m_prompt;
    Board m_board;
    Clock m_clock;
    FakeHost m_host;
    Holder m_holder{m_host.game};
    CAIGameController m_controller{m_frame.GetHandle(), m_prompt, m_registry, m_queue};
    CTrainingController m_training{m_frame.GetHandle(), m_prompt, L""};
    CFrameCommands m_commands{m_host, m_controller, m_training, m_registry};
};

TEST(FrameCommandsRules, AnalyseLayoutsAndAuthorLines)
{
    // Pairs of the layout before and after. The three results 5, 6 and 11 lead to themselves, so
    // analysing again does not move the panes a second time.
    const std::pair<int, int> layouts[] = {{1, 11}, {2, 11}, {12, 11}, {13, 11}, {3, 6},  {8, 6},
                                           {4, 5},  {7, 5},  {5, 5},   {6, 6},   {11, 11}};
    for (const auto& [before, after] : layouts)
        EXPECT_EQ(LayoutAfterAnalyse(before), after) << before;

    // Names are trimmed, and each one after the first starts a new line with a tab.
    EXPECT_EQ(JoinListAsLines(L"a;b,c"), L"a\r\n\tb\r\n\tc");
    EXPECT_EQ(JoinListAsLines(L" Ann Lee ; Bob,Cy "), L"Ann Lee\r\n\tBob\r\n\tCy");
    // With fewer than two names the text comes back exactly as it was, blanks and a lone semicolon
    // included.
    EXPECT_EQ(JoinListAsLines(L"  One Author "), L"  One Author ");
    EXPECT_EQ(JoinListAsLines(L";"), L";");
    EXPECT_EQ(JoinListAsLines(L""), L"");
}

TEST_F(FrameCommandsTest, AnalyseSwitchesAnalysisAndBringsTheEngineOutputOnScreen)
{
    // The engine's script has to be in place before the command starts a search.
    m_engine.Command("go started|waitstop|best e2e4");
    m_host.layout = 2;
    // A running clock and a barred Black make the effect visible: analysis has to stop the one and
    // lift the other.
    m_clock.running = true;
    m_board.may[1] = false;
    m_commands.ExecuteCommand(ID_ANALYSE);
    EXPECT_TRUE(Kernel().IsAnalysisOn());
    EXPECT_EQ(Checked(m_commands, ID_ANALYSE), 1);
    EXPECT_EQ(m_host.layout, 11);
    EXPECT_FALSE(m_clock.running);
    EXPECT_TRUE(m_board.may[1]) << "the user moves both colours while analysing";

    m_commands.ExecuteCommand(ID_ANALYSE);
    EXPECT_FALSE(Kernel().IsAnalysisOn());
    EXPECT_EQ(Checked(m_commands, ID_ANALYSE), 0);
    // Switching analysis off does not bring back layout 2, where the test began.
    EXPECT_EQ(m_host.layout, 11);
}

TEST_F(FrameCommandsTest, MoveNowHintAndThreatFollowThePosition)
{
    EXPECT_TRUE(Enabled(m_commands, ID_MOVE_NOW));
    m_engine.Command("go started|waitstop|best e2e4");
    // Neither the lock nor analysis alone disables the command; the two steps below separate the
    // cases.
    Kernel().SetLockEngine(true);
    m_controller.SetAnalysis(true);
    EXPECT_FALSE(Enabled(m_commands, ID_MOVE_NOW)) << "analysing with the engine locked";
    Kernel().SetLockEngine(false);
    EXPECT_TRUE(Enabled(m_commands, ID_MOVE_NOW)) << "analysing, not locked";
    m_controller.SetAnalysis(false);

    // Check: a hint, but no threat.
    m_host.game = GameOf(L"rnb1kbnr/pppp1ppp/8/4p3/5PPq/8/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    EXPECT_FALSE(Enabled(m_commands, ID_MOVE_NOW)) << "mate";
    EXPECT_FALSE(Enabled(m_commands, ID_GIVE_HINT));
    // The rook on e2 gives check, but the king can take it, so a legal move exists and a hint
    // makes sense.
    m_host.game = GameOf(L"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
    EXPECT_TRUE(Enabled(m_commands, ID_GIVE_HINT));
    EXPECT_FALSE(Enabled(m_commands, ID_SHOW_THREAT));
    // Executed while disabled. It must not reach the dialogs, or the list at the end would begin
    // with a threat.
    m_commands.ExecuteCommand(ID_SHOW_THREAT);
    m_commands.ExecuteCommand(ID_GIVE_HINT);
    m_host.game = CGame();
    EXPECT_TRUE(Enabled(m_commands, ID_SHOW_THREAT));
    m_commands.ExecuteCommand(ID_SHOW_THREAT);
    // The hint comes from the check position and the threat from the starting position.
    EXPECT_EQ(m_host.dialogs.hints, (std::vector<int>{IEngineMoveReceiver::kHint, IEngineMoveReceiver::kThreat}));
}

TEST_F(FrameCommandsTest, EngineSwitchAndCoach)
{
    m_clock.running = true;
    m_board.may[0] = false;
    EXPECT_EQ(Enabled(m_commands, ID_SWITCH_OFF_ENGINE), true);
    // Switching off has to leave a usable board: the clock stops and White may move again.
    m_commands.ExecuteCommand(ID_ENGINE_SWITCH);
    EXPECT_FALSE(Kernel().IsEngineOn());
    EXPECT_FALSE(m_clock.running);
    EXPECT_TRUE(m_board.may[0]);
    // This id toggles like the other one: with the engine off already, it switches it on.
    m_commands.ExecuteCommand(ID_SWITCH_OFF_ENGINE);
    EXPECT_TRUE(Kernel().IsEngineOn());

    // The starting state is read, not assumed, so the test holds whatever the coach's default is.
    const bool coach = Kernel().GetBlunderAlert().IsEnabled();
    m_commands.ExecuteCommand(ID_COACH_WATCHING);
    EXPECT_NE(Kernel().GetBlunderAlert().IsEnabled(), coach);
    EXPECT_EQ(Checked(m_commands, ID_COACH_WATCHING), coach ? 0 : 1);
}

TEST_F(FrameCommandsTest, NewGameAndGamesFromFenReplaceTheGameThroughSetGame)
{
    m_host.game.EnterMove(Move("e2e4"));
    m_commands.ExecuteCommand(ID_NEW_GAME);
    ASSERT_EQ(m_host.calls.size(), 1u);
    EXPECT_TRUE(m_host.calls[0].resetAnalysis && m_host.calls[0].leaveMediaLayout);
    EXPECT_EQ(m_host.game.GetCurrentPly(), 0);
    EXPECT_EQ(m_host.sounds, std::vector<int>{kSoundNewGame});
    // A game the user keeps: no new-game sound.
    m_host.keepGame = true;
    m_commands.ExecuteCommand(ID_NEW_GAME);
    EXPECT_EQ(m_host.sounds.size(), 1u);
    m_host.keepGame = false;
    // The fake also recorded the refused call. Dropping it lets calls[1] below be the game from
    // the FEN text.
    m_host.calls.pop_back();

    m_commands.NewGameFromFen(L"no position");
    m_host.canReplace = false;
    m_commands.NewGameFromFen(L"4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    // Neither attempt may get as far as SetGame, so only the first new game is on record.
    EXPECT_EQ(m_host.calls.size(), 1u) << "bad text, or a lesson locks the game";
    m_host.canReplace = true;
    m_commands.NewGameFromFen(L"4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    ASSERT_EQ(m_host.calls.size(), 2u);
    EXPECT_TRUE(m_host.calls[1].resetAnalysis && m_host.calls[1].leaveMediaLayout);
    EXPECT_EQ(m_host.game.GetCurrentPosition().WriteFEN(), L"4k3/8/8/8/8/8/8/4K2R w K - 0 1");
}

TEST_F(FrameCommandsTest, AnIllegalPositionFromFenIsRefusedWithItsReasonAndTheGameStays)
{
    m_host.game.EnterMove(Move("e2e4"));
    for (const auto& entry : talvorn::testing::kSetupPositionCases) {
        // An empty problem marks a position that can arise; those are left for the second loop.
        if (*entry.problem == 0) continue;
        // Cleared in each round, so the single error belongs to the entry at hand.
        m_host.errors.clear();
        m_commands.NewGameFromFen(entry.fen);
        ASSERT_EQ(m_host.errors.size(), 1u) << WideToUtf8(entry.fen);
        // The refusal's first words are the resources' (string 355).
        EXPECT_EQ(m_host.errors[0], L"#355: " + std::wstring(entry.problem) + L".");
    }
    m_host.errors.clear();
    m_commands.NewGameFromFen(L"no position");
    EXPECT_EQ(m_host.errors, std::vector<std::wstring>{L"#355: the FEN text cannot be read."});
    // No refusal reached SetGame, and the game still stands after 1.e4.
    EXPECT_TRUE(m_host.calls.empty());
    EXPECT_EQ(m_host.game.GetCurrentPly(), 1);
    // The positions that can arise start a game, without the rights they
    // cannot have.
    for (const auto& entry : talvorn::testing::kSetupPositionCases) {
        if (*entry.problem != 0) continue;
        m_commands.NewGameFromFen(entry.fen);
        // The table's taken text is the position expected after the impossible rights are dropped,
        // so it can differ from the text passed in.
        EXPECT_EQ(m_host.game.GetStartPosition().WriteFEN(), entry.taken);
    }
}

TEST_F(FrameCommandsTest, BookCommandsSwitchTheSourceAndShowThePane)
{
    // Without the pane's sources "Book" still shows the pane.
    EXPECT_FALSE(Enabled(m_commands, ID_ONLINE_BOOK));
    EXPECT_TRUE(Enabled(m_commands, ID_BOOK_WINDOW));
    m_commands.ExecuteCommand(ID_ONLINE_BOOK);
    // With no switch set the online command does nothing, not even to the layout, while the plain
    // book command below still moves from 6 to 8.
    EXPECT_EQ(m_host.layout, 6);
    m_commands.ExecuteCommand(ID_BOOK_WINDOW);
    EXPECT_EQ(m_host.layout, 8);

    FakeBooks books;
    m_commands.SetBookSourceSwitch(&books);
    m_host.layout = 6;
    EXPECT_EQ(Checked(m_commands, ID_BOOK_WINDOW), 0) << "the engine pane is shown, not the book";
    EXPECT_EQ(Checked(m_commands, ID_ONLINE_BOOK), 0);
    m_commands.ExecuteCommand(ID_BOOK_WINDOW);
    EXPECT_EQ(m_host.layout, 8);
    EXPECT_EQ(Checked(m_commands, ID_BOOK_WINDOW), 1);
    // Back to a layout without the book pane, so the online command has to bring the pane up
    // itself.
    m_host.layout = 6;
    m_commands.ExecuteCommand(ID_ONLINE_BOOK);
    EXPECT_TRUE(books.online);
    EXPECT_EQ(books.switches, 1) << "the online source queries the position";
    EXPECT_EQ(m_host.layout, 8);
    EXPECT_EQ(Checked(m_commands, ID_ONLINE_BOOK), 1);
    EXPECT_EQ(Checked(m_commands, ID_BOOK_WINDOW), 0);
    // The other layout pair: from 5 the book pane comes up in layout 7, as it does in 8 from 6.
    m_host.layout = 5;
    EXPECT_EQ(Checked(m_commands, ID_ONLINE_BOOK), 0) << "current but not on screen";
    m_commands.ExecuteCommand(ID_ONLINE_BOOK);
    EXPECT_EQ(m_host.layout, 7);
    EXPECT_EQ(books.switches, 1) << "already current";
    m_host.layout = 5;
    m_commands.ExecuteCommand(ID_BOOK_WINDOW);
    // The plain book command leaves the online source as well as showing the pane.
    EXPECT_FALSE(books.online);
    EXPECT_EQ(m_host.layout, 7);
}

TEST_F(FrameCommandsTest, AboutNamesTheEngineAndTheBookOnlyWhenThereIsOne)
{
    m_commands.ExecuteCommand(ID_APP_ABOUT);
    ASSERT_EQ(m_host.dialogs.about.size(), 1u);
    EXPECT_EQ(m_host.dialogs.about[0].m_engineName, L"Fake Engine");
    EXPECT_EQ(m_host.dialogs.about[0].m_engineInfo, L"Ann\r\n\tBob\r\n\tCy");
    EXPECT_TRUE(m_host.dialogs.about[0].m_bookName.empty());
    EXPECT_TRUE(m_host.dialogs.about[0].m_bookInfo.empty());

    // The book is set with its mode off and must still be named: About depends on there being a
    // book, not on its use.
    Kernel().SetBook(std::make_shared<DescribedBook>(), kBookModeOff);
    const CAboutInfo info = m_commands.AboutInfo();
    EXPECT_EQ(info.m_bookName, L"Main Book");
    EXPECT_EQ(info.m_bookInfo, L"Ann\r\n\tBob\r\n\tCy");
    Kernel().SetBook(std::shared_ptr<COpeningBook>(), kBookModeOff);
}

TEST_F(FrameCommandsTest, MediaPlaysInAMediaLayoutAndDocumentsOpenInTheViewer)
{
    // The media layout follows from the current one: 10 leads to 12, and 6 leads to 3 below.
    m_host.layout = 10;
    m_commands.PlayMediaFile(L"/m/lesson.wma");
    EXPECT_EQ(m_host.layout, 12);
    m_host.layout = 6;
    // Capitals in the extension check that case does not matter: .NUT plays as a lesson and .KRHTM
    // goes to the document viewer.
    m_host.chosenMedia = L"/m/Lesson.NUT";
    m_commands.ExecuteCommand(ID_CHESS_MEDIA);
    EXPECT_EQ(m_host.layout, 3);
    m_host.chosenMedia = L"/m/Text.KRHTM";
    m_commands.ExecuteCommand(ID_CHESS_MEDIA);
    EXPECT_EQ(m_host.lessons, (std::vector<std::wstring>{L"/m/lesson.wma", L"/m/Lesson.NUT"}));
    EXPECT_EQ(m_host.documents, std::vector<std::wstring>{L"/m/Text.KRHTM"});

    m_host.mediaPlayer = false;
    EXPECT_FALSE(Enabled(m_commands, ID_CHESS_MEDIA));
    EXPECT_FALSE(Enabled(m_commands, ID_MEDIA_LAYOUT));
    // Called directly, past the disabled menu item. Without a player the file is refused with
    // string 328 and no lesson is added to the two before.
    m_commands.PlayMediaFile(L"/m/other.wma");
    EXPECT_EQ(m_host.errors, std::vector<std::wstring>{L"#328"});
    EXPECT_EQ(m_host.lessons.size(), 2u);
}

// A lesson handed over while the game holds changes asks once, before it
// plays; a Cancel keeps the game and opens nothing.
TEST_F(FrameCommandsTest, ALessonAsksOnceAboutAChangedGameBeforeItPlays)
{
    // Marks the state before 1.e4, so the move counts as an unsaved change.
    m_host.changes.MarkUnchanged(m_host.game);
    m_host.game.EnterMove(Move("e2e4"));
    m_host.keepGame = true;
    m_commands.PlayMediaFile(L"/m/lesson.wma");
    EXPECT_TRUE(m_host.lessons.empty());
    EXPECT_EQ(m_host.layout, 6) << "the layout stays";
    EXPECT_EQ(m_host.game.GetCurrentPly(), 1);

    m_host.keepGame = false;
    m_commands.PlayMediaFile(L"/m/lesson.wma");
    // One question in all: the fake refused the first attempt without counting it.
    EXPECT_EQ(m_host.saveQuestions, 1);
    EXPECT_EQ(m_host.lessons, std::vector<std::wstring>{L"/m/lesson.wma"});
    // Discarded: the lesson's own new game does not ask again.
    EXPECT_TRUE(m_host.ConfirmReplaceGame());
    EXPECT_EQ(m_host.saveQuestions, 1);
}

class FrameTrainingTest : public FrameCommandsTest {
protected:
    FrameTrainingTest()
    {
        // The list of formats outlives a single test, so it is emptied before registering and
        // again in the destructor.
        ClearFileFormats();
        RegisterFileFormats();
        // The process id keeps test programs running side by side out of each other's folder, and
        // a leftover folder of the same name is removed first.
        m_folder = fs::temp_directory_path() / ("talvorn-framecmd-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // The user's own, entered by nobody else: the progress is kept
        // beside the problems even when the tests run as root.
        fs::permissions(m_folder, fs::perms::owner_all);
        // Each stream is a temporary and closes at the end of its statement, so the files are
        // complete before a command opens them.
        std::ofstream(m_folder / "tactics.pgn") << "[White \"T1\"]\n\n1. e4 e5 2. Nf3 *\n\n"
                                                   "[White \"T2\"]\n\n1. d4 d5 *\n";
        std::ofstream(m_folder / "openings.pgn") << "[White \"O1\"]\n\n1. e4 c5 2. Nf3 d6 *\n\n"
                                                    "[White \"O2\"]\n\n1. d4 Nf6 2. c4 e6 3. Nc3 *\n";
        // The commands find their databases through these values. There is none for endgames,
        // which a test below relies on.
        m_registry.SetString(ProgramRegistryKey(), L"DefaultTraining", (m_folder / "tactics.pgn").wstring());
        m_registry.SetString(ProgramRegistryKey(), L"DefaultOpenings", (m_folder / "openings.pgn").wstring());
    }
    ~FrameTrainingTest() override
    {
        // The override applies to the whole process and would otherwise send later tests to a
        // deleted folder.
        SetProgramFolderOverride(L"");
        ClearFileFormats();
        fs::remove_all(m_folder);
    }
    fs::path m_folder;
};

TEST_F(FrameTrainingTest, AFinishedProblemOfTheSeriesAsksForTheNextOneOthersReturnToTheGame)
{
    // The user keeps a changed game: the series does not move on.
    m_host.keepGame = true;
    // The question about the changed game has to come before the database is opened, which the
    // busy count of 0 confirms.
    m_commands.ExecuteCommand(ID_TACTICS_TRAINING);
    EXPECT_TRUE(m_host.calls.empty());
    EXPECT_EQ(m_host.busy, 0) << "nothing read";
    m_host.keepGame = false;
    m_commands.ExecuteCommand(ID_TACTICS_TRAINING);
    ASSERT_EQ(m_host.calls.size(), 1u);
    EXPECT_TRUE(m_host.calls[0].resetAnalysis && m_host.calls[0].leaveMediaLayout);
    EXPECT_EQ(m_host.game.GetHeader().m_white, L"T1");
    EXPECT_TRUE(m_commands.IsTacticsSeries());
    EXPECT_EQ(m_host.busy, 1);

    // The solved problem's moves, as the session played them, are no unsaved work.
    const auto solve = [&] {
        CPosition position = m_host.game.GetCurrentPosition();
        std::vector<ChessMove> moves;
        // Any legal move will do, since the test sends the result command itself; the move only
        // has to change the game.
        ASSERT_GT(position.GetLegalMoves(moves), 0);
        m_host.game.EnterMove(moves.front());
        // Without a real change here, the count of zero save questions further down would prove
        // nothing.
        ASSERT_TRUE(m_host.changes.IsChanged(m_host.game));
    };
    solve();
    m_commands.ExecuteCommand(kShowTrainingResultCommand);
    ASSERT_EQ(m_prompt.asked.size(), 1u);
    EXPECT_EQ(m_prompt.asked[0], L"Problem solved. Anything else?");
    EXPECT_EQ(m_host.game.GetHeader().m_white, L"T2") << "Yes: the next problem";
    EXPECT_TRUE(m_commands.IsTacticsSeries());
    // Two more rounds after the first one make three results in a row, one more than the file has
    // problems.
    for (int solved = 1; solved < 3; ++solved) {
        solve();
        m_commands.ExecuteCommand(kShowTrainingResultCommand);
    }
    EXPECT_EQ(m_prompt.asked.size(), 3u);
    EXPECT_EQ(m_host.saveQuestions, 0) << "three problems solved in a row, not one question";
    // Moves of the user's own on a problem's game are work to save.
    solve();
    EXPECT_TRUE(m_host.ConfirmReplaceGame());
    EXPECT_EQ(m_host.saveQuestions, 1);

    // The user declines another problem, so the frame's own game is handed back: analysis is kept,
    // and nothing is copied or asked.
    m_prompt.anotherProblem = false;
    const size_t calls = m_host.calls.size();
    m_commands.ExecuteCommand(kShowTrainingResultCommand);
    ASSERT_EQ(m_host.calls.size(), calls + 1);
    EXPECT_TRUE(m_host.calls.back().ownGame);
    EXPECT_FALSE(m_host.calls.back().resetAnalysis);
    EXPECT_TRUE(m_host.calls.back().leaveMediaLayout);

    // A problem from a game file: no question, back to the frame's game.
    CGame problem;
    // Entered and taken back, the move stays in the tree ahead of the current ply when the
    // questions are collected.
    problem.EnterMove(Move("e2e4"));
    problem.GoBack();
    CTrainingQuestion::CollectFromGame(problem);
    // Set on the host directly and not by the training command, so the problem belongs to no
    // series and its result leads straight back.
    m_host.SetGame(problem, true, true);
    EXPECT_FALSE(m_commands.IsTacticsSeries());
    const size_t asked = m_prompt.asked.size();
    m_commands.ExecuteCommand(kShowTrainingResultCommand);
    EXPECT_EQ(m_prompt.asked.size(), asked) << "no series, no question";
    EXPECT_TRUE(m_host.calls.back().ownGame);
}

TEST_F(FrameTrainingTest, TrainingDatabasesThatAreNotThereLeaveTheGame)
{
    // The two commands fail in different ways: tactics has a path to a file that is not there,
    // endgames has no value at all.
    m_registry.SetString(ProgramRegistryKey(), L"DefaultTraining", (m_folder / "gone.pgn").wstring());
    m_commands.ExecuteCommand(ID_TACTICS_TRAINING);
    m_commands.ExecuteCommand(ID_ENDGAME_TRAINING);
    EXPECT_TRUE(m_host.calls.empty());
    // No registry value: no file name to report, the database is not installed.
    EXPECT_EQ(m_host.errors,
              (std::vector<std::wstring>{L"No " + (m_folder / "gone.pgn").wstring() + L".",
                                         L"#" + std::to_wstring(kStringTrainingNotInstalled)}));
    EXPECT_TRUE(m_host.dialogs.kinds.empty());
}

TEST_F(FrameTrainingTest, OpeningTrainingPlaysTheChosenGameFromItsLastMove)
{
    // No game is chosen yet, so the list of two games is shown and the choice is cancelled.
    m_commands.ExecuteCommand(ID_OPENING_TRAINING);
    EXPECT_EQ(m_host.dialogs.kinds, std::vector<TrainingKind>{TrainingKind::Opening});
    EXPECT_EQ(m_host.dialogs.games, 2);
    EXPECT_TRUE(m_host.calls.empty()) << "cancelled";

    // The line ends with Black, the engine, to move: the engine moves, its
    // clock running, and the user keeps White.
    m_engine.Command("go best f8b4");
    // The index counts from zero, so 1 is the second game, O2.
    m_host.dialogs.chosenGame = 1;
    m_commands.ExecuteCommand(ID_OPENING_TRAINING);
    ASSERT_EQ(m_host.calls.size(), 1u);
    EXPECT_TRUE(m_host.calls[0].resetAnalysis && m_host.calls[0].leaveMediaLayout);
    // 1.d4 Nf6 2.c4 e6 3.Nc3 is five plies, so Black is to move, and the scripted f8b4 is a legal
    // reply.
    EXPECT_EQ(m_host.game.GetCurrentPly(), 5);
    EXPECT_TRUE(m_host.game.IsAtLineEnd());
    EXPECT_NE(m_host.game.GetHeader().m_white, L"O2") << "the header is the user's against the engine";
    EXPECT_EQ(m_host.game.GetHeader().m_black, Kernel().GetEngineName());
    EXPECT_TRUE(m_clock.running);
    EXPECT_TRUE(m_board.may[0]);
    EXPECT_FALSE(m_board.may[1]);
    // The engine's move arrives as a message, so the queue has to be pumped. The loop gives up
    // after about 500 waits of 10 ms, five seconds.
    for (int i = 0; i < 500 && m_host.game.GetCurrentPly() < 6; ++i)
        m_queue.WaitAndPump(10ms);
    ASSERT_EQ(m_host.game.GetCurrentPly(), 6);
    EXPECT_EQ(m_host.game.GetHeader().m_black, Kernel().GetEngineName());

    m_commands.ExecuteCommand(ID_TRAINING_STATISTICS);
    EXPECT_EQ(m_host.dialogs.statistics, 1);
}

TEST_F(FrameTrainingTest, TheShippedDatabasesReachTheTrainingChoiceAndAProblemWithTheTutorsReplies)
{
#ifndef TRAINING_FOLDER
    GTEST_SKIP() << "the build makes no training databases without its tools";
#else
    const fs::path shipped = TRAINING_FOLDER;
    if (!fs::exists(shipped / "Tactics.pgn")) GTEST_SKIP() << "no training databases in " << shipped;
    // A program folder of our own, so the progress file lands in it.
    fs::create_directories(m_folder / "Training");
    fs::permissions(m_folder / "Training", fs::perms::owner_all);
    for (const char* name : {"Tactics.pgn", "Endgames.pgn", "Openings.pgn"})
        fs::copy_file(shipped / name, m_folder / "Training" / name);
    SetProgramFolderOverride(m_folder.wstring());
    // These paths are relative, so they depend on the program folder set just above.
    m_registry.SetString(ProgramRegistryKey(), L"DefaultTraining", L"Training/Tactics.pgn");
    m_registry.SetString(ProgramRegistryKey(), L"DefaultEndgames", L"Training/Endgames.pgn");
    m_registry.SetString(ProgramRegistryKey(), L"DefaultOpenings", L"Training/Openings.pgn");

    m_host.dialogs.chosenGame = 0;
    m_commands.ExecuteCommand(ID_ENDGAME_TRAINING);
    EXPECT_EQ(m_host.dialogs.kinds, std::vector<TrainingKind>{TrainingKind::Endgame});
    // The exact number of games in Endgames.pgn; it has to change together with that file.
    EXPECT_EQ(m_host.dialogs.games, 14);
    ASSERT_EQ(m_host.calls.size(), 1u);
    EXPECT_EQ(m_host.game.GetCurrentPosition(), CPosition(L"8/8/8/4k3/8/8/8/3QK3 w - - 0 1"));

    m_commands.ExecuteCommand(ID_OPENING_TRAINING);
    EXPECT_GT(m_host.dialogs.games, 1000);
    ASSERT_EQ(m_host.calls.size(), 2u);
    EXPECT_GT(m_host.game.GetCurrentPly(), 0);
    EXPECT_TRUE(m_host.game.IsAtLineEnd());

    m_commands.ExecuteCommand(ID_TACTICS_TRAINING);
    // The message is built only when the check fails, and then there is a first error to show.
    EXPECT_TRUE(m_host.errors.empty()) << WideToUtf8(m_host.errors.front());
    ASSERT_TRUE(HasTrainingQuestions(m_host.game, true));
    EXPECT_EQ(m_host.game.GetHeader().m_white, L"Back rank");
    EXPECT_TRUE(m_commands.IsTacticsSeries());

    // The session gets a game of its own to play on, apart from the host's.
    CGame board;
    m_training.StartSession(m_host.game, board);
    // a1a7 brings a tutor request with empty text, and a1a8 the comment from the database; the
    // order of the two texts shows which move drew which.
    m_training.OnTrainingMove(Move("a1a7"));
    m_training.OnTrainingMove(Move("a1a8"));
    EXPECT_EQ(m_prompt.tutor, (std::vector<std::wstring>{L"", L"Right: the back rank had no guard."}));
#endif
}

} // namespace

TEST(LessonFiles, ALessonIsKnownByItsExtension)
{
    // Case does not matter, and only the last extension counts: the dot in the folder name a.b is
    // ignored.
    for (const wchar_t* lesson : {L"/l/Lesson.wma", L"/l/a.b/LESSON.WMA", L"/l/x.nut"})
        EXPECT_TRUE(IsLessonFileName(lesson)) << lesson;
    // These come close without matching: .wma on a folder, a name without a dot, and a longer
    // extension that merely begins with wma.
    for (const wchar_t* other : {L"/l/games.pgn", L"/l/doc.krhtm", L"/l.wma/file", L"/l/wma", L"/l/x.wmav"})
        EXPECT_FALSE(IsLessonFileName(other)) << other;
}
