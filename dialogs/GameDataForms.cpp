/*
 * Turns game, tournament and team records into the texts and selections their dialogs show, and
 * writes the edited values back. Each page has a load and a store function that work in opposite
 * directions on a plain struct. A list selection travels as optional item data: loading leaves it
 * empty when the list has no item for the record's value, and storing then keeps the old result
 * but sets an event's type or time bits, or a team's nation, to 0. The store functions write into
 * an existing record, so fields they do not name keep their values.
 */
#include "dialogs/GameDataForms.h"

#include "dialogs/NumberText.h"
#include "core/util/StringTable.h"
#include "core/util/TextUtilities.h"

namespace talvorn {

// A miss needs the empty optional because -1 is real item data, that of the "*" result.
std::optional<int> FindItemByData(std::span<const CListItem> items, int data)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].m_data == data) return static_cast<int>(i);
    return std::nullopt;
}

std::vector<CListItem> ResultItems() { return {{L"0-1", 0}, {L"1/2", 1}, {L"1-0", 2}, {L"*", -1}}; }

CGameDataValues LoadGameDataValues(const CGameHeader& header)
{
    CGameDataValues values;
    values.m_white = header.m_white;
    values.m_black = header.m_black;
    values.m_event = header.m_event.m_name;
    values.m_site = header.m_event.m_site;
    values.m_date = header.m_date.FormatLocal();
    // A result of 3 matches none of the four items, so the selection stays empty and
    // StoreGameDataValues later leaves the 3 in the header.
    if (FindItemByData(ResultItems(), header.m_result)) values.m_result = header.m_result;
    return values;
}

void StoreGameDataValues(const CGameDataValues& values, CGameHeader& header)
{
    header.m_white = values.m_white;
    header.m_black = values.m_black;
    header.m_event.m_name = values.m_event;
    header.m_event.m_site = values.m_site;
    // The reason is reset along with the result even when the selected result equals the one
    // already stored.
    if (values.m_result) {
        header.m_result = *values.m_result;
        header.m_resultReason = 0;
    }
    header.m_date.ParseLocal(values.m_date);
}

std::vector<std::wstring> PlayerListEntries(const CGameHeader& header) { return {header.m_white, header.m_black}; }

CAddGameDataValues LoadAddGameDataValues(const CGameHeader& header)
{
    CAddGameDataValues values;
    values.m_whiteElo = NumberToEditText(header.m_whiteElo);
    values.m_blackElo = NumberToEditText(header.m_blackElo);
    values.m_whiteTeam = header.m_whiteTeam.m_name;
    values.m_blackTeam = header.m_blackTeam.m_name;
    // The round is edited as one text; SetRoundText takes it back when the page is stored.
    values.m_round = header.GetRoundText();
    values.m_eco = header.m_eco;
    return values;
}

void StoreAddGameDataValues(const CAddGameDataValues& values, CGameHeader& header)
{
    header.m_whiteElo = NumberFromEditText(values.m_whiteElo);
    header.m_blackElo = NumberFromEditText(values.m_blackElo);
    header.m_whiteTeam.m_name = values.m_whiteTeam;
    header.m_blackTeam.m_name = values.m_blackTeam;
    header.SetRoundText(values.m_round);
    header.m_eco = values.m_eco;
}

std::vector<CListItem> EventTypeItems()
{
    std::vector<CListItem> items{{L"", 0}};
    for (int kind = 1; kind <= 8; ++kind)
        items.push_back({LoadResourceString(710 + static_cast<unsigned>(kind)), kind});
    return items;
}

std::vector<CListItem> EventTimeItems()
{
    return {{LoadResourceString(722), 0},
            {LoadResourceString(720), 64},
            {LoadResourceString(719), 32},
            {LoadResourceString(721), 128}};
}

CEventDataValues LoadEventDataValues(const CGameEventInfo& event)
{
    CEventDataValues values;
    values.m_name = event.m_name;
    values.m_site = event.m_site;
    values.m_date = event.m_date.FormatLocal();
    values.m_rounds = NumberToEditText(event.m_rounds);
    values.m_category = NumberToEditText(event.m_category);
    values.m_complete = event.m_complete != 0;
    // The type byte splits into two selections: 67 (0x43) is kind 3 and time 64. Kind 9 fits the
    // five bits but has no item, so nothing is selected for it.
    if (const int kind = event.m_type & kEventKindMask; FindItemByData(EventTypeItems(), kind)) values.m_type = kind;
    // The three time bits are compared as one number, so two set together, such as 32 + 64 = 96,
    // match no item.
    if (const int time = event.m_type & kEventTimeMask; FindItemByData(EventTimeItems(), time)) values.m_time = time;
    return values;
}

void StoreEventDataValues(const CEventDataValues& values, CGameEventInfo& event)
{
    event.m_name = values.m_name;
    event.m_site = values.m_site;
    event.m_date.ParseLocal(values.m_date);
    event.m_rounds = NumberFromEditText(values.m_rounds);
    event.m_category = NumberFromEditText(values.m_category);
    event.m_complete = values.m_complete ? 1 : 0;
    // Kind 3 and time 64 join to 67 again; the masks keep either value out of the other's bits.
    event.m_type = (values.m_type.value_or(0) & kEventKindMask) | (values.m_time.value_or(0) & kEventTimeMask);
}

std::wstring NationName(int code)
{
    // Codes of 0 or less have to leave before the cast to unsigned. Code 1 then reads string 10000
    // and code 257 string 10256.
    if (code <= 0 || code > 257) return {};
    return TrimWhitespace(LoadResourceString(kNationStringBase + static_cast<unsigned>(code)));
}

// The list stops at code 247, although NationName also looks up names for 248 to 257.
std::vector<CListItem> NationItems() { return SortedNationItems(NationName); }

CTeamDataValues LoadTeamDataValues(const CGameTeamInfo& team)
{
    CTeamDataValues values;
    values.m_name = team.m_name;
    values.m_number = NumberToEditText(team.m_edition);
    values.m_year = NumberToEditText(team.m_year);
    values.m_season = team.m_season != 0;
    // Only codes the list holds can be selected.
    if (team.m_nation >= 0 && team.m_nation < kNationListCount) values.m_nation = team.m_nation;
    return values;
}

void StoreTeamDataValues(const CTeamDataValues& values, CGameTeamInfo& team)
{
    team.m_name = values.m_name;
    team.m_edition = NumberFromEditText(values.m_number);
    team.m_year = NumberFromEditText(values.m_year);
    team.m_season = values.m_season ? 1 : 0;
    // The optional is tested before it is read. The limit here is 255, wider than the list's last
    // code, 247.
    team.m_nation = values.m_nation && *values.m_nation >= 0 && *values.m_nation < 256 ? *values.m_nation : 0;
}

} // namespace talvorn
