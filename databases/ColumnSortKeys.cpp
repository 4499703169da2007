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

// Two signed 32-bit values in one word that orders by the first, then the second.
int64_t Pair(int32_t high, int32_t low)
{
    return static_cast<int64_t>(high) * (int64_t{1} << 32) + (static_cast<int64_t>(low) + (int64_t{1} << 31));
}

// A month or day: the calendar's values and far beyond keep their order.
int64_t DatePart(int32_t value) { return std::clamp(value, -0x8000, 0x7FFF) + 0x8000; }

int64_t NumberOf(const CGameHeader& h, int column)
{
    switch (column) {
    case kColumnWhiteElo: return h.m_whiteElo;
    case kColumnBlackElo: return h.m_blackElo;
    case kColumnResult: return h.m_result;
    case kColumnRound: return Pair(h.m_round[0], h.m_round[1]);
    case kColumnMedals: return h.m_medals;
    case kColumnDate:
    case kColumnYear: {
        // An unknown year equals every other unknown one; with a known year
        // the month decides, then the day when the month is known.
        const CDateRecord& d = h.m_date;
        if (d.m_year == 0) return 0;
        const int64_t monthAndDay = DatePart(d.m_month) << 16 | (d.m_month != 0 ? DatePart(d.m_day) : 0);
        return static_cast<int64_t>(d.m_year) * (int64_t{1} << 32) + monthAndDay;
    }
    default: return 0;
    }
}

} // namespace

void CColumnSortKeys::Reserve(int games)
{
    if (HasKeys()) m_raw.reserve(static_cast<size_t>(std::max(games, 0)));
}

void CColumnSortKeys::Add(const CGameHeader& header)
{
    ++m_count;
    if (!HasKeys()) return;
    if (const std::wstring* text = TextOf(header, m_column)) {
        if (!m_text) m_text = std::make_unique<TextColumn>();
        const auto [at, added] = m_text->ids.try_emplace(*text, static_cast<uint32_t>(m_text->texts.size()));
        if (added) m_text->texts.push_back(&at->first);
        m_raw.push_back(at->second);
    } else {
        m_raw.push_back(NumberOf(header, m_column));
    }
}

void CColumnSortKeys::Finish()
{
    m_ranks.resize(m_raw.size());
    if (m_text) {
        // Ordinal, case-sensitive order of the distinct texts.
        std::vector<uint32_t> order(m_text->texts.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](uint32_t a, uint32_t b) { return *m_text->texts[a] < *m_text->texts[b]; });
        std::vector<uint32_t> rankOfId(order.size());
        for (uint32_t rank = 0; rank < order.size(); ++rank)
            rankOfId[order[rank]] = rank;
        m_text.reset();
        for (size_t g = 0; g < m_raw.size(); ++g)
            m_ranks[g] = rankOfId[static_cast<size_t>(m_raw[g])];
    } else {
        std::vector<Raw> distinct = m_raw;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        distinct.shrink_to_fit();
        for (size_t g = 0; g < m_raw.size(); ++g)
            m_ranks[g] =
                static_cast<uint32_t>(std::lower_bound(distinct.begin(), distinct.end(), m_raw[g]) - distinct.begin());
    }
    std::vector<Raw>().swap(m_raw);
}

std::unique_ptr<CGameNumberArray> CColumnSortKeys::Sort(const CGameIndexList& list, bool ascending) const
{
    auto sorted = std::make_unique<CGameNumberArray>(list);
    std::vector<int32_t>& numbers = sorted->Numbers();
    if (!HasKeys()) {
        std::sort(numbers.begin(), numbers.end());
        return sorted;
    }
    // Rank and number in one word: one comparison per step.
    std::vector<uint64_t> keyed(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        const uint32_t rank = m_ranks[static_cast<size_t>(numbers[i])];
        keyed[i] = static_cast<uint64_t>(ascending ? rank : ~rank) << 32 | static_cast<uint32_t>(numbers[i]);
    }
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = static_cast<int32_t>(keyed[i] & 0xFFFFFFFFu);
    return sorted;
}

} // namespace talvorn
