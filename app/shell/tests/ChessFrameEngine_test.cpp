/*
 * Plays against a loaded engine library in a whole frame, using mouse drags, menu commands and a
 * scripted dialog, and checks the game, header, clock and board that result. The fixture gives
 * each test a new frame over its own registry, settings and resource chain, and skips the test
 * when the library is not there. The engine answers in its own time, so tests pump events until a
 * ply is reached instead of looking straight after a move.
 */
#include "app/shell/ChessFrame.h"
#include "app/shell/tests/BoardDrag.h"
#include "app/shell/tests/MenuDialogs.h"

#include "TalvornResources.h"
#include "databases/FileFormats.h"
#include "dialogs/ui/TutorDialog.h"
#include "engineplay/AIMode.h"
#include "platform/ui/CommandIds.h"
#include "views/ui/BoardWnd.h"
#include "views/ui/WinClock.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include <wx/menu.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#ifndef QUENDRA13_PATH
// Lets the file compile when the build passes no path.
#define QUENDRA13_PATH ""
#endif
// Two macros are needed because ## stops its operand from being expanded. The outer one expands
// the path first, and the inner one then puts the L before the finished literal; called directly,
// the inner one would make the single name LQUENDRA13_PATH.
#define QUENDRA13_W_(path) L##path
#define QUENDRA13_W(path) QUENDRA13_W_(path)

using namespace talvorn;
using talvorn::testing::PumpUntil;

namespace {

// A square is file * 8 + rank, both counted from 0. The e-file is 4, so e2 is 4 * 8 + 1 = 33 and
// e4 is 35.
constexpr int e2 = 4 * 8 + 1, e4 = 4 * 8 + 3, e7 = 4 * 8 + 6, e5 = 4 * 8 + 4;

// The frame with the built engine library installed as the default engine,
// playing at a fraction of a second a move.
class ChessFrameEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        if (std::string(QUENDRA13_PATH).empty() || !std::filesystem::exists(QUENDRA13_PATH))
            GTEST_SKIP() << "libQuendra13.so is not built (target Quendra13): no engine to play against";
        // The default value of Engines4 names the engine to use, and the subkey of that name holds
        // the library's path as its own default value. The two names must match.
        m_registry.LoadFromText(std::string("[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4]\n@=\"Quendra 13\"\n"
                                            "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4\\Quendra 13]\n@=\"") +
                                QUENDRA13_PATH + "\"\n");
        // The level is stored before the frame is made and ApplySettings runs, so the first search
        // already uses it.
        const std::vector<uint8_t> level = CAIMode::MoveTime(300).ToBlob();
        m_settings.SetBlob(L"AIKernel:AIMode", level.data(), level.size());
        m_chain.Add(&resources::Talvorn());
        // The frame's texts come from the program's chain, as in the program.
        static const bool programTexts = (CResourceChain::Program().Add(&resources::Talvorn()), true);
        (void)programTexts;
        m_frame = new CChessFrame(m_settings, m_chain, m_registry);
        m_frame->SetClientSize(240, 320);
        m_frame->Show();
        m_frame->ApplySettings();
        talvorn::testing::PumpPending();
    }
    void TearDown() override
    {
        // The frame is null when SetUp skipped. Destroy puts the deletion of a top-level window
        // off, so events are pumped afterwards to let it happen.
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
    }
    // A drag of the mouse from one square to another on the frame's board.
    void Drag(int from, int to) { talvorn::testing::DragOnBoard(*m_frame->PaneAs<CBoardWnd>(Pane::Board), from, to); }
    // Gives false if the ply is not reached within ten seconds. The test is >= because more than
    // one ply may be played between two looks at the game.
    bool PlyReached(int ply)
    {
        return PumpUntil([&] { return m_frame->GetGame().GetCurrentPly() >= ply; }, std::chrono::seconds(10));
    }

    // The frame is constructed on these three objects, so they are members of the fixture: they go
    // only after TearDown has destroyed the frame.
    CRegistry m_registry;
    CSettingsStore m_settings;
    CResourceChain m_chain;
    CChessFrame* m_frame = nullptr;
};

