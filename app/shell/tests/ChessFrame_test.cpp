/*
 * Runs the program's main window for real and checks the game, settings, files and panes that come
 * out of menu commands, posted messages, dialogs and board drags. A test starts from the frame
 * SetUp makes over a shared settings store and resource chain; a restart is played by destroying
 * that frame and making another over the same store. Modal dialogs are answered by scripts, which
 * are queued before the command that opens them and used up in the order queued. The frame defers
 * part of its work through messages, so tests pump pending events before looking at results.
 * Squares are numbered file times 8 plus rank, both from 0: 33 to 35 is e2-e4, 38 to 36 is e7-e5.
 */
#include "app/shell/ChessFrame.h"
#include "app/shell/ShownPaneFocus.h"
#include "app/shell/tests/FrameTestServices.h"
#include "app/shell/tests/BoardDrag.h"

#include "app/ProgramUpdate.h"
#include "dialogs/ui/DBDialog.h"
#include "dialogs/ui/DBFilterSheet.h"
#include "dialogs/DBFilterForms.h"

#include "TalvornResources.h"
#include "dialogs/AccelSet.h"
#include "platform/ui/ResourcesWx.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/FileListCtrl.h"
#include "widgets/ui/FilterComboBox.h"
#include "widgets/ui/SortHeaderCtrl.h"
#include "dialogs/SettingsSheetPages.h"
#include "dialogs/ui/SettingsSheet.h"
#include "databases/FileFormats.h"
#include "core/binary/TrainingAnnotation.h"
#include "core/pgn/PgnGame.h"
#include "engineplay/AIKernel.h"
#include "views/ui/BoardWnd.h"
#include "views/ui/DBSBookWin.h"
#include "views/ui/GameHeaderStatic.h"
#include "views/ui/MediaWnd.h"
#include "dialogs/ui/PosEditorDialog.h"
#include "dialogs/ui/PromDialog.h"
#include "dialogs/MoveActionForm.h"
#include "dialogs/ui/MoveActionDialog.h"
#include "views/ui/WinClock.h"
#include "views/ui/tests/RealPointerDrag.h"
#include "dialogs/ui/ChessTextDialog.h"
#include "platform/ProgramFolder.h"
#include "platform/ScreenMetrics.h"
#include "views/ui/SmartInfoPanel.h"
#include "platform/TickClock.h"
#include "platform/WriteFailure.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"
#include "widgets/tests/FakeClipboard.h"

#include <cstring>
#include <wx/choicdlg.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <unistd.h>

using namespace talvorn;
using talvorn::testing::PumpUntil;

namespace {

// Keeps the one frame under test in m_frame. A test that has the frame closed or destroyed itself
// must set m_frame to null or to a new frame, because TearDown destroys whatever the pointer still
// names.
class ChessFrameTest : public ::testing::Test, protected talvorn::testing::CFrameTestServices {
protected:
    // The resources have to be in the chain before the frame is made, because the frame takes its
    // menus and texts from there. The portrait size comes before Show, so the first layout on the
    // screen already works with it.
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        m_chain.Add(&resources::Talvorn());
        m_frame = MakeFrame();
        m_frame->SetClientSize(240, 320);
        m_frame->Show();
        // Showing and sizing a window queue events; handling them here means a test starts with
        // panes that have been laid out.
        talvorn::testing::PumpPending();
    }
    void TearDown() override
    {
        // Null when a test has already seen its frame go, or when SetUp ended before making one.
        // Destroying a top-level window only schedules its deletion, which is why the pump
        // follows: the frame is then really gone before the files it may use are removed.
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
        // A folder name is set by FreshFolder alone, which also registers the file formats, so one
        // condition is enough to undo both. Tests that register formats without FreshFolder leave
        // m_folder empty and have to clear them themselves.
        if (!m_folder.empty()) {
            std::filesystem::remove_all(m_folder);
            ClearFileFormats();
        }
    }
    // A new empty folder for the test's files, with the file formats
    // registered; both go when the test ends.
    std::filesystem::path FreshFolder(const std::string& name)
    {
        RegisterFileFormats();
        // The process id keeps test programs that run at the same time apart, and clearing the
        // folder first removes what an earlier run with the same id left. Just one folder is
        // remembered, so a second call in a test would leave the first one behind on the disk.
        m_folder = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        return m_folder;
    }
    wxRect PaneRect(Pane pane) { return m_frame->GetPane(pane)->GetRect(); }
    bool Shown(Pane pane) { return m_frame->GetPane(pane)->IsShown(); }
    int Checked(unsigned id)
    {
        // Puts the question a menu puts before it is drawn: the probe is sent through the frame's
        // command routing and picks up the check mark the command's update handler sets, 1 for
        // checked and 0 for not.
        CCmdUIProbe probe(id);
        probe.DoUpdate(m_frame->Commands(), true);
        return probe.m_check;
    }

    CChessFrame* m_frame = nullptr;
    std::filesystem::path m_folder;
};

// With a client area of exactly 240 by 320, the board takes 160 by 160 at the top left, the clock
// 80 by 20 and the notation 80 by 140 beside it, and the engine the lower 240 by 160. Clock and
// notation heights, 20 + 140, add up to the board's height, so the engine pane starts on one
// straight line.
TEST_F(ChessFrameTest, StartsInLayout6WithMenusAndNoToolbarWithoutTheExtensionLibrary)
{
    EXPECT_EQ(m_frame->GetLayout(), 6);
    EXPECT_EQ(m_frame->GetToolBar(), nullptr);
    ASSERT_NE(m_frame->GetMenuBar(), nullptr);
    EXPECT_EQ(m_frame->GetMenuBar()->GetMenuCount(), 5u);
    EXPECT_EQ(m_frame->GetMenuBar()->GetMenuLabelText(3), "Windows");
    // The menu bar may keep the frame a little wider than asked.
    const wxSize area = m_frame->GetClientSize();
    // Laid out once more against the size just read, so the panes and the expected rectangles rest
    // on the same area even where the menu bar made the frame wider than 240.
    static_cast<IFrameServices*>(m_frame)->ApplyLayout();
    EXPECT_EQ(PaneRect(Pane::Board), wxRect(0, 0, 160, 160));
    EXPECT_EQ(PaneRect(Pane::Clock), wxRect(160, 0, area.x - 160, 20));
    EXPECT_EQ(PaneRect(Pane::Notation), wxRect(160, 20, area.x - 160, 140));
    EXPECT_EQ(PaneRect(Pane::Engine), wxRect(0, 160, area.x, area.y - 160));
    EXPECT_FALSE(Shown(Pane::Book));
    EXPECT_EQ(Checked(ID_BOOK_WINDOW), 0) << "the menu names what is on screen";
    EXPECT_TRUE(m_frame->GetPane(Pane::HeaderButton)->IsShown());
    const wxWindow* notation = m_frame->GetPane(Pane::Notation);
    // The client width leaves out a scroll bar, so comparing the button's right edge with it,
    // rather than with the pane's full width, is what shows that the button does not cover one.
    EXPECT_LE(m_frame->GetPane(Pane::HeaderButton)->GetRect().GetRight(),
              notation->GetPosition().x + notation->GetClientSize().x)
        << "the notation's scroll bar stays free of the header button";
    EXPECT_EQ(notation->GetClientSize().x, notation->GetSize().x)
        << "the narrow notation column gives no width to a scroll bar column";
    talvorn::testing::SaveScreenshot(*m_frame, "frame-layout6");
    m_frame->Commands().ExecuteCommand(ID_BOOK_WINDOW);
    EXPECT_TRUE(Shown(Pane::Book));
    EXPECT_EQ(Checked(ID_BOOK_WINDOW), 1);
}

// The start gives the keyboard to a pane the window shows: the board, or in
// the big notation, which hides the board, the notation. A pane never on the
// screen holding the focus has the toolkit refuse every key with a critical
// message.
TEST_F(ChessFrameTest, TheStartGivesTheKeyboardToAShownPane)
{
    // The layout is to be taken from the settings while a frame is being started, so the frame
    // SetUp has already shown is of no use here; the loop makes a new one for each stored layout.
    m_frame->Destroy();
    talvorn::testing::PumpPending();
    for (const auto& [layout, focused] : {std::pair{6, Pane::Board}, std::pair{1, Pane::Notation}}) {
        SCOPED_TRACE(::testing::Message() << "layout " << layout);
        m_settings.SetInt(kLayoutKey, layout);
        m_frame = MakeFrame();
        // The order follows a start: the stored layout is applied first, which decides which panes
        // are visible, and the focus is given out after Show. Choosing the focus before the layout
        // is known could pick a pane that is then hidden.
        m_frame->ApplyViewSettings();
        m_frame->Show();
        FocusFirstShownPane(*m_frame);
        talvorn::testing::PumpPending();
        EXPECT_EQ(m_frame->GetLayout(), layout);
        // GTK is asked rather than wxWidgets, because keys go to the widget GTK holds as the
        // window's focus. That widget must be realized, meaning it has its resources on the
        // display.
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(m_frame->GetHandle()));
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(gtk_widget_get_realized(focus));
        GtkWidget* pane = m_frame->GetPane(focused)->GetHandle();
        // A pane may be built from several GTK widgets, with an inner one taking the keys, so a
        // descendant of the pane's own widget counts as well as the widget itself.
        EXPECT_TRUE(focus == pane || gtk_widget_is_ancestor(focus, pane)) << PaneName(focused);
        m_frame->Destroy();
        talvorn::testing::PumpPending();
    }
    // The loop has destroyed its last frame; a pointer left here would make TearDown destroy it a
    // second time.
    m_frame = nullptr;
}

// Walks the layouts 6, 1, 6, 5. The swap goes back to the layout in force before the last change,
// and the same memory is what is stored: 5 as the current layout and 6 as the previous one.
TEST_F(ChessFrameTest, LayoutCommandsFromTheMenuAndTheirSettings)
{
    talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(ID_BIG_NOTATION));
    EXPECT_EQ(m_frame->GetLayout(), 1);
    EXPECT_TRUE(Shown(Pane::HeaderLine));
    EXPECT_FALSE(Shown(Pane::Board));
    talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(ID_SWAP_WINDOW));
    EXPECT_EQ(m_frame->GetLayout(), 6);
    talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(ID_ENGINE_NOTATION));
    EXPECT_EQ(m_frame->GetLayout(), 5);
    m_frame->StoreSettings();
    EXPECT_EQ(m_settings.GetInt(kLayoutKey, 0), 5);
    EXPECT_EQ(m_settings.GetInt(kLayoutPreviousKey, 0), 6);

    m_settings.SetInt(kLayoutKey, 4); // a layout that places nothing
    // Taken before the switch, since a layout without placements leaves the panes where the layout
    // before it put them. The number itself is still accepted and reported as the current layout.
    const wxRect before = PaneRect(Pane::Board);
    m_frame->ApplySettings();
    EXPECT_EQ(m_frame->GetLayout(), 4);
    EXPECT_EQ(PaneRect(Pane::Board), before);
}

