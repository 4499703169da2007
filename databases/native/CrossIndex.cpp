/*
 * Keeps a chain of ascending game numbers for each name slot and kind, and reads and checks those
 * chains. Single changes read the slot's (first, last) pair, let the chain file alter the chain
 * and write back the pair it returns. A rebuild empties both files and appends games in batches,
 * first from the header records, then from the team index, and ends by stretching the slot table
 * over the names. Collecting games throws when a chain looks damaged, while the full check
 * compares chains and records in both directions and returns the first fault as text.
 */
#include "databases/native/CrossIndex.h"

#include <algorithm>
#include <array>
#include <string>
#include <functional>
#include <iterator>
#include <map>

namespace talvorn {

namespace {

// Games handled per round. In a rebuild it also bounds how many numbers are held in memory before
// they go to the chains.
constexpr int kBatch = 1024;

using NameGames = std::map<int, std::vector<int>>;

// A limit of 10 accepts names 0 to 9, so -1 (no name) and references past the name records drop
// out here. Callers pass games in rising order, which makes each list ascending, as the append in
// writeOut needs.
void AddName(NameGames& names, int32_t name, int32_t limit, int game)
{
    if (name >= 0 && name < limit) names[name].push_back(game);
}

} // namespace

// One slot holds the pairs of all kinds, so the table must reach as far as the kind with the most
// names: limits of 50, 8, 3, 0 and 2 give 50.
int32_t CrossIndexLimits::Largest() const { return *std::max_element(std::begin(slots), std::end(slots)); }

void CCrossIndex::CoverNames(const CrossIndexLimits& limits)
{
    // Slots count from 0, so 50 names need slot 49 as the last. A table that is already longer
    // keeps its length.
    const int32_t needed = limits.Largest();
    // A slot beyond the table reads as empty: writing an empty pair there
    // extends the table with empty slots.
    if (m_slots.GetBlockCount() < needed) m_slots.WriteSlotPair(needed - 1, kCrossPlayers, SlotPair());
}

// Writes the slot only when the chain call returned another pair; a change inside the chain that
// leaves its ends alone costs no write to the slot table.
void CCrossIndex::Update(int kind, int name, const SlotPair& before, const SlotPair& after)
{
    if (!(before == after)) m_slots.WriteSlotPair(name, kind, after);
}

void CCrossIndex::AddToCrossIndex(int kind, int name, int game)
{
    // A negative name is a missing reference. No upper limit applies here, unlike in a rebuild: a
    // slot past the table's end reads as an empty pair, and writing it extends the table.
    if (name < 0 || game < 0) return;
    const SlotPair pair = m_slots.ReadSlotPair(name, kind);
    Update(kind, name, pair, m_chains.InsertIntoChain(pair, game));
}

void CCrossIndex::RemoveFromCrossIndex(int kind, int name, int game)
{
    if (name < 0 || game < 0) return;
    // Read before the chain changes: the chain file needs the old ends to find the chain, and
    // Update compares the result with them.
    const SlotPair pair = m_slots.ReadSlotPair(name, kind);
    Update(kind, name, pair, m_chains.RemoveFromChain(pair, game));
}

void CCrossIndex::AppendToCrossIndex(int kind, int name, int game)
{
    // The game must be higher than those already in the chain. Otherwise the chain is no longer
    // ascending, and CollectCrossIndexGames and FindChainDamage report it as damaged.
    if (name < 0 || game < 0) return;
    const SlotPair pair = m_slots.ReadSlotPair(name, kind);
    Update(kind, name, pair, m_chains.AppendToChain(pair, &game, 1));
}

void CCrossIndex::RebuildCrossIndex(CNativeHeaderFile& headers, CTeamIndexFile* teams, const CrossIndexLimits& limits,
                                    CProgressSink* progress)
{
    // Ends the progress display on every way out: the early return without a team index, the
    // normal end, and an exception from a read or write.
    struct FinishOnLeave {
        CProgressSink* sink;
        ~FinishOnLeave()
        {
            if (sink != nullptr) sink->Finish();
        }
    } finish{progress};
    // The two files are emptied together, since the slots name blocks of the chain file. From here
    // until the end the index lists only part of the games, so a rebuild that throws has to be run
    // again.
    m_slots.Clear();
    m_chains.Clear();
    const int games = headers.GetGameCount();
    // The first half of the range is the pass over the records, the second the pass over the
    // teams: with 500 games, the team pass reports from position 500.
    if (progress != nullptr) progress->SetRange(2 * static_cast<int64_t>(games));
    // Reads the pair afresh for each batch, so a name met in several batches continues its one
    // chain. Gathering by name first means one append per name and batch instead of one per game.
    const auto writeOut = [this](const NameGames& names, int kind) {
        for (const auto& [name, list] : names) {
            const SlotPair pair = m_slots.ReadSlotPair(name, kind);
            Update(kind, name, pair, m_chains.AppendToChain(pair, list.data(), static_cast<int>(list.size())));
        }
    };
    std::vector<NativeRecord> records;
    for (int first = 0; first < games;) {
        const int count = headers.ReadRecords(records, first, std::min(kBatch, games - first));
        // A read that yields nothing would leave first where it is and loop forever.
        if (count == 0) break;
        NameGames kinds[kSlotPairs];
        for (int i = 0; i < count; ++i) {
            const NativeRecord& record = records[static_cast<size_t>(i)];
            const int game = first + i;
            AddName(kinds[kCrossPlayers], record.white, limits.slots[kCrossPlayers], game);
            AddName(kinds[kCrossPlayers], record.black, limits.slots[kCrossPlayers], game);
            AddName(kinds[kCrossTournaments], record.tournament, limits.slots[kCrossTournaments], game);
            AddName(kinds[kCrossSources], record.source, limits.slots[kCrossSources], game);
            AddName(kinds[kCrossAnnotators], record.annotator, limits.slots[kCrossAnnotators], game);
            if (progress != nullptr && i % 16 == 0) progress->SetPos(game);
        }
        // These are the kinds named in the header record; teams follow in the second pass. White
        // and Black of a game are added one after the other, so a repeat is always adjacent: 7, 7,
        // 9 becomes 7, 9.
        for (const int kind : {kCrossPlayers, kCrossTournaments, kCrossSources, kCrossAnnotators}) {
            // A player who had both colours in one game is listed once.
            for (auto& [name, list] : kinds[kind])
                list.erase(std::unique(list.begin(), list.end()), list.end());
            writeOut(kinds[kind], kind);
        }
        first += count;
    }
    if (teams == nullptr) {
        CoverNames(limits);
        return;
    }
    std::vector<TeamPair> pairs;
    // The team index may hold fewer or more pairs than there are games; the shorter of the two
    // ends the pass.
    for (int first = 0; first < std::min(games, teams->GetCount());) {
        const int count = teams->ReadBatch(pairs, first, kBatch);
        if (count == 0) break;
        NameGames names;
        for (int i = 0; i < count; ++i) {
            const int game = first + i;
            // The batch is not cut to the game count: with 1000 games and 1200 pairs the first
            // read also brings pairs 1000 to 1023, which belong to no game.
            if (game >= games) break;
            const TeamPair& pair = pairs[static_cast<size_t>(i)];
            AddName(names, pair.white, limits.slots[kCrossTeams], game);
            if (pair.black != pair.white) AddName(names, pair.black, limits.slots[kCrossTeams], game);
            if (progress != nullptr) progress->SetPos(static_cast<int64_t>(games) + game);
        }
        writeOut(names, kCrossTeams);
        first += count;
    }
    CoverNames(limits);
}

// Takes the names one by one: append the chain, check its order, apply the filter, then test the
// records. Without sort, the games stay grouped by name, and a game on two of the chains appears
// twice.
void CCrossIndex::CollectCrossIndexGames(const std::vector<int>& names, int kind, std::vector<int>& out,
                                         CBlockFile& slotTable, CBlockFile& chainFile, CNativeHeaderFile* headers,
                                         CFunctorBase* predicate, const std::vector<int>& filter, bool sort)
{
    for (const int name : names) {
        // An index, not an iterator, because appending may reallocate out. It also keeps the
        // checks and filters below off the games already there from the caller or from earlier
        // names.
        const auto first = static_cast<std::ptrdiff_t>(out.size());
        // The order check must see the chain before anything is filtered out. Testing only the
        // first number for a negative is enough, as the rest must be larger; 3, 5, 5 fails because
        // equal neighbours count as out of order.
        chainFile.CollectPairGames(slotTable.ReadSlotPair(name, kind), slotTable.AllowsInlinePairs(), out);
        // A chain lists its games once each, ascending: anything else is a
        // chain whose bytes changed, which may hide a game.
        if (out.begin() + first != out.end() &&
            (out[static_cast<size_t>(first)] < 0 ||
             std::adjacent_find(out.begin() + first, out.end(), std::greater_equal<>()) != out.end()))
            chainFile.ThrowDamaged(L"a chain's games are out of order");
        // An empty filter means no filter, not that no game passes. It runs before the records are
        // read, so a game it drops costs no read, but is not compared with its record either.
        if (!filter.empty()) {
            out.erase(std::remove_if(out.begin() + first, out.end(),
                                     [&](int game) { return !std::binary_search(filter.begin(), filter.end(), game); }),
                      out.end());
        }
        // Without the header file there are no records to test, so a predicate has no effect.
        if (headers == nullptr) continue;
        // The record read for the predicate must name the chain's player
        // too: else the chain lists a game it should not, and may have lost
        // the one it should list.
        bool foreign = false;
        out.erase(std::remove_if(out.begin() + first, out.end(),
                                 [&](int game) {
                                     // Games count from 0, so a number equal to the count is
                                     // already beyond the end; this must be known before the
                                     // record is read.
                                     if (game >= headers->GetGameCount()) {
                                         foreign = true;
                                         return true;
                                     }
                                     const NativeRecord record = headers->ReadRecord(game);
                                     // Only player chains are compared with the record. Games from
                                     // chains of the other kinds go straight to the predicate.
                                     if (kind == kCrossPlayers && record.white != name && record.black != name) {
                                         foreign = true;
                                         return true;
                                     }
                                     return predicate != nullptr && !predicate->Test(record);
                                 }),
                  out.end());
        if (foreign) chainFile.ThrowDamaged(L"a chain lists a game of another name or beyond the games");
    }
    // Works on the whole of out, including what the caller had in it before the call.
    if (sort) {
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
}

// Notes which names each game should be listed under, walks the chains against those notes, then
// compares totals. It stops at the first fault.
std::wstring CCrossIndex::FindChainDamage(CNativeHeaderFile& headers, CTeamIndexFile* teams,
                                          const CrossIndexLimits& limits)
{
    constexpr int kChecked[] = {kCrossPlayers, kCrossTournaments, kCrossTeams};
    // The names of each game, per kind, -1 for none; a player or team on
    // both sides of a game is listed once.
    const int games = headers.GetGameCount();
    // Columns 0 and 1 hold White and Black, 2 the tournament, 3 and 4 the two teams.
    std::vector<std::array<int32_t, 5>> named(static_cast<size_t>(games), {-1, -1, -1, -1, -1});
    int64_t expected[kSlotPairs] = {};
    const auto name = [&](int game, int at, int kind, int32_t slot) {
        // The same limits as in a rebuild: a reference that a rebuild leaves out must not be
        // expected in a chain.
        if (slot < 0 || slot >= limits.slots[kind]) return;
        named[static_cast<size_t>(game)][static_cast<size_t>(at)] = slot;
        ++expected[kind];
    };
    std::vector<NativeRecord> records;
    for (int first = 0; first < games;) {
        const int count = headers.ReadRecords(records, first, std::min(kBatch, games - first));
        if (count == 0) break;
        for (int i = 0; i < count; ++i) {
            const NativeRecord& record = records[static_cast<size_t>(i)];
            name(first + i, 0, kCrossPlayers, record.white);
            if (record.black != record.white) name(first + i, 1, kCrossPlayers, record.black);
            name(first + i, 2, kCrossTournaments, record.tournament);
        }
        first += count;
    }
    std::vector<TeamPair> pairs;
    // Each read is cut to the games left, so first + i stays inside named even when the team index
    // is longer than the game list.
    for (int first = 0; teams != nullptr && first < std::min(games, teams->GetCount());) {
        const int count = teams->ReadBatch(pairs, first, std::min(kBatch, games - first));
        if (count == 0) break;
        for (int i = 0; i < count; ++i) {
            const TeamPair& pair = pairs[static_cast<size_t>(i)];
            name(first + i, 3, kCrossTeams, pair.white);
            if (pair.black != pair.white) name(first + i, 4, kCrossTeams, pair.black);
        }
        first += count;
    }
    const auto names = [&](int game, int kind, int32_t slot) {
        const auto& of = named[static_cast<size_t>(game)];
        if (kind == kCrossPlayers) return of[0] == slot || of[1] == slot;
        if (kind == kCrossTournaments) return of[2] == slot;
        return of[3] == slot || of[4] == slot;
    };
    const int blocks = m_chains.GetBlockCount();
    // One set of flags for all chains of all checked kinds. Meeting a block twice ends the walk,
    // so a chain that runs in a circle cannot loop forever.
    std::vector<bool> used(static_cast<size_t>(std::max(blocks, 0)), false);
    int64_t listed[kSlotPairs] = {};
    ChainBlock chain;
    for (int slot = 0; slot < m_slots.GetBlockCount(); ++slot) {
        for (const int kind : kChecked) {
            const SlotPair pair = m_slots.ReadSlotPair(slot, kind);
            if (pair.first == -1 && pair.last == -1) continue;
            // Kinds share the slots, so a table longer than one kind's limit is normal: with 50
            // players and 8 tournaments, slots 8 to 49 must simply have no tournament chain.
            if (slot >= limits.slots[kind]) return L"a chain belongs to no name";
            // Starts anew for each chain but carries over from block to block, so the order is
            // checked across block boundaries too.
            int previous = -1;
            int32_t last = -1;
            for (int32_t block = pair.first; block != -1; block = chain.next) {
                if (block < 0 || block >= blocks) return L"a chain names a block outside the file";
                if (used[static_cast<size_t>(block)])
                    return L"a chain block is on two chains, or a chain runs in a cycle";
                used[static_cast<size_t>(block)] = true;
                m_chains.ReadBlock(block, chain);
                for (int i = 0; i < chain.count; ++i) {
                    // Entries hold the game number plus one: entry 1 is game 0. An entry of 0
                    // gives -1, which the order check below rejects even at the start of a chain.
                    const int game = chain.entries[static_cast<size_t>(i)] - 1;
                    if (game <= previous) return L"a chain's games are out of order";
                    if (game >= games) return L"a chain lists a game beyond the games";
                    if (!names(game, kind, slot)) return L"a chain lists a game of another name";
                    previous = game;
                    ++listed[kind];
                }
                last = block;
            }
            // Also catches a pair with no first block but a last one: the loop does not run, last
            // stays -1 and differs from the slot.
            if (last != pair.last) return L"a chain does not end where its slot says";
        }
    }
    for (const int kind : kChecked) {
        // Every listed game was found to be named and, being ascending, counted once per chain.
        // The listed total can therefore only fall short, and equal totals prove that no game is
        // missing: 199 listed against 200 expected is one lost.
        if (listed[kind] != expected[kind]) return L"a chain misses a game of its name";
    }
    return {};
}

} // namespace talvorn
