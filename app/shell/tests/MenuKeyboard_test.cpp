// The frame's menu bar walked by real keys (the display's keyboard: these
// tests run alone): F10 drops the first menu down, the arrows walk it, Return
// runs the item and Escape closes it, and no key of an open menu reaches the
// frame's navigation keys. On a narrow screen the menu key opens the one
// "Menu" as well. Each key is waited for until the toolkit has handled it and
// its effect shows (the menu open, the item selected, the move played), so a
// busy machine only makes the tests slower.
#include "app/shell/ChessFrame.h"
#include "app/shell/tests/FrameTestServices.h"
#include "app/shell/tests/HandledKeys.h"
#include "app/shell/tests/RealKeysFrame.h"

#include "TalvornResources.h"
#include "dialogs/ui/DBDialog.h"
#include "dialogs/ui/GameDataSheet.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/WxPlatform.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

using namespace talvorn;
using talvorn::testing::CHandledKeys;
using talvorn::testing::PumpUntil;

namespace {

using namespace std::chrono_literals;

// The deepest open menu of the bar and its selected item, as labels ("" for
// none): "File" and "Load Game..." while File's second item is selected; and
// the menu it pops out of ("" for a menu of the bar).
struct COpenMenu {
    std::string m_menu;
    std::string m_item;
    std::string m_parent;
};

bool IsMenuMapped(const wxMenu& menu) { return menu.m_menu != nullptr && gtk_widget_get_mapped(menu.m_menu); }

COpenMenu DeepestOpenMenu(const wxMenu& menu, const std::string& label, const std::string& parent = {})
{
    GtkWidget* selected = gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(menu.m_menu));
    COpenMenu open{label, {}, parent};
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu() && IsMenuMapped(*item->GetSubMenu()))
            return DeepestOpenMenu(*item->GetSubMenu(), item->GetItemLabelText().ToStdString(), label);
        if (item->GetMenuItem() == selected) open.m_item = item->GetItemLabelText().ToStdString();
    }
    return open;
}

COpenMenu OpenMenuOf(const wxMenuBar& bar)
{
    for (size_t i = 0; i < bar.GetMenuCount(); ++i)
        if (IsMenuMapped(*bar.GetMenu(i)))
            return DeepestOpenMenu(*bar.GetMenu(i), bar.GetMenuLabelText(i).ToStdString());
    return {};
}

