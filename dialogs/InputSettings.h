#pragma once
// The Input page without windows: its combo items and settings keys.

#include "dialogs/ComboItem.h"
#include "core/util/SettingsStore.h"

#include <vector>

namespace talvorn {

// New Move: Ask 64, Overwrite 128, Insert 1024, New Line 512, New Main Line 2048.
std::vector<CComboItem> NewMoveItems();
// Navigation: Ask 0, Main Line 1, Text 2.
std::vector<CComboItem> NavigationItems();

struct CInputSettings {
    bool m_singleClick = false;
    bool m_legalMoves = false;
    bool m_threatenedSquares = false;
    bool m_keepAlive = false;
    int m_newMove = 0;
    int m_navigation = 0;

    void Load(const CSettingsStore& settings);
    void Save(CSettingsStore& settings) const;
};

} // namespace talvorn
