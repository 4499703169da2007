#pragma once
// The options sheet's tabs and the tab it opens on.

#include "core/util/SettingsStore.h"

namespace talvorn {

// The tabs in their order; Parameters is there only for engines with options.
enum SettingsTab : int { kBoardTab = 0, kLevelTab = 1, kInputTab = 2, kEngineTab = 3, kParametersTab = 4 };
inline constexpr int kSettingsTabCount = 5;
inline constexpr const wchar_t* kSettingsActivePageKey = L"SettingsSheet:ActivePage";

// "SettingsSheet:ActivePage" when it names one of the tabs present, else the
// first tab.
int SettingsStartTab(const CSettingsStore& program, int tabsPresent);
// Stores the tab the sheet closed on in both stores.
void StoreSettingsActiveTab(int tab, CSettingsStore& program, CSettingsStore& working);

} // namespace talvorn
