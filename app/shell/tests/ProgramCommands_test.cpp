// The program's compiled menus and accelerator tables against the command
// table: every command they carry is one of its lines.
#include "TalvornResources.h"
#include "dialogs/AccelSet.h"
#include "dialogs/GameDataForms.h"
#include "core/chess/NagText.h"
#include "core/chess/SymbolAnnotation.h"
#include "platform/CommandTable.h"
#include "platform/Resource.h"
#include "platform/ResourceReaders.h"
#include "platform/Utf8.h"
#include "views/ui/NotationWindow.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace talvorn;

namespace {

// Loads menus and accelerator tables from the program's resources and checks that they agree with
// the command table, fixed texts and numbers, the symbol descriptions and the help file. A test
// first adds the resource module to a chain, then finds a resource by type and number and parses
// it. Recursive collectors flatten the popup trees into lists that the tests compare. For the help
// check, the HTML becomes a map from anchor name to folded text, and a recursive walk of the menus
// searches that map. Several tests assert a minimum count first, so that an empty parse cannot
// pass as agreement.
void CollectMenuCommands(const std::vector<CMenuItemData>& items, std::vector<unsigned>& commands)
{
    // A popup contributes its children and not itself, and separators are dropped. Repeats stay in
    // the list, so a command found in two menus counts twice.
    for (const CMenuItemData& item : items) {
        if (item.IsPopup())
            CollectMenuCommands(item.m_items, commands);
        else if (!item.IsSeparator())
            commands.push_back(item.m_id);
    }
}

TEST(ProgramCommands, EveryMenuAndAcceleratorCommandIsALineOfTheCommandTable)
{
    CResourceChain chain;
    chain.Add(&resources::Talvorn());
    std::vector<unsigned> commands;
    for (uint32_t menu : {128u, 166u, 239u}) {
        const auto items = ParseMenuResource(chain.Find(RT_MENU, menu));
        // Fatal, because the next line dereferences the result.
        ASSERT_TRUE(items) << "menu " << menu;
        CollectMenuCommands(*items, commands);
    }
    for (uint32_t table : {128u, 400u}) {
        // This parser returns a plain list, so a table that is not found or not read shows as an
        // empty one.
        const auto records = ParseAcceleratorResource(chain.Find(RT_ACCELERATOR, table));
        ASSERT_FALSE(records.empty()) << "accelerators " << table;
        for (const CAcceleratorRecord& record : records)
            commands.push_back(record.m_command);
    }
    // Guards the loop below, which would pass on a list that is nearly empty.
    ASSERT_GT(commands.size(), 80u);
    for (unsigned command : commands)
        EXPECT_TRUE(IsTableCommand(command)) << "command " << command << " is not in the command table";
    // Pins two numbers to their names, so renumbering a command fails here even if the table stays
    // consistent with the menus.
    EXPECT_STREQ(CommandName(109), "ID_NULL_MOVE");
    EXPECT_STREQ(CommandName(32777), "ID_NEW_GAME");
}

// The item's text as the menu shows it: no "&", no shortcut after the tab.
std::wstring ItemText(const CMenuItemData& item)
{
    // Without a tab, find gives npos and substr keeps the whole text. "&Save\tCtrl+S" becomes
    // "Save".
    std::wstring text = item.m_text.substr(0, item.m_text.find(L'\t'));
    std::erase(text, L'&');
    return text;
}

void CollectMenuItems(const std::vector<CMenuItemData>& items, std::vector<std::pair<unsigned, std::wstring>>& out)
{
    for (const CMenuItemData& item : items) {
        if (item.IsPopup())
            CollectMenuItems(item.m_items, out);
        else if (!item.IsSeparator())
            out.emplace_back(item.m_id, ItemText(item));
    }
}

TEST(ProgramCommands, TheFramesCommandsHaveOneNumberAndOneTextInEveryMenu)
{
    CResourceChain chain;
    chain.Add(&resources::Talvorn());
    std::vector<std::pair<unsigned, std::wstring>> items;
    int menus = 0;
    // Tries each number from 1 to 0x7FFF instead of a fixed list, so a menu added later is checked
    // too. Numbers that yield no menu are skipped.
    for (uint32_t id = 1; id < 0x8000; ++id)
        if (const auto menu = ParseMenuResource(chain.Find(RT_MENU, id))) {
            CollectMenuItems(*menu, items);
            ++menus;
        }
    ASSERT_GE(menus, 8);
    std::vector<std::pair<unsigned, std::wstring>> frameMenu;
    // The frame's menu is collected a second time by itself, because the commands must be present
    // there, while the other menus need only agree where they carry them.
    CollectMenuItems(*ParseMenuResource(chain.Find(RT_MENU, 128)), frameMenu);
    const std::pair<unsigned, std::wstring> commands[] = {
        {ID_SHOW_THREAT, L"Show Threat"},
        {ID_GIVE_HINT, L"Give Hint"},
        {ID_SINGLE_CLICK, L"Single Click"},
        {ID_ALWAYS_QUEEN, L"Always Queen"},
        {ID_NEW_GAME, L"New Game"},
        {ID_ONLINE_BOOK, L"Online Book"},
        {ID_TACTICS_TRAINING, L"Tactics Training"},
        {ID_TRAINING_STATISTICS, L"Training Statistics..."},
        {ID_COACH_WATCHING, L"Coach Is Watching"},
    };
    for (const auto& [id, text] : commands) {
        EXPECT_NE(std::find(frameMenu.begin(), frameMenu.end(), std::pair(id, text)), frameMenu.end())
            << CommandName(id) << " is missing from the frame's menu";
        // Checks both directions. "New Game..." under ID_NEW_GAME in some menu fails the first
        // test, and another number labelled "New Game" fails the second.
        for (const auto& [itemId, itemText] : items) {
            if (itemId == id) {
                EXPECT_EQ(itemText, text) << CommandName(id);
            }
            if (itemText == text) {
                // Narrowing character by character works because the expected texts are plain
                // ASCII.
                EXPECT_EQ(itemId, id) << std::string(text.begin(), text.end());
            }
        }
    }
    EXPECT_STREQ(CommandName(32947), "ID_SHOW_THREAT");
    // Shift+T is the one shortcut of Show Threat.
    for (const CAcceleratorRecord& record : ParseAcceleratorResource(chain.Find(RT_ACCELERATOR, 128)))
        if (record.m_command == ID_SHOW_THREAT) {
            // The whole record is compared, so a further record for this command with another key
            // or other modifiers fails.
            EXPECT_EQ(record, (CAcceleratorRecord{FVIRTKEY | FNOINVERT | FSHIFT, 'T', ID_SHOW_THREAT}));
        }
}

TEST(ProgramCommands, BlocksDeclaredByTheirEndsBelongToTheTable)
{
    // Probes inside a block, at its last number and just outside the ends: 146 lies between the
    // declared ends, while the numbers before ID_SYMBOL_FIRST and after ID_SYMBOL_NONE_POSITION
    // must stay out.
    EXPECT_TRUE(IsTableCommand(ID_SYMBOL_FIRST + 146));
    EXPECT_TRUE(IsTableCommand(ID_SYMBOL_LAST));
    EXPECT_FALSE(IsTableCommand(ID_SYMBOL_FIRST - 1));
    EXPECT_FALSE(IsTableCommand(ID_SYMBOL_NONE_POSITION + 1));
}

// The notation pane's context menu: a submenu per symbol slot, "(No)" first,
// then the slot's codes that have a description, each in its own slot.
TEST(ProgramCommands, CommentMenuHasTheSymbolSubmenus)
{
    RegisterNagStrings();
    CResourceChain chain;
    chain.Add(&resources::Talvorn());
    const std::vector<CMenuItemData> items = CNotationWindow::CommentMenuItems(chain);
    std::vector<const CMenuItemData*> symbolMenus;
    // A symbol submenu is recognised by the id of its first entry, not by its title. The test for
    // an empty popup must come before the access to entry 0.
    for (const CMenuItemData& item : items)
        if (item.IsPopup() && !item.m_items.empty() && item.m_items[0].m_id >= ID_SYMBOL_NONE_PREFIX &&
            item.m_items[0].m_id <= ID_SYMBOL_NONE_POSITION)
            symbolMenus.push_back(&item);
    ASSERT_EQ(symbolMenus.size(), 3u);
    for (int slot = 0; slot < 3; ++slot) {
        const std::vector<CMenuItemData>& entries = symbolMenus[static_cast<size_t>(slot)]->m_items;
        // Submenus must come in slot order, and the three "(No)" ids must be consecutive: slot 2
        // expects ID_SYMBOL_NONE_PREFIX + 2.
        EXPECT_EQ(entries[0].m_id, ID_SYMBOL_NONE_PREFIX + static_cast<unsigned>(slot));
        EXPECT_EQ(entries[0].m_text, L"(No)");
        ASSERT_GT(entries.size(), 1u);
        for (size_t i = 1; i < entries.size(); ++i) {
            // An entry's id is ID_SYMBOL_FIRST plus its code, so ID_SYMBOL_FIRST + 140 gives code
            // 140. Entry 0 is left out because "(No)" has an id from the other block.
            const int code = static_cast<int>(entries[i].m_id - ID_SYMBOL_FIRST);
            EXPECT_EQ(SymbolSlotOf(code), slot) << code;
            std::wstring description;
            EXPECT_TRUE(GetNagDescription(code, description)) << code;
            EXPECT_EQ(entries[i].m_text, description);
        }
    }
    // The prefix slot: "With the Idea" (140) to "RR" (145); the move slot
    // has "!" (1) but not code 7, which has no description.
    EXPECT_EQ(symbolMenus[0]->m_items.size(), 7u);
    const auto hasCode = [](const CMenuItemData& menu, int code) {
        for (const CMenuItemData& item : menu.m_items)
            if (item.m_id == ID_SYMBOL_FIRST + static_cast<unsigned>(code)) return true;
        return false;
    };
    EXPECT_TRUE(hasCode(*symbolMenus[1], 1));
    EXPECT_FALSE(hasCode(*symbolMenus[1], 7));
    EXPECT_TRUE(hasCode(*symbolMenus[2], 146));
}

// Team records store the nation's code: the program's table keeps its numbers.
TEST(ProgramCommands, NationCodesKeepTheirNumbers)
{
    // NationName and NationItems take no chain, so the resources go into the shared program chain,
    // and come out again at the end of the test.
    CResourceChain::Program().Add(&resources::Talvorn());
    const struct {
        int code;
        const wchar_t* name;
    } pinned[] = {{0, L""}, {1, L"AFG"}, {2, L"ALB"}, {246, L"ALA"}, {247, L"GBR"}, {248, L""}, {257, L""}};
    // Codes 248 and 257 lie past the last named one, 247, and must give an empty name instead of
    // failing.
    for (const auto& c : pinned)
        EXPECT_EQ(NationName(c.code), c.name) << c.code;
    const std::vector<CListItem> items = NationItems();
    // Codes 0 to 247 make 248 items.
    ASSERT_EQ(items.size(), 248u);
    EXPECT_EQ(items[0].m_data, 0) << "the empty name on top";
    // Starts at 2 so that the empty name at index 0 stays out of the comparison. Strict order also
    // rejects duplicates. The list is sorted by name, not code: ALA (246) comes before ALB (2), so
    // a position must not be taken for a code.
    for (size_t i = 2; i < items.size(); ++i)
        EXPECT_LT(items[i - 1].m_text, items[i].m_text) << "distinct codes in order";
    CResourceChain::Program().Remove(&resources::Talvorn());
}

// Shortcut texts from the program's key names.
TEST(ProgramCommands, ShortcutTextsNameTheKeys)
{
    CResourceChain chain;
    chain.Add(&resources::Talvorn());
    // Each record is flags, key, command. The rows show the flag bits: 0x07 against 0x03 adds 0x04
    // for Shift, 0x0B adds 0x08 for Ctrl, and 0x1F also has 0x10 for Alt. Without bit 0x01 the key
    // is a character, so 43 reads as "+".
    const struct {
        CAcceleratorRecord record;
        const wchar_t* text;
    } cases[] = {
        {{0x1F, 0x70, 1}, L"Alt+Ctrl+Shift+F1"},
        {{0x02, 43, 1}, L"+"},       // a character
        {{0x09, 0x21, 1}, L"Ctrl+"}, // Page Up has no name
        {{0x01, 0xE5, 1}, L"VK_E5"},
        {{0x0B, 'K', 1}, L"Ctrl+K"},
        {{0x07, 0x63, 1}, L"Shift+NP3"},
        {{0x03, 0xC2, 1}, L"APP2"},
        {{0x03, 0x25, 1}, L"Left"},
        {{0x03, 0x87, 1}, L"F24"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccelText(c.record, chain), c.text) << c.record.m_key;
    EXPECT_EQ(AccelListText({{0x0B, 'C', 1}, {0x03, 0x20, 1}}, chain), L"Ctrl+C, Space");

    // The program's default set: the table of the key assignment.
    AccelList defaults;
    LoadAccelSet(CSettingsStore(), chain, defaults);
    // Fatal, because the lines below index into the list. They pin its order as well as its
    // content.
    ASSERT_EQ(defaults.size(), 26u);
    EXPECT_EQ(AccelText(defaults.front(), chain), L"Ctrl+Q");
    EXPECT_EQ(AccelText(defaults[11], chain), L"-");
    EXPECT_EQ(defaults.back(), (CAcceleratorRecord{0x0B, 'L', 1240}));
}

// The built help file's topics: anchor name, then the topic's text as the
// reader sees it (tags dropped, entities of "<", ">" and "&" read, blanks
// folded, lower case).
std::map<std::string, std::string> ReadHelpTopicTexts(const std::string& html)
{
    std::map<std::string, std::string> topics;
    const std::string marker = "<a name=\"";
    // The loop has no step of its own: the last line of the body moves to the next anchor. Text
    // before the first anchor belongs to no topic.
    for (size_t at = html.find(marker); at != std::string::npos;) {
        const size_t nameEnd = html.find('"', at + marker.size());
        if (nameEnd == std::string::npos) break;
        const std::string name = html.substr(at + marker.size(), nameEnd - at - marker.size());
        const size_t next = html.find(marker, nameEnd);
        // The body starts at the name's closing quote, so its "> stays at the head of the text.
        // Neither is a word character, so the word search is not affected.
        const std::string body = html.substr(nameEnd, next == std::string::npos ? std::string::npos : next - nameEnd);
        std::string text;
        bool inTag = false;
        for (size_t i = 0; i < body.size(); ++i) {
            const char c = body[i];
            // The order matters: "<" sets the flag before the character is copied and ">" clears
            // it afterwards, so both brackets are dropped with the tag.
            if (c == '<') inTag = true;
            if (!inTag) {
                const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
                // A blank is kept only after a non-blank, which drops leading blanks and turns a
                // run of spaces and line ends into one space.
                if (!blank || (!text.empty() && text.back() != ' '))
                    text += blank ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            if (c == '>') inTag = false;
        }
        // "&amp;" comes last, so that "&amp;lt;" ends as "&lt;" and is not read a second time as
        // "<". Tags are already gone, so a decoded "<" cannot open one.
        const std::pair<const char*, const char*> entities[] = {{"&gt;", ">"}, {"&lt;", "<"}, {"&amp;", "&"}};
        for (const auto& [entity, character] : entities)
            for (size_t hit = text.find(entity); hit != std::string::npos; hit = text.find(entity, hit + 1))
                text.replace(hit, std::strlen(entity), character);
        // The leading blank lets HoldsWords look at the character before a match without a range
        // check. A repeated anchor name keeps its last text.
        topics[name] = " " + text + " ";
        at = next;
    }
    return topics;
}

// Whether the text holds the words as a whole (not inside a longer word).
bool HoldsWords(const std::string& text, const std::string& words)
{
    // Needs non-empty words and a text padded as above. A match inside a longer word does not end
    // the search: for "open" in " reopen, then open " the first hit is rejected and the second
    // accepted.
    for (size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 1)) {
        const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
        if (!isWordChar(text[at - 1]) && !isWordChar(text[at + words.size()])) return true;
    }
    return false;
}

std::string HelpName(const CMenuItemData& item)
{
    std::string text = WideToUtf8(ItemText(item));
    // Drops the dots of an item that opens a dialog: "Training Statistics..." is looked up as
    // "training statistics", in lower case like the topic texts.
    while (text.ends_with("."))
        text.pop_back();
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Each item must be named in one topic, with the submenu it is in.
void ExpectMenuDescribed(const std::vector<CMenuItemData>& items, const std::string& submenu, int skipLevels,
                         const std::map<std::string, std::string>& topics, const std::string& menu)
{
    for (const CMenuItemData& item : items) {
        if (item.IsSeparator() || item.m_text == L"(No)") continue;
        if (item.IsPopup()) {
            // While skipLevels is above 0 a popup's name is not asked for. With 2, "Menu" and
            // "File" are passed over, and a popup inside "File" is the first whose name must
            // appear. Deeper down, the innermost popup's name replaces the outer one.
            ExpectMenuDescribed(item.m_items, skipLevels > 0 ? std::string() : HelpName(item), skipLevels - 1, topics,
                                menu);
            continue;
        }
        const std::string name = HelpName(item);
        // One topic must hold both the item and its submenu; finding them in two different topics
        // is not enough. A mention in Main_Contents does not count.
        const bool described = std::any_of(topics.begin(), topics.end(), [&](const auto& topic) {
            return topic.first != "Main_Contents" && HoldsWords(topic.second, name) &&
                (submenu.empty() || HoldsWords(topic.second, submenu));
        });
        // Not fatal, so one run reports each item that lacks a description.
        EXPECT_TRUE(described) << "menu " << menu << ": \"" << (submenu.empty() ? "" : submenu + " > ") << name
                               << "\" is described in no help topic";
    }
}

TEST(HelpTopics, EveryCommandOfTheProgramsMenusIsDescribedInTheHelp)
{
#ifndef HELP_FILE
    GTEST_SKIP() << "the help file is not built here";
#else
    std::ifstream in(HELP_FILE, std::ios::binary);
    ASSERT_TRUE(in.is_open()) << HELP_FILE;
    const std::map<std::string, std::string> topics =
        ReadHelpTopicTexts(std::string(std::istreambuf_iterator<char>(in), {}));
    // If the anchors are no longer recognised, this stops with one failure instead of one for each
    // menu item.
    ASSERT_GT(topics.size(), 30u);
    CResourceChain chain;
    chain.Add(&resources::Talvorn());
    // The frame's menu bar holds "Menu" and under it File, Edit ...; the
    // context menus hold one popup that is never shown. The edit controls'
    // menu (232) is the toolkit's usual one.
    const std::pair<uint32_t, int> menus[] = {{128u, 2}, {166u, 1}, {169u, 1}, {176u, 1},
                                              {239u, 1}, {227u, 1}, {170u, 1}, {228u, 1}};
    for (const auto& [menu, skipLevels] : menus) {
        const auto items = ParseMenuResource(chain.Find(RT_MENU, menu));
        ASSERT_TRUE(items) << "menu " << menu;
        ExpectMenuDescribed(*items, std::string(), skipLevels, topics, std::to_string(menu));
    }
    // The check itself: an item nobody wrote about is found.
    CMenuItemData unknown;
    unknown.m_text = L"Undocumented Command";
    unknown.m_id = 1;
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // The reporter catches the expected failure, so it does not fail this test. The block ends
        // before the count is checked, so a wrong count is reported normally.
        ExpectMenuDescribed({unknown}, std::string(), 0, topics, "test");
    }
    EXPECT_EQ(failures.size(), 1);
#endif
}

} // namespace
