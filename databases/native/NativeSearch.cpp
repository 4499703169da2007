#include "databases/native/NativeGameDatabase.h"

#include "core/chess/FindPosition.h"
#include "databases/ColumnComparators.h"
#include "databases/HeaderSearchMask.h"
#include "databases/native/RecordPredicate.h"

#include <algorithm>

namespace talvorn {

namespace {

constexpr int kBatch = 1024;

// Every slot of a name file whose record passes test, as a bitmap.
template <class File, class Record, class Test>
std::vector<bool> MatchingSlots(File& file, const Test& test)
{
    std::vector<bool> slots(static_cast<size_t>(file.GetSlotCount()), false);
    std::vector<TreeNode> nodes;
    for (int first = 0; first < file.GetSlotCount();) {
        const int count = file.ReadNodeRange(first, 256, nodes);
        if (count == 0) break;
        for (int i = 0; i < count; ++i)
            slots[static_cast<size_t>(first + i)] = test(Record::Decode(nodes[static_cast<size_t>(i)].data));
        first += count;
    }
    return slots;
}

bool InSet(const std::vector<bool>& set, int32_t slot)
{
    return slot >= 0 && static_cast<size_t>(slot) < set.size() && set[static_cast<size_t>(slot)];
}

// The mask's header criteria over stored records.
class CMaskRecordPredicate : public CFunctorBase {
public:
    CMaskRecordPredicate(const CHeaderSearchMask& mask, CPlayerFile& players, CTournamentFile& tournaments)
        : m_mask(mask)
    {
        if (!mask.m_white.empty())
            m_white = MatchingSlots<CPlayerFile, PlayerRecord>(
                players, [&](const PlayerRecord& r) { return StartsWithNoCase(r.FormatName(), mask.m_white); });
        if (!mask.m_black.empty())
            m_black = MatchingSlots<CPlayerFile, PlayerRecord>(
                players, [&](const PlayerRecord& r) { return StartsWithNoCase(r.FormatName(), mask.m_black); });
        m_eventCriteria = !mask.GetEventLower().empty() || !mask.m_site.empty();
        if (m_eventCriteria) {
            m_events = MatchingSlots<CTournamentFile, TournamentRecord>(tournaments, [&](const TournamentRecord& r) {
                const CGameEventInfo event = r.GetEvent();
                return FoldText(event.m_name).find(mask.GetEventLower()) != std::wstring::npos &&
                    StartsWithNoCase(event.m_site, mask.m_site);
            });
        }
        if (mask.m_eventDate != 0) {
            m_tournamentYears.resize(static_cast<size_t>(tournaments.GetSlotCount()), 0);
            std::vector<TreeNode> nodes;
            for (int first = 0; first < tournaments.GetSlotCount();) {
                const int count = tournaments.ReadNodeRange(first, 256, nodes);
                if (count == 0) break;
                for (int i = 0; i < count; ++i)
                    m_tournamentYears[static_cast<size_t>(first + i)] =
                        TournamentRecord::Decode(nodes[static_cast<size_t>(i)].data).GetYear();
                first += count;
            }
        }
    }

    // Name numbers whose cross-index chains hold every game that can match,
    // with their kind; false when the names leave the games open.
    bool GetIndexedNames(std::vector<int>& names, int& kind) const
    {
        const std::vector<bool>* slots = nullptr;
        if (!m_mask.m_white.empty())
            slots = &m_white;
        else if (!m_mask.m_black.empty())
            slots = &m_black;
        else if (m_eventCriteria)
            slots = &m_events;
        if (slots == nullptr) return false;
        kind = slots == &m_events ? kCrossTournaments : kCrossPlayers;
        names.clear();
        for (size_t i = 0; i < slots->size(); ++i) {
            if ((*slots)[i]) names.push_back(static_cast<int>(i));
        }
        return true;
    }

