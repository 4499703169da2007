/*
 * Supplies the name lists and the lowering of a team's game count on top of CNameRecordFile; each
 * list hands GetTopNameRecords a function that turns one record into its text.
 */
#include "databases/native/NameFiles.h"

#include "databases/StringLists.h"

#include <algorithm>

namespace talvorn {

void SortAndRemoveDuplicates(std::vector<std::wstring>& names)
{
    std::sort(names.begin(), names.end());
    RemoveDuplicateStrings(names);
}

void CPlayerFile::GetPlayerNames(std::vector<std::wstring>& names)
{
    GetTopNameRecords(names, [](const PlayerRecord& record) { return record.FormatName(); });
}

void CTournamentFile::GetEventNames(std::vector<std::wstring>& names)
{
    GetTopNameRecords(names, [](const TournamentRecord& record) { return FromFieldText(record.m_title); });
}

void CTournamentFile::GetSiteNames(std::vector<std::wstring>& names)
{
    GetTopNameRecords(names, [](const TournamentRecord& record) { return FromFieldText(record.m_site); });
}

void CTeamFile::RemoveGame(int slot)
{
    TeamRecord record = ReadRecordAt(slot);
    // A record at 0 is not rewritten, and one that falls to 0 keeps its slot and its place in the
    // tree.
    if (record.m_games > 0) {
        --record.m_games;
        ReplaceRecord(slot, record);
    }
}

} // namespace talvorn
