#pragma once
// The page a property sheet shows first, kept under "<sheet>:ActivePage":
// read at construction (used only when below the page count) and written
// when the sheet goes.

#include "core/util/SettingsStore.h"

#include <string>

namespace talvorn {

inline constexpr const wchar_t* kGameDataSheetPageKey = L"GameDataSheet:ActivePage";
inline constexpr const wchar_t* kCommentsSheetPageKey = L"CommentsSheet:ActivePage";
inline constexpr const wchar_t* kDBFilterSheetPageKey = L"DBFilterSheet:ActivePage";

// The stored index when it is a page of the sheet, else `current`.
int ReadActivePage(const CSettingsStore& settings, const std::wstring& key, int pageCount, int current = 0);
void WriteActivePage(CSettingsStore& settings, const std::wstring& key, int index);

} // namespace talvorn
