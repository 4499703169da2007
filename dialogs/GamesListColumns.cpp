/*
 * Describes the columns of the games list in a fixed table and turns a game header into the text
 * of one cell. A column number indexes the table and also picks the case in FormatGameCell, so the
 * order of the table's rows and the column constants have to agree. The functions work from their
 * arguments and constant tables and keep no state between calls.
 */
#include "dialogs/GamesListColumns.h"

#include "core/util/UserCharacters.h"
#include "databases/GameDatabase.h"
#include "views/Medals.h"

#include <array>
#include <cwctype>

namespace talvorn {

namespace {

// The sample names of the player columns are nine letters long.
const std::array<CGamesListColumn, kGamesListColumnCount> kColumns = {{
    {225, L"No.", L"142", true},
    {120, L"White", L"Kasparian", true},
    {124, L"Elo White", L"2200", false},
    {121, L"Black", L"Kasparian", true},
    {125, L"Elo Black", L"2200", false},
    {129, L"Result", L"1-0", true},
    {122, L"Event", L"Karlsbad", true},
    {123, L"Place", L"Karlsbad", false},
    {127, L"Round", L"1-0", true},
    {131, L"Date", L"11.11.1999", false},
    {229, L"Year", L"1999_", true},
    {126, L"ECO", L"A00", false},
    {480, L"Medals", L"Beste", false},
    {227, L"White Team", L"Bobrujsk II 89/90", false},
    {228, L"Black Team", L"Bobrujsk II 89/90", false},
}};

// A rating or year of 0 leaves its cell empty.
std::wstring NumberOrEmpty(int value) { return value != 0 ? std::to_wstring(value) : std::wstring(); }

const wchar_t* ResultText(int result)
{
    static const wchar_t* const kResults[] = {L"0-1", L"1/2", L"1-0", L"?-?"};
    // Results outside the table, such as the -1 that ResultItems pairs with "*", give an empty
    // cell.
    return result >= 0 && result < 4 ? kResults[result] : L"";
}

} // namespace

// A column outside 0 to 14 throws std::out_of_range; a negative one becomes a huge index through
// the cast and is caught the same way.
const CGamesListColumn& GetGamesListColumn(int column) { return kColumns.at(static_cast<size_t>(column)); }

bool SortsDescendingFirst(int column)
{
    return column == kColumnWhiteElo || column == kColumnBlackElo || column == kColumnDate || column == kColumnYear;
}

std::wstring ShortenPlayerName(const std::wstring& name)
{
    // Only the first comma counts: in "Miller, John" it is at 6, the blank is skipped to 8, and
    // the result is "Miller, J".
    const size_t comma = name.find(L',');
    if (comma == std::wstring::npos) return name;
    size_t end = comma + 1;
    while (end < name.size() && std::iswspace(name[end]))
        ++end;
    // The initial is a whole letter: "Ö" written as O and a combining
    // diaeresis keeps both.
    return name.substr(0, UserCharacterEnd(name, end));
}

std::wstring FormatGameCell(const CGameHeader& header, int number, int column, int dateOrder, wchar_t dateSeparator)
{
    switch (column) {
    // Game numbers count from 0 inside the program and from 1 on the screen.
    case kColumnNumber: return std::to_wstring(number + 1);
    case kColumnWhite: return ShortenPlayerName(header.m_white);
    case kColumnWhiteElo: return NumberOrEmpty(header.m_whiteElo);
    case kColumnBlack: return ShortenPlayerName(header.m_black);
    case kColumnBlackElo: return NumberOrEmpty(header.m_blackElo);
    case kColumnResult: return ResultText(header.m_result);
    case kColumnEvent: return header.m_event.m_name;
    case kColumnSite: return header.m_event.m_site;
    // The cell is empty only when both parts of the round are 0; one part alone is enough to show
    // it.
    case kColumnRound: return header.m_round[0] != 0 || header.m_round[1] != 0 ? header.GetRoundText() : std::wstring();
    case kColumnDate:
        // A record equal to a default-made date counts as no date.
        if (header.m_date == CDateRecord()) return {};
        return header.m_date.ToString(dateOrder, dateSeparator);
    case kColumnYear: return NumberOrEmpty(header.m_date.m_year);
    case kColumnEco: return header.m_eco;
    case kColumnMedals: return FormatMedalNames(static_cast<uint32_t>(header.m_medals));
    case kColumnWhiteTeam:
        // The name decides: a team without one gives an empty cell whatever its other fields hold.
        return header.m_whiteTeam.m_name.empty() ? std::wstring() : FormatTeamTitle(header.m_whiteTeam);
    case kColumnBlackTeam:
        return header.m_blackTeam.m_name.empty() ? std::wstring() : FormatTeamTitle(header.m_blackTeam);
    // An unknown column gives an empty text here, while GetGamesListColumn throws.
    default: return {};
    }
}

} // namespace talvorn
