#include "databases/ColumnSortKeys.h"

#include "databases/GameDatabase.h"

#include <algorithm>

namespace talvorn {

namespace {

// The text a column compares, or null for a column of numbers.
const std::wstring* TextOf(const CGameHeader& h, int column)
{
    switch (column) {
    case kColumnWhite: return &h.m_white;
    case kColumnBlack: return &h.m_black;
    case kColumnEvent: return &h.m_event.m_name;
    case kColumnSite: return &h.m_event.m_site;
    case kColumnEco: return &h.m_eco;
    case kColumnWhiteTeam: return &h.m_whiteTeam.m_name;
    case kColumnBlackTeam: return &h.m_blackTeam.m_name;
    default: return nullptr;
    }
}

// A second key word that orders a signed 32-bit value below the first.
int64_t Low(int32_t value) { return static_cast<int64_t>(value) + (int64_t{1} << 31); }

std::pair<int64_t, int64_t> NumberOf(const CGameHeader& h, int column)
{
    switch (column) {
    case kColumnWhiteElo: return {h.m_whiteElo, 0};
    case kColumnBlackElo: return {h.m_blackElo, 0};
    case kColumnResult: return {h.m_result, 0};
    case kColumnRound: return {h.m_round[0], h.m_round[1]};
    case kColumnMedals: return {h.m_medals, 0};
    case kColumnDate:
    case kColumnYear: {
        // An unknown year equals every other unknown one; with a known year
        // the month decides, then the day when the month is known.
        const CDateRecord& d = h.m_date;
        if (d.m_year == 0) return {0, 0};
        return {d.m_year, static_cast<int64_t>(d.m_month) * (int64_t{1} << 32) + (d.m_month != 0 ? Low(d.m_day) : 0)};
    }
    default: return {0, 0};
    }
}

} // namespace

void CColumnSortKeys::Add(const CGameHeader& header)
{
    for (int column = 1; column < kColumns; ++column) {
        std::pair<int64_t, int64_t> raw;
        if (const std::wstring* text = TextOf(header, column)) {
            auto& table = m_text[static_cast<size_t>(column)];
            if (!table) table = std::make_unique<TextColumn>();
            const auto [at, added] = table->ids.try_emplace(*text, static_cast<uint32_t>(table->texts.size()));
            if (added) table->texts.push_back(&at->first);
            raw = {at->second, 0};
        } else {
            raw = NumberOf(header, column);
        }
        m_raw[static_cast<size_t>(column)].push_back(raw);
    }
    ++m_count;
}

void CColumnSortKeys::Finish()
{
    for (size_t column = 1; column < kColumns; ++column) {
        std::vector<Raw>& raw = m_raw[column];
        std::vector<uint32_t>& ranks = m_ranks[column];
        ranks.resize(raw.size());
        if (const auto& table = m_text[column]) {
            // Ordinal, case-sensitive order of the distinct texts.
            std::vector<uint32_t> order(table->texts.size());
            for (uint32_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(),
                      [&](uint32_t a, uint32_t b) { return *table->texts[a] < *table->texts[b]; });
            std::vector<uint32_t> rankOfId(order.size());
            for (uint32_t rank = 0; rank < order.size(); ++rank)
                rankOfId[order[rank]] = rank;
            for (size_t g = 0; g < raw.size(); ++g)
                ranks[g] = rankOfId[static_cast<size_t>(raw[g].first)];
        } else {
            std::vector<Raw> distinct = raw;
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
            for (size_t g = 0; g < raw.size(); ++g)
                ranks[g] = static_cast<uint32_t>(std::lower_bound(distinct.begin(), distinct.end(), raw[g]) -
                                                 distinct.begin());
        }
        std::vector<Raw>().swap(raw);
        m_text[column].reset();
    }
}

std::unique_ptr<CGameNumberArray> CColumnSortKeys::Sort(const CGameIndexList& list, int column, bool ascending) const
{
    auto sorted = std::make_unique<CGameNumberArray>(list);
    std::vector<int32_t>& numbers = sorted->Numbers();
    if (column <= 0 || column >= kColumns) {
        std::sort(numbers.begin(), numbers.end());
        return sorted;
    }
    const std::vector<uint32_t>& ranks = m_ranks[static_cast<size_t>(column)];
    // Rank and number in one word: one comparison per step.
    std::vector<uint64_t> keyed(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        const uint32_t rank = ranks[static_cast<size_t>(numbers[i])];
        keyed[i] = static_cast<uint64_t>(ascending ? rank : ~rank) << 32 | static_cast<uint32_t>(numbers[i]);
    }
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = static_cast<int32_t>(keyed[i] & 0xFFFFFFFFu);
    return sorted;
}

} // namespace talvorn
