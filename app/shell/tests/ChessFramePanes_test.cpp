// The frame's pane table and command route with a pane of the test's own:
// one row in a copy of the program's table puts it in the media pane's place;
// and the media pane itself playing a lesson through the player plug-in.
#include "app/shell/ChessFrame.h"

#include "app/FrameDatabase.h"
#include "app/ShellRegistration.h"
#include "databases/FileFormats.h"
#include "databases/archive/ArchiveWriter.h"
#include "dialogs/ui/ChessTextDialog.h"
#include "dialogs/ui/DBDialog.h"
#include "mediaplayer/lesson/LessonWriter.h"
#include "platform/ui/testing/ScriptedDialogs.h"
#include "widgets/ui/HeaderDialog.h"
#include "widgets/ui/PasswordDialog.h"
#include "widgets/ui/ProgressDialog.h"
#include "platform/com/ComRuntime.h"
#include "platform/Utf8.h"
#include "views/media/LessonScriptMaker.h"
#include "views/ui/MediaWnd.h"
#include "widgets/ui/ContextMenu.h"
#include "widgets/ui/ImageToolBar.h"
#include "widgets/ui/StaticEx.h"

#include "TalvornResources.h"
#include "core/tests/GameTestHelpers.h"
#include "views/ui/BoardWnd.h"
#include "views/ui/EcoStatusBar.h"
#include "views/ui/EngineWnd.h"
#include "views/ui/SmartInfoPanel.h"
#include "views/ui/NotationWindow.h"
#include "views/ui/WinClock.h"
#include "widgets/ui/PaneWindow.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/testing/GuiTest.h"

#include <wx/dialog.h>
#include <wx/slider.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace talvorn;

namespace {

constexpr const wchar_t* kVolumeKey = L"MediaTest:Volume";

// Takes Change Side for itself (and says it is off), keeps one setting, and
// holds a child window that can have the focus.
class MediaTestPane : public CPaneWindow {
public:
    MediaTestPane(wxWindow* parent, wxWindowID id) : CPaneWindow(parent, id)
    {
        m_commands.OnCommand(ID_CHANGE_SIDE, [this](unsigned) { ++m_flips; });
        m_commands.OnUpdate(ID_CHANGE_SIDE, [](CCmdUI& ui) { ui.Enable(false); });
        m_commands.OnUpdate(ID_LOAD_GAME, [](CCmdUI& ui) { ui.Enable(true); });
        m_child = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxSize(10, 10));
    }
    // Notes what it was handed and whether the board (attach order 10) and
    // the clock (40) followed the game at that moment.
    void FollowGame(CGameNotifier* notifier) override
    {
        auto* frame = dynamic_cast<CChessFrame*>(GetParent());
        const auto follows = [frame](auto* pane) { return pane != nullptr && pane->GetGame() != nullptr ? "1" : "0"; };
        m_followed.push_back(std::string(notifier != nullptr ? "game" : "none") +
                             " board:" + follows(frame->PaneAs<CBoardWnd>(Pane::Board)) +
                             " clock:" + follows(frame->PaneAs<CWinClock>(Pane::Clock)));
        m_game = notifier != nullptr ? &notifier->GetGame() : nullptr;
    }
    void FollowEngine(CEngineNotifier* notifier) override { m_engine = notifier; }
    void LoadSettings(const CSettingsStore& settings) override { m_volume = settings.GetInt(kVolumeKey, 0); }
    void SaveSettings(CSettingsStore& settings) const override { settings.SetInt(kVolumeKey, m_volume); }
    CCmdTarget* CommandTarget() override { return &m_commands; }

    CCmdTarget m_commands;
    wxWindow* m_child = nullptr;
    int m_flips = 0;
    int m_volume = 0;
    std::vector<std::string> m_followed;
    CGame* m_game = nullptr;
    CEngineNotifier* m_engine = nullptr;
};

std::vector<CPaneRow> RowsWithTheTestPane()
{
    std::vector<CPaneRow> rows = ProgramPaneRows();
    rows.push_back({Pane::Media, 115, 30, [](IFrameServices& frame, wxWindowID id) -> wxWindow* {
                        return new MediaTestPane(&frame.Window(), id);
                    }});
    return rows;
}

class ChessFramePanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        m_chain.Add(&resources::Talvorn());
        m_frame = MakeFrame(RowsWithTheTestPane());
        m_pane = dynamic_cast<MediaTestPane*>(m_frame->GetPane(Pane::Media));
    }
    void TearDown() override
    {
        for (CChessFrame* frame : m_frames)
            frame->Destroy();
        talvorn::testing::PumpPending();
    }
    CChessFrame* MakeFrame(const std::vector<CPaneRow>& rows)
    {
        auto* frame = new CChessFrame(m_settings, m_chain, CRegistry::Program(), rows);
        m_frames.push_back(frame);
        frame->SetClientSize(240, 320);
        frame->Show();
        talvorn::testing::PumpPending();
        return frame;
    }
    void Focus(wxWindow* window)
    {
        window->SetFocus();
        ASSERT_EQ(wxWindow::FindFocus(), window);
    }

    CSettingsStore m_settings;
    CResourceChain m_chain;
    std::vector<CChessFrame*> m_frames;
    CChessFrame* m_frame = nullptr;
    MediaTestPane* m_pane = nullptr;
};

TEST_F(ChessFramePanesTest, APaneOfOneRowIsMadeLaidOutLikeTheProgramsPaneAndKeepsItsSettings)
{
    ASSERT_NE(m_pane, nullptr);
    EXPECT_EQ(m_pane->GetId(), 115);
    // Only the later row made a window.
    int mediaWindows = 0;
    for (wxWindow* child : m_frame->GetChildren())
        mediaWindows += child->GetId() == 115 ? 1 : 0;
    EXPECT_EQ(mediaWindows, 1);
    EXPECT_FALSE(m_pane->IsShown());

    CChessFrame* reference = MakeFrame(ProgramPaneRows());
    for (CChessFrame* frame : {m_frame, reference}) {
        frame->SetClientSize(240, 320);
        frame->SetLayout(3);
    }
    const wxWindow* programs = reference->GetPane(Pane::Media);
    ASSERT_TRUE(programs->IsShown());
    EXPECT_TRUE(m_pane->IsShown());
    EXPECT_EQ(m_pane->GetRect(), programs->GetRect());
    m_frame->SetLayout(6);
    EXPECT_FALSE(m_pane->IsShown());

    m_settings.SetInt(kVolumeKey, 7);
    m_frame->ApplyViewSettings();
    EXPECT_EQ(m_pane->m_volume, 7);
    m_pane->m_volume = 9;
    m_frame->PaneAs<CBoardWnd>(Pane::Board)->SetOrientation(1);
    m_frame->StoreSettings();
    EXPECT_EQ(m_settings.GetInt(kVolumeKey, 0), 9);
    EXPECT_EQ(m_settings.GetInt(L"Zeziv:SideToShow", 0), 1); // the board's with them
}

TEST_F(ChessFramePanesTest, OneCommandReachesTheFocusedPaneFirstAndTheBoardByDefault)
{
    ASSERT_NE(m_pane, nullptr);
    m_frame->SetLayout(3);
    CBoardWnd* board = m_frame->PaneAs<CBoardWnd>(Pane::Board);
    CFrameCommandTarget& commands = m_frame->Commands();

    // The pane, also while a window inside it has the focus.
    for (wxWindow* focused : {static_cast<wxWindow*>(m_pane), m_pane->m_child}) {
        Focus(focused);
        talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(ID_CHANGE_SIDE));
        EXPECT_FALSE(IsCommandEnabled(commands, ID_CHANGE_SIDE));
    }
    EXPECT_EQ(m_pane->m_flips, 2);
    EXPECT_EQ(board->GetOrientation(), 0);

    // The board focused, and the board as the default pane when the focused
    // window is no pane's.
    Focus(board);
    EXPECT_TRUE(commands.ExecuteCommand(ID_CHANGE_SIDE));
    EXPECT_EQ(board->GetOrientation(), 1);
    auto* other = new wxWindow(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(4, 4));
    Focus(other);
    EXPECT_TRUE(IsCommandEnabled(commands, ID_CHANGE_SIDE));
    EXPECT_TRUE(commands.ExecuteCommand(ID_CHANGE_SIDE));
    EXPECT_EQ(board->GetOrientation(), 0);
    // A window the pane opened for itself is no part of it.
    auto* dialog = new wxDialog(m_pane, wxID_ANY, "pane's dialog");
    Focus(new wxWindow(dialog, wxID_ANY));
    EXPECT_TRUE(commands.ExecuteCommand(ID_CHANGE_SIDE));
    EXPECT_EQ(board->GetOrientation(), 1);
    EXPECT_EQ(m_pane->m_flips, 2);
    dialog->Destroy();

    // The lesson lock comes before any pane.
    Focus(m_pane);
    m_frame->SetLessonState(LessonState::Playing);
    EXPECT_FALSE(m_frame->CanReplaceGame());
    m_frame->SetLessonState(LessonState::Idle);
    EXPECT_TRUE(m_frame->CanReplaceGame());
}

