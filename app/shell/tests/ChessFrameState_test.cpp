#include "app/shell/ChessFrame.h"
#include "app/shell/StatusWord.h"
#include "app/shell/tests/BoardDrag.h"

#include "TalvornResources.h"
#include "core/pgn/PgnGame.h"
#include "core/util/SettingsFile.h"
#include "databases/FileFormats.h"
#include "platform/File.h"
#include "platform/WriteFailure.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"
#include "views/ui/BoardWnd.h"
#include "widgets/ui/MessageBox.h"

#include <wx/evtloop.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace talvorn;
using talvorn::testing::PumpUntil;

namespace {

namespace fs = std::filesystem;

constexpr int kE2 = 4 * 8 + 1, kE4 = 4 * 8 + 3, kE7 = 4 * 8 + 6, kE5 = 4 * 8 + 4;

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The frame as the program runs it: its backup and its settings file in a
// folder of the test's, started anew (a restart) from what the files hold.
class ChessFrameStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        // The frame's timers run on an active event loop.
        m_loop = std::make_unique<wxGUIEventLoop>();
        m_active = std::make_unique<wxEventLoopActivator>(m_loop.get());
        RegisterFileFormats();
        m_chain.Add(&resources::Talvorn());
        m_folder = fs::temp_directory_path() / ("talvorn-frame-state-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        Kill();
        fs::remove_all(m_folder);
        ClearFileFormats();
    }
    // A start: the settings file read, the frame made and its documents loaded.
    void Start()
    {
        m_settings = std::make_unique<CSettingsStore>();
        if (fs::exists(m_folder / "kr.cfg")) {
            CFile file;
            file.Open((m_folder / "kr.cfg").wstring(), CFile::modeRead);
            m_settings->Load(file);
        }
        m_frame = new CChessFrame(*m_settings, m_chain);
        m_frame->m_dataFolder = m_folder.wstring();
        m_frame->m_saveSettingsFile = [this] { return SaveSettingsInto(m_folder.wstring(), *m_settings); };
        m_frame->Show();
        m_frame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            event.Skip();
            if (event.GetEventObject() == m_frame) m_frame = nullptr;
        });
        talvorn::testing::PumpPending();
        m_frame->LoadDocuments();
        talvorn::testing::PumpPending();
    }
    // The process ends without closing: what is on disk is what the frame
    // wrote as it went.
    void Kill()
    {
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
        m_frame = nullptr;
    }
    void Drag(int from, int to) { talvorn::testing::DragOnBoard(*m_frame->PaneAs<CBoardWnd>(Pane::Board), from, to); }
    // The few words over the window's corner, on one line; empty when none
    // are shown.
    std::string StatusWord() const
    {
        const wxWindow* label = wxWindow::FindWindowByName(kStatusWordName, m_frame);
        if (label == nullptr || !label->IsShown()) return {};
        std::string text = label->GetLabel().ToStdString();
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    }
    bool BackupHolds(const std::string& text)
    {
        return PumpUntil([&] { return Bytes(m_folder / "autosave.pgn").find(text) != std::string::npos; },
                         std::chrono::seconds(20));
    }
    // What the settings file holds; nothing before its first write, which
    // comes from the writer thread a moment after the first change.
    CSettingsStore StoredSettings()
    {
        CSettingsStore stored;
        if (!fs::exists(m_folder / "kr.cfg")) return stored;
        CFile file;
        file.Open((m_folder / "kr.cfg").wstring(), CFile::modeRead);
        stored.Load(file);
        return stored;
    }

    std::unique_ptr<wxGUIEventLoop> m_loop;
    std::unique_ptr<wxEventLoopActivator> m_active;
    CResourceChain m_chain;
    std::unique_ptr<CSettingsStore> m_settings;
    CChessFrame* m_frame = nullptr;
    fs::path m_folder;
};

