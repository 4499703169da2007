#include "databases/native/NativeGameDatabase.h"

#include "core/chess/FindPosition.h"
#include "databases/ColumnComparators.h"
#include "databases/HeaderSearchMask.h"
#include "databases/native/RecordPredicate.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace talvorn {

namespace {

constexpr int kBatch = 1024;

bool InSet(const std::vector<bool>& set, int32_t slot)
{
    return slot >= 0 && static_cast<size_t>(slot) < set.size() && set[static_cast<size_t>(slot)];
}

std::vector<bool> PlayerSlotSet(CNativeGameDatabase& database, const std::wstring& name)
{
    std::vector<int> slots;
    database.FindPlayerSlots(CPlayerNameMatch(name), slots);
    std::vector<bool> set(static_cast<size_t>(database.PlayerFile().GetSlotCount()), false);
    for (const int slot : slots)
        set[static_cast<size_t>(slot)] = true;
    return set;
}

// The mask's player and header criteria over stored records, with the rule
// the other databases apply to headers: names in either orientation when
// colours are ignored, ratings and result from that orientation. Event, site
// and event date are settled through the tournaments before.
class CMaskRecordPredicate : public CFunctorBase {
public:
    CMaskRecordPredicate(const CHeaderSearchMask& mask, CNativeGameDatabase& database) : m_mask(mask), m_rest(mask)
    {
        if (!mask.m_white.empty()) m_white = PlayerSlotSet(database, mask.m_white);
        if (!mask.m_black.empty()) m_black = PlayerSlotSet(database, mask.m_black);
        m_rest.m_white.clear();
        m_rest.m_black.clear();
        m_rest.SetEvent(L"");
        m_rest.m_site.clear();
        m_rest.m_eventDate = 0;
        m_rest.m_ignoreColours = false;
        m_resultsOrRatings = mask.m_ratingMin != 0 || mask.m_ratingMax != 0 || mask.IsResultRestricted() ||
            !mask.m_ecoFrom.empty() || !mask.m_ecoTo.empty();
    }

    bool Test(const NativeRecord& record) override
    {
        const CHeaderSearchMask& mask = m_mask;
        bool direct = true;
        bool swapped = mask.m_ignoreColours;
        if (!mask.m_white.empty() || !mask.m_black.empty()) {
            direct = (mask.m_white.empty() || InSet(m_white, record.white)) &&
                (mask.m_black.empty() || InSet(m_black, record.black));
            swapped = mask.m_ignoreColours && (mask.m_black.empty() || InSet(m_black, record.white)) &&
                (mask.m_white.empty() || InSet(m_white, record.black));
        }
        if (!direct && !swapped) return false;
        // A text record carries no ratings, result or ECO code.
        if (!record.IsGame() && m_resultsOrRatings) return false;
        CGameHeader header;
        header.m_whiteElo = record.whiteElo;
        header.m_blackElo = record.blackElo;
        header.SetResult(GameResultFromNumber(record.result & 3)); // 3: none
        header.m_eco = FormatEcoCode(record.eco);
        header.m_date = UnpackNameDate(record.date);
        header.m_medals = record.medals;
        header.m_round[0] = record.round;
        header.m_round[1] = record.subround;
        if (direct && m_rest.MatchesHeader(header)) return true;
        if (!swapped) return false;
        std::swap(header.m_whiteElo, header.m_blackElo);
        if (header.m_result >= 0) header.m_result = 2 - header.m_result;
        return m_rest.MatchesHeader(header);
    }

private:
    const CHeaderSearchMask& m_mask;
    CHeaderSearchMask m_rest; // the criteria but names and tournaments
    std::vector<bool> m_white;
    std::vector<bool> m_black;
    bool m_resultsOrRatings = false;
};

// Keeps the numbers of a that are in b (both ascending).
void IntersectGameNumbers(std::vector<int>& a, const std::vector<int>& b)
{
    std::vector<int> kept;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(kept));
    a.swap(kept);
}

} // namespace