TEST_F(ChessFrameTest, InBigBoardThePanelsTextKeepsClearOfTheHeaderButtonOverIt)
{
    // The big board of the notation and engine layout: on a portrait screen
    // the board over the clock and the panel.
    talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(ID_BIG_BOARD));
    ASSERT_EQ(m_frame->GetLayout(), 11);
    const wxWindow* button = m_frame->GetPane(Pane::HeaderButton);
    const CSmartInfoPanel* panel = m_frame->PaneAs<CSmartInfoPanel>(Pane::Panel);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(button->IsShown() && panel->IsShown());
    EXPECT_TRUE(panel->GetRect().Contains(button->GetPosition())) << "the button lies over the panel";
    // The right inset is the strip of the panel that text stays out of. It has to be at least as
    // wide as the button lying there, or the ends of the lines would run beneath it; once the
    // button moves elsewhere the inset must fall back to 0, as checked below.
    EXPECT_GE(panel->GetRightInset(), button->GetSize().x);
    talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(ID_BIG_NOTATION));
    ASSERT_EQ(m_frame->GetLayout(), 1);
    EXPECT_EQ(panel->GetRightInset(), 0) << "the button went over the header line";
}

TEST_F(ChessFrameTest, EveryKeyTheFrameReadsItWritesBack)
{
    // Each entry makes the round trip from the store into the frame and back. A setting the frame
    // both reads and writes belongs in this table, with a value other than -1, since -1 is what
    // the check below takes for a key that was not written.
    const std::pair<const wchar_t*, int> keys[] = {
        {L"AIGameController:MoveEnterType", 1024},
        {L"AIGameController:GotoType", 2},
        {L"BmpManager:ColorDark", 0x203040},
        {L"BmpManager:ColorLight", 0xE0F0F0},
        {L"Zeziv:ShowArrow", 0},
        {L"Zeziv:AlwaysQueen", 1},
        {L"Zeziv:ThreatFields", 1},
        {L"Zeziv:SingleClickInput", 0},
        {L"Zeziv:ShowLegalMoves", 0},
        {L"Zeziv:SideToShow", 1},
        {L"SoundManager:Enabled", 0},
        {L"BookWin:ShowStatistics", 0},
        {L"ChessFrame:Layout", 5},
        {L"ChessFrame:LayPrev", 1},
        {L"ChessFrame:KeepAlive", 1},
    };
    for (const auto& [key, value] : keys)
        m_settings.SetInt(key, value);
    m_frame->ApplyViewSettings();
    EXPECT_EQ(m_frame->GetLayout(), 5);
    EXPECT_EQ(m_frame->GetPreviousLayout(), 1);
    EXPECT_EQ(Checked(ID_ALWAYS_QUEEN), 1);
    EXPECT_EQ(Checked(ID_SINGLE_CLICK), 0);
    // Emptying the store between reading and writing is what gives the test its force: without it
    // the values put in above would still be there, and a key the frame forgets to write would
    // pass unnoticed.
    m_settings.RemoveAll();
    m_frame->StoreSettings();
    for (const auto& [key, value] : keys)
        EXPECT_EQ(m_settings.GetInt(key, -1), value) << std::wstring(key);
}

// The key after a menu item's label, or "" (the label's part after its tab).
std::map<wxString, wxString> MenuKeys(wxMenu& menu, const wxString& path = wxString())
{
    std::map<wxString, wxString> keys;
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) continue;
        // GetItemLabelText drops the mnemonic marks and the key after the tab, so the path reads
        // as on the screen, such as "Edit > Copy > Game".
        const wxString name = path + item->GetItemLabelText();
        if (item->IsSubMenu()) {
            // Submenu items come back with their full path, so equal labels in different submenus,
            // such as Game under Copy and Game under Paste, stay separate entries. For two equal
            // paths, merge would keep the first.
            keys.merge(MenuKeys(*item->GetSubMenu(), name + " > "));
            continue;
        }
        // AfterFirst gives an empty text when there is no tab, so an item without a key is in the
        // map with "" and is not confused with an item that does not exist.
        keys[name] = item->GetItemLabel().AfterFirst(L'\t');
    }
    return keys;
}

std::map<wxString, wxString> MenuBarKeys(wxMenuBar& bar)
{
    // Starts each path with the title of its menu, which makes the top-level menus one flat map:
    // "File > Exit" leads to "Ctrl+Q".
    std::map<wxString, wxString> keys;
    for (size_t i = 0; i < bar.GetMenuCount(); ++i)
        keys.merge(MenuKeys(*bar.GetMenu(i), bar.GetMenuLabelText(i) + " > "));
    return keys;
}

TEST_F(ChessFrameTest, EveryMenuItemShowsTheKeyThatRunsIt)
{
    ASSERT_NE(m_frame->GetMenuBar(), nullptr);
    const std::map<wxString, wxString> keys = MenuBarKeys(*m_frame->GetMenuBar());
    // The keys the help names, and the default set's other keys of menu items.
    const std::pair<const char*, const char*> named[] = {
        {"File > New Game", "Ctrl+N"},     {"File > Load Game...", "Ctrl+O"},
        {"File > Save Game", "Ctrl+S"},    {"File > Replace Game", "Ctrl+R"},
        {"File > Exit", "Ctrl+Q"},         {"Edit > Setup Position...", "S"},
        {"Edit > Null Move", "0"},         {"Edit > Switch off Engine", "Ctrl+M"},
        {"Edit > Copy > Game", "Ctrl+C"},  {"Edit > Paste > Game", "Ctrl+V"},
        {"Help > Show Threat", "Shift+T"}, {"Edit > Copy > Position", ""},
        {"Tools > Options...", ""},
    };
    for (const auto& [item, key] : named) {
        // Checked before the lookup because at() throws for a missing path; this way a renamed or
        // removed item is reported by name.
        ASSERT_EQ(keys.count(item), 1u) << item;
        EXPECT_EQ(keys.at(item), key) << item;
    }
    // Every item whose command a shortcut of the set runs shows one.
    AccelList set;
    // The shortcut set is read from the same settings and resources the frame uses, so the
    // comparison follows the set in force and needs no list of keys here.
    LoadAccelSet(m_settings, m_chain, set);
    std::set<unsigned> withKeys;
    for (const CAcceleratorRecord& record : set)
        withKeys.insert(record.m_command);
    // Held in a std::function because the lambda calls itself for submenus, which a plain auto
    // lambda cannot do by name.
    const std::function<void(wxMenu&)> check = [&](wxMenu& menu) {
        for (wxMenuItem* item : menu.GetMenuItems()) {
            if (item->IsSubMenu()) check(*item->GetSubMenu());
            if (item->IsSeparator() || item->IsSubMenu()) continue;
            // Compares both ways round: an item showing a key that no shortcut provides fails just
            // as one whose shortcut is not shown. Menu items carry toolkit ids, so the id is
            // turned back into the program's command number before it is looked up.
            EXPECT_EQ(item->GetItemLabel().Contains(L'\t'), withKeys.count(CommandFromWxId(item->GetId())) != 0)
                << item->GetItemLabel();
        }
    };
    for (size_t i = 0; i < m_frame->GetMenuBar()->GetMenuCount(); ++i)
        check(*m_frame->GetMenuBar()->GetMenu(i));

    // A changed key set shows: a moved key, and a key taken away.
    std::erase_if(set, [](const CAcceleratorRecord& record) {
        // Both records go, but only Setup Position gets a new one. New Game is then without a
        // shortcut, so its label has to lose the key text that came with the default set.
        return record.m_command == ID_SETUP_POSITION || record.m_command == ID_NEW_GAME;
    });
    set.push_back({FVIRTKEY | FCONTROL, 'P', ID_SETUP_POSITION});
    StoreAccelSet(m_settings, set);
    m_frame->Destroy();
    // A new frame builds its menus from the set just stored, which is how the changed keys come to
    // be seen.
    m_frame = MakeFrame();
    const std::map<wxString, wxString> changed = MenuBarKeys(*m_frame->GetMenuBar());
    EXPECT_EQ(changed.at("Edit > Setup Position..."), "Ctrl+P");
    EXPECT_EQ(changed.at("File > New Game"), "");
}

// A paste waits for the clipboard's owner without holding the window, and
// says why it pasted nothing.
TEST_F(ChessFrameTest, APasteCompletesWhenTheOwnerAnswersAndSaysWhyItPastedNothing)
{
    // Asks the paste command's update handler, as the Edit menu would, and gives whether the item
    // could be chosen at this moment.
    const auto pasteEnabled = [this] {
        CCmdUIProbe probe(ID_EDIT_PASTE);
        probe.DoUpdate(m_frame->Commands(), true);
        return probe.m_enabled;
    };
    // Between two owners there is nothing to ask for, so Paste has to be off until the new owner
    // has offered text.
    m_clipboard.BeginOwnerChange();
    EXPECT_FALSE(pasteEnabled());
    // The owner answers later: the command returns at once, the game comes
    // with the answer.
    m_owner.m_answersAtOnce = false;
    OfferText("[White \"Later\"]\n\n1. d4 *\n");
    EXPECT_TRUE(pasteEnabled());
    m_frame->Commands().ExecuteCommand(ID_EDIT_PASTE);
    talvorn::testing::PumpPending();
    // The command has returned and the events are handled, yet the game is still empty: the
    // request is out and nothing has been waited for. A paste that blocked until the answer came
    // would never get past this point, since the answer is given further down by this same thread.
    EXPECT_EQ(m_frame->GetGame().GetMainLine().GetSize(), 0);
    EXPECT_EQ(m_owner.m_asked, std::vector<std::wstring>{kUtf8TextTarget});
    m_owner.AnswerAll();
    talvorn::testing::PumpPending();
    EXPECT_EQ(m_frame->GetGame().GetHeader().m_white, L"Later");
    // From here the owner answers as soon as it is asked, so one pump is enough to see the outcome
    // of each paste below.
    m_owner.m_answersAtOnce = true;

    // A text that is no game or no position, and one too long for a game:
    // a message each, the game stays.
    const struct {
        // The too long text is the limit plus 1 << 20, that is 1,048,576 characters more, so that
        // the two sizes in the message differ visibly after rounding to a tenth of a megabyte. It
        // consists of spaces because its length alone must be the reason for the refusal.
        std::string text;
        unsigned command;
        const char* message;
    } refused[] = {
        {"Dear John", ID_EDIT_PASTE, "The clipboard's text holds no game."},
        {"Dear John", ID_PASTE_POSITION, "The position is illegal: the FEN text cannot be read."},
        {std::string(kLongestPastedText + (size_t{1} << 20), ' '), ID_EDIT_PASTE,
         "The clipboard's text is longer than a game can be (17.9 MB; a paste takes at most 16.7 MB). Nothing was "
         "pasted."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        OfferText(c.text);
        talvorn::testing::CScriptedDialogs dialogs;
        dialogs.Expect("refused paste", wxID_OK);
        m_frame->Commands().ExecuteCommand(c.command);
        talvorn::testing::PumpPending();
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].m_message, c.message);
        // The game pasted earlier serves as the marker: a refusal that had already cleared or
        // replaced the board would have lost this name.
        EXPECT_EQ(m_frame->GetGame().GetHeader().m_white, L"Later");
    }

    // A game without a header keeps it: it is nobody's game against the
    // engine, also once the engine's settings are read again.
    OfferText("1. e4 e5 *");
    m_frame->Commands().ExecuteCommand(ID_EDIT_PASTE);
    talvorn::testing::PumpPending();
    EXPECT_EQ(m_frame->GetGame().GetMainLine().GetSize(), 2);
    EXPECT_EQ(m_frame->GetGame().GetHeader(), CGameHeader());
    // Reading the engine's settings is a moment at which player names could be filled in for a
    // game against the engine. A pasted game with an empty header must come through it unchanged.
    m_frame->LoadEngineSettings();
    EXPECT_EQ(m_frame->GetGame().GetHeader(), CGameHeader());

    // An answer after the frame's end reaches nothing.
    m_owner.m_answersAtOnce = false;
    // The request is sent while the frame lives and answered after it has gone. The paste's
    // completion must therefore not reach for the frame without finding out whether it still
    // exists.
    OfferText("1. e4 *");
    m_frame->Commands().ExecuteCommand(ID_EDIT_PASTE);
    m_frame->Destroy();
    m_frame = nullptr;
    // Destroy has only marked the window for deletion; this pump carries it out, so the answer
    // given next really meets a frame that no longer exists.
    talvorn::testing::PumpPending();
    m_owner.AnswerAll();
    talvorn::testing::PumpPending();
}

