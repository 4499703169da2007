#pragma once
// The Engine page without windows: the hash sizes, the book modes and the
// page's settings keys.

#include "dialogs/ComboItem.h"
#include "core/util/SettingsStore.h"

#include <string>
#include <vector>

namespace talvorn {

inline constexpr const wchar_t* kBookRecentsKey = L"Book:Recents";
inline constexpr size_t kBookRecentsCount = 4;

// "1", "2", "4" ... "128".
const std::vector<std::wstring>& HashSizeTexts();
// The item showing the stored hash size; the item "1" when none shows it.
int HashSizeIndex(int megabytes);
// Best Move 0, Tournament 1, Blitz 2, Gambit 3, Random 4, Off 5 (243-248).
std::vector<CComboItem> BookModeItems();

struct CGeneralEngineSettings {
    bool m_ponder = false;
    bool m_coach = false;
    std::wstring m_engineName;
    int m_hash = 0;
    std::wstring m_bookPath;
    int m_bookMode = 0;

    void Load(const CSettingsStore& settings);
    // The engine's name and path only with a chosen engine; the hash only
    // when it is not 0.
    void Save(CSettingsStore& settings, const std::wstring& enginePath) const;
};

} // namespace talvorn