// Each move reaches the backup and each changed setting the settings file
// while the program runs; a disk that is full is said once, and the files
// are written again once there is room.
TEST_F(ChessFrameStateTest, TheBackupAndTheSettingsAreWrittenAsPlayGoesOn)
{
    Start();
    Drag(kE2, kE4);
    ASSERT_TRUE(BackupHolds("1.e4")) << Bytes(m_folder / "autosave.pgn");
    CGame backup;
    const CBackupFacts facts = LoadAutosave(backup, CSettingsStore(), m_folder.wstring());
    EXPECT_TRUE(facts.m_changed);
    EXPECT_EQ(facts.m_moveOrdinal, 1);
    EXPECT_EQ(backup.GetMainLine().GetSize(), 1);

    m_frame->Commands().ExecuteCommand(ID_BIG_BOARD);
    const int layout = m_frame->GetLayout();
    EXPECT_TRUE(PumpUntil([&] { return StoredSettings().GetInt(kLayoutKey, 0) == layout; }, std::chrono::seconds(20)));

    {
        talvorn::testing::CScriptedDialogs dialogs;
        dialogs.Expect("the backup could not be written", wxID_OK);
        ScopedWriteFailure full(0);
        Drag(kE7, kE5);
        EXPECT_TRUE(PumpUntil([&] { return !dialogs.Shown().empty(); }, std::chrono::seconds(20)));
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_NE(dialogs.Shown()[0].m_message.find("No space left on device"), wxString::npos)
            << dialogs.Shown()[0].m_message;
        EXPECT_NE(Bytes(m_folder / "autosave.pgn").find("1.e4"), std::string::npos) << "the old backup is whole";
    }
    Drag(kE2 + 8, kE4 + 8); // f2-f4
    EXPECT_TRUE(BackupHolds("2.f4"));
}

// A game loaded from a database comes back after a kill as that game: Replace
// Game writes over it, and it is asked about only when it was changed; Save
// then replaces it rather than adding a copy. A file another program rewrote
// meanwhile no longer names it.
TEST_F(ChessFrameStateTest, ARestartedGameIsTheDatabaseGameItWas)
{
    const fs::path games = m_folder / "games.pgn";
    std::ofstream(games) << "[White \"First\"]\n\n1. d4 d5 *\n\n[White \"Second\"]\n\n1. c4 *\n\n"
                            "[White \"Third\"]\n\n1. Nf3 *\n\n";
    {
        CSettingsStore first;
        first.SetString(kLastDbKey, games.wstring());
        SaveSettingsInto(m_folder.wstring(), first);
    }
    Start();
    m_frame->m_gamesDialog = [](CGamesDialogState& state) {
        state.m_gameNumber = 1;
        return GamesDialogResult::Chosen;
    };
    m_frame->Commands().ExecuteCommand(ID_LOAD_GAME);
    ASSERT_EQ(m_frame->GetGame().GetHeader().m_white, L"Second");
    ASSERT_TRUE(BackupHolds("game=1 "));
    Kill();

    Start();
    EXPECT_EQ(m_frame->GetGame().GetHeader().m_white, L"Second");
    EXPECT_EQ(m_frame->Database().GetGameNumber(), 1);
    EXPECT_FALSE(m_frame->IsGameChanged());
    EXPECT_TRUE(IsCommandEnabled(m_frame->Commands(), ID_REPLACE_GAME));
    CGame& game = m_frame->GetGame();
    game.GoToNode(game.GetMainLine(), game.GetMainLine().GetSize());
    Drag(kE7, kE5);
    ASSERT_TRUE(BackupHolds("changed=1"));
    Kill();

    Start();
    EXPECT_EQ(m_frame->Database().GetGameNumber(), 1);
    EXPECT_TRUE(m_frame->IsGameChanged());
    {
        talvorn::testing::CScriptedDialogs dialogs;
        dialogs.Expect("save the changes", wxID_YES);
        m_frame->Commands().ExecuteCommand(ID_NEW_GAME);
        EXPECT_EQ(dialogs.Shown().size(), 1u);
    }
    CGameDatabase* database = m_frame->Database().GetCurrentDatabase();
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->GetGameCount(), 3) << "replaced, not added";
    CGame saved;
    database->ReadGame(saved, 1);
    EXPECT_EQ(saved.GetHeader().m_white, L"Second");
    EXPECT_EQ(saved.GetMainLine().GetSize(), 2);

    // Another program puts other games first while the program is down.
    m_frame->m_gamesDialog = [](CGamesDialogState& state) {
        state.m_gameNumber = 2;
        return GamesDialogResult::Chosen;
    };
    m_frame->Commands().ExecuteCommand(ID_LOAD_GAME);
    ASSERT_TRUE(BackupHolds("game=2 "));
    Kill();
    std::ofstream(games) << "[White \"Other\"]\n\n1. e4 *\n\n[White \"Third\"]\n\n1. Nf3 *\n\n"
                            "[White \"First\"]\n\n1. d4 d5 *\n\n";
    fs::remove(m_folder / "games.pgi");
    Start();
    EXPECT_EQ(m_frame->GetGame().GetHeader().m_white, L"Third");
    EXPECT_EQ(m_frame->Database().GetGameNumber(), -1);
}

