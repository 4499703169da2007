/*
 * Reads the statistics file into a level and two lines of totals, and formats such a line for
 * display. Refresh fills m_nLevel and m_stats, which the getters only look up, so it has to run
 * before they say anything about the file; Delete runs it again itself. A line's text comes from
 * FormatTrainingStatsLine, with a pattern whose string number TrainingStatsStringId chooses by the
 * solved count.
 */
#include "dialogs/TrainingStatisticsForm.h"

#include "core/util/FileSystem.h"
#include "engineplay/TrainingStats.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace talvorn {

namespace {

struct LevelEntry {
    uint32_t icon;
    unsigned name;
};

// Indexed by the level from 0 to kMaxLevel, so the order counts and a further entry needs
// kMaxLevel raised as well.
constexpr LevelEntry kLevels[] = {{418, kStringNoAwards},
                                  {414, kStringBronzeMedal},
                                  {415, kStringSilverMedal},
                                  {416, kStringGoldMedal},
                                  {417, kStringGreatCombinator}};

} // namespace

// The factor 100.0 comes first to make the division a floating-point one: 1 of 4 gives 25, not 0.
double CTrainingStatsLine::Percent() const { return possible > 0 ? earned * 100.0 / possible : 0.0; }

std::vector<CGraphSegment> CTrainingStatsLine::BarSegments() const
{
    // The first two lengths add up to the possible points. The colours keep red in the low byte,
    // so 0x0000FF is red.
    return {{earned, 0x00FF00, 0x000000}, {possible - earned, 0x0000FF, 0xFFFFFF}, {0, 0xA0A0A0, 0x000000}};
}

unsigned TrainingStatsStringId(bool recent, int solved)
{
    if (solved == 1) return recent ? kStringRecentStatisticsOne : kStringTotalStatisticsOne;
    return recent ? kStringRecentStatistics : kStringTotalStatistics;
}

std::wstring FormatTrainingStatsLine(const std::wstring& pattern, const CTrainingStatsLine& line)
{
    const int integers[] = {line.solved, line.earned, line.possible};
    size_t nextInteger = 0;
    std::wstring text;
    for (size_t at = 0; at < pattern.size(); ++at) {
        if (pattern[at] != L'%') {
            text += pattern[at];
            continue;
        }
        if (at + 1 < pattern.size() && pattern[at + 1] == L'%') {
            text += L'%';
            ++at;
            continue;
        }
        // A conversion: flags, width and precision, then its letters.
        size_t end = at + 1;
        int precision = 6;
        // The test against 0 is needed because wcschr also finds the terminator of its string, so
        // a null character would pass as a flag.
        while (end < pattern.size() && pattern[end] != 0 && std::wcschr(L"-+ #0123456789", pattern[end]) != nullptr)
            ++end;
        if (end < pattern.size() && pattern[end] == L'.') {
            precision = 0;
            for (++end; end < pattern.size() && pattern[end] >= L'0' && pattern[end] <= L'9'; ++end)
                precision = precision < 10 ? precision * 10 + (pattern[end] - L'0') : precision;
        }
        while (end < pattern.size() && pattern[end] == L'l')
            ++end;
        if (end >= pattern.size()) {
            // A conversion that the pattern's end cuts off is copied as it stands.
            text += pattern.substr(at);
            break;
        }
        const wchar_t letter = pattern[end];
        if (letter == L'd' || letter == L'i') {
            // A fourth integer conversion adds nothing, as the array holds three values.
            text += nextInteger < 3 ? std::to_wstring(integers[nextInteger++]) : std::wstring();
        } else if (letter == L'f') {
            wchar_t number[64];
            // For "%0.0lf" the precision is 0, so 7 points of 9 (77.78) print as 78.
            std::swprintf(number, 64, L"%.*f", precision, line.Percent());
            text += number;
        } else {
            text += pattern.substr(at, end - at + 1);
        }
        at = end;
    }
    return text;
}

void CTrainingStatisticsForm::Refresh(const CDateRecord& today)
{
    // Index 0 is the total and index 1 the last month; GetTotal and GetRecent rely on this order.
    const CTrainingDateRange ranges[2] = {CTrainingDateRange{}, LastMonthRange(today)};
    CTrainingAggregate aggregates[2];
    ReadTrainingStats(m_path, aggregates, 2, ranges);
    m_nLevel = ComputeTrainingLevel(aggregates[0], aggregates[1]);
    for (size_t i = 0; i < 2; ++i)
        m_stats[i] = {aggregates[i].recordsWithPoints, aggregates[i].earned, aggregates[i].possible};
}

uint32_t CTrainingStatisticsForm::GetIconId() const
{
    return m_nLevel >= 0 && m_nLevel <= kMaxLevel ? kLevels[m_nLevel].icon : 0;
}

unsigned CTrainingStatisticsForm::GetLevelNameId() const
{
    return m_nLevel >= 0 && m_nLevel <= kMaxLevel ? kLevels[m_nLevel].name : kStringNoAwards;
}

bool CTrainingStatisticsForm::CanDelete() const { return FileExists(m_path); }

bool CTrainingStatisticsForm::Delete(const CDateRecord& today, std::wstring& error)
{
    // A file that is gone already is as good as deleted.
    int failure = std::remove(WideToUtf8(m_path).c_str()) == 0 ? 0 : errno;
    if (failure == ENOENT) failure = 0;
    // Runs after a failed removal too. The reason was saved before, so reading the file cannot
    // change the errno reported below.
    Refresh(today);
    if (failure == 0) return true;
    error = m_path + L": " + Utf8ToWide(std::strerror(failure));
    return false;
}

} // namespace talvorn
