/*
 * Exercises an AVL tree of fixed-size records kept in a file, through its header, links and free
 * list. One test grows a tree of random keys on disk, reopens it and compares it with a std::map.
 * The others run in memory: TreeBytes lays out a file image, valid or damaged, a CMemFile holds
 * it, and CPlayerFile or CTreeRecordFile opens it with OpenStream. Calls such as AddGame and
 * CollectInOrder then either give exact slots and order or must raise the damage error that
 * ExpectDamaged looks for.
 */
#include "databases/native/NameFiles.h"

#include "platform/Exception.h"
#include "platform/MemFile.h"

#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>

#include <unistd.h>

using namespace talvorn;
using namespace nativetest;

namespace {

// One slot of a hand-built image. A link of -1 means no child; in a free slot, right holds the
// next free slot instead and left is ignored.
struct FixtureNode {
    int32_t left = -1;
    int32_t right = -1;
    int32_t balance = 0;
    std::string last; // player last name
};

// Appends value low byte first, so 7 becomes 07 00 00 00. Callers cast signed fields, which turns
// -1 into FF FF FF FF.
void Put32(std::vector<unsigned char>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A player tree file in the short form (or the long form) from its parts.
std::vector<unsigned char> TreeBytes(bool shortForm, int32_t slots, int32_t root, int32_t freeHead, uint32_t live,
                                     const std::vector<FixtureNode>& nodes, int32_t dataLength = 58)
{
    std::vector<unsigned char> bytes;
    Put32(bytes, static_cast<uint32_t>(slots));
    Put32(bytes, static_cast<uint32_t>(root));
    Put32(bytes, shortForm ? CTreeRecordFile::kShortFormMark : 7);
    Put32(bytes, static_cast<uint32_t>(dataLength));
    Put32(bytes, static_cast<uint32_t>(freeHead));
    // These two extra fields make the short header 28 bytes against 20 for the long one. The long
    // form stores no live count, so the live argument has no effect there.
    if (shortForm) {
        Put32(bytes, live);
        Put32(bytes, 0);
    }
    for (const FixtureNode& node : nodes) {
        Put32(bytes, static_cast<uint32_t>(node.left));
        Put32(bytes, static_cast<uint32_t>(node.right));
        // The balance takes one byte here and four in the long form, so a slot is 9 or 12 bytes
        // plus its data. A balance of -1 is stored as FF.
        if (shortForm)
            bytes.push_back(static_cast<unsigned char>(node.balance));
        else
            Put32(bytes, static_cast<uint32_t>(node.balance));
        PlayerRecord record;
        record.m_last = node.last;
        record.m_games = 1;
        const std::vector<uint8_t> data = record.Encode();
        bytes.insert(bytes.end(), data.begin(), data.end());
        // Pads the record to dataLength. When the record is longer, the unsigned difference wraps
        // round and the sum comes out smaller, so the same resize cuts it instead; the cases with
        // data lengths 4 and 20 depend on this.
        bytes.resize(bytes.size() + static_cast<size_t>(dataLength) - data.size(), 0);
    }
    return bytes;
}

PlayerRecord Player(const char* last)
{
    PlayerRecord record;
    record.m_last = last;
    return record;
}

// Checks the AVL invariants below slot; returns the subtree's height.
int CheckSubtree(CTreeRecordFile& file, int slot, int depth)
{
    if (slot == -1) return 0;
    EXPECT_LT(depth, 64);
    TreeNode node;
    file.ReadNodeLinks(slot, node);
    const int left = CheckSubtree(file, node.left, depth + 1);
    const int right = CheckSubtree(file, node.right, depth + 1);
    // Balance is right height minus left height: a node with a single leaf on its left has 0 - 1 =
    // -1.
    EXPECT_EQ(node.balance, right - left) << "slot " << slot;
    EXPECT_LE(std::abs(node.balance), 1) << "slot " << slot;
    return 1 + std::max(left, right);
}

TEST(TreeRecordFile, RandomKeysStayBalancedAcrossReopen)
{
    TempFolder folder;
    const std::wstring path = folder.File("players.krp");
    std::mt19937 random(12345);
    std::map<std::string, uint32_t> model;
    {
        CPlayerFile file;
        file.Open(path, true, false);
        EXPECT_EQ(file.GetRoot(), -1);
        for (int i = 0; i < 20000; ++i) {
            std::string last;
            for (int letter = 0; letter < 5; ++letter)
                last.push_back(static_cast<char>('A' + random() % 26));
            // Counts repeats as well. AddGame on a known key must raise that record's m_games
            // rather than take a new slot, which is why the slot count is later compared with
            // model.size().
            ++model[last];
            const int slot = file.AddGame(Player(last.c_str()));
            if (i == 0) {
                EXPECT_EQ(file.GetRoot(), slot); // the first key becomes the root
            }
        }
    }
    // The writing object is gone by now, so everything below comes from what reached the disk.
    CPlayerFile file;
    file.Open(path, false, true);
    ASSERT_EQ(file.GetSlotCount(), static_cast<int>(model.size()));
    // No slot may be free here, or the count of unlinked slots below would no longer single out
    // the root.
    EXPECT_EQ(file.GetLiveCount(), file.GetSlotCount());
    const int height = CheckSubtree(file, file.GetRoot(), 0);
    EXPECT_EQ(height, file.GetHeight(file.GetRoot()));
    EXPECT_TRUE(file.Verify());

    // The header's root is the one slot no other slot links to.
    std::vector<bool> isChild(static_cast<size_t>(file.GetSlotCount()));
    std::vector<TreeNode> nodes;
    for (int first = 0; first < file.GetSlotCount(); first += 256) {
        // The last range may reach past the final slot, so the loop goes by the size of nodes, not
        // by 256.
        file.ReadNodeRange(first, 256, nodes);
        for (const TreeNode& node : nodes) {
            for (const int32_t child : {node.left, node.right})
                if (child != -1) isChild[static_cast<size_t>(child)] = true;
        }
    }
    EXPECT_EQ(std::count(isChild.begin(), isChild.end(), false), 1);
    EXPECT_FALSE(isChild[static_cast<size_t>(file.GetRoot())]);

    std::vector<int32_t> order;
    file.CollectInOrder(order);
    // Has to stop the test on a mismatch, since the loop below advances expected once per slot and
    // could run past the end of the map.
    ASSERT_EQ(order.size(), model.size());
    auto expected = model.begin();
    for (const int32_t slot : order) {
        const PlayerRecord record = file.ReadRecordAt(slot);
        EXPECT_EQ(record.m_last, expected->first);
        EXPECT_EQ(record.m_games, expected->second);
        ++expected;
    }
}

// The root moves twice: C makes it B, and F makes it D. G then only rotates E, F, G below it,
// leaving a full tree of height 3.
TEST(TreeRecordFile, AscendingKeysRotateAndRootFollows)
{
    CMemFile stream;
    CPlayerFile file;
    file.OpenStream(stream, true, L"test.krp");
    const char* keys[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (const char* key : keys)
        file.AddGame(Player(key));
    EXPECT_EQ(file.ReadRecordAt(file.GetRoot()).m_last, "D");
    EXPECT_EQ(CheckSubtree(file, file.GetRoot(), 0), 3);
    // The header on disk names the same root.
    CPlayerFile reread;
    // The first object is still open on this stream, so the header must already have been written
    // during AddGame.
    reread.OpenStream(stream, false, L"test.krp");
    EXPECT_EQ(reread.GetRoot(), file.GetRoot());
    std::vector<TreeNode> nodes;
    EXPECT_EQ(reread.ReadNodeRange(reread.GetSlotCount(), 10, nodes), 0);
}

TEST(TreeRecordFile, FreeListHeadIsReused)
{
    // Slots 0-2 form the tree B(A, C); 3 and 4 are free, chained 3 -> 4.
    CMemFile stream(TreeBytes(true, 5, 1, 3, 3,
                              {{-1, -1, 0, "A"}, {0, 2, 0, "B"}, {-1, -1, 0, "C"}, {99, 4, 0, ""}, {-1, -1, 0, ""}}));
    CPlayerFile file;
    file.OpenStream(stream, false, L"test.krp");
    // Taking slot 3 moves the free head to its right link, 4; the 99 in its left link must not
    // matter. Once the list is empty, F is appended as slot 5.
    EXPECT_EQ(file.AddGame(Player("D")), 3);
    EXPECT_EQ(file.GetFreeHead(), 4);
    EXPECT_EQ(file.GetSlotCount(), 5);
    EXPECT_EQ(file.AddGame(Player("E")), 4);
    EXPECT_EQ(file.GetFreeHead(), -1);
    EXPECT_EQ(file.AddGame(Player("F")), 5);
    EXPECT_EQ(file.GetSlotCount(), 6);
    std::vector<int32_t> order;
    file.CollectInOrder(order);
    // Keys A to F sit in slots 0 to 5, so key order equals slot order. Rebalancing changes links
    // and leaves records in their slots.
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST(TreeRecordFile, HeaderForms)
{
    // Short form, live count 0: the tree is empty whatever the root says.
    CMemFile empty(TreeBytes(true, 0, 5, -1, 0, {}));
    CPlayerFile file;
    // Root 5 lies outside a file of no slots, yet this must open, because the zero live count is
    // what decides.
    file.OpenStream(empty, false, L"test.krp");
    EXPECT_EQ(file.GetRoot(), -1);
    std::vector<int32_t> order;
    file.CollectInOrder(order);
    EXPECT_TRUE(order.empty());

    // Long form: the live count is the slots off the free list, so the tree
    // stays reachable; in-order lists free slots after the tree.
    CMemFile longForm(TreeBytes(false, 3, 1, 2, 0, {{-1, -1, 0, "A"}, {0, -1, -1, "B"}, {-1, -1, 0, ""}}));
    CPlayerFile longFile;
    longFile.OpenStream(longForm, false, L"test.krp");
    EXPECT_EQ(longFile.GetRoot(), 1);
    // Three slots less the one on the free list, slot 2.
    EXPECT_EQ(longFile.GetLiveCount(), 2);
    longFile.CollectInOrder(order);
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(longFile.AddGame(Player("C")), 2);
    EXPECT_EQ(longFile.ReadRecordAt(longFile.GetRoot()).m_last, "B");
    EXPECT_EQ(CheckSubtree(longFile, longFile.GetRoot(), 0), 2);

    // An empty file is an empty tree.
    CMemFile nothing;
    CPlayerFile fresh;
    // Zero bytes count as a new file, whereas a header cut off after six bytes is damage.
    fresh.OpenStream(nothing, false, L"test.krp");
    EXPECT_EQ(fresh.GetDataLength(), PlayerRecord::kDataLength);
    EXPECT_EQ(fresh.AddGame(Player("A")), 0);
}

TEST(TreeRecordFile, WriteNodeCutsAndPads)
{
    CMemFile sized(TreeBytes(true, 1, 0, -1, 1, {{-1, -1, 0, "X"}}, 4));
    // Uses the base class because CPlayerFile refuses a data length below its record's.
    CTreeRecordFile tree;
    tree.OpenStream(sized, false, L"test.krp");
    TreeNode node;
    node.data = {1, 2, 3, 4, 5, 6};
    tree.WriteNode(0, node);
    tree.ReadNode(0, node);
    EXPECT_EQ(node.data, (std::vector<uint8_t>{1, 2, 3, 4}));
    node.data = {9};
    tree.WriteNode(0, node);
    tree.ReadNode(0, node);
    EXPECT_EQ(node.data, (std::vector<uint8_t>{9, 0, 0, 0}));
    // 28 header bytes plus one slot of 9 + 4, so neither the long nor the short write changed the
    // file's size.
    EXPECT_EQ(sized.GetLength(), 28u + 13u);
}

TEST(TreeRecordFile, DamagedFilesGiveAClearError)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<unsigned char> truncated = TreeBytes(true, 2, 0, -1, 2, {{-1, 1, 1, "A"}, {-1, -1, 0, "B"}});
    // A short-form slot is 9 + 58 = 67 bytes, so only 7 bytes of the second one remain.
    truncated.resize(truncated.size() - 60);
    const Case atOpen[] = {
        {"root beyond the slots", TreeBytes(true, 1, 1, -1, 1, {{-1, -1, 0, "A"}})},
        {"free head beyond the slots", TreeBytes(true, 2, 0, 4, 1, {{-1, -1, 0, "A"}, {-1, -1, 0, ""}})},
        {"root below -1", TreeBytes(true, 1, -2, -1, 1, {{-1, -1, 0, "A"}})},
        {"more slots than the file holds", TreeBytes(true, 1000, 0, -1, 1, {{-1, -1, 0, "A"}})},
        {"truncated node", truncated},
        {"data length below the record", TreeBytes(true, 1, 0, -1, 1, {{-1, -1, 0, "A"}}, 20)},
        {"absurd data length", TreeBytes(true, 0, -1, -1, 0, {}, 1 << 30)},
        {"live count above the slots", TreeBytes(true, 1, 0, -1, 5, {{-1, -1, 0, "A"}})},
        {"long-form free list cycle", TreeBytes(false, 2, -1, 0, 0, {{-1, 1, 0, ""}, {-1, 0, 0, ""}})},
        {"header cut short", {1, 0, 0, 0, 0, 0}},
    };
    // All of these must fail in OpenStream itself. The long-form cycle shows up there because the
    // live count comes from the free list.
    for (const Case& c : atOpen) {
        SCOPED_TRACE(c.name);
        CMemFile stream(c.bytes);
        CPlayerFile file;
        ExpectDamaged([&] { file.OpenStream(stream, false, L"test.krp"); }, L"test.krp");
    }

    // Damage met while walking.
    const Case walks[] = {
        {"cycle", TreeBytes(true, 2, 0, -1, 2, {{1, -1, -1, "M"}, {0, -1, 0, "N"}})},
        {"link outside the slots", TreeBytes(true, 2, 0, -1, 2, {{1, -1, -1, "M"}, {7, -1, 0, "L"}})},
        {"shared child", TreeBytes(true, 2, 0, -1, 2, {{1, 1, 0, "M"}, {-1, -1, 0, "A"}})},
    };
    // Headers and sizes agree in these files, so opening succeeds and only following the links
    // reveals the damage.
    for (const Case& c : walks) {
        SCOPED_TRACE(c.name);
        CMemFile stream(c.bytes);
        CPlayerFile file;
        file.OpenStream(stream, false, L"test.krp");
        std::vector<int32_t> order;
        ExpectDamaged([&] { file.CollectInOrder(order); }, L"test.krp");
        ExpectDamaged([&] { file.GetHeight(file.GetRoot()); }, L"test.krp");
    }
    // The shared child is left out: an insert follows one path and meets slot 1 just once. Adding
    // "A" goes left each time, so it runs into the cycle or the link to slot 7.
    for (const Case& c : {walks[0], walks[1]}) {
        SCOPED_TRACE(c.name);
        CMemFile stream(c.bytes);
        CPlayerFile file;
        file.OpenStream(stream, false, L"test.krp");
        ExpectDamaged([&] { file.AddGame(Player("A")); }, L"test.krp");
    }

    // A free list that leads back into the tree: its slot would be handed
    // out twice.
    CMemFile stream(TreeBytes(true, 2, 0, 1, 1, {{-1, -1, 0, "A"}, {-1, 0, 0, ""}}));
    CPlayerFile file;
    file.OpenStream(stream, false, L"test.krp");
    // Slot 1 really is free, so this insert works, but it makes slot 0 the next free head. That
    // slot holds "A", and the following insert must fail rather than overwrite it.
    EXPECT_EQ(file.AddGame(Player("B")), 1);
    ExpectDamaged([&] { file.AddGame(Player("C")); }, L"test.krp");
}

} // namespace
