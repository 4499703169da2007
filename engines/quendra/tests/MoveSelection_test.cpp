// The search's selection of the next move against a plain scan for the first
// entry with the highest score.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engines/quendra/MoveOrdering.h"

using namespace quendra;

namespace {

MoveListEntry* FirstBestByScan(MoveListEntry* current, MoveListEntry* last)
{
    MoveListEntry* best = current;
    for (MoveListEntry* e = current + 1; e <= last; ++e)
        if (e->score > best->score) best = e;
    return best;
}

TEST(MoveSelectionTest, BestEntryIsTheFirstWithTheHighestScore)
{
    // Few distinct scores make many ties; the extremes of the score range and
    // moves with every bit set check that the move half never decides.
    const std::vector<int16_t> scores = {-32768, -32767, -30000, -1, 0, 1, 32700, 32766, 32767};
    std::mt19937 random(7);
    for (int length : {1, 2, 3, 4, 5, 7, 8, 9, 31, 64, 511}) {
        for (int round = 0; round < 200; ++round) {
            std::vector<MoveListEntry> list(length);
            for (MoveListEntry& e : list) {
                e.move = static_cast<EngineMove>(random() & 0xFFFF);
                e.score = scores[random() % scores.size()];
            }
            MoveListEntry* last = list.data() + length - 1;
            for (MoveListEntry* current = list.data(); current <= last; ++current)
                ASSERT_EQ(BestEntry(current, last), FirstBestByScan(current, last))
                    << "length " << length << " round " << round << " at " << (current - list.data());
            // Picking repeatedly takes the entries a plain scan takes.
            std::vector<MoveListEntry> copy = list;
            for (int i = 0; i < length; ++i) {
                BringToFront(&copy[i], FirstBestByScan(&copy[i], copy.data() + length - 1));
                BringToFront(&list[i], BestEntry(&list[i], last));
                ASSERT_EQ(copy[i].move, list[i].move) << "length " << length << " round " << round << " pick " << i;
            }
        }
    }
}

TEST(MoveSelectionTest, PickingRepeatedlyKeepsTheSwapOrder)
{
    // Equal scores keep the order the swaps leave, not the list's first order:
    // the entry moved out of the front goes to the chosen one's place.
    std::vector<MoveListEntry> list = {{1, 5}, {2, 5}, {3, 9}, {4, 9}, {5, 7}};
    MoveListEntry* last = list.data() + list.size() - 1;
    std::vector<EngineMove> order;
    for (MoveListEntry* e = list.data(); e <= last; ++e) {
        BringToFront(e, BestEntry(e, last));
        order.push_back(e->move);
    }
    EXPECT_EQ(order, (std::vector<EngineMove>{3, 4, 5, 2, 1}));
}

} // namespace
