#pragma once
// The key assignments list without its window: its own copy of the command
// table with the stored set distributed, the two columns' texts, emptying a
// command's shortcuts, taking an edited command back, and storing the set
// on OK (nothing is stored before).

#include "dialogs/HotKeyCommandTable.h"

namespace talvorn {

class CHotKeyCustomizeModel {
public:
    CHotKeyCustomizeModel(const CSettingsStore& settings, const CResourceChain& chain);

    CHotKeyCommandTable& GetTable() { return m_table; }
    size_t GetCount() const { return m_table.size(); }
    // Column 0: the command; column 1: its shortcuts.
    std::wstring Text(size_t index, int column) const;

    bool CanRemove(int index) const;
    // Empties the command's shortcut list.
    void Remove(int index);
    // The editor's confirmed command replaces the entry.
    void Replace(int index, const CHotKeyCommand& command);

    void Store(CSettingsStore& settings) const { StoreHotKeyCommandTable(settings, m_table); }

private:
    bool IsIndex(int index) const { return index >= 0 && static_cast<size_t>(index) < m_table.size(); }

    const CResourceChain& m_chain;
    CHotKeyCommandTable m_table;
};

} // namespace talvorn
