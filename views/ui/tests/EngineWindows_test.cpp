// The engine pane, its move-lines list and the information panel as windows.
#include "core/chess/Game.h"
#include "engineplay/AIKernel.h"
#include "engineplay/EngineChess.h"
#include "engineplay/tests/FakeEngineDriver.h"
#include "platform/CommandTable.h"
#include "platform/Registry.h"
#include "platform/Utf8.h"
#include "platform/ui/CmdRoutingWx.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/ResourcesWx.h"
#include "platform/ui/testing/GuiTest.h"
#include "views/GameNotifier.h"
#include "views/ui/EngineWnd.h"
#include "views/ui/MoveLinesListBox.h"
#include "views/ui/SmartInfoPanel.h"

#include "ViewsTestResources.h"

#include <wx/dcmemory.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>
#include <wx/settings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace engine_windows_test {

using namespace talvorn;
using talvorn::testing::PixelAt;
using talvorn::testing::PumpUntil;
using namespace std::chrono_literals;

namespace {

// Puts the engine windows on a real frame and checks them through the text they hold, the pixels
// they draw off screen and the commands they answer. Each test gets a new frame and a registry
// listing two engines. Where a result arrives through the event loop, the test pumps events until
// a condition holds. Analysis comes from a fake engine that follows a script, so the expected
// lines are known in advance. Colours are compared as HTML strings, which makes a failed check
// readable.
std::string Rgb(const wxColour& colour) { return colour.GetAsString(wxC2S_HTML_SYNTAX).ToStdString(); }

// Reads a move in coordinate form such as "e2e4". A text that cannot be read fails the test and
// prints the text, but the test goes on, because the check is not a fatal one.
ChessMove Move(const char* text)
{
    std::string_view view(text);
    ChessMove move;
    EXPECT_TRUE(ReadEngineMove(view, move)) << text;
    return move;
}

// Windows under test are made with new as children of m_frame, which owns them, so a test need not
// delete them.
class EngineWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        m_frame = new wxFrame(nullptr, wxID_ANY, L"engine", wxPoint(0, 0), wxSize(480, 300));
        // A frame sizes a lone child to its client area: the windows under test get a sibling.
        new wxWindow(m_frame, wxID_ANY, wxPoint(470, 290), wxSize(5, 5));
        m_frame->Show();
        // In this text format "@" is a key's default value, here the path of the engine's library.
        // The order matters: the menu test expects Fake Engine at ID_ENGINE_FIRST and Other, whose
        // library cannot be loaded, one id later.
        m_registry.LoadFromText("[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4\\Fake Engine]\n@=\"" FAKE_ENGINE_PATH
                                "\"\n[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4\\Other]\n@=\"/none.so\"\n");
    }
    void TearDown() override
    {
        // TearDown also runs after SetUp has stopped early, for instance by a skip, and then the
        // frame was never made.
        if (m_frame != nullptr) m_frame->Destroy();
        // Destroy merely queues a frame for deletion; pumping gives that a chance to happen before
        // the next test opens its own frame.
        talvorn::testing::PumpPending();
    }
    static wxBitmap Render(CPaneWindow& pane, const wxSize& size)
    {
        // The pane draws into a bitmap of the given size, so the pixels do not depend on what is
        // on the display.
        wxBitmap bitmap(size.x, size.y, 24);
        wxMemoryDC dc(bitmap);
        pane.Render(dc, size);
        // The bitmap has to leave the device context before it is converted or copied elsewhere.
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    }

    wxFrame* m_frame = nullptr;
    CRegistry m_registry;
};