TEST_F(ChessFrameTest, AnUnreachableBookServerIsSaidAfterTheAnswerIsHandled)
{
    CDBSBookWin* pane = m_frame->PaneAs<CDBSBookWin>(Pane::Book);
    ASSERT_NE(pane, nullptr);
    talvorn::testing::CScriptedDialogs dialogs;
    dialogs.Expect("the server's failure", wxID_OK);
    // Calls the pane's failure hook directly, as a failed answer from the server would. The
    // message box must come later through the event loop, because a modal loop started in here
    // would run while the answer is still being handled.
    pane->Model().m_showSourceFailure(L"The database server is not reachable");
    EXPECT_TRUE(dialogs.Shown().empty()) << "not inside the answer";
    // Returns as soon as the box has been shown, with five seconds as the limit. The result is not
    // looked at here because the count asserted next fails if the time ran out.
    PumpUntil([&] { return !dialogs.Shown().empty(); }, std::chrono::milliseconds(5000));
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].m_message, "The database server is not reachable");
}

TEST_F(ChessFrameTest, TheOnlineBookIsStoredButNotTakenUpAtStart)
{
    m_settings.SetInt(L"BookWin:IsOnlineBook", 1);
    m_frame->ApplyViewSettings();
    EXPECT_FALSE(static_cast<IFrameServices*>(m_frame)->IsOnlineBookCurrent()) << "no going online unasked";
    // What is stored is the book in use, not the wish read at the start: the 1 put in above
    // becomes 0 since the online book was not taken up. Choosing it by command makes the next
    // store write 1.
    m_frame->StoreSettings();
    EXPECT_EQ(m_settings.GetInt(L"BookWin:IsOnlineBook", -1), 0);
    // The test's frame has no server: that it is out of reach is another
    // test's concern (and said only when an earlier test registered its text).
    CDBSBookWin* pane = m_frame->PaneAs<CDBSBookWin>(Pane::Book);
    ASSERT_NE(pane, nullptr);
    pane->Model().m_showSourceFailure = nullptr;
    m_frame->Commands().ExecuteCommand(ID_ONLINE_BOOK);
    EXPECT_TRUE(static_cast<IFrameServices*>(m_frame)->IsOnlineBookCurrent());
    m_frame->StoreSettings();
    EXPECT_EQ(m_settings.GetInt(L"BookWin:IsOnlineBook", -1), 1);
}

TEST_F(ChessFrameTest, ClosingBeforeTheEngineSettingsLoadedKeepsThemStored)
{
    // The frame of SetUp has its view settings only, as before the deferred
    // part of the start-up.
    m_settings.SetString(L"AIKernel:EnginePath", L"/opt/engines/libStored.so");
    m_settings.SetString(L"AIKernel:BookPath", L"/home/a/book.bin");
    // The engine part has not read these paths yet. Storing now has to leave its keys alone, or a
    // window closed early in the start-up would overwrite the user's engine and book with the
    // empty state of a kernel that was never set up.
    m_frame->StoreSettings();
    EXPECT_EQ(m_settings.GetString(L"AIKernel:EnginePath"), L"/opt/engines/libStored.so");
    EXPECT_EQ(m_settings.GetString(L"AIKernel:BookPath"), L"/home/a/book.bin");
}

TEST_F(ChessFrameTest, APassedFileFromAnotherThreadIsOpenedOnTheInterfaceThread)
{
    // The worker gets its own copy of the handle and touches no window. It only queues the
    // message; opening the file and showing the message box happen when this thread pumps.
    const CMessageTargetHandle target = m_frame->GetMessageTarget();
    // No database format is registered here: the file is said not to open.
    talvorn::testing::CScriptedDialogs dialogs;
    dialogs.Expect("the file cannot be opened", wxID_OK);
    std::thread worker(
        [target] { target.PostMessage(WM_FRAME_OPEN_PASSED_FILE, 0, 0, MakePayload(std::wstring(L"/home/a.pgn"))); });
    // Joining before pumping works because posting does not wait for the message to be handled;
    // the file is opened only in the loop below.
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return !m_frame->OpenedFiles().empty(); }));
    EXPECT_EQ(m_frame->OpenedFiles().front(), L"/home/a.pgn");
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_TRUE(dialogs.Shown()[0].m_message.StartsWith("/home/a.pgn: ")) << dialogs.Shown()[0].m_message;
}

TEST_F(ChessFrameTest, TextShowsTheHomeDocumentUntilAPassedFileClosesTheViewer)
{
    const std::string bin = TALVORN_BINARY_DIR "/bin";
    // Points the program folder at the build tree, where the home document is expected under HTML.
    // The path is widened byte by byte, which gives the right text for a path of plain ASCII
    // characters.
    SetProgramFolderOverride(std::wstring(bin.begin(), bin.end()));
    talvorn::testing::CScriptedDialogs dialogs;
    std::wstring shown;
    // The checks run while the viewer is open, because the document it shows can be asked for only
    // as long as the dialog exists. The file handed over in the meantime may be opened only after
    // the viewer has closed, which is why the second expected dialog is the file's message.
    dialogs.Expect("document viewer", [&](wxDialog& dialog) {
        auto* viewer = dynamic_cast<CChessTextDialog*>(&dialog);
        if (viewer != nullptr) {
            shown = viewer->Model().GetCurrent();
            CCmdUIProbe home(ID_DOCUMENT_HOME);
            home.DoUpdate(*viewer, true);
            EXPECT_FALSE(home.m_enabled); // already home
        }
        // A second instance hands a file over while the viewer runs.
        m_frame->GetMessageTarget().PostMessage(WM_FRAME_OPEN_PASSED_FILE, 0, 0,
                                                MakePayload(std::wstring(L"/home/b.pgn")));
        // Delivers the hand-over inside the viewer's lifetime. The frame may take note of it now,
        // but its list of opened files has to stay empty until the dialog has returned.
        talvorn::testing::PumpPending();
        EXPECT_TRUE(m_frame->OpenedFiles().empty()); // not before the viewer has gone
        return wxID_CANCEL;
    });
    // No database format is registered here: the file is said not to open.
    dialogs.Expect("the file cannot be opened", wxID_OK);
    m_frame->Commands().ExecuteCommand(ID_TEXT_DOCUMENT);
    // Reset before the first ASSERT that follows, since a failing ASSERT leaves the test at once
    // and the override would reach the tests after this one.
    SetProgramFolderOverride(L"");
    EXPECT_TRUE(shown.ends_with(L"/bin/HTML/default.krhtm")) << std::string(shown.begin(), shown.end());
    EXPECT_EQ(m_frame->GetTextDialog(), nullptr);
    ASSERT_EQ(m_frame->OpenedFiles().size(), 1u);
    EXPECT_EQ(m_frame->OpenedFiles().front(), L"/home/b.pgn");
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_TRUE(dialogs.Shown()[1].m_message.StartsWith("/home/b.pgn: ")) << dialogs.Shown()[1].m_message;
    EXPECT_EQ(m_settings.GetString(kTextLastDocKey), shown);
}

TEST_F(ChessFrameTest, APlayingLessonLocksGameReplacingCommands)
{
    EXPECT_TRUE(m_frame->CanReplaceGame());
    // 1. e4 gives the test something to protect: one ply on the board and a move that Back could
    // undo.
    m_frame->GameCommands().EnterMove(ChessMove(33, 35), MoveEntryAction::Ask);
    EXPECT_TRUE(IsCommandEnabled(m_frame->Commands(), ID_BACK)); // routed to the game's commands
    m_frame->SetLessonState(LessonState::Playing);
    EXPECT_FALSE(m_frame->CanReplaceGame());
    EXPECT_FALSE(IsCommandEnabled(m_frame->Commands(), ID_BACK));
    // Black's reply e7-e5 would be legal here; it is refused because the lesson is playing. The
    // lock covers entering moves as well as the menu commands.
    EXPECT_FALSE(m_frame->GameCommands().EnterMove(ChessMove(38, 36), MoveEntryAction::Ask));
    m_frame->GetMessageTarget().PostMessage(WM_FRAME_OPEN_FILE, 1, 0, MakePayload(std::wstring(L"/home/b.pgn")));
    // Both queues are emptied before looking, so an empty list means the request was dropped and
    // not merely still on its way.
    talvorn::testing::PumpPending();
    CMessageQueue::Main().PumpPending();
    EXPECT_TRUE(m_frame->OpenedFiles().empty());
    // A locked command still counts as handled, so it is not passed on to another target that
    // might run it. The ply of 1 on the next line shows that nothing was replaced.
    EXPECT_TRUE(m_frame->Commands().ExecuteCommand(ID_NEW_GAME)); // locked: answered, not run
    EXPECT_EQ(m_frame->GetGame().GetCurrentPly(), 1);
    m_frame->SetLessonState(LessonState::Paused);
    EXPECT_TRUE(m_frame->CanReplaceGame());
    talvorn::testing::CScriptedDialogs dialogs;
    // The move entered before the lesson is still unsaved work of the user's. With the lock gone,
    // New Game is back to its usual rule and asks before dropping it.
    dialogs.Expect("the move entered: Discard", wxID_NO);
    m_frame->Commands().ExecuteCommand(ID_NEW_GAME);
    EXPECT_EQ(m_frame->GetGame().GetCurrentPly(), 0);
    EXPECT_FALSE(IsCommandEnabled(m_frame->Commands(), 32987)); // online book stays locked
}

TEST_F(ChessFrameTest, ALessonHoldsTheBoardWhilePlayingAndGivesTheGameBackWhenPaused)
{
    m_frame->GameCommands().EnterMove(ChessMove(33, 35), MoveEntryAction::Ask);
    CBoardWnd* board = m_frame->PaneAs<CBoardWnd>(Pane::Board);
    ASSERT_NE(board, nullptr);
    // State 0 is the lesson playing: it takes the board from both colours, silences announcements
    // and makes the game commands read-only, all in this one call.
    static_cast<IMediaStateListener*>(m_frame)->OnMediaStateChanged(0);
    EXPECT_FALSE(board->CanUserMove(0));
    EXPECT_FALSE(board->CanUserMove(1));
    EXPECT_FALSE(m_frame->GetAnnouncer().IsEnabled());
    EXPECT_TRUE(m_frame->GameCommands().IsReadOnly());
    // State 1 gives everything back. Who may move is worked out from the game and not from what
    // was allowed before: after 1. e4 it is Black, colour 1.
    static_cast<IMediaStateListener*>(m_frame)->OnMediaStateChanged(1);
    EXPECT_TRUE(m_frame->GetAnnouncer().IsEnabled());
    EXPECT_FALSE(m_frame->GameCommands().IsReadOnly());
    EXPECT_TRUE(board->CanUserMove(1)) << "Black is to move in the game the lesson left";
    EXPECT_EQ(m_frame->GetGame().GetCurrentPly(), 1);
    EXPECT_EQ(board->GetOrientation(), 0) << "the lesson's last move was White's";
}