// The test pane has the media pane's place (30) in the attach order: after
// the board (10), before the clock (40), when the frame's game is taken up
// and when it is left.
TEST_F(ChessFramePanesTest, APaneOfOneRowFollowsTheGameAndTheEngineInTheAttachOrder)
{
    ASSERT_NE(m_pane, nullptr);
    EXPECT_NE(m_pane->m_engine, nullptr);
    EXPECT_EQ(m_pane->m_game, &m_frame->GetGame());
    m_pane->m_followed.clear();
    ASSERT_TRUE(m_frame->SetGame(CGame(), true, false));
    EXPECT_EQ(m_pane->m_followed, (std::vector<std::string>{"none board:0 clock:1", "game board:1 clock:0"}));
    EXPECT_EQ(m_pane->m_game, &m_frame->GetGame());
}

TEST_F(ChessFramePanesTest, TheStatusBarNamesTheGamesOpening)
{
    auto* status = dynamic_cast<CECOStatusBar*>(m_frame->GetPane(Pane::StatusBar));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetId(), WxIdFromCommand(kStatusBarId));
    status->RefreshPane();
    EXPECT_EQ(status->GetStatusText(), L"(Startposition)");
}

} // namespace

namespace {

TEST_F(ChessFramePanesTest, TheNotationPaneFollowsTheFramesGameAndItsClicksMoveIt)
{
    auto* notation = dynamic_cast<CNotationWindow*>(m_frame->GetPane(Pane::Notation));
    ASSERT_NE(notation, nullptr);
    CGame& game = m_frame->GetGame();
    Play(game, {"e2e4", "e7e5", "g1f3"});
    CNotationModel& model = notation->Notation();
    ASSERT_EQ(model.GetItemCount(), 3);
    EXPECT_EQ(model.GetSelectedItem()->m_text, L"2.Nf3");

    notation->SetSize(0, 0, 240, 100);
    const CRect& first = model.GetItem(0).m_fragments.front()->m_rect;
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetPosition(
        wxPoint((first.left + first.right) / 2, (first.top + first.bottom) / 2 - model.GetViewRect().top));
    click.SetEventObject(notation);
    notation->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(game.GetCurrentCount(), 1);
    EXPECT_EQ(model.GetSelectedItem()->m_text, L"1.e4");
}

} // namespace

namespace {

class ChessFrameLessonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        // The null device at four times the speed: a lesson of 2 s plays in half a second.
        setenv("TALVORN_AUDIO", "null", 1);
        setenv("TALVORN_AUDIO_SPEED", "4", 1);
        std::string pattern = (std::filesystem::temp_directory_path() / "talvorn-lesson-XXXXXX").string();
        m_folder = mkdtemp(pattern.data());
        m_chain.Add(&resources::Talvorn());
        ASSERT_EQ(m_runtime.RegisterServer(Utf8ToWide(TALVORN_BINARY_DIR "/bin/libKVMediaPlayer.so")), com::S_OK);
        m_frame = new CChessFrame(m_settings, m_chain, m_registry, ProgramPaneRows(), &m_runtime);
        m_frame->SetClientSize(240, 320);
        m_frame->Show();
        talvorn::testing::PumpPending();
    }
    void TearDown() override
    {
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
        m_runtime.FreeUnusedLibraries();
        unsetenv("TALVORN_AUDIO");
        unsetenv("TALVORN_AUDIO_SPEED");
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }
    std::wstring MakeLesson(const std::string& outline)
    {
        const std::string script = media::MakeLessonScript(outline, [](const std::string&) { return std::string(); });
        const std::filesystem::path path = m_folder / "lesson.nut";
        media::WriteLessonFromScript(media::ParseLessonScript(script), Utf8ToWide(m_folder.string()),
                                     Utf8ToWide(path.string()));
        return Utf8ToWide(path.string());
    }
    bool Enabled(unsigned command)
    {
        CCmdUIProbe probe(command);
        probe.DoUpdate(m_frame->Commands(), false);
        return probe.m_enabled;
    }

    std::filesystem::path m_folder;
    CRegistry m_registry;
    com::CComRuntime m_runtime{m_registry};
    CSettingsStore m_settings;
    CResourceChain m_chain;
    CChessFrame* m_frame = nullptr;
};

