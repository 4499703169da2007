#pragma once
// The rules of the recents combo box over its CRecentList: what each entry
// shows, and what choosing an entry does (moved to the front; an address or
// an existing file is reported to the owner, a missing file leaves the list).

#include "widgets/RecentList.h"

#include <functional>
#include <string>
#include <vector>

namespace talvorn {

inline constexpr unsigned kStringFileNotFound = 101; // "The file %1 was not found."

// An internet address in full, else the file name part.
std::wstring RecentDisplayText(const std::wstring& entry);
std::vector<std::wstring> RecentDisplayTexts(const CRecentList& list);

enum class RecentChoice { Nothing, Chosen, Missing };

// Moves entry index to the front. Chosen when it is an internet address or
// an existing file; otherwise Missing: the entry is taken off the list and
// returned in `missing`. Nothing for a negative or unknown index.
RecentChoice ChooseRecentEntry(CRecentList& list, int index, const std::function<bool(const std::wstring&)>& fileExists,
                               std::wstring& missing);

// The text of string 101 with the entry in place of "%1".
std::wstring FileNotFoundMessage(const std::wstring& messageTemplate, const std::wstring& entry);

} // namespace talvorn