TEST_F(ChessFrameTest, ALessonShowsItsGameFromWhitesSideAfterABlackToMoveProblem)
{
    CBoardWnd* board = m_frame->PaneAs<CBoardWnd>(Pane::Board);
    ASSERT_NE(board, nullptr);
    board->SetOrientation(1); // as a problem with Black to move left it
    auto* listener = static_cast<IMediaStateListener*>(m_frame);
    listener->OnMediaStateChanged(0);
    // The first argument says that the write replaces the game. With no unsaved move on the board
    // it runs without a question and the call returns true; it is also the point at which the
    // board turns back to White's side.
    ASSERT_TRUE(m_frame->WriteLessonCommand(true, [&] { m_frame->GetGame().Assign(CGame()); }));
    EXPECT_EQ(board->GetOrientation(), 0);
    m_frame->WriteLessonCommand(false, [&] { m_frame->GetGame().EnterMove(ChessMove(33, 35)); });
    // The lesson's end must leave the board as it stands, although the last move was White's and
    // Black is to move. The move written by the lesson does not count as a change either, so no
    // question about saving would follow.
    listener->OnMediaStateChanged(2);
    EXPECT_EQ(board->GetOrientation(), 0);
    EXPECT_FALSE(m_frame->IsGameChanged());
}

TEST_F(ChessFrameTest, SelectBookOpensTheChosenBookInTheKernelKeepingItsMode)
{
    RegisterFileFormats();
    // The test makes its own folder and registers the formats itself, so it also undoes both at
    // its end; TearDown does that only for FreshFolder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("talvorn-select-book-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // One all-zero Polyglot entry makes a book.
    for (const char* name : {"first.bin", "second.bin"})
        std::ofstream(folder / name, std::ios::binary) << std::string(16, '\0');
    const auto path = [&](const char* name) { return (folder / name).wstring(); };
    // The file dialog answered with the chosen file (cancelled for none) and
    // the given number of messages with OK; gives the file dialog's filter.
    const auto select = [&](const std::wstring& chosen, int messages = 0) {
        // The scripts live for one call, so each selection starts with an empty queue. The filter
        // is read before the answer is chosen, which makes it available after a cancelled dialog
        // too.
        talvorn::testing::CScriptedDialogs dialogs;
        wxString wildcard;
        dialogs.Expect("the book file dialog", [&](wxDialog& dialog) {
            auto& files = dynamic_cast<CFileDialogEx&>(dialog);
            wildcard = files.GetFilter();
            if (chosen.empty()) return static_cast<int>(wxID_CANCEL);
            files.SetPathName(chosen);
            return static_cast<int>(wxID_OK);
        });
        // Queued after the file dialog because a message about a file that does not open can come
        // only once a file has been chosen.
        for (int i = 0; i < messages; ++i)
            dialogs.Expect("a message", wxID_OK);
        m_frame->Commands().ExecuteCommand(ID_SELECT_BOOK);
        return wildcard;
    };
    CAIKernel& kernel = m_frame->GetGameController().GetKernel();
    ASSERT_EQ(kernel.GetBook(), nullptr);
    EXPECT_TRUE(IsCommandEnabled(m_frame->Commands(), ID_SELECT_BOOK));

    // The dialog offers every format the registry opens; the first book is "Off".
    const wxString wildcard = select(path("first.bin"));
    // Goes through the registry rather than a fixed list, so a book format added there has to turn
    // up in the dialog's filter as well.
    for (const auto& [extension, format] : BookFormats())
        EXPECT_TRUE(wildcard.Contains("*." + extension)) << wildcard;
    ASSERT_NE(kernel.GetBook(), nullptr);
    EXPECT_EQ(kernel.GetBook()->GetPath(), path("first.bin"));
    EXPECT_EQ(kernel.GetBook()->GetBookMode(), kBookModeOff);
    EXPECT_EQ(m_settings.GetString(L"BookDialog:InitialDir"), folder.wstring());

    // A later book takes the mode of the one it replaces.
    kernel.GetBook()->SetBookMode(kBookModeGambit);
    select(path("second.bin"));
    EXPECT_EQ(kernel.GetBook()->GetPath(), path("second.bin"));
    EXPECT_EQ(kernel.GetBook()->GetBookMode(), kBookModeGambit);

    // Cancelled, or a file that does not open (said in a message): the book stays.
    select(L"");
    // The dialog is answered with OK, but the file does not exist. The kernel must still hold
    // second.bin afterwards, so the book in use may be let go only once its successor has opened.
    select(path("missing.bin"), 1);
    EXPECT_EQ(kernel.GetBook()->GetPath(), path("second.bin"));
    std::filesystem::remove_all(folder);
    ClearFileFormats();
}

// The save dialog answered with a typed name in `folder`, the type of the
// pattern chosen, as a user would.
talvorn::testing::CScriptedDialogs::Answer TypeSaveName(const std::filesystem::path& folder, const wchar_t* name,
                                                        const wchar_t* pattern)
{
    // Everything is captured by value, with name and pattern turned into strings, because the
    // answer runs later, when the dialog opens, and by then this function's arguments may be gone.
    return [folder, name = std::wstring(name), pattern = std::wstring(pattern)](wxDialog& dialog) {
        auto& files = dynamic_cast<CFileDialogEx&>(dialog);
        EXPECT_TRUE(files.IsSaveMode());
        EXPECT_TRUE(files.GetOkButton() != nullptr && files.GetOkButton()->IsShown());
        CFilterComboBox& types = *files.GetTypeCombo();
        for (size_t i = 0; i < types.Filters().size(); ++i)
            if (types.Filters()[i].m_pattern.find(pattern) != std::wstring::npos) {
                types.SetSelection(static_cast<int>(i));
                // Setting the selection in code sends no event, so the one a user's choice would
                // cause is made by hand. Without it the dialog would go on using the type it
                // started with.
                wxCommandEvent chosen(wxEVT_COMBOBOX, CFileDialogEx::kTypeComboId);
                chosen.SetEventObject(&types);
                files.GetEventHandler()->ProcessEvent(chosen);
            }
        files.GetList()->SetFolder(folder.wstring());
        auto* edit = dynamic_cast<wxTextCtrl*>(files.FindWindow(CFileDialogEx::kNameEditId));
        EXPECT_TRUE(edit != nullptr && edit->IsShown());
        // Shown, the dialog has the keys go into the name field: typed into
        // the file list, a name was lost.
        files.Show();
        GtkWindow* window = GTK_WINDOW(files.GetHandle());
        // The toolkit assigns the focus while events are handled, so the check waits for a focus
        // widget to exist. It may be a part inside the text field, which is why descendants of the
        // field's widget are accepted too.
        talvorn::testing::PumpUntil([window] { return gtk_window_get_focus(window) != nullptr; });
        if (edit != nullptr) {
            GtkWidget* focus = gtk_window_get_focus(window);
            EXPECT_TRUE(focus != nullptr &&
                        (focus == edit->GetHandle() || gtk_widget_is_ancestor(focus, edit->GetHandle())))
                << "the focus is not in the name field";
        }
        files.Hide();
        // ChangeValue puts the name in without sending a text event. The transfer that follows is
        // the step OK takes, with the dialog's own checks; if it refuses the name, the answer
        // becomes Cancel.
        if (edit != nullptr) edit->ChangeValue(name);
        return static_cast<wxWindow&>(files).TransferDataFromWindow() ? int(wxID_OK) : int(wxID_CANCEL);
    };
}

TEST_F(ChessFrameTest, NewDatabaseAndSaveAsNewGameTakeATypedNameInTheSaveDialog)
{
    const std::filesystem::path folder = FreshFolder("talvorn-frame-save");
    {
        talvorn::testing::CScriptedDialogs dialogs;
        // The name is typed without an extension; club.pgn, looked for below, gets its ending from
        // the type chosen in the dialog.
        dialogs.Expect("New Database...", TypeSaveName(folder, L"club", L"*.pgn"));
        dialogs.Expect("made", wxID_OK);
        m_frame->Commands().ExecuteCommand(ID_NEW_DATABASE);
        ASSERT_EQ(dialogs.Shown().size(), 2u);
        EXPECT_TRUE(dialogs.Shown()[1].m_message.Contains("club.pgn")) << dialogs.Shown()[1].m_message;
    }
    ASSERT_NE(m_frame->Database().GetCurrentDatabase(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder / "club.pgn"));
    EXPECT_EQ(m_frame->Database().GetCurrentDatabase()->GetGameCount(), 0);
    EXPECT_EQ(m_settings.GetString(L"SaveDBDialog:InitialDir"), folder.wstring());

    // A game saved into it; then the same game into a new file of its own.
    m_frame->GameCommands().EnterMove(ChessMove(33, 35), MoveEntryAction::Ask); // 1. e4
    m_frame->Commands().ExecuteCommand(ID_SAVE_GAME);
    EXPECT_EQ(m_frame->Database().GetCurrentDatabase()->GetGameCount(), 1);
    EXPECT_FALSE(m_frame->IsGameChanged()) << "saved";
    {
        talvorn::testing::CScriptedDialogs dialogs;
        dialogs.Expect("Save As New Game...", TypeSaveName(folder, L"single", L"*.pgn"));
        m_frame->Commands().ExecuteCommand(ID_SAVE_AS_NEW_GAME);
    }
    CDatabaseOpenContext context;
    // Opened apart from the frame, so the game is read back from the disk. The frame's own
    // database must still be club.pgn with its single game.
    auto single = OpenGameDatabase((folder / "single.pgn").wstring(), context, false, true);
    ASSERT_EQ(single->GetGameCount(), 1);
    CGame read;
    single->ReadGame(read, 0);
    ASSERT_EQ(read.GetMainLine().GetSize(), 1);
    EXPECT_EQ(read.GetMainLine()[0].GetMove(), ChessMove(33, 35));
    EXPECT_EQ(m_frame->Database().GetCurrentDatabase()->GetGameCount(), 1) << "the current database stays";
    single.reset();
}

