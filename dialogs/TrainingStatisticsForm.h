#pragma once
// The training statistics without windows: the level reached in tactics
// training with its medal and name, and the totals of all sessions and of the
// last month, read from the statistics file; deleting the file starts afresh.

#include "core/util/Date.h"
#include "views/GraphBarLayout.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

// String table numbers of the statistics dialog.
enum TrainingStatisticsString : unsigned {
    kStringNoAwards = 402,
    kStringBronzeMedal = 403,
    kStringSilverMedal = 404,
    kStringGoldMedal = 405,
    kStringGreatCombinator = 406,
    kStringTotalStatistics = 407,
    kStringRecentStatistics = 408,
    kStringTotalStatisticsOne = 409,
    kStringRecentStatisticsOne = 410,
};

// The problems solved (the sessions that could score points, as the level
// counts them) and the points scored of those possible.
struct CTrainingStatsLine {
    int solved = 0;
    int earned = 0;
    int possible = 0;

    // Points scored per hundred possible; 0 when nothing was possible.
    double Percent() const;
    // The bar: scored in green, missed in red, and an empty grey end.
    std::vector<CGraphSegment> BarSegments() const;

    friend bool operator==(const CTrainingStatsLine&, const CTrainingStatsLine&) = default;
};

// "%d Problems solved ... %d/%d (%0.0lf%%)": the pattern's conversions in
// order take solved, earned, possible and the percentage; nothing else of
// the text is read as a conversion.
std::wstring FormatTrainingStatsLine(const std::wstring& pattern, const CTrainingStatsLine& line);

// The string of the total's or the recent line: "1 Problem solved" for one
// problem, "%d Problems solved" for any other number.
unsigned TrainingStatsStringId(bool recent, int solved);

class CTrainingStatisticsForm {
public:
    static constexpr int kMaxLevel = 4;

    explicit CTrainingStatisticsForm(std::wstring path) : m_path(std::move(path)) { }

    // Reads the file: all of it, and the month up to `today`.
    void Refresh(const CDateRecord& today);

    int GetLevel() const { return m_nLevel; }
    // The medal icon of the level; 0 above the table.
    uint32_t GetIconId() const;
    unsigned GetLevelNameId() const;
    const CTrainingStatsLine& GetTotal() const { return m_stats[0]; }
    const CTrainingStatsLine& GetRecent() const { return m_stats[1]; }

    bool CanDelete() const;
    // Deletes the file, then reads again; false with the reason when the
    // file stays.
    bool Delete(const CDateRecord& today, std::wstring& error);
    const std::wstring& GetPath() const { return m_path; }

private:
    std::wstring m_path;
    int m_nLevel = 0;
    std::array<CTrainingStatsLine, 2> m_stats;
};

} // namespace talvorn