// Every type the desktop entry claims opens when a file of it is named to the
// program, as a file manager's double click names it: a database in the
// games list, a document in its viewer, a lesson in the media pane. A book,
// which the entry does not claim, gets a message, not silence.
TEST_F(ChessFrameLessonTest, EveryFileTypeTheDesktopEntryClaimsOpens)
{
    RegisterFileFormats();
    const std::string pgn = "[White \"Named\"]\n[Black \"B\"]\n\n1. e4 e5 *\n";
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(m_folder / name, std::ios::binary) << bytes;
        return m_folder / name;
    };
    const auto archive = [&](const std::string& name, const std::string& entry, const wchar_t* password) {
        CArchiveWriter writer;
        writer.AddEntry(entry, ArchiveBytes(pgn.begin(), pgn.end()), 2);
        const ArchiveBytes bytes = password ? CArchiveWriter::Encipher(writer.Build(), password) : writer.Build();
        return write(name, std::string(bytes.begin(), bytes.end()));
    };
    const std::filesystem::path lesson = MakeLesson("audio: tone 440 0.2\n0 new\n");
    CMediaWnd* media = m_frame->PaneAs<CMediaWnd>(Pane::Media);
    ASSERT_NE(media, nullptr);
    for (const std::string& extension : ClaimedFileExtensions()) {
        SCOPED_TRACE(extension);
        talvorn::testing::CScriptedDialogs dialogs;
        std::filesystem::path file;
        std::filesystem::path database; // what opens in the games list
        if (extension == "pgn") {
            file = database = write("named.pgn", pgn);
        } else if (extension == "pgi") {
            database = write("indexed.pgn", pgn);
            file = write("indexed.pgi", "");
        } else if (extension == "krh") {
            file = database = m_folder / "named.krh";
            CDatabaseOpenContext context;
            CGame game;
            game.GetHeader().m_white = L"Named";
            OpenGameDatabase(file.wstring(), context, true, false)->AppendGame(game);
        } else if (extension == "krv" || extension == "krz") {
            const bool locked = extension == "krz";
            file = archive("named." + extension, "inside-" + extension + ".pgn", locked ? L"secret" : nullptr);
            database = m_folder / ("inside-" + extension + ".pgn");
            if (locked)
                dialogs.Expect("the password", [](wxDialog& shown) {
                    auto& prompt = dynamic_cast<CPasswordDialog&>(shown);
                    prompt.GetEdit()->SetValue("secret");
                    wxCommandEvent ok(wxEVT_BUTTON, IDOK);
                    prompt.GetEventHandler()->ProcessEvent(ok);
                    return int(wxID_OK);
                });
            dialogs.Expect("the extraction's progress", [](wxDialog& shown) {
                auto& progress = dynamic_cast<CProgressDialog&>(shown);
                EXPECT_TRUE(talvorn::testing::PumpUntil([&] { return progress.GetJob().HasEnded(); }));
                return int(wxID_OK);
            });
        } else if (extension == "krhtm") {
            file = write("named.krhtm", "<html><body><p>Named</p></body></html>\n");
            dialogs.Expect("the document viewer", [](wxDialog& shown) {
                EXPECT_NE(dynamic_cast<CChessTextDialog*>(&shown), nullptr);
                return int(wxID_CANCEL);
            });
        } else if (extension == "wma" || extension == "nut") {
            file = m_folder / ("named." + extension);
            std::filesystem::copy_file(lesson, file, std::filesystem::copy_options::overwrite_existing);
        } else {
            ADD_FAILURE() << "the test makes no file of this type";
            continue;
        }
        if (!database.empty())
            dialogs.Expect("the games list", [](wxDialog& shown) {
                EXPECT_NE(dynamic_cast<CDBDialog*>(&shown), nullptr);
                return int(wxID_CANCEL);
            });
        m_frame->OpenFile(file.wstring());
        EXPECT_EQ(dialogs.Pending(), 0u);
        if (!database.empty()) {
            ASSERT_NE(m_frame->Database().GetCurrentDatabase(), nullptr);
            EXPECT_TRUE(IsSameDatabasePath(m_frame->Database().GetCurrentDatabase()->GetPath(), database.wstring()));
        }
        if (extension == "wma" || extension == "nut") {
            EXPECT_EQ(media->Model().GetMediaMode(), media::kMediaPlaying);
            ASSERT_TRUE(
                talvorn::testing::PumpUntil([&] { return media->Model().GetMediaMode() != media::kMediaPlaying; }));
        }
    }
    talvorn::testing::CScriptedDialogs dialogs;
    dialogs.Expect("the message", wxID_OK);
    m_frame->OpenFile(write("Openings.vtg", "").wstring());
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_NE(dialogs.Shown()[0].m_message.find("cannot open files of this kind"), wxString::npos)
        << dialogs.Shown()[0].m_message;
    ClearFileFormats();
}