TEST_F(ChessFrameTest, AnEditedGameIsAskedForBeforeACommandReplacesIt)
{
    const std::filesystem::path folder = FreshFolder("talvorn-frame-ask");
    const std::wstring linked = (folder / "linked.pgn").wstring();
    {
        std::ofstream(folder / "linked.pgn") << "[White \"Linked\"]\n\n1. c4 *\n";
    }
    // The text travels as the message's payload. Both queues are emptied afterwards, so when this
    // returns the command has run to its end, including a question it may have asked.
    const auto post = [this](unsigned id, uintptr_t wParam, std::wstring text) {
        m_frame->GetMessageTarget().PostMessage(id, wParam, 0, MakePayload(std::move(text)));
        CMessageQueue::Main().PumpPending();
        talvorn::testing::PumpPending();
    };
    // Through the program's clipboard, as another program's copy leaves it.
    const auto paste = [this](const char* text, unsigned command) {
        OfferText(text);
        m_frame->Commands().ExecuteCommand(command);
        talvorn::testing::PumpPending();
    };
    // A lesson's command as the media pane writes it into the frame's game.
    CMediaWnd* media = m_frame->PaneAs<CMediaWnd>(Pane::Media);
    ASSERT_NE(media, nullptr);
    ASSERT_TRUE(media->Model().m_writeGame);
    const auto lessonWrites = [media](bool replaces, const std::function<void()>& write) {
        return media->Model().m_writeGame(replaces, write);
    };
    // The last field is the main line's length after the replacement: 1. d4 d5 2. c4 makes 3, the
    // linked game 1, and an empty game or a bare position 0. None of them is 2, the length of the
    // game being protected, so kept and replaced cannot be mistaken for each other.
    const struct {
        const char* command;
        std::function<void()> run;
        int movesAfter;
    } commands[] = {
        {"New Game", [&] { talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(ID_NEW_GAME)); }, 0},
        {"a document's fen: link", [&] { post(WM_FRAME_NEW_GAME_FROM_FEN, 0, L"4k3/8/8/8/8/8/8/4K2R w K - 0 1"); }, 0},
        {"a document's db: link", [&] { post(WM_FRAME_LOAD_DB_GAME, 0, linked); }, 1},
        {"Paste Game", [&] { paste("[White \"Pasted\"]\n\n1. d4 d5 2. c4 *\n", ID_EDIT_PASTE); }, 3},
        {"Paste Position", [&] { paste("4k3/8/8/8/8/8/8/4K2R w K - 0 1", ID_PASTE_POSITION); }, 0},
        {"a lesson's new game", [&] { lessonWrites(true, [&] { m_frame->GetGame().Assign(CGame()); }); }, 0},
    };
    CDescrCmdTarget& edits = m_frame->GameCommands();
    for (const auto& command : commands) {
        SCOPED_TRACE(command.command);
        // Gives each round the same start: an empty game that counts as unchanged, whatever the
        // previous command left behind. The two moves entered next are what makes it a changed
        // one.
        m_frame->SetGame(CGame(), true, true);
        EXPECT_FALSE(m_frame->IsGameChanged());
        edits.EnterMove(ChessMove(33, 35), MoveEntryAction::Ask);
        edits.EnterMove(ChessMove(38, 36), MoveEntryAction::Ask);
        talvorn::testing::CScriptedDialogs dialogs;
        // Every command runs three times: cancelled, with the two moves kept; discarded, with the
        // game replaced; and once more on the unchanged result, where the count of dialogs has to
        // stay at 2.
        dialogs.Expect("changed game: Cancel", wxID_CANCEL);
        command.run();
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].m_message,
                  "The game has changes that were not saved. Save them before it is replaced?");
        EXPECT_EQ(m_frame->GetGame().GetMainLine().GetSize(), 2) << "kept";
        dialogs.Expect("changed game: Discard", wxID_NO);
        command.run();
        EXPECT_EQ(dialogs.Pending(), 0u);
        EXPECT_EQ(m_frame->GetGame().GetMainLine().GetSize(), command.movesAfter);
        EXPECT_FALSE(m_frame->IsGameChanged());
        // The replacing game is unchanged: replaced again without a question.
        command.run();
        EXPECT_EQ(dialogs.Shown().size(), 2u);
    }
    // Moving through the game is no change.
    m_frame->GetGame().GoBack();
    EXPECT_FALSE(m_frame->IsGameChanged());

    // A lesson's own moves are no work of the user's; the user's stay changes.
    const auto lessonMove = [&](int from, int to) {
        EXPECT_TRUE(lessonWrites(false, [&] { m_frame->GetGame().EnterMove(ChessMove(from, to)); }));
    };
    m_frame->SetGame(CGame(), true, true);
    lessonMove(33, 35);
    EXPECT_FALSE(m_frame->IsGameChanged());
    // The order matters: after the user's e7-e5 the lesson adds g1-f3. Its write must leave the
    // mark of the user's change standing, not put back the unchanged state its own first move had
    // kept.
    edits.EnterMove(ChessMove(38, 36), MoveEntryAction::Ask);
    lessonMove(48, 42);
    EXPECT_TRUE(m_frame->IsGameChanged());
}

// The question about a changed game answers Cancel to a Return, and while
// it is open a second command that would replace the game (a lesson's) is
// refused rather than asked about again.
TEST_F(ChessFrameTest, TheReplaceQuestionDefaultsToCancelAndIsAskedOneAtATime)
{
    CMediaWnd* media = m_frame->PaneAs<CMediaWnd>(Pane::Media);
    ASSERT_NE(media, nullptr);
    // Gives back whether the write was allowed to run, so false stands both for a cancelled
    // question and for a refusal without one.
    const auto lessonNewGame = [&] {
        return media->Model().m_writeGame(true, [&] { m_frame->GetGame().Assign(CGame()); });
    };
    m_frame->SetGame(CGame(), true, true);
    m_frame->GameCommands().EnterMove(ChessMove(33, 35), MoveEntryAction::Ask);
    talvorn::testing::CScriptedDialogs dialogs;
    dialogs.Expect("changed game", [&](wxDialog& shown) {
        const auto& question = dynamic_cast<wxMessageDialogBase&>(shown);
        // With this style Cancel is the default button, so a Return pressed without reading the
        // box keeps the game.
        EXPECT_TRUE(question.GetMessageDialogStyle() & wxCANCEL_DEFAULT);
        // Called from within the open question. No second answer is scripted, and the count of one
        // dialog below confirms that the nested attempt ended without asking.
        EXPECT_FALSE(lessonNewGame()) << "refused while the question is open";
        return int(wxID_CANCEL);
    });
    EXPECT_FALSE(lessonNewGame());
    EXPECT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(m_frame->GetGame().GetMainLine().GetSize(), 1);
    EXPECT_TRUE(m_frame->IsGameChanged());
}

TEST_F(ChessFrameTest, AFileHandedOverWhileTheDatabaseDialogRunsIsShownInThatDialog)
{
    const std::filesystem::path folder = FreshFolder("talvorn-frame-handover");
    for (const char* name : {"first.pgn", "second.pgn"})
        std::ofstream(folder / name) << "[White \"" << name << "\"]\n\n1. e4 *\n\n[White \"b\"]\n\n1. d4 *\n";
    const std::wstring second = (folder / "second.pgn").wstring();
    talvorn::testing::CScriptedDialogs dialogs;
    // The hand-overs happen inside this answer, while the database dialog is open. The file is
    // switched in place, so the dialog object checked at the end is the one that started on
    // first.pgn.
    dialogs.Expect("the database dialog on first.pgn", [&](wxDialog& shown) {
        auto& dialog = dynamic_cast<CDBDialog&>(shown);
        EXPECT_TRUE(dialog.State().GetPath().ends_with(L"first.pgn"));
        // Two hand-overs: no second dialog, the running one shows the file.
        for (int i = 0; i < 2; ++i) {
            m_frame->GetMessageTarget().PostMessage(WM_FRAME_OPEN_PASSED_FILE, 0, 0, MakePayload(second));
            CMessageQueue::Main().PumpPending();
            talvorn::testing::PumpPending();
        }
        EXPECT_EQ(dialog.State().GetPath(), second);
        EXPECT_EQ(dialog.GetList()->GetItemCount(), 2);
        return int(wxID_CANCEL);
    });
    m_frame->OpenFile((folder / "first.pgn").wstring());
    EXPECT_EQ(dialogs.Shown().size(), 1u);
    ASSERT_NE(m_frame->Database().GetCurrentDatabase(), nullptr);
    // Cancelling the dialog chooses no game, yet the database last shown in it stays the frame's
    // current one.
    EXPECT_EQ(m_frame->Database().GetCurrentDatabase()->GetPath(), second);
    // The list counts requests, not different files: first.pgn once and second.pgn twice make 3.
    EXPECT_EQ(m_frame->OpenedFiles().size(), 3u);
}

// A name filter set in the database dialog stays in force while the program
// runs: the dialog opened again lists what the filter says, with its button
// pressed. After a restart the filter keeps its names switched off: all games
// are listed and the first press on the button opens the sheet with them.
TEST_F(ChessFrameTest, ANameFilterStaysInForceAcrossDialogsAndComesBackSwitchedOff)
{
    const std::filesystem::path folder = FreshFolder("talvorn-frame-filter");
    {
        // The stream lives in a block of its own, so the file is complete and closed before the
        // frame opens it. Two of its three games have Carlsen as White, which gives the counts
        // used below: 3 without the filter and 2 with it.
        std::ofstream out(folder / "games.pgn");
        for (const char* white : {"Carlsen, M", "Tal, M", "Carlsen, M"})
            out << "[White \"" << white << "\"]\n\n1. e4 *\n\n";
    }
    m_settings.SetString(kLastDbKey, (folder / "games.pgn").wstring());
    m_frame->m_dataFolder = folder.wstring();
    m_frame->LoadDocuments();
    // Reads the button's state through the dialog's own update handler, the way the toolbar would:
    // 1 for pressed, 0 for not.
    const auto filterButton = [](CDBDialog& dialog) {
        CCmdUIProbe probe(ID_FILTER);
        dialog.OnCmdMsg(ID_FILTER, CN_UPDATE_COMMAND_UI, &probe);
        return probe.m_check;
    };
    // The "No." column's arrow: -1 none, 0 ascending, 1 descending.
    const auto sortMark = [](CDBDialog& dialog) { return dialog.GetList()->GetHeader().GetSortMark(kColumnNumber); };
    // Builds an answer for the filter sheet: the White field must hold the expected text when the
    // sheet opens, and is left with the typed one. The first thus shows what the filter
    // remembered, the second what it is to look for.
    const auto sheetFilling = [](const char* expected, const char* typed) {
        return [=](wxDialog& shown) {
            auto& sheet = dynamic_cast<CDBFilterSheet&>(shown);
            EXPECT_TRUE(sheet.SetActivePage(0));
            auto* white = dynamic_cast<wxComboBox*>(sheet.FilterPage().FindWindow(kFilterWhite));
            if (white == nullptr) {
                ADD_FAILURE() << "no White field";
                return int(wxID_CANCEL);
            }
            EXPECT_EQ(white->GetValue(), expected);
            white->SetValue(typed);
            // The script answers OK without pressing the button, so the fields are taken over here
            // by hand; otherwise the typed name would never reach the filter.
            EXPECT_TRUE(sheet.ApplyPages());
            return int(wxID_OK);
        };
    };
    {
        talvorn::testing::CScriptedDialogs dialogs;
        // The queue follows the order in which dialogs open. The sheet opens from inside this
        // answer, so it stands second, before the next database dialog, and the same pattern
        // repeats with the fourth entry.
        dialogs.Expect("the database dialog, filtered", [&](wxDialog& shown) {
            auto& dialog = dynamic_cast<CDBDialog&>(shown);
            dialog.ExecuteCommand(ID_FILTER);
            EXPECT_EQ(dialog.GetList()->GetItemCount(), 2);
            return int(wxID_CANCEL);
        });
        dialogs.Expect("the filter sheet", sheetFilling("", "Carlsen"));
        dialogs.Expect("the database dialog again", [&](wxDialog& shown) {
            auto& dialog = dynamic_cast<CDBDialog&>(shown);
            EXPECT_EQ(dialog.GetList()->GetItemCount(), 2) << "the filter's games";
            EXPECT_EQ(sortMark(dialog), 0) << "the filter's games in number order, with the arrow";
            EXPECT_EQ(filterButton(dialog), 1);
            dialog.ExecuteCommand(ID_FILTER); // switched off, no sheet
            EXPECT_EQ(dialog.GetList()->GetItemCount(), 3);
            dialog.ExecuteCommand(ID_FILTER); // on again through the sheet
            EXPECT_EQ(dialog.GetList()->GetItemCount(), 2);
            EXPECT_EQ(sortMark(dialog), 0);
            // The list is in ascending order by number, so a click on that column turns it round.
            // The third dialog then has to open with mark 1, descending, still showing the
            // filter's two games.
            dialog.GetList()->OnColumnClick(kColumnNumber);
            return int(wxID_CANCEL);
        });
        dialogs.Expect("the filter sheet with the name", sheetFilling("Carlsen", "Carlsen"));
        dialogs.Expect("the database dialog sorted backwards", [&](wxDialog& shown) {
            auto& dialog = dynamic_cast<CDBDialog&>(shown);
            EXPECT_EQ(dialog.GetList()->GetItemCount(), 2);
            EXPECT_EQ(sortMark(dialog), 1) << "the order it was left in";
            return int(wxID_CANCEL);
        });
        m_frame->Commands().ExecuteCommand(ID_LOAD_GAME);
        m_frame->Commands().ExecuteCommand(ID_LOAD_GAME);
        m_frame->Commands().ExecuteCommand(ID_LOAD_GAME);
        EXPECT_EQ(dialogs.Pending(), 0u);
    }
    // The frame's game list stays filtered after the dialogs have closed: 2 of the 3 games.
    EXPECT_EQ(m_frame->Database().GetGameList()->GetCount(), 2);

    // A restart.
    m_frame->SaveDocuments();
    m_frame->Destroy();
    talvorn::testing::PumpPending();
    m_frame = new CChessFrame(m_settings, m_chain);
    m_frame->m_dataFolder = folder.wstring();
    m_frame->LoadDocuments();
    {
        talvorn::testing::CScriptedDialogs dialogs;
        dialogs.Expect("the database dialog after a restart", [&](wxDialog& shown) {
            auto& dialog = dynamic_cast<CDBDialog&>(shown);
            EXPECT_EQ(dialog.GetList()->GetItemCount(), 3);
            EXPECT_EQ(filterButton(dialog), 0);
            // The filter is off, yet the command to clear it is available, since the names kept
            // from the last run are still there to be removed.
            EXPECT_EQ(dialog.State().CommandState(ID_FILTER_OFF, nullptr), 1) << "names left to clear";
            dialog.ExecuteCommand(ID_FILTER); // the sheet at once
            EXPECT_EQ(dialog.GetList()->GetItemCount(), 2);
            return int(wxID_CANCEL);
        });
        dialogs.Expect("the filter sheet after a restart", sheetFilling("Carlsen", "Carlsen"));
        m_frame->Commands().ExecuteCommand(ID_LOAD_GAME);
        EXPECT_EQ(dialogs.Pending(), 0u);
    }
}