// The end of the session (SIGTERM, SIGHUP) writes at once what a kill would
// lose, cancels whatever dialog or question is open, innermost first, and
// closes the window as Exit does: here a question of the toolkit's over the
// games list of a file handed to the program.
TEST_F(ChessFrameStateTest, TheSessionsEndCancelsTheOpenDialogsAndCloses)
{
    Start();
    Drag(kE2, kE4);
    std::ofstream(m_folder / "club.pgn") << "[White \"Novak, David\"]\n\n1. d4 *\n";
    talvorn::testing::CScriptedDialogs dialogs;
    int questionAnswer = 0;
    bool backupBeforeTheAnswer = false;
    dialogs.Expect("the games list", [&](wxDialog&) {
        // Runs in the list's loop, once it is on screen.
        m_frame->CallAfter([&] {
            m_frame->GetMessageTarget().PostMessage(WM_FRAME_END_SESSION);
            const auto question = MakeMessageDialog(m_frame, "Save changes?", "Talvorn", wxYES_NO | wxCANCEL);
            questionAnswer = question->ShowModal();
            // Written before the question went: a kill then loses nothing.
            backupBeforeTheAnswer = Bytes(m_folder / "autosave.pgn").find("1.e4") != std::string::npos;
        });
        return talvorn::testing::CScriptedDialogs::kRunOnScreen;
    });
    dialogs.Expect("the question over the list", talvorn::testing::CScriptedDialogs::kRunOnScreen);
    m_frame->OpenFile((m_folder / "club.pgn").wstring());
    EXPECT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_EQ(questionAnswer, wxID_CANCEL);
    EXPECT_TRUE(backupBeforeTheAnswer);
    EXPECT_TRUE(PumpUntil([&] { return m_frame == nullptr; }, std::chrono::seconds(20)));
    EXPECT_GT(StoredSettings().GetInt(kFrameClientWidthKey, 0), 0);
    EXPECT_NE(Bytes(m_folder / "autosave.pgn").find("1.e4"), std::string::npos);
}

// A restart restores the header the backup holds: a White the user typed
// over the engine's name stays, and nothing counts as changed.
TEST_F(ChessFrameStateTest, ARestartRestoresTheHeaderTheBackupHolds)
{
    Start();
    Drag(kE2, kE4);
    CGameHeader header = m_frame->GetGame().GetHeader();
    header.m_white = L"Ana Lopez";
    header.m_black = m_frame->GetGameController().GetUserName();
    m_frame->GetGame().SetHeader(header);
    ASSERT_TRUE(BackupHolds("Ana Lopez"));
    Kill();
    Start();
    EXPECT_EQ(m_frame->GetGame().GetHeader().m_white, L"Ana Lopez");
    EXPECT_EQ(m_frame->GetGame().GetHeader().m_black, header.m_black);
    // The program ended without closing: the restored game is said to be.
    EXPECT_EQ(StatusWord(), "The game on the board was restored after the program ended unexpectedly");
    // Closed as Exit closes it, the next start has nothing to say.
    m_frame->Close(true);
    ASSERT_TRUE(PumpUntil([&] { return m_frame == nullptr; }, std::chrono::seconds(20)));
    Start();
    EXPECT_EQ(m_frame->GetGame().GetHeader().m_white, L"Ana Lopez");
    EXPECT_EQ(StatusWord(), "");
}

// The window's inner size is what is stored and given back: a start and a
// close without a touch leave it as it was. An outer size an earlier version
// stored is read once.
TEST_F(ChessFrameStateTest, AStartAndACloseLeaveTheStoredSizeAsItWas)
{
    {
        CSettingsStore stored;
        stored.SetInt(kFrameClientWidthKey, 500);
        stored.SetInt(kFrameClientHeightKey, 600);
        SaveSettingsInto(m_folder.wstring(), stored);
    }
    for (int start = 0; start < 2; ++start) {
        Start();
        m_frame->Close();
        talvorn::testing::PumpPending();
        const CSettingsStore stored = StoredSettings();
        EXPECT_EQ(stored.GetInt(kFrameClientWidthKey, 0), 500);
        EXPECT_EQ(stored.GetInt(kFrameClientHeightKey, 0), 600);
    }
}

} // namespace
