// The key assignment's command table and its list and editor models on the
// program's own menus, texts and accelerator tables.
#include "dialogs/AccelSet.h"
#include "dialogs/HotKeyCommandTable.h"
#include "dialogs/HotKeyCustomizeModel.h"
#include "dialogs/HotKeyEditorModel.h"

#include "ProgramScriptResources.h"
#include "core/util/SettingsStore.h"
#include "platform/Resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace talvorn;

namespace {

// The main and the media toolbar, which the extension library brings.
struct ToolbarFixture {
    static constexpr unsigned char mainToolbar[] = {1, 0, 21, 0, 20, 0, 4, 0, 0x1A, 0x80, 0x1E, 0x80, 0, 0, 0x1F, 0x80};
    static constexpr unsigned char mediaToolbar[] = {1,    0, 16, 0,   16, 0,   5, 0,   0xCC,
                                                     0x80, 0, 0,  116, 0,  117, 0, 118, 0};
    static constexpr TalvornResourceEntry entries[] = {{"#241", 128, 0, mainToolbar, sizeof mainToolbar},
                                                       {"#241", 204, 0, mediaToolbar, sizeof mediaToolbar}};
    CResourceModule module{L"toolbars", entries};

    // The program's menus and texts, then these toolbars.
    CResourceChain chain;