TEST_F(ChessFrameTest, FileCommandsBackupTacticsModeAndTheGameEndAnnouncement)
{
    RegisterFileFormats();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("talvorn-frame-files-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::wstring path = (folder / "games.pgn").wstring();
    {
        CDatabaseOpenContext context;
        // The database is closed at the end of this block, before the frame opens the same file
        // from the setting.
        auto database = OpenGameDatabase(path, context, true, false);
        for (const wchar_t* white : {L"First", L"Second"}) {
            CGame game;
            ASSERT_TRUE(ParsePgnGame(std::wstring(L"[White \"") + white + L"\"]\n\n1. d4 d5 *\n", &game));
            database->AppendGame(game);
        }
    }
    m_settings.SetString(kLastDbKey, path);
    m_frame->m_dataFolder = folder.wstring();
    m_frame->LoadDocuments();
    ASSERT_NE(m_frame->Database().GetCurrentDatabase(), nullptr);
    // A database is open, but the game on the board did not come from it, so there is nothing to
    // replace.
    EXPECT_FALSE(IsCommandEnabled(m_frame->Commands(), ID_REPLACE_GAME));

    // "Load Game..." through the games dialog; the chosen game is the frame's.
    m_frame->m_gamesDialog = [](CGamesDialogState& state) {
        EXPECT_EQ(state.m_list->GetCount(), 2);
        // Game numbers start at 0, so 1 picks "Second". Texts for the user count from 1: the copy
        // saved below gets number 2 and is announced as game 3.
        state.m_gameNumber = 1;
        return GamesDialogResult::Chosen;
    };
    m_frame->Commands().ExecuteCommand(ID_LOAD_GAME);
    EXPECT_EQ(m_frame->GetGame().GetHeader().m_white, L"Second");
    EXPECT_EQ(m_frame->Database().GetGameNumber(), 1);
    EXPECT_TRUE(IsCommandEnabled(m_frame->Commands(), ID_REPLACE_GAME));
    m_frame->Commands().ExecuteCommand(ID_SAVE_GAME);
    EXPECT_EQ(m_frame->Database().GetCurrentDatabase()->GetGameCount(), 3);
    EXPECT_EQ(m_frame->Database().GetGameNumber(), 2);
    // A word where the status bar would be, for a few seconds; in a layout
    // that shows the status bar, in it, over the opening's name.
    const auto* word = dynamic_cast<wxStaticText*>(m_frame->FindWindowByName(kStatusWordName));
    ASSERT_NE(word, nullptr);
    EXPECT_TRUE(word->IsShown());
    EXPECT_EQ(word->GetLabel(), "Saved: game 3 of games.pgn");
    m_frame->Commands().ExecuteCommand(ID_BIG_NOTATION);
    auto* status = dynamic_cast<wxStatusBar*>(m_frame->GetPane(Pane::StatusBar));
    ASSERT_TRUE(status != nullptr && status->IsShown());
    // Run in a layout with a status bar, so the same word has to appear there instead of in the
    // label used by the layout before.
    m_frame->Commands().ExecuteCommand(ID_REPLACE_GAME);
    talvorn::testing::PumpPending();
    EXPECT_EQ(status->GetStatusText(), "Saved: game 3 of games.pgn");
    m_frame->Commands().ExecuteCommand(ID_BIG_NOTATION);

    // The database dialog itself: the game chosen there is loaded.
    m_frame->m_gamesDialog = nullptr;
    {
        talvorn::testing::CScriptedDialogs dialogs;
        dialogs.Expect("the database dialog", [this](wxDialog& shown) {
            auto& dialog = dynamic_cast<CDBDialog&>(shown);
            CGamesListModel& list = dialog.GetList()->Model();
            EXPECT_EQ(dialog.GetList()->GetItemCount(), 3);
            EXPECT_EQ(list.GetSelectedGameNumber(), 2) << "the frame's game is selected";
            // Deleting a game before it renumbers the frame's game.
            list.SelectGameNumber(1);
            EXPECT_TRUE(dialog.ExecuteCommand(ID_DELETE_GAME));
            EXPECT_EQ(dialog.GetList()->GetItemCount(), 2);
            EXPECT_EQ(m_frame->Database().GetGameNumber(), 1);
            list.SelectGameNumber(0);
            // Takes over the selection as OK would, so game 0 becomes the dialog's result before
            // the answer is returned.
            static_cast<wxWindow&>(dialog).TransferDataFromWindow();
            return int(wxID_OK);
        });
        m_frame->Commands().ExecuteCommand(ID_LOAD_GAME);
    }
    EXPECT_EQ(m_frame->GetGame().GetHeader().m_white, L"First");
    EXPECT_EQ(m_frame->Database().GetGameNumber(), 0);

    // A game with unanswered training questions starts tactics mode.
    CGame problem;
    for (const ChessMove move : {ChessMove(33, 35), ChessMove(38, 36), ChessMove(48, 42)}) // 1. e4 e5 2. Nf3
        problem.EnterMove(move);
    CTrainingQuestion question;
    question.AddAnswer(ChessMove(48, 42), L"", 5);
    // Index 1 is Black's 1...e5, so the question is put in the position after it, where the answer
    // g1-f3 is also the game's next move.
    SetTrainingQuestion(problem.GetMainLine()[1].m_annotations, question);
    // Goes back to the start before the game is handed over, so the question still lies ahead of
    // the position shown.
    problem.GoToNode(problem.GetMainLine(), 0);
    m_frame->SetGame(problem, true, true);
    EXPECT_TRUE(m_frame->IsTacticsMode());
    EXPECT_FALSE(m_frame->GetAnnouncer().IsEnabled());
    // A game set from outside the database belongs to no entry, and -1 says so; the number of the
    // game loaded earlier must not linger, or Replace Game would overwrite that one.
    EXPECT_EQ(m_frame->Database().GetGameNumber(), -1);
    m_frame->SetGame(CGame(), true, true);
    EXPECT_FALSE(m_frame->IsTacticsMode());
    EXPECT_TRUE(m_frame->GetAnnouncer().IsEnabled());

    // A result the game's listeners hear opens the box afterwards.
    CGame bare;
    ASSERT_TRUE(ParsePgnGame(L"[SetUp \"1\"]\n[FEN \"8/8/4k3/8/8/4K3/8/8 w - - 0 1\"]\n\n*\n", &bare));
    m_frame->SetGame(bare, true, true);
    {
        talvorn::testing::CScriptedDialogs dialogs;
        dialogs.Expect("the announcement", wxID_OK);
        m_frame->GetGame().SetResultAndNotify(GameResult::Draw, 0);
        // The script is still unused right after the notification: the box is queued and opens
        // when the messages are pumped, so the game's other listeners are not held up by a modal
        // loop.
        EXPECT_EQ(dialogs.Pending(), 1u);
        CMessageQueue::Main().PumpPending();
        talvorn::testing::PumpPending();
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].m_message, "Draw");
    }
    // The frame's clock running out is announced as such.
    {
        CGame timed;
        CGameHeader header;
        header.m_timeControl.Add({600000, 0, 0});
        timed.SetHeader(header);
        {
            // The drawn game's result is a change.
            talvorn::testing::CScriptedDialogs question;
            question.Expect("the result set: Discard", wxID_NO);
            m_frame->SetGame(timed, true, true);
        }
        uint32_t now = 1000000;
        // The clock reads its time from this function, which refers to a local variable. It has to
        // be taken out again before that variable goes out of scope, which the call after OnTick
        // does.
        SetTickSource([&now] { return now; });
        CWinClock* clock = m_frame->PaneAs<CWinClock>(Pane::Clock);
        ASSERT_NE(clock, nullptr);
        clock->Start();
        // White has 500 ticks left and the next step moves the time on by 1000, so a single OnTick
        // finds the time overrun and gives the game to Black.
        clock->SetWhiteTime(500);
        talvorn::testing::CScriptedDialogs dialogs;
        dialogs.Expect("the announcement", wxID_OK);
        now += 1000;
        clock->OnTick();
        SetTickSource({});
        EXPECT_EQ(m_frame->GetGame().Header().GetResult(), GameResult::BlackWins);
        // Both queues are pumped twice, so that a message posted while the first round is being
        // handled is delivered too before the dialogs are counted.
        CMessageQueue::Main().PumpPending();
        talvorn::testing::PumpPending();
        CMessageQueue::Main().PumpPending();
        talvorn::testing::PumpPending();
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].m_message, "Time Up!");
    }

    // Closing keeps the database and the game for the next start.
    m_frame->SaveDocuments();
    EXPECT_EQ(m_settings.GetString(kLastDbKey), path);
    CGame backup;
    LoadAutosave(backup, m_settings, folder.wstring());
    EXPECT_EQ(backup.GetStartPosition().GetSideToMove(), bare.GetStartPosition().GetSideToMove());
    EXPECT_TRUE(std::filesystem::exists(folder / "autosave.pgn"));
    std::filesystem::remove_all(folder);
    ClearFileFormats();
}