TEST_F(ChessFrameEngineTest, TheEngineAnswersTheUsersDragInTheFramesGame)
{
    CAIKernel& kernel = m_frame->GetGameController().GetKernel();
    ASSERT_TRUE(kernel.GetEngine().IsLoaded());
    EXPECT_TRUE(kernel.IsEngineOn());
    Drag(e2, e4);
    // Ply 1 is the user's move and ply 2 the engine's.
    ASSERT_TRUE(PlyReached(2)) << "no answer from the engine";
    CGame& game = m_frame->GetGame();
    EXPECT_EQ(game.GetMoveAt(0).GetMove(), ChessMove(e2, e4));
    // The engine's choice is not known beforehand, so its reply is only checked for being legal,
    // on a separate position in which 1.e4 alone was played.
    CPosition afterE4;
    afterE4.SetStartPosition();
    CMoveUndo undo;
    afterE4.MakeMove(ChessMove(e2, e4), undo);
    EXPECT_TRUE(afterE4.IsLegalMove(game.GetMoveAt(1).GetMove()));
    // A game against the engine: the user has White, the engine's name is
    // Black's, the clock runs, and the engine's side is not the user's.
    EXPECT_EQ(game.Header().m_black, kernel.GetEngineName());
    EXPECT_FALSE(game.Header().m_white.empty());
    EXPECT_TRUE(m_frame->PaneAs<CWinClock>(Pane::Clock)->IsRunning());
    // The argument is the side: 0 is White, the user's here, and 1 is Black, the engine's.
    EXPECT_TRUE(m_frame->PaneAs<CBoardWnd>(Pane::Board)->MayMove(0));
    EXPECT_FALSE(m_frame->PaneAs<CBoardWnd>(Pane::Board)->MayMove(1));
    talvorn::testing::SaveScreenshot(*m_frame, "frame-engine-answer");
}

TEST_F(ChessFrameEngineTest, TheEnginesNameInTheHeaderIsNoChangeOfTheUsers)
{
    // The first start: the engine loads after the game and writes its name
    // into the header; replacing that game must not ask about changes.
    ASSERT_TRUE(m_frame->GetGameController().GetKernel().GetEngine().IsLoaded());
    EXPECT_FALSE(m_frame->IsGameChanged());
    m_frame->ApplySettings();
    EXPECT_FALSE(m_frame->IsGameChanged()) << "the options' OK";
    Drag(e2, e4);
    ASSERT_TRUE(PlyReached(2)) << "no answer from the engine";
    // Applying the settings again must not clear the mark that the moves have set.
    m_frame->ApplySettings();
    EXPECT_TRUE(m_frame->IsGameChanged()) << "moves played stay a change";
}

TEST_F(ChessFrameEngineTest, AStoredEngineThatIsGoneLeavesTheInstalledDefault)
{
    // Name and path both point to nothing, so only the engine from the registry can be loaded. The
    // path is compared below because IsLoaded alone would not tell which engine it is.
    m_settings.SetString(L"AIKernel:EngineName", L"Gone");
    m_settings.SetString(L"AIKernel:EnginePath", L"/nonexistent/libGone.so");
    m_frame->ApplySettings();
    CAIKernel& kernel = m_frame->GetGameController().GetKernel();
    ASSERT_TRUE(kernel.GetEngine().IsLoaded());
    EXPECT_EQ(kernel.GetEngine().GetPath(), QUENDRA13_W(QUENDRA13_PATH));
    EXPECT_TRUE(kernel.IsEngineOn());
}

TEST_F(ChessFrameEngineTest, SwitchedOffTheUserMovesBothColoursAndMoveNowLetsTheEngineMove)
{
    m_frame->Commands().ExecuteCommand(ID_SWITCH_OFF_ENGINE);
    CAIKernel& kernel = m_frame->GetGameController().GetKernel();
    EXPECT_FALSE(kernel.IsEngineOn());
    Drag(e2, e4);
    Drag(e7, e5);
    CGame& game = m_frame->GetGame();
    // No pumping is needed here: the drag's events are processed before Drag returns.
    EXPECT_EQ(game.GetCurrentPly(), 2);
    // This wait is meant to run out. Its 500 ms are longer than the level's MoveTime(300), so an
    // engine that was still playing would have had time to move.
    EXPECT_FALSE(PumpUntil([&] { return game.GetCurrentPly() > 2; }, std::chrono::milliseconds(500)));
    EXPECT_FALSE(m_frame->PaneAs<CWinClock>(Pane::Clock)->IsRunning());

    // "Move!" through the frame's command routing: the engine takes White.
    m_frame->GetMessageTarget().PostMessage(kFrameCommandMessage, ID_MOVE_NOW);
    ASSERT_TRUE(PlyReached(3)) << "no move from the engine";
    EXPECT_TRUE(kernel.IsEngineOn());
    EXPECT_EQ(game.Header().m_white, kernel.GetEngineName());
    // The sides are now the other way round from a new game: White belongs to the engine and Black
    // to the user.
    EXPECT_FALSE(m_frame->PaneAs<CBoardWnd>(Pane::Board)->MayMove(0));
    EXPECT_TRUE(m_frame->PaneAs<CBoardWnd>(Pane::Board)->MayMove(1));
}