// Takes the list through its rows, the drawing of one row in both states and the event sent when a
// row is chosen with the Enter key.
TEST_F(EngineWindowsTest, MoveLinesRowsSelectedAndNotAndTheChosenRow)
{
    CGame game;
    for (const char* move : {"e2e4", "e7e5", "g1f3"})
        game.EnterMove(Move(move));
    // Entries 0 and 1 of the main line are e4 and e5, so node 2 is the position before 2.Nf3. The
    // bishop move entered there becomes an alternative to it, and the list gets two rows.
    game.GoToNode(game.GetMainLine(), 2);
    game.EnterMove(Move("f1c4"));
    auto* list = new CMoveLinesListBox(m_frame, 1244, wxPoint(0, 0), wxSize(200, 80));
    list->ShowLines({&game.GetMainLine(), 2, 2});
    EXPECT_EQ(list->GetRowTexts(), (std::vector<std::wstring>{L"2.Nf3 ", L"2.Bc4 "}));
    EXPECT_EQ(list->GetSelection(), 0);

    const wxSize size(200, 20);
    // Draws row 0 as selected or not by argument, whatever the list's own selection is, so both
    // looks can be compared side by side.
    const auto row = [&](bool selected) {
        wxBitmap bitmap(size.x, size.y, 24);
        wxMemoryDC dc(bitmap);
        list->DrawRow(dc, wxRect(size), 0, selected);
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    };
    const wxBitmap selected = row(true);
    const wxBitmap plain = row(false);
    // Column 190 of 200 lies well to the right of the short text, so the pixel shows the row's
    // background alone.
    EXPECT_EQ(Rgb(PixelAt(selected, 190, 1)), Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    EXPECT_EQ(Rgb(PixelAt(plain, 190, 1)), Rgb(list->GetBackgroundColour()));
    // The text starts one pixel in and is drawn in the row's text colour.
    const auto firstInk = [&](const wxBitmap& bitmap, const wxColour& background) {
        const wxImage image = bitmap.ConvertToImage();
        for (int x = 0; x < size.x; ++x)
            for (int y = 0; y < size.y; ++y)
                if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) != background) return x;
        return -1;
    };
    EXPECT_GE(firstInk(selected, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)), 1);
    EXPECT_GE(firstInk(plain, list->GetBackgroundColour()), 1);

    int chosen = 0;
    long code = 0;
    // The handler sits on the frame: command events travel from the list up to its parents. The
    // list's window id, 1244, tells which list sent it.
    m_frame->Bind(EVT_MOVE_LINE_CHOSEN, [&](wxCommandEvent& event) {
        chosen = event.GetId();
        code = event.GetExtraLong();
    });
    // The key event is built by hand and given straight to the list, so the test does not depend
    // on keyboard focus.
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    list->GetEventHandler()->ProcessEvent(enter);
    EXPECT_TRUE(PumpUntil([&] { return chosen != 0; }));
    EXPECT_EQ(chosen, 1244);
    EXPECT_EQ(code, kMoveLineChosenCode);
}

// Follows one move into the panel's label, measures where the text is drawn, then reads the
// context menu in engine mode.
TEST_F(EngineWindowsTest, PanelCentresItsFigurineTextAndOffersItsMenus)
{
    CGame game;
    CGameNotifier notifier(game);
    auto* panel = new CSmartInfoPanel(m_frame, wxID_ANY, m_registry, wxPoint(0, 0), wxSize(300, 24));
    panel->FollowGame(&notifier);
    game.EnterMove(Move("e2e4"));
    EXPECT_EQ(panel->GetLabel(), L"Last Move: 1.e4");
    const wxBitmap bitmap = Render(*panel, wxSize(300, 24));
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxImage image = bitmap.ConvertToImage();
    // Since x rises in the outer loop, the first ink found sets left and the last sets right. With
    // ink from 100 to 199 the margins are 100 and 299 - 199 = 100; up to 4 pixels of difference
    // are allowed for rounding and the shape of the letters.
    int left = -1, right = -1;
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 24; ++y)
            if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) != window) {
                if (left < 0) left = x;
                right = x;
            }
    // A blank panel would leave both values at -1, and the margins would then mean nothing.
    ASSERT_GE(left, 0);
    EXPECT_NEAR(left, 299 - right, 4) << "centred between the margins";

    CResourceChain chain;
    chain.Add(&resources::ViewsTest());
    // The menu is asked for after the mode is set, as the entries expected here are those of
    // engine mode.
    panel->SetMode(CInfoPanelModel::kEngineMode);
    const std::vector<CMenuItemData> items = panel->ContextMenuItems(chain);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].m_text, L"Engines");
    for (const CMenuItemData& item : items)
        EXPECT_NE(item.m_id, ID_MAIN_LINES_AS_LIST);
}

