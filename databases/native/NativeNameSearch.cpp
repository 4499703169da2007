/*
 * Finds games by player or tournament in two stages: names are turned into slots of the name
 * files, then slots into game numbers. The first stage walks the name tree where it can and
 * otherwise reads the slots in order. The second uses the cross index; without one, or once
 * reading it throws CFileException, ScanGames tests the header records against the wanted slots.
 * Results are appended to the caller's output, so a failed index attempt must first remove what it
 * added.
 */
#include "databases/native/NativeGameDatabase.h"

#include "core/util/TextUtilities.h"
#include "databases/HeaderSearchMask.h"
#include "databases/native/PlayerNameMatch.h"
#include "databases/native/RecordPredicate.h"

#include <algorithm>
#include <iterator>

namespace talvorn {

namespace {

// White wins and Black wins change places while a draw stays: draw or White wins becomes draw or
// Black wins.
int MirroredResultBits(int bits)
{
    return (bits & kMaskDraw) | ((bits & kMaskWhiteWins) != 0 ? kMaskBlackWins : 0) |
        ((bits & kMaskBlackWins) != 0 ? kMaskWhiteWins : 0);
}

// Only the two modes that name one colour change; the others treat both ratings alike.
int SwappedRatingMode(int mode)
{
    return mode == kRatingWhite ? kRatingBlack : mode == kRatingBlack ? kRatingWhite : mode;
}

// Compares the key's bytes with as many leading bytes of the stored text,
// letters without case.
int ComparePrefixNoCase(const std::string& key, const std::string& stored, const std::array<uint8_t, 256>& classes)
{
    for (size_t i = 0; i < key.size(); ++i) {
        // A stored text that ends before the key sorts ahead of it. An empty key never gets here
        // and equals any text.
        if (i >= stored.size()) return 1;
        const int a = classes[static_cast<uint8_t>(key[i])];
        const int b = classes[static_cast<uint8_t>(stored[i])];
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

// Where a tree walk goes from a node: whether its record is wanted and
// which subtrees can hold wanted records.
struct WalkStep {
    bool wanted;
    bool left;
    bool right;
};

// The wanted slots of a name tree, node before subtrees. The depth bound
// stops a damaged file's link cycles (a balanced tree of 2^31 records is not
// 64 deep).
template <class File, class Record, class Step>
void CollectSlots(File& file, const Step& step, int32_t slot, std::vector<int>& slots, int depth = 0)
{
    // A negative link ends a branch, and a link beyond the slots is dropped before it is read.
    if (slot < 0 || slot >= file.GetSlotCount() || depth > 96) return;
    TreeNode node;
    file.ReadNode(slot, node);
    const WalkStep where = step(Record::Decode(node.data));
    // Slots come out in the order of the walk, not in rising order.
    if (where.wanted) slots.push_back(slot);
    if (where.left) CollectSlots<File, Record>(file, step, node.left, slots, depth + 1);
    if (where.right) CollectSlots<File, Record>(file, step, node.right, slots, depth + 1);
}

// The slots whose record passes wanted, read in slot order without the tree.
template <class File, class Wanted>
void ScanSlots(File& file, const Wanted& wanted, std::vector<int>& slots)
{
    std::vector<TreeNode> nodes;
    for (int first = 0; first < file.GetSlotCount();) {
        const int got = file.ReadNodeRange(first, 256, nodes);
        if (got == 0) break;
        for (int i = 0; i < got; ++i) {
            if (wanted(file.ReadRecord(nodes[static_cast<size_t>(i)].data))) slots.push_back(first + i);
        }
        first += got;
    }
}

} // namespace

// A bound of 0 is no bound. Rating 0 fails as soon as either bound is set: with a maximum of 2000
// alone, 1900 passes, while 0 is refused although it is below the limit.
bool CEloPredicate::InRange(int rating) const
{
    if (m_minimum != 0 && (rating < m_minimum || rating == 0)) return false;
    return !(m_maximum != 0 && (rating > m_maximum || rating == 0));
}

bool CEloPredicate::Test(const NativeRecord& record)
{
    switch (m_mode) {
    case kRatingEither: return InRange(record.whiteElo) || InRange(record.blackElo);
    case kRatingWhite: return InRange(record.whiteElo);
    case kRatingBlack: return InRange(record.blackElo);
    // Any mode not named above needs both ratings in range.
    default: return InRange(record.whiteElo) && InRange(record.blackElo);
    }
}

namespace {

// The walk below a node whose subtree holds last names from low to high.
void CollectPlayerSlots(CPlayerFile& players, const CPlayerNameMatch& name, int32_t slot, const std::string* low,
                        const std::string* high, std::vector<int>& slots, int depth)
{
    if (slot < 0 || slot >= players.GetSlotCount() || depth > 96) return;
    TreeNode node;
    players.ReadNode(slot, node);
    const PlayerRecord record = PlayerRecord::Decode(node.data);
    if (name.Matches(record)) slots.push_back(slot);
    // Left of this node the last names run from low to this one, and to the right from this one to
    // high, so a side that cannot hold a match is skipped unread. The pointers refer to this
    // call's own record, which lives until the recursion returns.
    if (name.MayMatchBetween(low, &record.m_last))
        CollectPlayerSlots(players, name, node.left, low, &record.m_last, slots, depth + 1);
    if (name.MayMatchBetween(&record.m_last, high))
        CollectPlayerSlots(players, name, node.right, &record.m_last, high, slots, depth + 1);
}

} // namespace

void CollectPlayerSlots(CPlayerFile& players, const CPlayerNameMatch& name, std::vector<int>& slots)
{
    // Null bounds leave both ends open, as nothing is known above the root.
    CollectPlayerSlots(players, name, players.GetRoot(), nullptr, nullptr, slots, 0);
}

// Compares year, then site, then title, and returns 0 for a match. Year 0 or an empty field in the
// key matches anything: a key with only the title Open finds each title that begins with it, in
// any year and at any site.
int MatchTournament(const TournamentRecord& key, const TournamentRecord& record)
{
    if (key.GetYear() != 0 && key.GetYear() != record.GetYear()) return key.GetYear() < record.GetYear() ? -1 : 1;
    const std::array<uint8_t, 256> classes = ByteCaseClasses();
    if (!key.m_site.empty()) {
        const int site = ComparePrefixNoCase(key.m_site, record.m_site, classes);
        if (site != 0) return site;
    }
    return ComparePrefixNoCase(key.m_title, record.m_title, classes);
}

void CNativeGameDatabase::FindPlayerSlots(const CPlayerNameMatch& name, std::vector<int>& slots)
{
    // With m_scanNames set the tree links are not used; each slot's name is tested instead.
    if (m_scanNames)
        ScanSlots(
            m_players, [&name](const PlayerRecord& record) { return name.Matches(record); }, slots);
    else
        CollectPlayerSlots(m_players, name, slots);
}

// Appends numbers in rising order, which the intersection in SearchPlayerGames depends on.
void CNativeGameDatabase::ScanGames(std::vector<int>& output, const std::function<bool(const NativeRecord&)>& test)
{
    const int count = GetGameCount();
    std::vector<NativeRecord> records;
    for (int first = 0; first < count;) {
        const int got = m_headers.ReadRecords(records, first, std::min(1024, count - first));
        if (got == 0) break;
        for (int i = 0; i < got; ++i) {
            if (test(records[static_cast<size_t>(i)])) output.push_back(first + i);
        }
        first += got;
    }
}

void CNativeGameDatabase::SearchPlayerGames(const CHeaderSearchMask& mask, bool white, std::vector<int>& output,
                                            const std::vector<int>& restriction)
{
    std::vector<int> slots;
    FindPlayerSlots(CPlayerNameMatch(white ? mask.m_white : mask.m_black), slots);

    CPlayerColourPredicate predicate(white);
    const bool rating = mask.m_ratingMin != 0 || mask.m_ratingMax != 0;
    if (mask.IsResultRestricted()) {
        predicate.SearchedColour().Add(std::make_unique<CResultPredicate>(mask.m_results));
        // With colours ignored the player may have had the other side, where the same outcome has
        // the opposite result: a win asked for with White is a win for Black there.
        if (mask.m_ignoreColours)
            predicate.OtherColour().Add(std::make_unique<CResultPredicate>(MirroredResultBits(mask.m_results)));
    }
    if (rating) {
        predicate.SearchedColour().Add(
            std::make_unique<CEloPredicate>(mask.m_ratingMin, mask.m_ratingMax, mask.m_ratingMode));
        // The rating condition follows the player in the same way: a limit on White's rating
        // becomes one on Black's when the sides are exchanged.
        if (mask.m_ignoreColours)
            predicate.OtherColour().Add(std::make_unique<CEloPredicate>(mask.m_ratingMin, mask.m_ratingMax,
                                                                        SwappedRatingMode(mask.m_ratingMode)));
    }
    // If colours count, a game in which the player had the other colour is unwanted whatever its
    // result or rating.
    if (!mask.m_ignoreColours) predicate.OtherColour().Add(std::make_unique<CNeverPredicate>());

    if (HasCrossIndex()) {
        // Marks where this search's results begin, so that a failure removes them and keeps what
        // the caller already had.
        const size_t start = output.size();
        try {
            for (size_t i = 0; i < slots.size(); ++i) {
                // Slots are collected one by one because the predicate must know which player its
                // two sets of conditions refer to. The last argument is true only for the final
                // slot.
                predicate.SetPlayerSlot(slots[i]);
                CCrossIndex::CollectCrossIndexGames({slots[i]}, kCrossPlayers, output, m_crossSlots, m_crossChains,
                                                    &m_headers, &predicate, restriction, i + 1 == slots.size());
            }
            return;
        } catch (const CFileException& error) {
            output.resize(start);
            DropCrossIndex(error);
        }
    }
    {
        // Without the cross index (a read-only family, a damaged index) the
        // records are read.
        std::vector<bool> matching(static_cast<size_t>(m_players.GetSlotCount()), false);
        // One flag per slot makes the test of a record two lookups, however many names matched.
        for (const int slot : slots)
            matching[static_cast<size_t>(slot)] = true;
        std::vector<int> found;
        ScanGames(found, [&](const NativeRecord& record) {
            // Both sides are tried because both players may match while only one meets the
            // conditions. Returning at the first success lists the game once.
            for (const int32_t slot : {record.white, record.black}) {
                if (slot < 0 || static_cast<size_t>(slot) >= matching.size() || !matching[static_cast<size_t>(slot)])
                    continue;
                predicate.SetPlayerSlot(slot);
                if (predicate.Test(record)) return true;
            }
            return false;
        });
        // An empty restriction means no restriction, not an empty result.
        if (!restriction.empty()) {
            std::vector<int> kept;
            // Both lists must be in rising order: found is so from ScanGames, and the caller has
            // to supply restriction that way.
            std::set_intersection(found.begin(), found.end(), restriction.begin(), restriction.end(),
                                  std::back_inserter(kept));
            found.swap(kept);
        }
        output.insert(output.end(), found.begin(), found.end());
    }
}

void CNativeGameDatabase::SearchTournamentGames(const CHeaderSearchMask& mask, std::vector<int>& output)
{
    TournamentRecord key;
    key.m_title = ToFieldText(mask.GetEvent(), 39);
    key.m_site = ToFieldText(mask.m_site, 29);
    key.m_date = PackNameDate(CDateRecord(mask.m_eventDate, 0, 0));
    std::vector<int> slots;
    // An exact search needs year, title and site. If one is missing, MatchTournament decides
    // instead, as it lets a blank field match anything.
    const bool exact = mask.m_exactEvent && mask.m_eventDate != 0 && !key.m_title.empty() && !key.m_site.empty();
    if (exact && !m_scanNames) {
        CollectSlots<CTournamentFile, TournamentRecord>(
            m_tournaments,
            [&key](const TournamentRecord& record) {
                const int order = TournamentRecord::Compare(key, record);
                // An equal record sends the walk down both sides, since further equal ones may lie
                // on either. A key that sorts lower goes left only, a higher one right only.
                return WalkStep{order == 0, order <= 0, order >= 0};
            },
            m_tournaments.GetRoot(), slots);
    } else {
        ScanSlots(
            m_tournaments,
            [&](const TournamentRecord& record) {
                return (exact ? TournamentRecord::Compare(key, record) : MatchTournament(key, record)) == 0;
            },
            slots);
    }
    if (HasCrossIndex()) {
        const size_t start = output.size();
        try {
            // No predicate depends on the slot here, so all slots go in one call.
            CCrossIndex::CollectCrossIndexGames(slots, kCrossTournaments, output, m_crossSlots, m_crossChains, nullptr,
                                                nullptr, {}, true);
            // A chain may list numbers beyond the games.
            const int count = GetGameCount();
            // Only the numbers added by this search are filtered; earlier output is left alone.
            output.erase(std::remove_if(output.begin() + static_cast<std::ptrdiff_t>(start), output.end(),
                                        [count](int number) { return number < 0 || number >= count; }),
                         output.end());
            return;
        } catch (const CFileException& error) {
            output.resize(start);
            DropCrossIndex(error);
        }
    }
    std::vector<bool> matching(static_cast<size_t>(m_tournaments.GetSlotCount()), false);
    for (const int slot : slots)
        matching[static_cast<size_t>(slot)] = true;
    // A record without a tournament has -1, and a damaged one may name a slot past the end, so
    // both bounds are tested before the lookup.
    ScanGames(output, [&matching](const NativeRecord& record) {
        return record.tournament >= 0 && static_cast<size_t>(record.tournament) < matching.size() &&
            matching[static_cast<size_t>(record.tournament)];
    });
}

} // namespace talvorn