TEST_F(ChessFrameTest, UpdateProgramWithoutAnUpdateServerSaysSoAndKeepsTheWindow)
{
    const CProductVersion version = ReadProductVersion(m_chain);
    // Taken from the program's version resource; a change of the major or minor number there has
    // to be followed here.
    EXPECT_EQ(version.m_major, 4);
    EXPECT_EQ(version.m_minor, 0);
    talvorn::testing::CScriptedDialogs dialogs;
    dialogs.Expect("the server is not available", wxID_OK);
    talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(ID_UPDATE_PROGRAM));
    talvorn::testing::PumpPending();
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].m_message,
              "The update server is not available.\n\nNo update server is set for this "
              "program: the setting Update:Url names one.");
    // Having no server is an ordinary outcome: once the message is answered the window must be
    // neither on its way out nor hidden.
    EXPECT_FALSE(m_frame->IsBeingDeleted());
    EXPECT_TRUE(m_frame->IsShown());
}

// The frame's own dialogs, scripted: "Game Data..." renames White.
class CRecordingFrameDialogs : public IFrameDialogs {
public:
    // Returns an edited copy, as a confirmed dialog would. The call count matters where the name
    // is already changed and a second run leaves no other trace.
    std::optional<CGameHeader> EditGameData(const CGameHeader& header) override
    {
        ++m_gameDataCalls;
        CGameHeader edited = header;
        edited.m_white = L"Carlsen, M";
        return edited;
    }
    void ShowAbout(const CAboutInfo& info) override { m_about.push_back(info); }
    bool RunOptions(CSettingsStore&, CBmpManager&) override { return false; }
    void ShowHint(CAIGameController&, int) override { }
    std::optional<int> SelectTrainingGame(CGameDatabase&, TrainingKind) override { return std::nullopt; }
    void ShowTrainingStatistics() override { }
    bool CloseDespiteUnwrittenFiles(const std::vector<CUnwrittenFile>& files) override
    {
        // One entry for each question, holding the files it named, so the tests can check both how
        // often was asked and about what.
        m_unwritten.push_back(files);
        return m_closeAnyway;
    }

    int m_gameDataCalls = 0;
    std::vector<CAboutInfo> m_about;
    std::vector<std::vector<CUnwrittenFile>> m_unwritten;
    // False means going back to the window, so a test has to allow closing explicitly before
    // unwritten files can be given up.
    bool m_closeAnyway = false;
};

TEST_F(ChessFrameTest, GameDataFromTheMenuAndTheHeaderLineAndAboutGoThroughTheFramesDialogs)
{
    auto owned = std::make_unique<CRecordingFrameDialogs>();
    // Taken before ownership passes to the frame. The reference is good only while the frame holds
    // the recorder, so it must not be used once the frame has been deleted.
    CRecordingFrameDialogs& dialogs = *owned;
    m_frame->m_frameDialogs = std::move(owned);
    m_frame->Commands().ExecuteCommand(ID_GAME_DATA);
    EXPECT_EQ(dialogs.m_gameDataCalls, 1);
    EXPECT_EQ(m_frame->GetGame().GetHeader().m_white, L"Carlsen, M");
    CGameHeaderStatic* header = m_frame->PaneAs<CGameHeaderStatic>(Pane::HeaderLine);
    ASSERT_NE(header, nullptr);
    // The header line picks up the new name through later events, not within the command, so its
    // text is waited for.
    EXPECT_TRUE(PumpUntil([&] { return header->GetLabel().Contains("Carlsen"); })) << header->GetLabel();

    // Sent straight to the header line's handlers; the count going from 1 to 2 shows that it leads
    // to the same dialog as the menu command.
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    click.SetEventObject(header);
    header->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(dialogs.m_gameDataCalls, 2) << "the header line's double click";

    m_frame->Commands().ExecuteCommand(ID_APP_ABOUT);
    ASSERT_EQ(dialogs.m_about.size(), 1u);
    EXPECT_EQ(dialogs.m_about[0].m_engineName, L"") << "no engine loaded";
}

// Closing with the backup and the settings on a full disk: one question
// before the window goes, naming both. Going back keeps the window and the
// game on the board, and the old files whole; closing anyway closes.
TEST_F(ChessFrameTest, ClosingOnAFullDiskAsksFirstAndGoingBackKeepsTheWindowAndTheGame)
{
    const std::filesystem::path folder = FreshFolder("talvorn-frame-full-close");
    std::ofstream(folder / "autosave.pgn") << "[White \"Earlier\"]\n\n1. c4 *\n";
    std::ofstream(folder / "kr.cfg") << "[Test]\nKept=1\n";
    auto owned = std::make_unique<CRecordingFrameDialogs>();
    CRecordingFrameDialogs& dialogs = *owned;
    m_frame->m_frameDialogs = std::move(owned);
    m_frame->m_dataFolder = folder.wstring();
    // Leads the settings into this test's folder. It refers to the local folder variable, so the
    // frame has to be gone before the test ends.
    m_frame->m_saveSettingsFile = [&] { return SaveSettingsInto(folder.wstring(), m_settings); };
    m_frame->LoadDocuments();
    CGame game;
    ASSERT_TRUE(ParsePgnGame(L"[White \"On the board\"]\n\n1. e4 e5 2. Nf3 *\n", &game));
    ASSERT_TRUE(m_frame->SetGame(game, true, true));
    const auto bytes = [&](const char* name) {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string oldBackup = bytes("autosave.pgn"), oldSettings = bytes("kr.cfg");
    bool destroyed = false;
    // Destroy events of child windows travel up to the frame as well, so the event's own object is
    // compared before the frame is taken to be gone. Skip lets the toolkit's handling go on.
    m_frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == m_frame) destroyed = true;
    });

    {
        ScopedWriteFailure full(0);
        // False means the close was vetoed. Both files failed, but they are gathered into one
        // question, the game first and the settings second, before the window is touched.
        EXPECT_FALSE(m_frame->Close());
    }
    talvorn::testing::PumpPending();
    ASSERT_EQ(dialogs.m_unwritten.size(), 1u);
    const std::vector<CUnwrittenFile>& asked = dialogs.m_unwritten[0];
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].m_what, L"The game on the board");
    EXPECT_EQ(asked[0].m_path, (folder / "autosave.pgn").wstring());
    EXPECT_EQ(asked[1].m_what, L"The settings");
    EXPECT_EQ(asked[1].m_path, (folder / "kr.cfg").wstring());
    EXPECT_EQ(asked[1].m_reason, L"No space left on device");
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(m_frame->IsShown());
    EXPECT_EQ(m_frame->GetGame().GetHeader().m_white, L"On the board");
    // A failed write must not damage what was there: both files still hold their former bytes,
    // here and again after closing anyway.
    EXPECT_EQ(bytes("autosave.pgn"), oldBackup);
    EXPECT_EQ(bytes("kr.cfg"), oldSettings);

    dialogs.m_closeAnyway = true;
    {
        ScopedWriteFailure full(0);
        EXPECT_TRUE(m_frame->Close());
    }
    // Looked at before the pump, because the recorder belongs to the frame and is deleted together
    // with it.
    EXPECT_EQ(dialogs.m_unwritten.size(), 2u);
    talvorn::testing::PumpPending();
    ASSERT_TRUE(destroyed);
    // Cleared only now, since the destroy handler above recognises the frame by comparing with
    // m_frame during the pump.
    m_frame = nullptr;
    EXPECT_EQ(bytes("autosave.pgn"), oldBackup);
    EXPECT_EQ(bytes("kr.cfg"), oldSettings);
}

// With room on the disk the window closes without a question, both files written.
TEST_F(ChessFrameTest, ClosingWithRoomWritesTheBackupAndTheSettingsWithoutAsking)
{
    const std::filesystem::path folder = FreshFolder("talvorn-frame-close");
    auto owned = std::make_unique<CRecordingFrameDialogs>();
    CRecordingFrameDialogs& dialogs = *owned;
    m_frame->m_frameDialogs = std::move(owned);
    m_frame->m_dataFolder = folder.wstring();
    m_frame->m_saveSettingsFile = [&] { return SaveSettingsInto(folder.wstring(), m_settings); };
    m_frame->LoadDocuments();
    EXPECT_TRUE(m_frame->Close());
    // Read while the closed frame still exists; the pump two lines further down deletes it and the
    // recorder with it.
    EXPECT_TRUE(dialogs.m_unwritten.empty());
    m_frame = nullptr;
    talvorn::testing::PumpPending();
    EXPECT_TRUE(std::filesystem::exists(folder / "autosave.pgn"));
    EXPECT_TRUE(std::filesystem::exists(folder / "kr.cfg"));
}

} // namespace

// The frame's board, clock and header line follow its game: pointer drags on
// the board enter moves through the game controller.
TEST_F(ChessFrameTest, OptionsCancelPutsThePlainColoursBackAndOkAppliesThem)
{
    // A reference to the frame's own picture settings, so the checks below see what the sheet did
    // to them and whether Cancel took it back.
    CBmpManager& pictures = static_cast<IFrameServices*>(m_frame)->GetBmpManager();
    const COLORREF dark = pictures.m_darkColour;
    // The sheet: "Plain Colours" and a new dark colour, then OK or Cancel.
    const auto chooseDarkColour = [&](int answer) {
        talvorn::testing::CScriptedDialogs dialogs;
        dialogs.Expect("the options sheet", [&](wxDialog& dialog) {
            auto& sheet = dynamic_cast<CSettingsSheet&>(dialog);
            EXPECT_TRUE(sheet.SetActivePage(kBoardTab));
            wxComboBox* boards = sheet.BoardPage().BoardCombo();
            // "Plain Colours" is the last entry of the list, whatever number of board pictures
            // stands before it. In the settings it shows as board -1.
            boards->SetSelection(static_cast<int>(boards->GetCount()) - 1);
            // Opens the colour chooser from within the sheet's answer, so its script comes second
            // in the queue.
            sheet.BoardPage().OnCmdMsg(ID_DARK_SQUARE_COLOUR, CN_COMMAND, nullptr);
            if (answer == wxID_OK) {
                // Returning OK alone would apply nothing: the sheet does that in its button
                // handler, so the press is sent. For Cancel no event is needed, and the colour
                // tried out must be put back when the sheet ends.
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                sheet.ProcessWindowEvent(ok);
            }
            return answer;
        });
        dialogs.Expect("the colour chooser", [](wxDialog& dialog) {
            dynamic_cast<wxColourDialog&>(dialog).GetColourData().SetColour(wxColour(0x20, 0x30, 0x40));
            return static_cast<int>(wxID_OK);
        });
        m_frame->Commands().ExecuteCommand(ID_OPTIONS);
    };
    chooseDarkColour(wxID_CANCEL);
    EXPECT_EQ(pictures.m_darkColour, dark);
    EXPECT_NE(pictures.m_board, -1);
    chooseDarkColour(wxID_OK);
    // A COLORREF keeps red in the lowest byte, so red 0x20, green 0x30 and blue 0x40 become
    // 0x403020.
    EXPECT_EQ(pictures.m_darkColour, 0x403020u);
    EXPECT_EQ(pictures.m_board, -1);
    EXPECT_EQ(m_settings.GetInt(L"BmpManager:ColorDark", 0), 0x403020);
}