// A problem's question in a handheld's strip under the board, with the
// pane's menu button over its right edge: wrapped clear of the button and
// whole, in a smaller font when the panel's font is too tall for it.
TEST_F(EngineWindowsTest, PanelQuestionKeepsClearOfTheButtonAndFitsItsHeight)
{
    const wxSize size(150, 40);
    auto* panel = new CSmartInfoPanel(m_frame, wxID_ANY, m_registry, wxPoint(0, 0), size);
    ASSERT_EQ(panel->GetMode(), CInfoPanelModel::kGameMode);
    panel->SetLabel(L"Black To Move: Find the mate in 1");
    // Guards the premise of the test. With a character height of 14, three lines need 42 pixels
    // and the strip has 40, so the text must shrink to fit.
    ASSERT_GT(3 * panel->GetCharHeight(), size.y) << "three lines of the panel's font do not fit";
    const int button = 30;
    panel->SetRightInset(button);
    const wxImage image = Render(*panel, size).ConvertToImage();
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    int top = -1, bottom = -1, right = -1;
    // Rows are the outer loop here, so top and bottom come from the first and last hit, while
    // right needs a maximum because x starts again on each row.
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) != window) {
                if (top < 0) top = y;
                bottom = y;
                right = std::max(right, x);
            }
    ASSERT_GE(top, 0);
    // With an inset of 30 in a width of 150, ink may reach column 119 at most.
    EXPECT_LT(right, size.x - button) << "clear of the button";
    EXPECT_GT(top, 0);
    // Ink in the bottom row, 39, would suggest a line cut off by the edge.
    EXPECT_LT(bottom, size.y - 1) << "the last line whole";
    EXPECT_GT(bottom, size.y / 2) << "wrapped over the height";
    panel->Destroy();
}

// Runs the pane against the scripted engine: analysis on, a second line through the plus button,
// the engines menu, then an engine that fails to load.
TEST_F(EngineWindowsTest, PlusWhileAnalysingShowsTwoLinesAndTheMenuHoldsTheEngines)
{
    talvorn::enginetest::FakeEngine engine;
    CGame game;
    CAIKernel kernel;
    kernel.SelectEngine(L"" FAKE_ENGINE_PATH);
    kernel.GetEngine().SetWaitTimeout(5s);
    kernel.AttachGame(&game);
    {
        // The inner scope ends the notifier's life before the game is detached from the kernel
        // below.
        CEngineNotifier notifier(kernel);
        auto* pane = new CEngineWnd(m_frame, kEngineWndId, m_registry, nullptr, wxPoint(0, 0), wxSize(470, 200));
        pane->FollowEngine(&notifier);
        EXPECT_FALSE(pane->GetMoreButton()->IsShown());

        engine.Command("go started|pv 4 1 20 e2e4 e7e5|waitstop|best e2e4");
        kernel.SetAnalysis(true);
        EXPECT_TRUE(pane->GetMoreButton()->IsShown());
        wxListBox* list = pane->GetLinesWnd()->GetList();
        ASSERT_TRUE(PumpUntil([&] { return list->GetCount() >= 2; }));
        EXPECT_TRUE(list->IsShown());

        engine.Command("go started|pv 4 1 20 e2e4 e7e5|pv 4 2 10 d2d4 d7d5|waitstop|best e2e4");
        wxCommandEvent click(wxEVT_BUTTON, pane->GetMoreButton()->GetId());
        pane->GetMoreButton()->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(kernel.GetMultiPV(), 2);
        // One analysed line already filled at least two rows above, so the count alone proves
        // little. Finding d4 in row 1 shows that the second line has arrived.
        ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 2 && list->GetString(1).Contains(L"d4"); }));
        EXPECT_TRUE(list->GetString(0).StartsWith(L"(0.20) 1.e4"));
        EXPECT_NE(pane->GetStatusStrip()->GetLabel(), wxString());

        CResourceChain chain;
        chain.Add(&resources::ViewsTest());
        const std::vector<CMenuItemData> items = pane->ContextMenuItems(chain);
        ASSERT_GE(items.size(), 2u);
        ASSERT_TRUE(items[0].IsPopup());
        EXPECT_EQ(items[0].m_text, L"Engines");
        // The two entries come from the two registry keys of the fixture, with ids counted up from
        // ID_ENGINE_FIRST.
        ASSERT_EQ(items[0].m_items.size(), 2u);
        EXPECT_EQ(items[0].m_items[0].m_text, L"Fake Engine");
        EXPECT_EQ(items[0].m_items[0].m_id, ID_ENGINE_FIRST);
        // Each probe carries one command id to the pane's command target, which fills in the check
        // state: 1 for the loaded engine, 0 for the other.
        CCmdUIProbe loaded(ID_ENGINE_FIRST);
        loaded.DoUpdate(*pane->CommandTarget(), true);
        EXPECT_EQ(loaded.m_check, 1);
        CCmdUIProbe other(ID_ENGINE_FIRST + 1);
        other.DoUpdate(*pane->CommandTarget(), true);
        EXPECT_EQ(other.m_check, 0);
        // The menu as it is shown: the loaded engine checked.
        const auto menu = MakeWxMenu(items);
        UpdateMenuCommandUI(*pane->CommandTarget(), *menu);
        // Menu items carry toolkit ids, so the command id is converted before the lookup.
        const wxMenuItem* fake = menu->FindItem(WxIdFromCommand(ID_ENGINE_FIRST));
        ASSERT_NE(fake, nullptr);
        EXPECT_TRUE(fake->IsChecked());

        // A library that does not load is reported with its message.
        std::wstring reported;
        // The lambda writes to a local by reference; that string lives until after the pane is
        // destroyed at the end of this scope.
        pane->Pane().m_reportError = [&reported](const std::wstring& message) { reported = message; };
        engine.Command("go started|waitstop|best e2e4");
        pane->CommandTarget()->ExecuteCommand(ID_ENGINE_FIRST + 1);
        EXPECT_NE(reported.find(L"none.so"), std::wstring::npos) << WideToUtf8(reported);

        engine.Command("release");
        kernel.SetAnalysis(false);
        // The pane was given the notifier's address, so it goes first, while the notifier still
        // exists.
        pane->Destroy();
    }
    kernel.AttachGame(nullptr);
}

