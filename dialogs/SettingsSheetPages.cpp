/*
 * Keeps the tab of the options sheet in the settings and checks it when it is read back.
 */
#include "dialogs/SettingsSheetPages.h"

namespace talvorn {

int SettingsStartTab(const CSettingsStore& program, int tabsPresent)
{
    const int stored = program.GetInt(kSettingsActivePageKey, 0);
    // With four tabs present, a stored 4 gives 0.
    return stored >= 0 && stored < tabsPresent ? stored : 0;
}

void StoreSettingsActiveTab(int tab, CSettingsStore& program, CSettingsStore& working)
{
    program.SetInt(kSettingsActivePageKey, tab);
    working.SetInt(kSettingsActivePageKey, tab);
}

} // namespace talvorn