class MenuKeyboardTest : public ::testing::Test, protected talvorn::testing::CFrameTestServices {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        m_chain.Add(&resources::Talvorn());
    }
    void TearDown() override
    {
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
        SetScreenInfoForTests(std::nullopt);
    }
    void ShowFrame()
    {
        m_frame = MakeFrame();
        ASSERT_TRUE(talvorn::testing::ShowForRealKeys(*m_frame, m_keys));
        // 1.e4 e5 2.Nf3, back at 1.e4: Down (to the line's end) and Return
        // ("Move!") are keys of the frame.
        for (const char* move : {"e2e4", "e7e5", "g1f3"})
            ASSERT_TRUE(m_frame->GameCommands().EnterMove(Move(move), MoveEntryAction::Ask));
        m_frame->GetGame().GoBack();
        m_frame->GetGame().GoBack();
        talvorn::testing::PumpPending();
    }
    static ChessMove Move(const char* text)
    {
        return ChessMove((text[0] - 'a') * 8 + (text[1] - '1'), (text[2] - 'a') * 8 + (text[3] - '1'));
    }
    // Presses and releases the key, and waits until the toolkit has handled
    // it and `shown` holds.
    void Press(
        int key, const std::function<bool()>& shown = [] { return true; })
    {
        const int released = m_handled.Released();
        m_keys.Char(key);
        EXPECT_TRUE(Until([&] { return m_handled.Released() > released && shown(); }))
            << "key " << key << (m_handled.Released() > released ? ": handled, its effect not seen" : ": not handled");
    }
    static bool Until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s)
    {
        return talvorn::testing::UntilToolkitHas(condition, timeout);
    }
    // The keys are in `menu` on `item`. An item's submenu that the toolkit
    // popped up by itself, with nothing selected in it, leaves them there: on
    // a busy machine its pause can pass before the test looks.
    std::function<bool()> Opened(std::string menu, std::string item)
    {
        return [this, menu = std::move(menu), item = std::move(item)] {
            const COpenMenu open = OpenMenuOf(*m_frame->GetMenuBar());
            return (open.m_menu == menu && open.m_item == item) ||
                (!item.empty() && open.m_parent == menu && open.m_menu == item && open.m_item.empty());
        };
    }
    std::function<bool()> Closed()
    {
        return [this] { return !IsMenuBarMenuOpen(*m_frame->GetMenuBar()); };
    }
    std::function<bool()> AtPly(int ply)
    {
        return [this, ply] { return Ply() == ply; };
    }
    int Ply() { return m_frame->GetGame().GetCurrentPly(); }
    // The handheld's screen, whose bar holds the one "Menu".
    static void UseNarrowScreen()
    {
        CScreenInfo narrow;
        narrow.m_width = 240;
        narrow.m_height = 320;
        narrow.m_workArea = {0, 0, 240, 320};
        SetScreenInfoForTests(narrow);
    }
    // The submenu of the one "Menu" with the label.
    wxMenu* OneMenuSubmenu(const char* label)
    {
        for (const wxMenuItem* item : m_frame->GetMenuBar()->GetMenu(0)->GetMenuItems())
            if (item->IsSubMenu() && item->GetItemLabelText() == label) return item->GetSubMenu();
        return nullptr;
    }

    CChessFrame* m_frame = nullptr;
    wxUIActionSimulator m_keys;
    CHandledKeys m_handled;
};

TEST_F(MenuKeyboardTest, F10WalksTheMenuBarAndItsKeysStayInTheMenu)
{
    ShowFrame();
    ASSERT_EQ(Ply(), 1);
    talvorn::testing::CScriptedDialogs dialogs;
    bool loadGame = false;
    dialogs.Expect("Load Game...", [&loadGame](wxDialog& dialog) {
        loadGame = dynamic_cast<CDBDialog*>(&dialog) != nullptr;
        return wxID_CANCEL;
    });
    // F10 drops "File" down with nothing selected; Down, Down selects its
    // second item, "Load Game...".
    Press(WXK_F10, Opened("File", ""));
    Press(WXK_DOWN, Opened("File", "New Game"));
    Press(WXK_DOWN, Opened("File", "Load Game..."));
    Press(WXK_RETURN, [&] { return dialogs.Pending() == 0; });
    EXPECT_TRUE(loadGame);
    EXPECT_EQ(Ply(), 1) << "a key of the menu reached the frame";

    // Right and Left go from menu to menu (not through the game); Escape
    // closes the menu, and the frame has its keys again.
    Press(WXK_F10, Opened("File", ""));
    Press(WXK_RIGHT, [&] { return OpenMenuOf(*m_frame->GetMenuBar()).m_menu == "Edit"; });
    Press(WXK_DOWN, [&] { return !OpenMenuOf(*m_frame->GetMenuBar()).m_item.empty(); });
    Press(WXK_LEFT, [&] { return OpenMenuOf(*m_frame->GetMenuBar()).m_menu == "File"; });
    Press(WXK_ESCAPE, Closed());
    EXPECT_EQ(Ply(), 1);
    Press(WXK_DOWN, AtPly(3));
    EXPECT_EQ(Ply(), 3) << "closed, the menu leaves Down to the frame";
    Press(WXK_LEFT, AtPly(2));
    EXPECT_EQ(Ply(), 2) << "and Left, a shortcut, back to the frame's accelerators";
}