TEST_F(ChessFrameLessonTest, ALessonPlaysInLayout3MovesThePiecesLocksTheGameAndEndsStopped)
{
    CMediaWnd* media = m_frame->PaneAs<CMediaWnd>(Pane::Media);
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(Enabled(ID_MEDIA_LAYOUT));
    EXPECT_TRUE(Enabled(ID_CHESS_MEDIA));
    const std::wstring lesson = MakeLesson("audio: tone 440 2\n"
                                           "0 new\n"
                                           "100 move e2e4\n"
                                           "200 move e7e5\n"
                                           "300 move g1f3\n"
                                           "400 move b8c6\n"
                                           "500 comment Four moves\n");
    CGame& game = m_frame->GetGame();
    m_frame->PlayMediaFile(lesson);
    EXPECT_EQ(m_frame->GetLayout(), 3);
    EXPECT_TRUE(media->IsShown());
    // The frame's command updates leave the sliders alone: their window ids
    // (119, 120) are no commands, and no handler must not disable them.
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(media->GetPositionSlider()->IsEnabled());
    EXPECT_TRUE(media->GetVolumeSlider()->IsEnabled());
    EXPECT_EQ(media->Model().GetMediaMode(), media::kMediaPlaying);
    ASSERT_TRUE(talvorn::testing::PumpUntil(
        [&] { return game.GetCurrentMove().m_annotations.GetTextAfter() == L"Four moves"; }));
    EXPECT_EQ(LineText(game.GetMainLine()), "e2e4 e7e5 g1f3 b8c6");
    // Playing, the lesson owns the game: it cannot be replaced or edited.
    const auto toolEnabled = [&](unsigned command) {
        return media->GetToolBar()->GetToolEnabled(WxIdFromCommand(command));
    };
    if (media->Model().GetMediaMode() == media::kMediaPlaying) {
        EXPECT_FALSE(m_frame->CanReplaceGame());
        EXPECT_FALSE(Enabled(ID_NEW_GAME));
        EXPECT_FALSE(toolEnabled(ID_MEDIA_PLAY));
        EXPECT_TRUE(toolEnabled(ID_MEDIA_PAUSE));
    }

    // Back to the start: the lesson sets its board again and replays the moves.
    game.GoToNodeOrdinal(0);
    media->Model().OnPositionScroll(media::kScrollLeft, 0);
    ASSERT_TRUE(talvorn::testing::PumpUntil([&] { return game.GetCurrentPly() == 4; }));
    ASSERT_TRUE(talvorn::testing::PumpUntil([&] { return media->Model().GetMediaMode() == media::kMediaStopped; }));
    EXPECT_EQ(LineText(game.GetMainLine()), "e2e4 e7e5 g1f3 b8c6");
    EXPECT_EQ(game.GetCurrentMove().m_annotations.GetTextAfter(), L"Four moves");
    EXPECT_TRUE(m_frame->CanReplaceGame());
    EXPECT_TRUE(Enabled(ID_NEW_GAME));
    EXPECT_TRUE(toolEnabled(ID_MEDIA_PLAY));
    EXPECT_FALSE(toolEnabled(ID_MEDIA_STOP));
    EXPECT_EQ(media->GetTimeTextValue(), L"00:00/00:01");

    // The volume slider's scroll events reach the player; the frame keeps its volume.
    wxScrollEvent top(wxEVT_SCROLL_TOP, kMediaVolumeSliderId);
    top.SetEventObject(media->GetVolumeSlider());
    media->GetVolumeSlider()->GetEventHandler()->ProcessEvent(top);
    wxScrollEvent down(wxEVT_SCROLL_PAGEDOWN, kMediaVolumeSliderId);
    down.SetEventObject(media->GetVolumeSlider());
    media->GetVolumeSlider()->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(media->GetVolumeSlider()->GetValue(), -8000);
    m_frame->StoreSettings();
    EXPECT_EQ(m_settings.GetInt(kMediaVolumeKey, 1), -8000);
}

} // namespace

