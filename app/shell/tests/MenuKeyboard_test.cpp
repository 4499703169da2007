// The frame's menu bar walked by real keys (the display's keyboard: these
// tests run alone): F10 drops the first menu down, the arrows walk it, Return
// runs the item and Escape closes it, and no key of an open menu reaches the
// frame's navigation keys. On a narrow screen the menu key opens the one
// "Menu" as well.
#include "app/shell/ChessFrame.h"

#include "TalvornResources.h"
#include "dialogs/ui/DBDialog.h"
#include "dialogs/ui/GameDataSheet.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"
#include "widgets/tests/FakeClipboard.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

using namespace talvorn;
using talvorn::testing::PumpUntil;

namespace {

class MenuKeyboardTest : public ::testing::Test {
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
        m_frame = new CChessFrame(m_settings, m_chain, CRegistry::Program(), ProgramPaneRows(), nullptr, &m_clipboard);
        m_frame->Show();
        m_frame->Raise();
        Settle();
        // Without a window manager the keyboard follows the pointer: it rests
        // on the frame, below the menus.
        const wxRect frame = m_frame->GetScreenRect();
        m_keys.MouseMove(frame.GetPosition() + wxPoint(frame.width / 2, frame.height - 20));
        Settle();
        // 1.e4 e5 2.Nf3, back at 1.e4: Down (to the line's end) and Return
        // ("Move!") are keys of the frame.
        for (const char* move : {"e2e4", "e7e5", "g1f3"})
            ASSERT_TRUE(m_frame->GameCommands().EnterMove(Move(move), MoveEntryAction::Ask));
        m_frame->GetGame().GoBack();
        m_frame->GetGame().GoBack();
        Settle();
    }
    static ChessMove Move(const char* text)
    {
        return ChessMove((text[0] - 'a') * 8 + (text[1] - '1'), (text[2] - 'a') * 8 + (text[3] - '1'));
    }
    void Press(int key)
    {
        m_keys.Char(key);
        Settle();
    }
    // The toolkit's own events too (the menus'): a yield runs them in an
    // event loop of its own when none runs.
    static void Settle()
    {
        PumpUntil(
            [] {
                wxYield();
                return false;
            },
            std::chrono::milliseconds(300));
    }
    int Ply() { return m_frame->GetGame().GetCurrentPly(); }

    CSettingsStore m_settings;
    CResourceChain m_chain;
    talvorn::testing::CFakeClipboard m_system;
    talvorn::testing::CFakeClipboardOwner m_owner;
    CClipboardSnapshot m_clipboard{&m_system, &m_owner};
    CChessFrame* m_frame = nullptr;
    wxUIActionSimulator m_keys;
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
    Press(WXK_F10);
    Press(WXK_DOWN);
    Press(WXK_DOWN);
    Press(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return dialogs.Pending() == 0; }, std::chrono::seconds(5)));
    EXPECT_TRUE(loadGame);
    EXPECT_EQ(Ply(), 1) << "a key of the menu reached the frame";

    // Right and Left go from menu to menu (not through the game); Escape
    // closes the menu, and the frame has its keys again.
    Press(WXK_F10);
    Press(WXK_RIGHT);
    Press(WXK_DOWN);
    Press(WXK_LEFT);
    Press(WXK_ESCAPE);
    Press(WXK_ESCAPE);
    EXPECT_EQ(Ply(), 1);
    Press(WXK_DOWN);
    EXPECT_EQ(Ply(), 3) << "closed, the menu leaves Down to the frame";
    Press(WXK_LEFT);
    EXPECT_EQ(Ply(), 2) << "and Left, a shortcut, back to the frame's accelerators";
}

TEST_F(MenuKeyboardTest, OnANarrowScreenTheMenuKeyOpensTheOneMenu)
{
    CScreenInfo narrow;
    narrow.m_width = 240;
    narrow.m_height = 320;
    narrow.m_workArea = {0, 0, 240, 320};
    SetScreenInfoForTests(narrow);
    ShowFrame();
    ASSERT_EQ(m_frame->GetMenuBar()->GetMenuCount(), 1u);
    talvorn::testing::CScriptedDialogs dialogs;
    bool gameData = false;
    dialogs.Expect("Game Data...", [&gameData](wxDialog& dialog) {
        gameData = dynamic_cast<CGameDataSheet*>(&dialog) != nullptr;
        return wxID_CANCEL;
    });
    // The menu key opens "Menu" on "File"; Down goes to "Edit", Right into
    // it, on its first item "Game Data...".
    Press(WXK_MENU);
    Press(WXK_DOWN);
    Press(WXK_RIGHT);
    Press(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return dialogs.Pending() == 0; }, std::chrono::seconds(5)));
    EXPECT_TRUE(gameData);
    EXPECT_EQ(Ply(), 1);
}

} // namespace
