#pragma once
// The table of every command a shortcut can be assigned to: its text, its
// shortcuts and where its picture sits in a toolbar strip. The key
// assignment dialog builds it from the program's toolbars and menus each
// time it opens, distributes the stored set over it and stores the set
// from it on OK.

#include "dialogs/AccelSet.h"
#include "platform/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

struct CHotKeyCommand {
    unsigned m_id = 0;
    std::wstring m_text;
    AccelList m_accels;
    uint32_t m_toolbar = 0; // the toolbar whose strip shows its picture, 0 for none
    CRect m_image;          // the picture's place in that strip
};
using CHotKeyCommandTable = std::vector<CHotKeyCommand>;

// The command with the id; a missing one is appended with the text, an
// existing one without a text takes it. The reference lasts until the next
// command is added.
CHotKeyCommand& FindOrAddCommand(CHotKeyCommandTable& table, unsigned id, std::wstring_view text);
// The toolbar's buttons with the texts of the string list (the toolbar's own
// id when 0). False, adding nothing, when either is missing or a button has
// no text.
bool AddToolbarCommands(CHotKeyCommandTable& table, const CResourceChain& chain, uint32_t toolbarId,
                        uint32_t stringListId);
// Every command of the menu, named by its nearest submenu's text, a slash
// and its own text ("File/New Game"). False when the menu is missing.
bool BuildCommandTableFromMenu(CHotKeyCommandTable& table, const CResourceChain& chain, uint32_t menuId);
// Hands each shortcut to its command; shortcuts of commands not in the
// table are dropped.
void AddAccelerators(CHotKeyCommandTable& table, const AccelList& list);

// The whole table as the key assignment shows it, with the stored set.
CHotKeyCommandTable BuildHotKeyCommandTable(const CSettingsStore& settings, const CResourceChain& chain);
// The commands' shortcuts in table order.
AccelList CollectAccelerators(const CHotKeyCommandTable& table);
void StoreHotKeyCommandTable(CSettingsStore& settings, const CHotKeyCommandTable& table);

} // namespace talvorn
