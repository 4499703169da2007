#pragma once
// The values of the game data sheet's pages and of its tournament and team
// dialogs, as their controls show them, loaded from and stored into the
// header records.

#include "core/chess/GameHeader.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace talvorn {

// An item of a drop-down list: its text and its data.
struct CListItem {
    std::wstring m_text;
    int m_data = 0;
};

// The index of the first item with the data; none when no item has it.
std::optional<int> FindItemByData(std::span<const CListItem> items, int data);

// "0-1" 0, "1/2" 1, "1-0" 2, "*" -1.
std::vector<CListItem> ResultItems();

// The first page: players, event, place, date and the result.
struct CGameDataValues {
    std::wstring m_white;
    std::wstring m_black;
    std::wstring m_event;
    std::wstring m_site;
    std::wstring m_date;         // in the locale's order
    std::optional<int> m_result; // the selected result item's data
};
CGameDataValues LoadGameDataValues(const CGameHeader& header);
// A selected result also clears the header's result reason.
void StoreGameDataValues(const CGameDataValues& values, CGameHeader& header);
// The player lists' entries: White, then Black, as first filled.
std::vector<std::wstring> PlayerListEntries(const CGameHeader& header);

// The second page: ratings, team names, round and ECO.
inline constexpr int kMaxElo = 3500;
inline constexpr int kEloTextLimit = 4;
inline constexpr int kEcoTextLimit = 5;
struct CAddGameDataValues {
    std::wstring m_whiteElo;
    std::wstring m_blackElo;
    std::wstring m_whiteTeam;
    std::wstring m_blackTeam;
    std::wstring m_round;
    std::wstring m_eco;
};
CAddGameDataValues LoadAddGameDataValues(const CGameHeader& header);
// The ECO text is stored as typed.
void StoreAddGameDataValues(const CAddGameDataValues& values, CGameHeader& header);

// The tournament dialog: the type byte's kind (low five bits) and its time
// bits (the top three) as two lists.
inline constexpr int kEventKindMask = 0x1F;
inline constexpr int kEventTimeMask = 0xE0;
inline constexpr int kMaxEventRounds = 100;
inline constexpr int kMaxEventCategory = 100;
// An empty item 0, then strings 711 to 718 with 1 to 8.
std::vector<CListItem> EventTypeItems();
// Strings 722 "Normal" 0, 720 "Rapid" 64, 719 "Blitz" 32, 721 "Correspondence" 128.
std::vector<CListItem> EventTimeItems();

struct CEventDataValues {
    std::wstring m_name;
    std::wstring m_site;
    std::wstring m_date;
    std::wstring m_rounds;
    std::wstring m_category;
    bool m_complete = false;
    std::optional<int> m_type; // the selected Type item's data
    std::optional<int> m_time; // the selected Time item's data
};
CEventDataValues LoadEventDataValues(const CGameEventInfo& event);
// An unselected list stores 0 for its bits; the two further words stay.
void StoreEventDataValues(const CEventDataValues& values, CGameEventInfo& event);

// The team dialog.
inline constexpr int kMaxTeamNumber = 99;
// Code n's name is string 9999 + n (trimmed); code 0 and codes above 257
// have the empty name.
inline constexpr unsigned kNationStringBase = 9999;
inline constexpr int kNationListCount = 248;
std::wstring NationName(int code);
// Codes 0 to 247 sorted by name, equal names in code order.
std::vector<CListItem> NationItems();
// The same with names from `nameOf` (the string table in the program).
template <typename NameOf>
std::vector<CListItem> SortedNationItems(NameOf nameOf);

struct CTeamDataValues {
    std::wstring m_name;
    std::wstring m_number;
    std::wstring m_year;
    bool m_season = false;
    std::optional<int> m_nation; // the selected Nation item's data
};
CTeamDataValues LoadTeamDataValues(const CGameTeamInfo& team);
// A nation of 256 or more, or none selected, stores 0.
void StoreTeamDataValues(const CTeamDataValues& values, CGameTeamInfo& team);

} // namespace talvorn

#include <algorithm>

namespace talvorn {

template <typename NameOf>
std::vector<CListItem> SortedNationItems(NameOf nameOf)
{
    std::vector<CListItem> items;
    items.reserve(kNationListCount);
    for (int code = 0; code < kNationListCount; ++code)
        items.push_back({nameOf(code), code});
    std::stable_sort(items.begin(), items.end(),
                     [](const CListItem& a, const CListItem& b) { return a.m_text < b.m_text; });
    return items;
}

} // namespace talvorn