// Menu items carry toolkit ids, so the program's command number is translated first. The result is
// null when the bar has no such item.
wxMenuItem* FindCommandItem(CChessFrame& frame, unsigned command)
{
    return frame.GetMenuBar()->FindItem(WxIdFromCommand(command));
}

// Goes through 3 engine states times 13 layouts, 39 combinations, and opens the bar's menus in
// each.
TEST_F(ChessFrameEngineTest, EveryMenuOpensInEveryEngineStateAndLayoutWithoutAnAssertion)
{
    CAIKernel& kernel = m_frame->GetGameController().GetKernel();
    ASSERT_TRUE(kernel.GetEngine().IsLoaded());
    wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // Looked up once and used to the end, so the test relies on the menu bar keeping this item
    // through the layout changes.
    wxMenuItem* engineSwitch = FindCommandItem(*m_frame, ID_SWITCH_OFF_ENGINE);
    ASSERT_NE(engineSwitch, nullptr);
    enum class EngineState { On, Off, Analysing };
    for (const EngineState state : {EngineState::On, EngineState::Off, EngineState::Analysing}) {
        // Analysing counts as on here; the analysis itself is started separately below.
        m_frame->GetGameController().SetEngineOn(state != EngineState::Off);
        // The frame has no Analyse command yet: the kernel analyses directly.
        if (state == EngineState::Analysing) kernel.SetAnalysis(true);
        for (int layout : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
            // Adds state and layout to a failure's message, since the loops would otherwise not
            // show which combination failed.
            SCOPED_TRACE(::testing::Message() << "engine state " << static_cast<int>(state) << ", layout " << layout);
            m_frame->SetLayout(layout);
            for (size_t i = 0; i < bar->GetMenuCount(); ++i)
                talvorn::testing::OpenEveryMenu(*m_frame, *bar->GetMenu(i));
            talvorn::testing::PumpPending();
        }
        // The engine switch says what choosing it does.
        EXPECT_EQ(engineSwitch->GetItemLabelText(),
                  kernel.IsEngineOn() ? wxString("Switch off Engine") : wxString("Switch on Engine"));
        // Ends the analysis before the switch itself is tested below.
        if (state == EngineState::Analysing) kernel.SetAnalysis(false);
    }
    // Ctrl+M's command switches, and the Edit menu follows.
    m_frame->GetGameController().SetEngineOn(true);
    // The engine was just set on, so a single command must leave it off.
    m_frame->Commands().ExecuteCommand(ID_SWITCH_OFF_ENGINE);
    EXPECT_FALSE(kernel.IsEngineOn());
    // The menu is opened before its label is read, as the text is expected to follow the engine's
    // state at that point.
    talvorn::testing::OpenEveryMenu(*m_frame, *bar->GetMenu(static_cast<size_t>(bar->FindMenu("Edit"))));
    EXPECT_EQ(engineSwitch->GetItemLabelText(), wxString("Switch on Engine"));
}