namespace {

TEST_F(ChessFramePanesTest, TheEnginePaneTakesItsKeysAnywhereAndThePanelStandsInForTheMissingPane)
{
    auto* engine = dynamic_cast<CEngineWnd*>(m_frame->GetPane(Pane::Engine));
    auto* panel = dynamic_cast<CSmartInfoPanel*>(m_frame->GetPane(Pane::Panel));
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(engine->GetId(), 111);
    // The keys' commands reach the engine pane wherever the focus is.
    Focus(m_frame->PaneAs<CBoardWnd>(Pane::Board));
    CFrameCommandTarget& commands = m_frame->Commands();
    for (unsigned command : {ID_MORE_MAINLINES, ID_LESS_MAINLINES, ID_NEXT_BEST, ID_CALCULATE_THREATS, ID_LOCK_ENGINE})
        EXPECT_TRUE(commands.HasCommandHandler(command)) << command;
    EXPECT_FALSE(IsCommandEnabled(commands, ID_MORE_MAINLINES)) << "only while analysing";

    // Big Board: neither notation nor engine pane; the panel follows the
    // kernel (analysis off: the game) and shows the last move.
    Play(m_frame->GetGame(), {"e2e4", "e7e5"});
    m_frame->SetLayout(2);
    ASSERT_TRUE(panel->IsShown());
    EXPECT_TRUE(panel->IsAutomatic());
    EXPECT_EQ(panel->GetMode(), CInfoPanelModel::kGameMode);
    EXPECT_EQ(panel->GetLabel(), L"Last Move: 1...e5");
}

// The lines list's id is no command: the frame's command updates leave it
// enabled, and a right press on it opens the engine menu as on the strip.
TEST_F(ChessFramePanesTest, TheEngineLinesListStaysEnabledAndARightPressOnItOpensTheEngineMenu)
{
    auto* engine = dynamic_cast<CEngineWnd*>(m_frame->GetPane(Pane::Engine));
    ASSERT_NE(engine, nullptr);
    wxListBox* list = engine->GetLinesWnd()->GetList();
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(list->IsEnabled()) << "a disabled list is deaf to the mouse";

    std::vector<std::vector<CMenuItemData>> shown;
    SetContextMenuObserver([&shown](wxWindow&, const std::vector<CMenuItemData>& items) { shown.push_back(items); });
    wxMouseEvent press(wxEVT_RIGHT_DOWN);
    press.SetPosition(wxPoint(10, 10));
    press.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(press);
    SetContextMenuObserver({});
    ASSERT_EQ(shown.size(), 1u);
    const std::vector<CMenuItemData> menu = engine->ContextMenuItems();
    ASSERT_EQ(shown[0].size(), menu.size());
    for (size_t i = 0; i < menu.size(); ++i)
        EXPECT_EQ(shown[0][i].m_id, menu[i].m_id) << i;
}

// The header button lies over the notation's top right corner; the text
// keeps clear of it also when the notation's client area changes under a
// placed layout, and after a resize.
TEST_F(ChessFramePanesTest, TheNotationsTextKeepsClearOfTheHeaderButton)
{
    auto* notation = dynamic_cast<CNotationWindow*>(m_frame->GetPane(Pane::Notation));
    ASSERT_NE(notation, nullptr);
    wxWindow* button = m_frame->GetPane(Pane::HeaderButton);
    const auto textRoomInside = [&] {
        const int buttonLeft = button->GetPosition().x - notation->GetPosition().x;
        return notation->GetClientSize().x - notation->Notation().GetRightInset() <= buttonLeft;
    };
    ASSERT_TRUE(button->IsShown());
    EXPECT_TRUE(textRoomInside()) << notation->GetClientSize().x << " " << notation->Notation().GetRightInset();
    // The client area widens without a new layout (as when an overlay
    // scroll bar gives back the room the first layout saw it take), and the
    // toolkit says so.
    notation->SetSize(notation->GetSize().x + 20, notation->GetSize().y);
    wxSizeEvent resized(notation->GetSize(), notation->GetId());
    resized.SetEventObject(notation);
    notation->GetEventHandler()->ProcessEvent(resized);
    EXPECT_TRUE(textRoomInside());
    const wxSize widened = notation->GetSize();
    m_frame->SetClientSize(300, 400);
    EXPECT_TRUE(talvorn::testing::PumpUntil([&] { return notation->GetSize() != widened && textRoomInside(); }));
}

} // namespace
