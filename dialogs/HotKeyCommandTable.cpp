/*
 * Builds the command table from toolbar and menu resources, spreads a flat list of shortcuts over
 * it and gathers them back into one list. Both resource readers add through FindOrAddCommand, so a
 * command found in several sources has one entry and keeps its first non-empty text. The sources
 * must be read before AddAccelerators, which can only attach a shortcut to a command already in
 * the table.
 */
#include "dialogs/HotKeyCommandTable.h"

#include <algorithm>

namespace talvorn {
namespace {

// A menu item's text as a name: without its mnemonic marks and without the
// shortcut after the tab.
std::wstring PlainMenuText(std::wstring_view text)
{
    // Without a tab, find returns npos and substr keeps the whole text.
    text = text.substr(0, text.find(L'\t'));
    std::wstring plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the mark and takes the next character as it is: "&Save && E&xit" becomes "Save &
        // Exit". A mark at the very end has nothing to underline and stays.
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

void CollectMenuCommands(CHotKeyCommandTable& table, const std::vector<CMenuItemData>& items,
                         const std::wstring& prefix)
{
    for (const CMenuItemData& item : items) {
        if (item.IsPopup())
            CollectMenuCommands(table, item.m_items, PlainMenuText(item.m_text) + L"/");
        else if (!item.IsSeparator())
            FindOrAddCommand(table, item.m_id, prefix + PlainMenuText(item.m_text));
    }
}

// Where the commands come from, in the order their texts win.
struct CommandSource {
    enum Kind { Toolbar, Menu } kind;
    uint32_t id;
    uint32_t stringList;
};
// The order also sets the order of the rows. Pictures go the other way from texts: for a command
// on two toolbars, the later toolbar's picture replaces the earlier one.
constexpr CommandSource kCommandSources[] = {
    {CommandSource::Toolbar, 128, 132}, // the main toolbar
    {CommandSource::Menu, 128, 0},      // the main menu
    {CommandSource::Toolbar, 204, 204}, // the media toolbar
    {CommandSource::Menu, 166, 0},      // the comment menu
    {CommandSource::Menu, 169, 0},      // the engine menus
    {CommandSource::Menu, 176, 0},
};

} // namespace

CHotKeyCommand& FindOrAddCommand(CHotKeyCommandTable& table, unsigned id, std::wstring_view text)
{
    const auto found = std::find_if(table.begin(), table.end(), [id](const CHotKeyCommand& c) { return c.m_id == id; });
    if (found == table.end()) {
        table.push_back({id, std::wstring(text), {}, 0, {}});
        return table.back();
    }
    if (found->m_text.empty()) found->m_text = text;
    return *found;
}

bool AddToolbarCommands(CHotKeyCommandTable& table, const CResourceChain& chain, uint32_t toolbarId,
                        uint32_t stringListId)
{
    CToolBarResource toolbar;
    std::vector<std::wstring> texts;
    // All checks run before the first entry is touched, so a failure leaves the table as it was.
    // Surplus texts are allowed; the loop below ignores them.
    if (!ReadToolBarResource(chain, toolbarId, toolbar) ||
        !LoadStringListResource(chain, stringListId != 0 ? stringListId : toolbarId, texts, 0) ||
        texts.size() < toolbar.m_commands.size())
        return false;
    const int width = toolbar.m_imageSize.cx;
    const int height = toolbar.m_imageSize.cy;
    for (size_t i = 0; i < toolbar.m_commands.size(); ++i) {
        CHotKeyCommand& command = FindOrAddCommand(table, toolbar.m_commands[i], texts[i]);
        command.m_toolbar = toolbarId;
        // The pictures lie side by side in button order: with images 16 wide and 15 high, index 2
        // spans 32 to 48 across and 0 to 15 down.
        command.m_image = {static_cast<int>(i) * width, 0, static_cast<int>(i + 1) * width, height};
    }
    return true;
}

bool BuildCommandTableFromMenu(CHotKeyCommandTable& table, const CResourceChain& chain, uint32_t menuId)
{
    const std::optional<std::vector<CMenuItemData>> items = ParseMenuResource(chain.Find(RT_MENU, menuId));
    if (!items) return false;
    CollectMenuCommands(table, *items, std::wstring());
    return true;
}

void AddAccelerators(CHotKeyCommandTable& table, const AccelList& list)
{
    // Taken by value, so the changes to the record don't reach the caller's list.
    for (CAcceleratorRecord record : list) {
        const auto command = std::find_if(table.begin(), table.end(),
                                          [&record](const CHotKeyCommand& c) { return c.m_id == record.m_command; });
        if (command == table.end()) continue;
        record.m_command = static_cast<uint16_t>(command->m_id);
        record.m_flags &= kAccelFlagMask;
        command->m_accels.push_back(record);
    }
}

CHotKeyCommandTable BuildHotKeyCommandTable(const CSettingsStore& settings, const CResourceChain& chain)
{
    CHotKeyCommandTable table;
    // The results are ignored on purpose of the loop's reach: a source that can't be read adds
    // nothing, and the remaining ones are still tried.
    for (const CommandSource& source : kCommandSources) {
        if (source.kind == CommandSource::Toolbar)
            AddToolbarCommands(table, chain, source.id, source.stringList);
        else
            BuildCommandTableFromMenu(table, chain, source.id);
    }
    AccelList set;
    LoadAccelSet(settings, chain, set);
    AddAccelerators(table, set);
    return table;
}

AccelList CollectAccelerators(const CHotKeyCommandTable& table)
{
    AccelList list;
    for (const CHotKeyCommand& command : table)
        list.insert(list.end(), command.m_accels.begin(), command.m_accels.end());
    return list;
}

void StoreHotKeyCommandTable(CSettingsStore& settings, const CHotKeyCommandTable& table)
{
    StoreAccelSet(settings, CollectAccelerators(table));
}

} // namespace talvorn