class ChessFramePlayTest : public ChessFrameTest { };

TEST_F(ChessFramePlayTest, DragsOnTheBoardEnterMovesIntoTheFramesGameWithTheClock)
{
    CBoardWnd* board = m_frame->PaneAs<CBoardWnd>(Pane::Board);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetId(), 110);
    EXPECT_EQ(m_frame->PaneAs<CWinClock>(Pane::Clock)->GetId(), 113);
    ASSERT_GT(board->GetSquareSize(), 0);
    board->SetMayMove(true, true);
    const int e2 = 4 * 8 + 1, e4 = 4 * 8 + 3, e7 = 4 * 8 + 6, e5 = 4 * 8 + 4;
    for (const auto& [from, to] : {std::pair{e2, e4}, std::pair{e7, e5}})
        talvorn::testing::DragOnBoard(*board, from, to);
    CGame& game = m_frame->GetGame();
    EXPECT_EQ(game.GetCurrentPly(), 2);
    // Without an engine the user moves both colours and the clock stays.
    EXPECT_FALSE(m_frame->PaneAs<CWinClock>(Pane::Clock)->IsRunning());
    // After two plies it is White's turn again, and the clock pane has followed the game although
    // it is not running.
    EXPECT_EQ(m_frame->PaneAs<CWinClock>(Pane::Clock)->State().m_sideToMove, 0);
    // A refused move sounds "illegal"; the moves sounded "move".
    std::vector<std::wstring> played;
    struct CRecorder : IWavePlayer {
        explicit CRecorder(std::vector<std::wstring>& to) : m_to(to) { }
        void Play(const std::wstring& path) override { m_to.push_back(path); }
        std::vector<std::wstring>& m_to;
    };
    CSoundManager& sounds = static_cast<IFrameServices*>(m_frame)->GetSounds();
    // Installed after the first two moves, so the list starts empty. Each of the two sounds gets a
    // file name of its own, which makes the recorded path tell which sound was played.
    sounds.SetPlayer(std::make_unique<CRecorder>(played));
    sounds.AddVariant(kSoundIllegal, L"illegal.wav");
    sounds.AddVariant(kSoundMove, L"move.wav");
    // The pawn on e4 is blocked by the one on e5, so the drag is refused: the ply stays at 2 and
    // only the "illegal" sound is heard.
    talvorn::testing::DragOnBoard(*board, e4, e5);
    EXPECT_EQ(game.GetCurrentPly(), 2);
    EXPECT_EQ(played, (std::vector<std::wstring>{L"illegal.wav"}));
    const int g1 = 6 * 8, f3 = 5 * 8 + 2;
    talvorn::testing::DragOnBoard(*board, g1, f3);
    EXPECT_EQ(played, (std::vector<std::wstring>{L"illegal.wav", L"move.wav"}));

    // The controller's marks arrive as frame messages.
    m_frame->GetMessageTarget().PostMessage(kMarkMoveRedMessage, CAIKernel::Pack(ChessMove(6 * 8, 5 * 8 + 2)), 0);
    ASSERT_TRUE(PumpUntil([&] { return board->Marks().m_arrowColours[0] == 0x0000FFu; }));
    EXPECT_EQ(board->Marks().m_arrowCount, 1);

    // Change Side reaches the board through the frame's command routing.
    talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(ID_CHANGE_SIDE));
    EXPECT_EQ(board->GetOrientation(), 1);
    m_frame->StoreSettings();
    EXPECT_EQ(m_settings.GetInt(L"Zeziv:SideToShow", 0), 1);
}

TEST_F(ChessFramePlayTest, APromotionOnTheBoardAsksThePieceInTheFramesDialog)
{
    // The board's promotion dialog reads its template from the program's chain.
    CResourceChain::Program().Add(&resources::Talvorn());
    // The program's chain outlives this test. A destructor takes the resources out again even when
    // a failing ASSERT ends the test early.
    struct Remove {
        ~Remove() { CResourceChain::Program().Remove(&resources::Talvorn()); }
    } remove;
    CBoardWnd* board = m_frame->PaneAs<CBoardWnd>(Pane::Board);
    board->SetMayMove(true, true);
    // Reads two characters, so "b2b4" gives b2 = 1 * 8 + 1 = 9 and, from two characters further
    // on, b4 = 11.
    const auto square = [](const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); };
    // 1.b4 a5 2.bxa5 b6 3.axb6 Ba6 4.bxc7 Bc4: the pawn on c7 takes on b8 next.
    for (const char* move : {"b2b4", "a7a5", "b4a5", "b7b6", "a5b6", "c8a6", "b6c7", "a6c4"})
        ASSERT_TRUE(m_frame->GameCommands().EnterMove(ChessMove(square(move), square(move + 2)), MoveEntryAction::Ask))
            << move;
    const auto centre = [&](int at) {
        const CPoint corner = board->Input().SquareTopLeft(at);
        return wxPoint(corner.x + board->GetSquareSize() / 2, corner.y + board->GetSquareSize() / 2);
    };
    const auto drag = [&](const char* from, const char* to) {
        for (const auto& [type, at] : {std::pair{wxEVT_LEFT_DOWN, square(from)}, std::pair{wxEVT_MOTION, square(to)},
                                       std::pair{wxEVT_LEFT_UP, square(to)}}) {
            wxMouseEvent event(type);
            event.SetPosition(centre(at));
            // A motion event counts as a drag only with the button held, so the flag is set for
            // press and motion and cleared for the release.
            event.m_leftDown = type != wxEVT_LEFT_UP;
            board->GetEventHandler()->ProcessEvent(event);
        }
    };
    CGame& game = m_frame->GetGame();
    {
        talvorn::testing::CScriptedDialogs dialogs;
        dialogs.Expect("the promotion choice, cancelled", wxID_CANCEL);
        drag("c7", "b8");
    }
    // Eight moves were entered above. Cancelling the choice of piece must give up the whole
    // capture, not enter it with some default piece.
    EXPECT_EQ(game.GetCurrentPly(), 8);
    talvorn::testing::CScriptedDialogs dialogs;
    dialogs.Expect("the promotion dialog, N tapped", [](wxDialog& dialog) {
        EXPECT_NE(dynamic_cast<CPromDialog*>(&dialog), nullptr);
        wxCommandEvent tap(wxEVT_BUTTON, 1032);
        dialog.FindWindow(1032)->GetEventHandler()->ProcessEvent(tap);
        // The tapped button ends the dialog with a code of its own, and that is passed on as the
        // answer, so the piece chosen comes from the dialog's handling of the tap.
        return dialog.GetReturnCode();
    });
    drag("c7", "b8");
    ASSERT_EQ(game.GetCurrentPly(), 9);
    EXPECT_EQ(game.GetCurrentMove().GetMove(), ChessMove(square("c7"), square("b8"), kKnight));
    ASSERT_EQ(dialogs.Shown().size(), 1u);
}

TEST_F(ChessFramePlayTest, RealPointerDragsReachTheFramesBoard)
{
    CBoardWnd* board = m_frame->PaneAs<CBoardWnd>(Pane::Board);
    board->SetMayMove(true, true);
    // The condition is never true, so this simply handles events for 100 ms. That gives the
    // idle-time command updates the chance to disable the board wrongly, which the next check
    // would catch.
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    // The frame's command updates leave its panes enabled.
    EXPECT_TRUE(board->IsEnabled());
    const CGame& game = m_frame->GetGame();
    int ply = 0;
    for (const auto& [from, to] :
         {std::pair{4 * 8 + 1, 4 * 8 + 3}, std::pair{4 * 8 + 6, 4 * 8 + 4}, std::pair{6 * 8 + 0, 5 * 8 + 2}}) {
        ++ply;
        // Each drag waits for its own ply before the next begins, since real pointer events arrive
        // later and a second drag started early would meet the old position.
        ASSERT_TRUE(talvorn::testing::RealPointerDrag(*board, from, to, [&] { return game.GetCurrentPly() == ply; }))
            << game.GetCurrentPly();
    }
    talvorn::testing::SaveScreenshot(*m_frame, "frame-after-e4-e5-nf3");
}

TEST_F(ChessFramePlayTest, NewMoveDialogAsksOnceWhenItsActionIsToBeKept)
{
    const auto square = [](const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); };
    const auto move = [&](const char* text) { return ChessMove(square(text), square(text + 2)); };
    CDescrCmdTarget& commands = m_frame->GameCommands();
    CGame& game = m_frame->GetGame();
    ASSERT_TRUE(commands.EnterMove(move("e2e4"), MoveEntryAction::Ask));
    game.GoBack();
    // The start position now has two continuations, e2-e4 as the main line and d2-d4 as a
    // variation. These are the two rows the dialog has to offer for the third move.
    ASSERT_TRUE(commands.EnterMove(move("d2d4"), MoveEntryAction::NewVariation));
    game.GoBack();
    talvorn::testing::CScriptedDialogs dialogs;
    dialogs.Expect("New Move: Always, Insert on the variation row", [](wxDialog& shown) {
        auto& dialog = dynamic_cast<CMoveActionDialog&>(shown);
        EXPECT_EQ(dialog.GetList()->GetItemCount(), 2u);
        dialog.GetList()->SetSelection(1);
        dynamic_cast<wxCheckBox*>(dialog.FindWindow(kAlwaysCheckBox))->SetValue(true);
        wxCommandEvent click(wxEVT_BUTTON, kInsertButton);
        dialog.FindWindow(kInsertButton)->GetEventHandler()->ProcessEvent(click);
        return dialog.GetReturnCode();
    });
    // Nothing is remembered yet, so the action passed in makes the dialog open. With the Always
    // box ticked there, the chosen action is both kept for later moves and stored in the settings.
    ASSERT_TRUE(commands.EnterMove(move("c2c4"), commands.GetRememberedAction()));
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_EQ(commands.GetRememberedAction(), MoveEntryAction::ReplaceNext);
    EXPECT_EQ(m_settings.GetInt(kLastMoveActionKey, 0), 4096);
    // Later moves where the game continues are entered unasked with 1024.
    game.GoBack();
    // No answer is scripted any more: the remembered action has to enter the move without opening
    // the dialog again.
    ASSERT_TRUE(commands.EnterMove(move("g1f3"), commands.GetRememberedAction()));
    EXPECT_EQ(game.GetCurrentMove().GetMove(), move("g1f3"));
}

TEST_F(ChessFramePlayTest, SetupPositionStartsAGameFromTheEditedPosition)
{
    CGame& game = m_frame->GetGame();
    talvorn::testing::CScriptedDialogs dialogs;
    dialogs.Expect("Setup Position: White<->Black, OK", [](wxDialog& shown) {
        auto& dialog = dynamic_cast<CPosEditorDialog&>(shown);
        dialog.ExecuteCommand(ID_SWAP_COLOURS);
        return static_cast<wxWindow&>(dialog).TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
    });
    talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(ID_SETUP_POSITION));
    // The starting position looks the same when the two sides change places, so the side to move
    // is the only field that tells it apart from the usual one: b instead of w.
    EXPECT_EQ(game.GetStartPosition().WriteFEN(), L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_TRUE(game.IsSetUp());
    dialogs.Expect("Setup Position, cancelled", wxID_CANCEL);
    talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(ID_SETUP_POSITION));
    // Black, colour 1, is still to move: a cancelled editor leaves the game set up before as it
    // was.
    EXPECT_EQ(game.GetStartPosition().GetSideToMove(), 1);
}
