// The key assignment dialogs on a real display, on the program's own menus,
// texts and toolbar pictures.
#include "dialogs/ui/HotKeyCustomizeDialog.h"
#include "dialogs/ui/HotKeyEditorDialog.h"

#include "ProgramScriptResources.h"
#include "platform/CommandTable.h"
#include "platform/Resource.h"
#include "platform/ResourceReaders.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace talvorn;

namespace {

// The key edit takes real key presses: modifiers alone and held keys change
// nothing, Tab, Return and Esc become shortcuts; a key of another command
// asks before it moves.
TEST(HotKeyEditorDialog, CapturesPressedKeysAndAsksBeforeMovingOne)
{
    TALVORN_REQUIRE_GUI();
    CResourceChain chain;
    chain.Add(&resources::ProgramScript());
    CSettingsStore settings;
    CHotKeyCommandTable table = BuildHotKeyCommandTable(settings, chain);
    const auto newGame =
        std::find_if(table.begin(), table.end(), [](const CHotKeyCommand& c) { return c.m_id == 32777; });
    ASSERT_NE(newGame, table.end());
    auto* dialog = new CHotKeyEditorDialog(nullptr, *newGame, &table, settings, chain);
    std::vector<std::wstring> asked;
    bool yes = false;
    dialog->SetQuestions({[](const std::wstring&) {},
                          [&](const std::wstring& text) {
                              asked.push_back(text);
                              return yes;
                          }});
    dialog->Show();
    CHotKeyEdit* edit = dialog->GetKeyEdit();
    ASSERT_NE(edit, nullptr);
    talvorn::testing::PumpPending();
    const auto text = [edit] { return edit->GetValue().ToStdWstring(); };
    // Key presses as the system delivers them to the focused edit.
    const auto press = [edit](int key, bool ctrl = false, bool repeat = false) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.SetEventObject(edit);
        event.m_keyCode = key;
        event.SetControlDown(ctrl);
        event.m_isRepeat = repeat;
        edit->GetEventHandler()->ProcessEvent(event);
    };
    const auto release = [edit](int key) {
        wxKeyEvent event(wxEVT_KEY_UP);
        event.SetEventObject(edit);
        event.m_keyCode = key;
        edit->GetEventHandler()->ProcessEvent(event);
    };

    press(WXK_CONTROL, true);
    EXPECT_EQ(text(), L""); // Ctrl alone
    press('K', true);
    release('K');
    release(WXK_CONTROL);
    EXPECT_EQ(text(), L"Ctrl+K");
    press('J');
    EXPECT_EQ(text(), L"J");
    press('J', false, true); // the system's repeat
    press('J');              // pressed again without a release
    EXPECT_EQ(dialog->Model().GetCaptured(), (CAcceleratorRecord{0x03, 'J', 32777})) << "a held key is captured once";
    release('J');
    for (const auto& [key, name] : {std::pair{int(WXK_RETURN), L"Return"}, {int(WXK_ESCAPE), L"Esc"}}) {
        press(key);
        release(key);
        talvorn::testing::PumpPending();
        EXPECT_EQ(text(), name);
        EXPECT_TRUE(dialog->IsShown());
    }
    // Tab and Shift+Tab go on to the toolkit, which moves the focus out of
    // the edit; Ctrl+Tab is a shortcut like any other.
    for (const bool shift : {false, true}) {
        wxKeyEvent tab(wxEVT_CHAR_HOOK);
        tab.SetEventObject(edit);
        tab.m_keyCode = WXK_TAB;
        tab.SetShiftDown(shift);
        edit->GetEventHandler()->ProcessEvent(tab);
        EXPECT_TRUE(tab.GetSkipped()) << "shift " << shift;
        EXPECT_EQ(text(), L"Esc");
    }
    press(WXK_TAB, true);
    release(WXK_TAB);
    EXPECT_EQ(text(), L"Ctrl+Tab");