TEST_F(ChessFrameEngineTest, AConfirmedCoachAlertTakesTheMoveBackAndMarksTheRefutation)
{
    CAIKernel& kernel = m_frame->GetGameController().GetKernel();
    // Without pondering the engine does not think in the user's time, so the thinking state
    // checked below belongs to its reply to 1.e4.
    kernel.SetPonder(false);
    kernel.SetCoachEnabled(true);
    Drag(e2, e4);
    // The alert of the search answering 1.e4, as the engine's worker posts
    // it; the remark is answered OK with the coach's box cleared.
    ASSERT_EQ(kernel.GetState(), CAIKernel::kThinking);
    // The answer has to be in place before the alert is posted: the remark is modal and would
    // otherwise wait for a user.
    talvorn::testing::CScriptedDialogs dialogs;
    wxString remarkText;
    dialogs.Expect("the coach's remark", [&](wxDialog& dialog) {
        auto* box = dynamic_cast<wxCheckBox*>(dialog.FindWindow(kCoachWatchingCheckBox));
        auto* text = dynamic_cast<wxStaticText*>(dialog.FindWindow(kTutorTextStatic));
        // A dialog without the expected controls ends with wxID_NONE instead of a null pointer
        // being used.
        if (box == nullptr || text == nullptr) return int(wxID_NONE);
        remarkText = text->GetLabel();
        box->SetValue(false);
        // Sends the click as a button event, so the dialog's own OK handling runs and sets the
        // return code that is handed back.
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog.GetEventHandler()->ProcessEvent(ok);
        return dialog.GetReturnCode();
    });
    // The test supplies the refutation itself, so the result does not depend on what the engine
    // finds.
    const ChessMove refutation(e7, e5);
    m_frame->GetGameController().PostCoachAlert(refutation);
    // Ply 0 means that 1.e4 has been taken back.
    ASSERT_TRUE(PumpUntil([&] { return m_frame->GetGame().GetCurrentPly() == 0; }, std::chrono::seconds(5)));
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_TRUE(remarkText.Contains("1.e4")) << remarkText;
    // The box cleared in the dialog must have reached the kernel.
    EXPECT_FALSE(kernel.GetBlunderAlert().IsEnabled());
    const CBoardMarks& marks = m_frame->PaneAs<CBoardWnd>(Pane::Board)->Marks();
    // The arrow may come later than the take-back, so it is waited for separately.
    ASSERT_TRUE(PumpUntil([&] { return marks.m_arrowCount == 1; }));
    EXPECT_EQ(marks.m_arrowColours[0], 0x0000FFu);
}

} // namespace

namespace {

// A game of a database played on against the engine keeps its players:
// "Move!" plays the engine's move and nothing else, and Replace Game writes
// the names the game had.
TEST_F(ChessFrameEngineTest, AStoredGameKeepsItsPlayersThroughMoveNowAndReplaceGame)
{
    // The process id keeps test runs at the same time out of each other's folder; remove_all
    // clears what an earlier process with the same id may have left.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("talvorn-frame-stored-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    RegisterFileFormats();
    const std::filesystem::path stored = folder / "club.pgn";
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // database opens it.
    std::ofstream(stored) << "[Event \"Club Championship\"]\n[White \"Novak, David\"]\n[Black \"Lindqvist, Greta\"]\n"
                             "[Result \"*\"]\n\n1. e4 e5 *\n";
    CFrameDatabase& database = m_frame->Database();
    database.SetCurrentDatabase(stored.wstring(), false);
    database.LoadDatabaseGame(stored.wstring(), 0, 2);
    CGame& game = m_frame->GetGame();
    ASSERT_EQ(game.GetCurrentPly(), 2);
    // A copy, not a reference: it must keep the old names while the game goes on.
    const CGameHeader before = game.GetHeader();
    ASSERT_EQ(before.m_white, L"Novak, David");

    // Move! with White to move: the engine plays White's move.
    m_frame->Commands().ExecuteCommand(ID_MOVE_NOW);
    ASSERT_TRUE(PlyReached(3)) << "no move from the engine";
    EXPECT_EQ(game.GetHeader(), before);
    // The user plays on for Black, and the engine answers.
    ASSERT_TRUE(m_frame->GetGameController().OnUserMoveEntered(ChessMove(6 * 8 + 7, 5 * 8 + 5))); // g8f6
    // Two plies were loaded, the engine made the third, Nf6 is the fourth and the engine's answer
    // the fifth.
    ASSERT_TRUE(PlyReached(5)) << "no answer from the engine";
    EXPECT_EQ(game.GetHeader(), before);
    // Stops the engine so that it adds no move while the game is being written.
    m_frame->GetGameController().GetKernel().StopEngine();

    m_frame->Commands().ExecuteCommand(ID_REPLACE_GAME);
    std::ifstream in(stored);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("[White \"Novak, David\"]"), std::string::npos) << text;
    EXPECT_NE(text.find("[Black \"Lindqvist, Greta\"]"), std::string::npos) << text;
    EXPECT_EQ(text.find("Quendra"), std::string::npos) << text;
    // The file did not hold this move at first, so finding it shows that the game was really
    // written again and the name checks did not just read the old text.
    EXPECT_NE(text.find("Nf6"), std::string::npos) << "the game was replaced: " << text;
    std::filesystem::remove_all(folder);
    ClearFileFormats();
}

} // namespace