    ToolbarFixture()
    {
        chain.Add(&resources::ProgramScript());
        chain.Add(&module);
    }
};

// The key assignment's command table from the program's menus and string
// lists, with the two toolbars of the extension library as fixtures.
TEST(HotKeyModels, HotKeyCommandTableNamesCommandsByToolbarAndMenu)
{
    const ToolbarFixture toolbars;
    const CResourceChain& chain = toolbars.chain;

    CSettingsStore settings;
    CHotKeyCommandTable table = BuildHotKeyCommandTable(settings, chain);
    const auto find = [&table](unsigned id) -> const CHotKeyCommand* {
        for (const CHotKeyCommand& command : table)
            if (command.m_id == id) return &command;
        return nullptr;
    };
    ASSERT_GE(table.size(), 3u);
    EXPECT_EQ(table[0].m_text, L"Back");
    EXPECT_EQ(table[2].m_text, L"Move!");
    EXPECT_EQ(table[2].m_toolbar, 128u);
    EXPECT_EQ(table[2].m_image, (CRect{42, 0, 63, 20})); // the separator has no picture
    EXPECT_EQ(AccelListText(table[0].m_accels, chain), L"T, Left");

    const struct {
        unsigned id;
        const wchar_t* text;
    } named[] = {
        {32777, L"File/New Game"}, {57634, L"Copy/Game"}, {32972, L"File/Chess Media..."}, {116, L"Play"},
        {57665, L"File/Exit"},
    };
    for (const auto& n : named) {
        const CHotKeyCommand* command = find(n.id);
        ASSERT_NE(command, nullptr) << n.id;
        EXPECT_EQ(command->m_text, n.text);
    }
    EXPECT_EQ(find(32972)->m_toolbar, 204u); // the menu's text, the toolbar's picture
    EXPECT_EQ(find(57635), nullptr);         // Cut sits in no listed menu

    // The stored set drops Ctrl+X with its command.
    AccelList before;
    LoadAccelSet(settings, chain, before);
    ASSERT_NE(FindAccel(before, {0x0B, 'X', 0}), -1);
    StoreHotKeyCommandTable(settings, table);
    AccelList after;
    LoadAccelSet(settings, chain, after);
    EXPECT_EQ(FindAccel(after, {0x0B, 'X', 0}), -1);
    EXPECT_NE(FindAccel(after, {0x0B, 'N', 0}), -1);
    for (const CAcceleratorRecord& record : after)
        EXPECT_NE(find(record.m_command), nullptr) << record.m_command;
}

TEST(HotKeyModels, KeyAssignmentCapturesAddsMovesAndRemovesShortcuts)
{
    const ToolbarFixture toolbars;
    const CResourceChain& chain = toolbars.chain;
    CSettingsStore settings;
    CHotKeyCustomizeModel list(settings, chain);
    int newGame = -1;
    for (size_t i = 0; i < list.GetCount(); ++i)
        if (list.GetTable()[i].m_id == 32777) newGame = static_cast<int>(i);
    ASSERT_GE(newGame, 0);
    EXPECT_EQ(list.Text(static_cast<size_t>(newGame), 1), L"Ctrl+N");

    CHotKeyEditorModel editor(list.GetTable()[static_cast<size_t>(newGame)], &list.GetTable(), chain);
    // Ctrl alone captures nothing, Ctrl then K is Ctrl+K, a held key no repeat.
    EXPECT_FALSE(editor.KeyDown(17, false, false, true, false));
    EXPECT_FALSE(editor.CanAdd());
    EXPECT_TRUE(editor.KeyDown('K', false, false, true, false));
    EXPECT_FALSE(editor.KeyDown('J', true, false, true, false));
    EXPECT_EQ(editor.CapturedText(), L"Ctrl+K");

    std::vector<std::wstring> notices, questions;
    bool answer = false;
    const CHotKeyQuestions ask{[&](const std::wstring& t) { notices.push_back(t); },
                               [&](const std::wstring& t) {
                                   questions.push_back(t);
                                   return answer;
                               }};
    EXPECT_TRUE(editor.Add(ask));
    EXPECT_EQ(editor.CapturedText(), L""); // the edit is cleared
    editor.KeyDown('K', false, false, true, false);
    EXPECT_FALSE(editor.Add(ask)); // the command has it already
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], L"The hotkey is already used for the function");

    // Ctrl+S belongs to File/Save Game: No keeps both lists, Yes moves it.
    editor.KeyDown('S', false, false, true, false);
    EXPECT_FALSE(editor.Add(ask));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0],
              L"The hotkey 'Ctrl+S' is already used for the function 'File/Save Game'.\nRemove assignment?");
    EXPECT_EQ(editor.GetAccels().size(), 2u);
    answer = true;
    editor.KeyDown('S', false, false, true, false);
    EXPECT_TRUE(editor.Add(ask));
    EXPECT_EQ(editor.ItemTexts(), (std::vector<std::wstring>{L"Ctrl+N", L"Ctrl+K", L"Ctrl+S"}));
    for (size_t i = 0; i < list.GetCount(); ++i)
        if (list.GetTable()[i].m_id == 32895) {
            EXPECT_EQ(list.Text(i, 1), L"") << "Save Game lost Ctrl+S";
        }

    // Removing the first of three selects the new first; the last leaves none.
    editor.SetSelection(0);
    editor.Remove();
    EXPECT_EQ(editor.GetSelection(), 0);
    EXPECT_EQ(editor.ItemTexts(), (std::vector<std::wstring>{L"Ctrl+K", L"Ctrl+S"}));
    editor.SetSelection(1);
    editor.Remove();
    EXPECT_EQ(editor.GetSelection(), 0);
    editor.Remove();
    EXPECT_EQ(editor.GetSelection(), -1);
    EXPECT_FALSE(editor.CanRemove());

    // The hardware-keys switch is stored whatever the editor's end.
    editor.m_allKeys = true;
    editor.StoreAllKeys(settings);
    EXPECT_EQ(settings.GetInt(kAllKeysKey, 0), 1);

    // OK stores the set: Ctrl+K for New Game.
    editor.KeyDown('K', false, false, true, false);
    editor.Add(ask);
    list.Replace(newGame, editor.Result());
    EXPECT_FALSE(list.CanRemove(-1));
    list.Store(settings);
    AccelList stored;
    LoadAccelSet(settings, chain, stored);
    const int k = FindAccel(stored, {0x0B, 'K', 0});
    ASSERT_GE(k, 0);
    EXPECT_EQ(stored[static_cast<size_t>(k)].m_command, 32777);
    EXPECT_EQ(FindAccel(stored, {0x0B, 'N', 0}), -1);
    list.Remove(newGame);
    EXPECT_FALSE(list.CanRemove(newGame));
}

} // namespace
