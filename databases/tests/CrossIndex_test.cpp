/*
 * Checks the lists of games kept for each name: a slot holds the first and last block of a chain,
 * and the chain's blocks hold the game numbers. The block tests work on slots and chains directly,
 * with full and emptied blocks, the free list, games stored inside the slot and damaged links. The
 * index tests go through CCrossIndex: thousands of random updates are compared with a map of sets
 * and then with a rebuild from the game headers, and a small hand-made database checks the kinds,
 * predicate, filter and sorting.
 */
#include "databases/native/CrossIndex.h"

#include "platform/MemFile.h"

#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

using namespace talvorn;
using namespace nativetest;

namespace {

struct Files {
    // The streams are declared before the block files opened on them, so they are destroyed after
    // them.
    CMemFile slotStream;
    CMemFile chainStream;
    CBlockFile slots{kSlotBlockSize};
    CBlockFile chains{kChainBlockSize};
    Files()
    {
        slots.OpenStream(slotStream, true, L"x.cit");
        chains.OpenStream(chainStream, true, L"x.cib");
    }
};

// The chain's games, checking that every block but the last is full.
std::vector<int> ChainGames(CBlockFile& chains, const SlotPair& pair)
{
    std::vector<int> games;
    int32_t block = pair.first;
    int32_t last = -1;
    while (block != -1) {
        ChainBlock chain;
        chains.ReadBlock(block, chain);
        if (chain.next != -1) {
            EXPECT_EQ(chain.count, kChainEntries);
        }
        // Entries are stored as game number plus one, so game 0 is stored as 1.
        for (int i = 0; i < chain.count; ++i)
            games.push_back(chain.entries[static_cast<size_t>(i)] - 1);
        last = block;
        block = chain.next;
    }
    // The slot's last block must be the one the links really end at.
    EXPECT_EQ(last, pair.last);
    return games;
}

TEST(BlockFile, ChainEdgeCases)
{
    Files files;
    CBlockFile& chains = files.chains;
    std::vector<int> numbers(26);
    for (int i = 0; i < 26; ++i)
        numbers[static_cast<size_t>(i)] = 2 * i;
    // The 26 numbers fill blocks 0 and 1 with 13 each, so one more number needs a third block.
    SlotPair pair = chains.AppendToChain(SlotPair(), numbers.data(), 26);
    EXPECT_EQ(pair, (SlotPair{0, 1}));
    // Already listed: nothing changes.
    EXPECT_EQ(chains.InsertIntoChain(pair, 10), pair);
    // All blocks full: the largest number moves into a new last block.
    pair = chains.InsertIntoChain(pair, 1);
    // Now 27 numbers: 1 goes into block 0, and 50, the largest, ends up alone in block 2.
    EXPECT_EQ(pair, (SlotPair{0, 2}));
    std::vector<int> expected = numbers;
    expected.insert(expected.begin() + 1, 1);
    EXPECT_EQ(ChainGames(chains, pair), expected);
    // Not listed: nothing changes.
    EXPECT_EQ(chains.RemoveFromChain(pair, 3), pair);
    // 3 would lie between listed numbers and 1000 lies past the largest, the two ways a search can
    // miss.
    EXPECT_EQ(chains.RemoveFromChain(pair, 1000), pair);
    // Removing from the first block refills it; the emptied last block goes
    // to the free list and is reused by the next insertion.
    pair = chains.RemoveFromChain(pair, 1);
    EXPECT_EQ(pair, (SlotPair{0, 1}));
    EXPECT_EQ(chains.GetFreeHead(), 2);
    EXPECT_EQ(ChainGames(chains, pair), numbers);
    SlotPair single = chains.InsertIntoChain(SlotPair(), 7);
    // Block 2 comes from the free list, so the file does not grow; the list is then empty, which
    // its head shows as -1.
    EXPECT_EQ(single, (SlotPair{2, 2}));
    EXPECT_EQ(chains.GetFreeHead(), -1);
    // Taking out the only number gives back an empty pair and frees the block again.
    EXPECT_EQ(chains.RemoveFromChain(single, 7), SlotPair());
    EXPECT_EQ(chains.GetFreeHead(), 2);

    // Slots beyond the table read empty; writing one extends the table.
    CBlockFile& slots = files.slots;
    EXPECT_EQ(slots.ReadSlotPair(5, 3), SlotPair());
    slots.WriteSlotPair(5, 3, {4, 9});
    // Writing to block 5 also creates blocks 0 to 4, hence 6 blocks, and the slots nobody wrote
    // must still read empty.
    EXPECT_EQ(slots.GetBlockCount(), 6);
    EXPECT_EQ(slots.ReadSlotPair(5, 3), (SlotPair{4, 9}));
    EXPECT_EQ(slots.ReadSlotPair(5, 2), SlotPair());
    EXPECT_EQ(slots.ReadSlotPair(2, 3), SlotPair());
}

TEST(BlockFile, InlinePairs)
{
    Files files;
    CBlockFile inlineSlots(kSlotBlockSize, true);
    CMemFile stream;
    inlineSlots.OpenStream(stream, true, L"x.rb2");
    // With the bit 0x40000000 set, the pair holds games and not blocks, again plus one: 8 means
    // game 7. A second field other than -1 is a second game, so 3 and 12 mean games 2 and 11.
    inlineSlots.WriteSlotPair(0, 0, {0x40000000 | 8, -1});
    inlineSlots.WriteSlotPair(0, 1, {0x40000000 | 3, 12});
    std::vector<int> games;
    files.chains.CollectPairGames(inlineSlots.ReadSlotPair(0, 0), true, games);
    EXPECT_EQ(games, (std::vector<int>{7}));
    // Collecting appends to the vector, so the 7 of the first call stays in front.
    files.chains.CollectPairGames(inlineSlots.ReadSlotPair(0, 1), true, games);
    EXPECT_EQ(games, (std::vector<int>{7, 2, 11}));
}

TEST(BlockFile, DamagedChainsAreNotFollowed)
{
    Files files;
    int numbers[] = {1, 2, 3};
    const SlotPair pair = files.chains.AppendToChain(SlotPair(), numbers, 3);
    ChainBlock chain;
    files.chains.ReadBlock(0, chain);
    // Following the links alone would never end here, so the walk itself has to notice the cycle.
    chain.next = 0; // a cycle
    files.chains.WriteBlock(0, chain);
    std::vector<int> games;
    ExpectDamaged([&] { files.chains.CollectPairGames(pair, false, games); });
    ExpectDamaged([&] { files.chains.InsertIntoChain(pair, 50); });
    chain.next = 9; // outside the file
    files.chains.WriteBlock(0, chain);
    ExpectDamaged([&] { files.chains.CollectPairGames(pair, false, games); });
    ExpectDamaged([&] { files.chains.RemoveFromChain(pair, 3); });
    // Here the slot is wrong and not a link: the file has a single block, so block 7 does not
    // exist.
    ExpectDamaged([&] { files.chains.CollectPairGames({7, 7}, false, games); });
}

TEST(CrossIndex, RandomUpdatesAgreeWithModelAndRebuild)
{
    Files files;
    CCrossIndex index(files.slots, files.chains);
    CMemFile headerStream;
    CNativeHeaderFile headers;
    headers.OpenStream(headerStream, true, L"x.krh");
    // The fixed seed gives the same sequence of updates on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::map<std::pair<int, int>, std::set<int>> model; // (kind, name) -> games
    std::vector<NativeRecord> records;
    const auto check = [&](int kind, int name) {
        std::vector<int> games;
        CCrossIndex::CollectCrossIndexGames({name}, kind, games, files.slots, files.chains, nullptr, nullptr, {},
                                            false);
        // A name not seen before gets an empty set here and must collect nothing. No sorting is
        // asked for, so the chain itself has to keep its games in ascending order, as the set
        // does.
        const std::set<int>& expected = model[{kind, name}];
        ASSERT_EQ(games, std::vector<int>(expected.begin(), expected.end())) << kind << " " << name;
    };
    for (int step = 0; step < 3000; ++step) {
        const int action = static_cast<int>(random() % 4);
        if (action == 0 || records.empty()) {
            // A new game under two players and a tournament.
            NativeRecord record;
            record.flags = kNativeGameKind;
            record.white = static_cast<int>(random() % 30);
            record.black = static_cast<int>(random() % 30);
            record.tournament = static_cast<int>(random() % 5);
            const int game = static_cast<int>(records.size());
            records.push_back(record);
            // The headers are kept in step with the index because the rebuild at the end reads
            // nothing else.
            headers.WriteRecord(record, game);
            headers.SetGameCount(game + 1);
            for (const auto& [kind, name] : {std::pair{0, record.white}, {0, record.black}, {1, record.tournament}}) {
                // White and Black may be the same player; the set then refuses the second insert
                // and the game is appended once. Appending fits here because a new game has the
                // highest number so far.
                if (model[{kind, name}].insert(game).second) index.AppendToCrossIndex(kind, name, game);
                check(kind, name);
            }
        } else {
            // Rename a game's White player, or repeat an insert or removal.
            const int game = static_cast<int>(random() % records.size());
            NativeRecord& record = records[static_cast<size_t>(game)];
            const int old = record.white;
            const int renamed = static_cast<int>(random() % 30);
            // If Black has the same name, the game still belongs in that list and must stay there.
            if (old != record.black) {
                index.RemoveFromCrossIndex(0, old, game);
                model[{0, old}].erase(game);
            }
            record.white = renamed;
            headers.WriteRecord(record, game);
            // The game may belong in the middle of the list, or be there already through its Black
            // player, so this is not an append.
            index.AddToCrossIndex(0, renamed, game);
            model[{0, renamed}].insert(game);
            if (action == 3) {
                index.AddToCrossIndex(0, renamed, game);               // duplicate
                // At most 3000 games are created, so this number cannot be listed.
                index.RemoveFromCrossIndex(0, renamed, game + 100000); // not listed
            }
            check(0, old);
            check(0, renamed);
        }
    }
    for (int name = 0; name < 30; ++name)
        check(0, name);

    Files rebuilt;
    CCrossIndex fresh(rebuilt.slots, rebuilt.chains);
    fresh.RebuildCrossIndex(headers, nullptr, {{30, 30, 30, 30, 30}}, nullptr);
    for (const int kind : {0, 1}) {
        // Tournament numbers stop at 4, so for kind 1 the names from 5 on must give an empty list
        // in both indexes.
        for (int name = 0; name < 30; ++name) {
            std::vector<int> incremental;
            std::vector<int> full;
            CCrossIndex::CollectCrossIndexGames({name}, kind, incremental, files.slots, files.chains, nullptr, nullptr,
                                                {}, false);
            CCrossIndex::CollectCrossIndexGames({name}, kind, full, rebuilt.slots, rebuilt.chains, nullptr, nullptr, {},
                                                false);
            // The two may use different blocks after all the insertions and removals; only the
            // games they list have to agree.
            EXPECT_EQ(incremental, full) << kind << " " << name;
        }
    }
}

class CWhiteIs : public CFunctorBase {
public:
    explicit CWhiteIs(int white) : m_white(white) { }
    // Sees the game's header record; a collection keeps the games for which this returns true.
    bool Test(const NativeRecord& record) override { return record.white == m_white; }

private:
    int m_white;
};

TEST(CrossIndex, RebuildListsEveryKindAndCollectFilters)
{
    CMemFile headerStream;
    CNativeHeaderFile headers;
    headers.OpenStream(headerStream, true, L"x.krh");
    std::vector<NativeRecord> records(5);
    for (int i = 0; i < 5; ++i) {
        NativeRecord& record = records[static_cast<size_t>(i)];
        // Record 4 gets White and Black numbers like the others, so its absence from the player
        // lists below shows that the rebuild goes by the kind of record.
        record.flags = i == 4 ? kNativeTextKind : kNativeGameKind;
        record.white = i % 2;
        record.black = 2;
        record.tournament = 0;
        record.source = 1;
        // Game 3 has no annotator, so annotator 0 lists games 0, 1, 2 and 4.
        record.annotator = i == 3 ? -1 : 0;
    }
    headers.WriteRecords(records, 0, 5);
    headers.SetGameCount(5);
    CMemFile teamStream;
    CTeamIndexFile teams;
    teams.OpenStream(teamStream, true, L"x.krj");
    // Game 1 has team 3 on both sides and must be listed once; game 2 has it on one side only,
    // with -1 for no team on the other.
    teams.Write(1, {3, 3});
    teams.Write(2, {-1, 3});

    Files files;
    CCrossIndex index(files.slots, files.chains);
    // Stale content goes first.
    int stale[] = {99};
    // No record uses player 9, so this entry can vanish only if the rebuild clears the old
    // content; it is looked up again below.
    files.slots.WriteSlotPair(9, 0, files.chains.AppendToChain(SlotPair(), stale, 1));
    index.RebuildCrossIndex(headers, &teams, {{10, 10, 10, 10, 10}}, nullptr);
    const auto collect = [&](std::vector<int> names, int kind, CFunctorBase* predicate, std::vector<int> filter,
                             bool sort) {
        std::vector<int> games;
        CCrossIndex::CollectCrossIndexGames(names, kind, games, files.slots, files.chains, &headers, predicate, filter,
                                            sort);
        return games;
    };
    EXPECT_EQ(collect({9}, 0, nullptr, {}, false), std::vector<int>());
    // The text record (4) carries no players, but a source and an annotator.
    EXPECT_EQ(collect({0}, 0, nullptr, {}, false), (std::vector<int>{0, 2}));
    EXPECT_EQ(collect({2}, 0, nullptr, {}, false), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(collect({1}, kCrossSources, nullptr, {}, false), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(collect({0}, kCrossAnnotators, nullptr, {}, false), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(collect({3}, kCrossTeams, nullptr, {}, false), (std::vector<int>{1, 2}));
    // Without sorting, the lists follow the order of the names asked for: player 1's games, then
    // player 0's.
    EXPECT_EQ(collect({1, 0}, 0, nullptr, {}, false), (std::vector<int>{1, 3, 0, 2}));
    // Games 1 and 3 are in both players' lists; the sorted result has them once.
    EXPECT_EQ(collect({2, 1}, 0, nullptr, {}, true), (std::vector<int>{0, 1, 2, 3}));
    // The three players cover games 0 to 3, and the filter leaves only 2 and 3.
    EXPECT_EQ(collect({1, 0, 2}, 0, nullptr, {2, 3}, true), (std::vector<int>{2, 3}));
    CWhiteIs whiteIsOne(1);
    // Player 2 has games 0 to 3, and White is player 1 in the odd ones.
    EXPECT_EQ(collect({2}, 0, &whiteIsOne, {}, false), (std::vector<int>{1, 3}));
}

} // namespace