    // Ctrl+S is File/Save Game's: No keeps both lists, Yes moves it.
    dialog->Model().KeyDown('S', false, false, true, false);
    dialog->ExecuteCommand(ID_ADD_HOTKEY);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(L"'File/Save Game'"), std::wstring::npos) << asked[0];
    EXPECT_EQ(dialog->GetList()->GetCount(), 1u);
    yes = true;
    dialog->Model().KeyDown('S', false, false, true, false);
    dialog->ExecuteCommand(ID_ADD_HOTKEY);
    EXPECT_EQ(dialog->GetList()->GetCount(), 2u);
    dialog->Model().KeyDown('K', false, false, true, false);
    dialog->ExecuteCommand(ID_ADD_HOTKEY);
    ASSERT_EQ(dialog->GetList()->GetCount(), 3u);
    EXPECT_EQ(dialog->GetList()->GetString(2), "Ctrl+K");

    // Removing the first of three selects the new first.
    dialog->GetList()->SetSelection(0);
    dialog->Model().SetSelection(0);
    dialog->ExecuteCommand(ID_REMOVE_HOTKEY);
    EXPECT_EQ(dialog->GetList()->GetCount(), 2u);
    EXPECT_EQ(dialog->GetList()->GetSelection(), 0);
    EXPECT_EQ(dialog->GetCommand().m_accels.front(), (CAcceleratorRecord{0x0B, 'S', 32777}));
    dialog->Destroy();
    talvorn::testing::PumpPending();
}

// The key assignments list: rows of commands and their shortcuts, a row's
// activation opens its editor, Remove empties the row, OK stores the set and
// the frame's Customize applies it.
TEST(HotKeyCustomizeDialog, ListsCommandsAndStoresTheSetOnOk)
{
    TALVORN_REQUIRE_GUI();
    CResourceChain chain;
    chain.Add(&resources::ProgramScript());
    // The toolbar pictures, as the program folder has them.
    std::wstring error;
    const auto pictures = CResourceLibrary::Load(L"" TALVORN_BINARY_DIR "/bin/libParvelle.so", error);
    ASSERT_NE(pictures, nullptr) << std::string(error.begin(), error.end());
    chain.Add(pictures.get());
    CSettingsStore settings;
    auto* dialog = new CHotKeyCustomizeDialog(nullptr, settings, chain);
    std::vector<int> edited;
    dialog->SetCommandEditor([&](int row) {
        edited.push_back(row);
        CHotKeyCommand command = dialog->Model().GetTable()[static_cast<size_t>(row)];
        command.m_accels = {{0x0B, 'K', static_cast<uint16_t>(command.m_id)}};
        dialog->Model().Replace(row, command);
    });
    dialog->Show();
    talvorn::testing::PumpPending();
    CHotKeyCommandList* list = dialog->GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetColumnTitle(0), L"Function");
    // The keys fill the width the names leave: no empty band beside them.
    EXPECT_EQ(list->GetColumnWidth(0) + list->GetColumnWidth(1), list->GetClientSize().x);
    ASSERT_EQ(list->GetItemCount(), static_cast<int>(dialog->Model().GetCount()));
    int newGame = -1;
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (list->GetCell(row, 0).m_text == L"File/New Game") newGame = row;
    ASSERT_GE(newGame, 0);
    EXPECT_EQ(list->GetCell(newGame, 1).m_text, L"Ctrl+N");
    // Toolbar commands show their toolbar picture at its size.
    EXPECT_EQ(list->GetCell(newGame, 0).m_image, -1);
    ASSERT_EQ(list->GetCell(0, 0).m_text, L"Back");
    EXPECT_GE(list->GetCell(0, 0).m_image, 0);
    ASSERT_NE(list->GetImages(), nullptr);
    CToolBarResource toolbar;
    ASSERT_TRUE(ReadToolBarResource(chain, 128, toolbar));
    EXPECT_EQ(list->GetImages()->GetSize(), wxSize(toolbar.m_imageSize.cx, toolbar.m_imageSize.cy));

    list->SelectItem(newGame);
    list->HandleKey(WXK_RETURN); // activation opens the editor
    talvorn::testing::PumpPending();
    ASSERT_EQ(edited, (std::vector<int>{newGame}));
    EXPECT_EQ(list->GetCell(newGame, 1).m_text, L"Ctrl+K");

    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(dialog->GetOkButton());
    dialog->GetEventHandler()->ProcessEvent(ok);
    AccelList stored;
    LoadAccelSet(settings, chain, stored);
    const int k = FindAccel(stored, {0x0B, 'K', 0});
    ASSERT_GE(k, 0);
    EXPECT_EQ(stored[static_cast<size_t>(k)].m_command, 32777);
    EXPECT_EQ(FindAccel(stored, {0x0B, 'X', 0}), -1) << "Cut sits in no listed menu";

    dialog->ExecuteCommand(ID_REMOVE_HOTKEYS);
    EXPECT_EQ(list->GetCell(newGame, 1).m_text, L"");
    dialog->Destroy();
    talvorn::testing::PumpPending();
}