TEST_F(MenuKeyboardTest, OnANarrowScreenTheMenuKeyOpensTheOneMenu)
{
    UseNarrowScreen();
    ShowFrame();
    ASSERT_EQ(m_frame->GetMenuBar()->GetMenuCount(), 1u);
    talvorn::testing::CScriptedDialogs dialogs;
    bool gameData = false;
    dialogs.Expect("Game Data...", [&gameData](wxDialog& dialog) {
        gameData = dynamic_cast<CGameDataSheet*>(&dialog) != nullptr;
        return wxID_CANCEL;
    });
    // The menu key opens "Menu" on "File"; Down goes to "Edit", Right into
    // it, on its first item "Game Data...". Right comes after the toolkit
    // popped "Edit" up by itself (as it does when a person pauses), with
    // nothing selected in it.
    Press(WXK_MENU, Opened("Menu", "File"));
    Press(WXK_DOWN, Opened("Menu", "Edit"));
    const wxMenu* edit = OneMenuSubmenu("Edit");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(Until([&] { return IsMenuMapped(*edit); })) << "the toolkit pops the submenu up";
    Press(WXK_RIGHT, Opened("Edit", "Game Data..."));
    Press(WXK_RETURN, [&] { return dialogs.Pending() == 0; });
    EXPECT_TRUE(gameData);
    EXPECT_EQ(Ply(), 1);
}

// A pointer that happens to rest where a submenu pops up selects nothing in
// it: the menu opened by keys walks on with Down, as a menu bar opened by F10
// does, until the pointer moves.
TEST_F(MenuKeyboardTest, APointerRestingWhereASubmenuPopsUpLeavesTheKeysTheirWalk)
{
    UseNarrowScreen();
    ShowFrame();
    wxMenu* file = OneMenuSubmenu("File");
    ASSERT_NE(file, nullptr);
    // The middle of an item of "File" where it pops up, on the screen.
    const auto placeOf = [&](const char* label) {
        Press(WXK_MENU, Opened("Menu", "File"));
        EXPECT_TRUE(Until([&] { return IsMenuMapped(*file); })) << "the toolkit pops the submenu up";
        wxPoint place;
        for (const wxMenuItem* item : file->GetMenuItems()) {
            if (item->GetItemLabelText() != label) continue;
            GtkAllocation box{};
            gtk_widget_get_allocation(item->GetMenuItem(), &box);
            gdk_window_get_origin(gtk_widget_get_window(item->GetMenuItem()), &place.x, &place.y);
            place += wxPoint(box.x + box.width / 2, box.y + box.height / 2);
        }
        Press(WXK_ESCAPE, Closed());
        return place;
    };
    // Where a greyed item pops up (Save Game without a database) and where
    // one that can be chosen does.
    for (const char* label : {"Save Game", "Load Game..."}) {
        SCOPED_TRACE(label);
        const wxPoint onItem = placeOf(label);
        m_keys.MouseMove(onItem);
        ASSERT_TRUE(Until([&] { return wxGetMousePosition() == onItem; })) << "the pointer rests on the item's place";
        Press(WXK_MENU, Opened("Menu", "File"));
        ASSERT_TRUE(Until([&] { return IsMenuMapped(*file); }));
        // Time for the toolkit to hear of the pointer in the submenu.
        Until([] { return false; }, 300ms);
        EXPECT_EQ(OpenMenuOf(*m_frame->GetMenuBar()).m_item, "") << "the pointer selected an item of the submenu";
        Press(WXK_DOWN, Opened("Menu", "Edit"));
        Press(WXK_ESCAPE, Closed());
    }

    // Once the pointer moves, it selects what it is on again.
    Press(WXK_MENU, Opened("Menu", "File"));
    ASSERT_TRUE(Until([&] { return IsMenuMapped(*file); }));
    m_keys.MouseMove(wxGetMousePosition() + wxPoint(3, 1));
    EXPECT_TRUE(Until(Opened("File", "Load Game..."))) << "the moved pointer selects the item under it";
    Press(WXK_ESCAPE, Closed());
}

} // namespace