    bool Test(const NativeRecord& record) override
    {
        const CHeaderSearchMask& mask = m_mask;
        const bool namesSet = !mask.m_white.empty() || !mask.m_black.empty();
        bool direct = true;
        bool swapped = mask.m_ignoreColours;
        if (namesSet) {
            direct = (mask.m_white.empty() || InSet(m_white, record.white)) &&
                (mask.m_black.empty() || InSet(m_black, record.black));
            swapped = mask.m_ignoreColours && (mask.m_black.empty() || InSet(m_black, record.white)) &&
                (mask.m_white.empty() || InSet(m_white, record.black));
        }
        const bool headerCriteria = mask.m_ratingMin != 0 || mask.m_ratingMax != 0 || mask.IsResultRestricted() ||
            !mask.m_ecoFrom.empty() || !mask.m_ecoTo.empty();
        // A text record carries no ratings, result or ECO code.
        if (!record.IsGame() && headerCriteria) return false;
        CGameHeader header;
        header.m_whiteElo = record.whiteElo;
        header.m_blackElo = record.blackElo;
        const int result = record.result & 3;
        header.m_result = result == 3 ? kResultUnknown : result;
        header.m_eco = FormatEcoCode(record.eco);
        header.m_date = UnpackNameDate(record.date);
        header.m_medals = record.medals;
        header.m_round[0] = record.round;
        header.m_round[1] = record.subround;
        // The names were settled above: the header rule checks the rest.
        CHeaderSearchMask rest = mask;
        rest.m_white.clear();
        rest.m_black.clear();
        rest.SetEvent(L"");
        rest.m_site.clear();
        rest.m_eventDate = 0;
        rest.m_ignoreColours = false;
        bool oriented = direct && rest.MatchesHeader(header);
        if (!oriented && swapped) {
            std::swap(header.m_whiteElo, header.m_blackElo);
            if (header.m_result >= 0) header.m_result = 2 - header.m_result;
            oriented = rest.MatchesHeader(header);
        }
        if (!oriented) return false;
        if (m_eventCriteria && !InSet(m_events, record.tournament)) return false;
        if (mask.m_eventDate != 0) {
            int32_t year = record.tournament >= 0 && static_cast<size_t>(record.tournament) < m_tournamentYears.size()
                ? m_tournamentYears[static_cast<size_t>(record.tournament)]
                : 0;
            if (year == 0) year = header.m_date.m_year;
            if (year != mask.m_eventDate) return false;
        }
        return true;
    }

private:
    const CHeaderSearchMask& m_mask;
    std::vector<bool> m_white;
    std::vector<bool> m_black;
    std::vector<bool> m_events;
    bool m_eventCriteria = false;
    std::vector<int32_t> m_tournamentYears;
};

} // namespace

std::unique_ptr<CGameIndexList> CNativeGameDatabase::Search(const CHeaderSearchMask& mask)
{
    const int count = GetGameCount();
    auto found = std::make_unique<CGameNumberArray>();
    if (!mask.m_enabled || (!mask.IsAnyCriterionSet() && !mask.m_positionSearch)) {
        for (int i = 0; i < count; ++i)
            found->Add(i);
        return found;
    }
    CMaskRecordPredicate predicate(mask, m_players, m_tournaments);
    const bool headerCriteria = mask.IsAnyCriterionSet();
    std::vector<bool> candidates;
    if (mask.m_positionSearch && m_booster.IsOpen()) {
        // The booster covers main lines only: games with variations stay.
        std::vector<int> boosted;
        m_booster.FindCandidates(mask.m_position, count, boosted);
        candidates.assign(static_cast<size_t>(count), false);
        for (const int number : boosted)
            candidates[static_cast<size_t>(number)] = true;
    }
    const auto consider = [&](const NativeRecord& record, int number) {
        if (headerCriteria && !predicate.Test(record)) return;
        if (mask.m_positionSearch) {
            if (!record.IsGame()) return;
            const bool hasVariations = (record.contentFlags & 2) != 0;
            if (!candidates.empty() && !candidates[static_cast<size_t>(number)] && !hasVariations) return;
            CGame game;
            try {
                ReadGameContent(game, number, false, false);
            } catch (const CFileException&) {
                return; // a damaged game holds no position
            }
            if (FindPositionInLine(mask.m_position, game.GetStartPosition(), game.GetMainLine(), true).first == nullptr)
                return;
        }
        found->Add(number);
    };
    if (HasCrossIndex() && (!mask.m_white.empty() || !mask.m_black.empty())) {
        // The players' games come from the cross index, the longer name
        // first unless colours are ignored; the mask's rule then checks
        // every candidate.
        const bool whiteFirst = mask.m_ignoreColours || mask.m_black.empty() ||
            (!mask.m_white.empty() && mask.m_white.size() >= mask.m_black.size());
        std::vector<int> listed;
        for (const bool white : {whiteFirst, !whiteFirst}) {
            if ((white ? mask.m_white : mask.m_black).empty()) continue;
            if (white != whiteFirst && listed.empty()) break;
            std::vector<int> games;
            SearchPlayerGames(mask, white, games, listed);
            listed.swap(games);
            if (listed.empty()) break;
        }
        for (const int number : listed) {
            if (number >= 0 && number < count) consider(m_headers.ReadRecord(number), number);
        }
        return found;
    }
    std::vector<int> names;
    int kind = 0;
    if (HasCrossIndex() && predicate.GetIndexedNames(names, kind)) {
        // Only the games listed under the matching names can match.
        std::vector<int> listed;
        CCrossIndex::CollectCrossIndexGames(names, kind, listed, m_crossSlots, m_crossChains, nullptr, nullptr, {},
                                            true);
        for (const int number : listed) {
            if (number >= 0 && number < count) consider(m_headers.ReadRecord(number), number);
        }
        return found;
    }
    std::vector<NativeRecord> records;
    for (int first = 0; first < count;) {
        const int got = m_headers.ReadRecords(records, first, std::min(kBatch, count - first));
        if (got == 0) break;
        for (int i = 0; i < got; ++i)
            consider(records[static_cast<size_t>(i)], first + i);
        first += got;
    }
    return found;
}

std::unique_ptr<CGameIndexList> CNativeGameDatabase::SortListByColumn(const CGameIndexList& list, int column,
                                                                      bool ascending)
{
    if (column != kColumnWhite) return SortList(list, GetColumnComparator(column, ascending));
    // Counting sort by the White player's place in the name order.
    std::vector<int32_t> order;
    m_players.CollectInOrder(order);
    std::vector<int> rank(order.size(), 0);
    for (size_t i = 0; i < order.size(); ++i)
        rank[static_cast<size_t>(order[i])] = static_cast<int>(i);
    const int buckets = static_cast<int>(order.size()) + 1; // the last for games without a White player
    std::vector<std::vector<int>> byRank(static_cast<size_t>(buckets));
    CGameNumberArray numbers(list);
    std::sort(numbers.Numbers().begin(), numbers.Numbers().end());
    for (const int number : numbers.Numbers()) {
        int bucket = buckets - 1;
        if (number >= 0 && number < GetGameCount()) {
            const NativeRecord record = m_headers.ReadRecord(number);
            if (record.white >= 0 && static_cast<size_t>(record.white) < rank.size())
                bucket = rank[static_cast<size_t>(record.white)];
        }
        byRank[static_cast<size_t>(bucket)].push_back(number);
    }
    // Games without a White player have the empty name: they come first.
    std::rotate(byRank.begin(), byRank.end() - 1, byRank.end());
    auto sorted = std::make_unique<CGameNumberArray>();
    if (!ascending) std::reverse(byRank.begin(), byRank.end());
    for (const std::vector<int>& bucket : byRank) {
        for (const int number : bucket)
            sorted->Add(number);
    }
    return sorted;
}

} // namespace talvorn