// Run modally, the key assignments answer the set they stored after OK and
// nothing after Cancel, which leaves the stored set alone; the editor
// answers its edited command after OK.
TEST(HotKeyCustomizeDialog, AskAnswersTheSetStoredOnOkAndNothingOnCancel)
{
    TALVORN_REQUIRE_GUI();
    CResourceChain chain;
    chain.Add(&resources::ProgramScript());
    CSettingsStore settings;
    AccelList defaults;
    LoadAccelSet(settings, chain, defaults);
    const auto giveNewGameCtrlK = [](CHotKeyCustomizeDialog& dialog) {
        for (size_t row = 0; row < dialog.Model().GetCount(); ++row) {
            CHotKeyCommand command = dialog.Model().GetTable()[row];
            if (command.m_id != 32777) continue;
            command.m_accels = {{0x0B, 'K', 32777}};
            dialog.Model().Replace(static_cast<int>(row), command);
        }
    };
    talvorn::testing::CScriptedDialogs dialogs;
    dialogs.Expect("Key Assignments, cancelled after an edit", [&](wxDialog& shown) {
        giveNewGameCtrlK(dynamic_cast<CHotKeyCustomizeDialog&>(shown));
        return wxID_CANCEL;
    });
    EXPECT_EQ(CHotKeyCustomizeDialog(nullptr, settings, chain).Ask(), std::nullopt);
    AccelList stored;
    LoadAccelSet(settings, chain, stored);
    EXPECT_EQ(stored, defaults);

    dialogs.Expect("Key Assignments, OK after an edit", [&](wxDialog& shown) {
        auto& dialog = dynamic_cast<CHotKeyCustomizeDialog&>(shown);
        giveNewGameCtrlK(dialog);
        return static_cast<wxWindow&>(dialog).TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
    });
    const std::optional<AccelList> answer = CHotKeyCustomizeDialog(nullptr, settings, chain).Ask();
    ASSERT_TRUE(answer);
    const int k = FindAccel(*answer, {0x0B, 'K', 0});
    ASSERT_GE(k, 0);
    EXPECT_EQ((*answer)[static_cast<size_t>(k)].m_command, 32777);
    LoadAccelSet(settings, chain, stored);
    EXPECT_EQ(stored, *answer);

    CHotKeyCommandTable table = BuildHotKeyCommandTable(settings, chain);
    const auto newGame =
        std::find_if(table.begin(), table.end(), [](const CHotKeyCommand& c) { return c.m_id == 32777; });
    ASSERT_NE(newGame, table.end());
    const auto addCtrlJ = [](int button) {
        return [button](wxDialog& shown) {
            auto& editor = dynamic_cast<CHotKeyEditorDialog&>(shown);
            editor.Model().KeyDown('J', false, false, true, false);
            editor.ExecuteCommand(ID_ADD_HOTKEY);
            return button;
        };
    };
    dialogs.Expect("Key Assignment, Ctrl+J added, cancelled", addCtrlJ(wxID_CANCEL));
    EXPECT_EQ(CHotKeyEditorDialog(nullptr, *newGame, &table, settings, chain).Ask(), std::nullopt);
    dialogs.Expect("Key Assignment, Ctrl+J added, OK", addCtrlJ(wxID_OK));
    const std::optional<CHotKeyCommand> edited = CHotKeyEditorDialog(nullptr, *newGame, &table, settings, chain).Ask();
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->m_accels, (AccelList{{0x0B, 'K', 32777}, {0x0B, 'J', 32777}}));
    EXPECT_EQ(dialogs.Pending(), 0u);
}

} // namespace