std::unique_ptr<CGameIndexList> CNativeGameDatabase::Search(const CHeaderSearchMask& mask)
{
    const int count = GetGameCount();
    if (count == 0) return std::make_unique<CEmptyGameList>();
    if (!mask.m_enabled || (!mask.IsAnyCriterionSet() && !mask.m_positionSearch)) {
        auto all = std::make_unique<CGameNumberArray>();
        for (int i = 0; i < count; ++i)
            all->Add(i);
        return all;
    }
    // Each phase narrows the candidates through an index; none yet stands for
    // every game.
    std::optional<std::vector<int>> candidates;
    const auto narrow = [&candidates](std::vector<int>& found) {
        if (!candidates)
            candidates = std::move(found);
        else
            IntersectGameNumbers(*candidates, found);
        return !candidates->empty();
    };

    if (!mask.m_white.empty() || !mask.m_black.empty()) {
        // The longer name first unless colours are ignored: it finds fewer
        // games to restrict the other name's search to.
        const bool whiteFirst = mask.m_ignoreColours || mask.m_black.empty() ||
            (!mask.m_white.empty() && mask.m_white.size() >= mask.m_black.size());
        for (const bool white : {whiteFirst, !whiteFirst}) {
            if ((white ? mask.m_white : mask.m_black).empty()) continue;
            std::vector<int> games;
            SearchPlayerGames(mask, white, games, candidates ? *candidates : std::vector<int>());
            if (!narrow(games)) return std::make_unique<CEmptyGameList>();
        }
    }
    if (!mask.GetEvent().empty() || !mask.m_site.empty() || mask.m_eventDate != 0) {
        std::vector<int> games;
        SearchTournamentGames(mask, games);
        if (!narrow(games)) return std::make_unique<CEmptyGameList>();
    }
    bool positionSettled = false;
    if (mask.m_positionSearch && IsPositionIndexCurrent()) {
        // The index lists every game that reaches an indexed position: its
        // answer is final. A position it does not hold is left to replaying.
        std::vector<int> games;
        SearchPositionIndex(mask.m_position, games);
        if (!games.empty()) {
            positionSettled = true;
            if (!narrow(games)) return std::make_unique<CEmptyGameList>();
        }
    }
    const bool replay = mask.m_positionSearch && !positionSettled;
    // Games the booster rules out; it covers main lines only, so games with
    // variations are replayed whatever it says.
    std::vector<bool> boosted;
    if (replay && m_booster.IsOpen() && m_booster.GetVersion() == 1) {
        std::vector<int> passed;
        if (candidates) {
            passed = *candidates;
            passed.resize(static_cast<size_t>(
                m_booster.FilterCandidates(mask.m_position, passed.data(), static_cast<int>(passed.size()))));
        } else {
            m_booster.FindCandidates(mask.m_position, count, passed);
        }
        boosted.assign(static_cast<size_t>(count), false);
        for (const int number : passed) {
            if (number >= 0 && number < count) boosted[static_cast<size_t>(number)] = true;
        }
    }

    CMaskRecordPredicate predicate(mask, *this);
    const bool headerCriteria = mask.IsAnyCriterionSet();
    auto found = std::make_unique<CGameNumberArray>();
    CGame game;
    int unreadable = 0; // games replayed only up to damage, or not at all
    const auto consider = [&](const NativeRecord& record, int number) {
        if (headerCriteria && !predicate.Test(record)) return;
        if (replay) {
            if (!record.IsGame()) return;
            const bool hasVariations = (record.contentFlags & 2) != 0;
            if (!boosted.empty() && !boosted[static_cast<size_t>(number)] && !hasVariations) return;
            try {
                if (!ReadGameContent(game, number, false, false)) ++unreadable;
            } catch (const CFileException&) {
                ++unreadable;
                return;
            }
            if (FindPositionInLine(mask.m_position, game.GetStartPosition(), game.GetMainLine(), true).first == nullptr)
                return;
        }
        found->Add(number);
    };
    if (candidates) {
        for (const int number : *candidates) {
            if (number >= 0 && number < count) consider(m_headers.ReadRecord(number), number);
        }
    } else {
        std::vector<NativeRecord> records;
        for (int first = 0; first < count;) {
            const int got = m_headers.ReadRecords(records, first, std::min(kBatch, count - first));
            if (got == 0) break;
            for (int i = 0; i < got; ++i)
                consider(records[static_cast<size_t>(i)], first + i);
            first += got;
        }
    }
    if (unreadable > 0)
        Note(m_gameData.GetPath() + L": damaged: " + std::to_wstring(unreadable) +
             L" games could not be read in full; positions after the damage were not searched");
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
