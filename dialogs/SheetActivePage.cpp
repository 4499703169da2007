/*
 * Loads and saves a sheet's page index, checking it against the page count on reading.
 */
#include "dialogs/SheetActivePage.h"

namespace talvorn {

int ReadActivePage(const CSettingsStore& settings, const std::wstring& key, int pageCount, int current)
{
    const int stored = settings.GetInt(key, current);
    return stored >= 0 && stored < pageCount ? stored : current;
}

void WriteActivePage(CSettingsStore& settings, const std::wstring& key, int index)
{
    // A negative index leaves the stored page as it was.
    if (index >= 0) settings.SetInt(key, index);
}

} // namespace talvorn