#ifdef QUENDRA13_PATH
// The picture of the pane while Quendra 13 analyses the start position with
// three lines; taken only when $TALVORN_SCREENSHOT_DIR is set.
TEST_F(EngineWindowsTest, ScreenshotOfQuendraAnalysingWithThreeLines)
{
    if (std::getenv("TALVORN_SCREENSHOT_DIR") == nullptr) GTEST_SKIP() << "set TALVORN_SCREENSHOT_DIR for the picture";
    CGame game;
    CAIKernel kernel;
    kernel.SelectEngine(L"" QUENDRA13_PATH);
    kernel.AttachGame(&game);
    kernel.SetMultiPV(3);
    {
        CEngineNotifier notifier(kernel);
        auto* pane = new CEngineWnd(m_frame, kEngineWndId, m_registry, nullptr, wxPoint(0, 0), wxSize(470, 200));
        pane->FollowEngine(&notifier);
        kernel.SetAnalysis(true);
        wxListBox* list = pane->GetLinesWnd()->GetList();
        EXPECT_TRUE(
            PumpUntil([&] { return list->GetCount() == 3 && kernel.GetLines().GetLine(0)->m_depth >= 8; }, 20000ms));
        // What the display shows of the pane (its list is a native control).
        m_frame->Raise();
        m_frame->Refresh();
        // Twenty rounds of 20 ms give the display at least 400 ms to paint before the picture is
        // taken.
        for (int i = 0; i < 20; ++i) {
            wxTheApp->Yield(true);
            wxMilliSleep(20);
        }
        const wxRect area(pane->GetScreenPosition(), pane->GetSize());
        // The crop is written as width x height + x + y in screen coordinates, such as 470x200+0+0
        // for a pane at the screen's corner. The capture reads the root window, so the frame was
        // raised first to lie on top.
        const std::string command = "import -window root -crop " + std::to_string(area.width) + "x" +
            std::to_string(area.height) + "+" + std::to_string(area.x) + "+" + std::to_string(area.y) + " '" +
            std::getenv("TALVORN_SCREENSHOT_DIR") + "/engine_pane_quendra13_multipv3.png'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        kernel.SetAnalysis(false);
        pane->Destroy();
    }
    kernel.AttachGame(nullptr);
}
#endif

} // namespace

} // namespace engine_windows_test
