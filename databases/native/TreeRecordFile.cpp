/*
 * Keeps a height-balanced binary search tree (AVL) of fixed-size records in a file, with slot
 * numbers as links and -1 for none. The header holds the slot count, root and free list head, and
 * its form mark picks one of two layouts that differ in header and link size. To insert, FindPath
 * records the slots from the root down, AllocateNode stores the record, and LinkNewNode hangs it
 * under the last slot of that path and rebalances upwards through Retrace. The header must have
 * been read or started first, since offsets and link checks depend on it. Links that make no sense
 * end in ThrowDamaged.
 */
#include "databases/native/TreeRecordFile.h"

#include "core/util/BinaryStream.h"
#include "platform/Exception.h"

#include <algorithm>
#include <cstring>

namespace talvorn {

namespace {

// Little-endian, whatever the machine. Each byte is widened before its shift because a byte of
// 0x80 or more shifted by 24 would overflow an int. Bytes 2C 01 00 00 give 300; FF FF FF FF, cast
// to int32_t by the callers, gives the link -1.
uint32_t GetU32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void PutU32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

uint64_t CTreeRecordFile::GetHeaderSize() const
{
    // The short form may carry extra bytes between its header and slot 0. The sum is taken in 64
    // bits so that a huge extra length read from the file can't wrap round and pass the length
    // check in ReadHeader.
    return IsShortForm() ? kShortHeaderSize + static_cast<uint64_t>(m_extraLength) : kLongHeaderSize;
}

uint64_t CTreeRecordFile::SlotOffset(int slot) const
{
    return GetHeaderSize() + static_cast<uint64_t>(slot) * GetRecordSize();
}

// Rejects -1 as well, so callers that walk links must test for the end of the chain before coming
// here.
void CTreeRecordFile::CheckSlot(int slot) const
{
    if (slot < 0 || slot >= m_slotCount) ThrowDamaged(L"a name record link points outside the slots");
}

// Writes a header and no slots; the first AllocateNode then appends slot 0. The fields are set
// before WriteHeader because the form mark decides how many bytes it writes.
void CTreeRecordFile::StartFreshFile(int32_t dataLength)
{
    m_slotCount = 0;
    m_root = -1;
    m_formMark = kShortFormMark;
    m_dataLength = dataLength;
    m_freeHead = -1;
    m_liveCount = 0;
    m_extraLength = 0;
    WriteHeader();
}

// Loads the header and settles the counts before any slot is read. The steps depend on each other:
// the form mark decides whether more header bytes follow, the extra length and record length give
// the slot offsets, and the slot count must be final before links are judged or the free list is
// walked.
void CTreeRecordFile::ReadHeader()
{
    CFile& stream = Stream();
    const uint64_t fileLength = stream.GetLength();
    stream.SeekToBegin();
    uint8_t bytes[kShortHeaderSize] = {};
    const size_t got = ReadExact(stream, bytes, kLongHeaderSize);
    const uint32_t slotCount = GetU32(bytes);
    m_root = static_cast<int32_t>(GetU32(bytes + 4));
    m_formMark = GetU32(bytes + 8);
    m_dataLength = static_cast<int32_t>(GetU32(bytes + 12));
    m_freeHead = static_cast<int32_t>(GetU32(bytes + 16));
    uint32_t liveCount = 0;
    if (IsShortForm()) {
        ReadExact(stream, bytes + kLongHeaderSize, kShortHeaderSize - kLongHeaderSize);
        liveCount = GetU32(bytes + 20);
        m_extraLength = GetU32(bytes + 24);
    } else {
        m_extraLength = 0;
    }
    // Nothing is written here; the file gets its header with the first WriteHeader.
    if (got == 0 && fileLength == 0) {
        // An empty file holds an empty tree of the kind's records.
        m_formMark = kShortFormMark;
        m_slotCount = 0;
        m_root = m_freeHead = -1;
        m_liveCount = 0;
        m_dataLength = m_requiredDataLength;
        return;
    }
    // The slot count is checked while still unsigned: above INT32_MAX it would turn negative as an
    // int and upset each later range check.
    if (m_dataLength < m_requiredDataLength || m_dataLength > kMaxDataLength || slotCount > INT32_MAX)
        ThrowDamaged(L"the name file header has a wrong record length or slot count");
    m_slotCount = static_cast<int32_t>(slotCount);
    bool cut = false;
    if (GetHeaderSize() + static_cast<uint64_t>(m_slotCount) * GetRecordSize() > fileLength) {
        if (!m_acceptCut || fileLength < GetHeaderSize()) ThrowDamaged(L"the name file is shorter than its slot count");
        // Keeps the whole records that are there. With 100 bytes after the header and records of
        // 40 bytes, two slots remain and the last 20 bytes are ignored.
        m_slotCount = static_cast<int32_t>((fileLength - GetHeaderSize()) / GetRecordSize());
        cut = true;
    }
    // The header still describes the longer file, so its live count is capped and a root or free
    // list head in the lost part is dropped. Records left without a root are not reachable by
    // FindPath until RebuildTree links them again.
    if (cut) {
        liveCount = std::min<uint32_t>(liveCount, static_cast<uint32_t>(m_slotCount));
        if (!IsLink(m_root)) m_root = -1;
        if (!IsLink(m_freeHead)) m_freeHead = -1;
    }
    if (IsShortForm()) {
        if (liveCount > static_cast<uint32_t>(m_slotCount))
            ThrowDamaged(L"the name file counts more live records than slots");
        m_liveCount = static_cast<int32_t>(liveCount);
    } else {
        // The long form stores no live count: every slot not on the free list.
        if (!IsLink(m_freeHead)) ThrowDamaged(L"the free list starts outside the slots");
        m_liveCount = m_slotCount - CountFreeSlots();
    }
    // With no live record the stored root means nothing, and with all slots live neither does the
    // free list head. Both are cleared before the range check, so a stale value there doesn't
    // condemn the file.
    if (m_liveCount == 0) m_root = -1;
    if (m_liveCount == m_slotCount) m_freeHead = -1;
    if (!IsLink(m_root) || !IsLink(m_freeHead)) ThrowDamaged(L"the tree root or free list lies outside the slots");
}

// A list without repeats has at most m_slotCount entries, so one step more proves a cycle: with 5
// slots, the sixth throws.
int CTreeRecordFile::CountFreeSlots()
{
    int count = 0;
    for (int slot = m_freeHead; slot != -1; slot = ReadFreeLink(slot)) {
        if (++count > m_slotCount) ThrowDamaged(L"the free list runs in a cycle");
    }
    return count;
}

int32_t CTreeRecordFile::ReadFreeLink(int slot)
{
    // Only the right link of a free slot means anything.
    CheckSlot(slot);
    // The right link sits at bytes 4 to 7 in both forms, so 8 bytes are enough. ReadNodeLinks
    // would not do here, as it also checks the left link and the balance.
    uint8_t bytes[8];
    CFile& stream = Stream();
    stream.Seek(static_cast<int64_t>(SlotOffset(slot)), SeekFrom::Begin);
    if (ReadExact(stream, bytes, sizeof bytes) != sizeof bytes) ThrowDamaged(L"a name record is cut short");
    const auto next = static_cast<int32_t>(GetU32(bytes + 4));
    if (!IsLink(next)) ThrowDamaged(L"the free list links outside the slots");
    return next;
}

// Overwrites the fixed header fields in place. The extra bytes of the short form are left
// untouched, and the long form has no room for the live count, which ReadHeader works out again.
void CTreeRecordFile::WriteHeader()
{
    uint8_t bytes[kShortHeaderSize];
    PutU32(bytes, static_cast<uint32_t>(m_slotCount));
    PutU32(bytes + 4, static_cast<uint32_t>(m_root));
    PutU32(bytes + 8, m_formMark);
    PutU32(bytes + 12, static_cast<uint32_t>(m_dataLength));
    PutU32(bytes + 16, static_cast<uint32_t>(m_freeHead));
    PutU32(bytes + 20, static_cast<uint32_t>(m_liveCount));
    PutU32(bytes + 24, m_extraLength);
    CFile& stream = Stream();
    stream.SeekToBegin();
    stream.Write(bytes, IsShortForm() ? kShortHeaderSize : kLongHeaderSize);
}

// Reads the links and, if asked, the data that follows them. Without data, node.data comes back
// empty, so such a node must go back through WriteNodeLinks: WriteNode would fill the record's
// data with zeros.
void CTreeRecordFile::ReadSlot(int slot, TreeNode& node, bool withData)
{
    CheckSlot(slot);
    const size_t linkBytes = IsShortForm() ? 9 : 12;
    uint8_t links[12];
    CFile& stream = Stream();
    stream.Seek(static_cast<int64_t>(SlotOffset(slot)), SeekFrom::Begin);
    if (ReadExact(stream, links, linkBytes) != linkBytes) ThrowDamaged(L"a name record is cut short");
    node.data.resize(withData ? static_cast<size_t>(m_dataLength) : 0);
    if (withData && ReadExact(stream, node.data.data(), node.data.size()) != node.data.size())
        ThrowDamaged(L"a name record is cut short");
    node.left = static_cast<int32_t>(GetU32(links));
    node.right = static_cast<int32_t>(GetU32(links + 4));
    // The short form keeps the balance in one signed byte, so 0xFF must become -1 and not 255.
    node.balance = IsShortForm() ? static_cast<int8_t>(links[8]) : static_cast<int32_t>(GetU32(links + 8));
    // A balance beyond +-2 never comes from this tree (and could overflow when stepped).
    if (node.balance < -2 || node.balance > 2) ThrowDamaged(L"a name record has an impossible tree balance");
    if (!IsLink(node.left) || !IsLink(node.right)) ThrowDamaged(L"a name record links outside the slots");
}

void CTreeRecordFile::ReadNode(int slot, TreeNode& node) { ReadSlot(slot, node, true); }

void CTreeRecordFile::ReadNodeLinks(int slot, TreeNode& node) { ReadSlot(slot, node, false); }

// Builds the record in a buffer kept between calls and writes it in one go. Without data, the
// write stops after the links and leaves the stored data alone.
void CTreeRecordFile::WriteSlot(int slot, const TreeNode& node, bool withData)
{
    std::vector<uint8_t>& bytes = m_slotBytes;
    bytes.assign(12, 0);
    PutU32(bytes.data(), static_cast<uint32_t>(node.left));
    PutU32(bytes.data() + 4, static_cast<uint32_t>(node.right));
    if (IsShortForm()) {
        bytes[8] = static_cast<uint8_t>(node.balance);
        bytes.resize(9);
    } else {
        PutU32(bytes.data() + 8, static_cast<uint32_t>(node.balance));
    }
    if (withData) {
        const size_t length = static_cast<size_t>(m_dataLength);
        // Data of the wrong length is cut or filled up with zeros so that the next slot is never
        // overwritten. With a data length of 30 and 20 bytes given, 20 are kept and 10 zeros
        // follow.
        const size_t kept = std::min(length, node.data.size());
        bytes.insert(bytes.end(), node.data.begin(), node.data.begin() + static_cast<std::ptrdiff_t>(kept));
        bytes.resize(bytes.size() + length - kept, 0);
    }
    CFile& stream = Stream();
    stream.Seek(static_cast<int64_t>(SlotOffset(slot)), SeekFrom::Begin);
    stream.Write(bytes.data(), bytes.size());
}

void CTreeRecordFile::WriteNode(int slot, const TreeNode& node) { WriteSlot(slot, node, true); }

void CTreeRecordFile::WriteNodeLinks(int slot, const TreeNode& node) { WriteSlot(slot, node, false); }

// Takes the head of the free list, or else adds a slot at the end. The record is not in the tree
// yet: its slot must still be passed to LinkNewNode.
int CTreeRecordFile::AllocateNode(const TreeNode& node)
{
    int slot;
    if (m_freeHead != -1) {
        // Every slot already live, yet the free list offers one: it would be
        // handed out twice.
        if (m_liveCount >= m_slotCount) ThrowDamaged(L"the free list offers a slot although every slot is in use");
        slot = m_freeHead;
        // The next free slot has to be read now, because WriteNode below overwrites the link that
        // names it.
        m_freeHead = ReadFreeLink(slot);
    } else {
        if (m_slotCount == INT32_MAX) ThrowDamaged(L"the name file has no room for another slot");
        slot = m_slotCount++;
    }
    ++m_liveCount;
    WriteNode(slot, node);
    WriteHeader();
    return slot;
}

// Reads neighbouring slots with one seek, free ones included. Fewer than asked may come back: the
// range stops at the last slot, and a record cut short by the end of the file is dropped. Unlike
// ReadSlot it checks neither links nor balances, so a caller must not follow them unchecked.
int CTreeRecordFile::ReadNodeRange(int first, int maximum, std::vector<TreeNode>& nodes)
{
    nodes.clear();
    if (first < 0 || first >= m_slotCount || maximum <= 0) return 0;
    const int wanted = std::min(maximum, m_slotCount - first);
    const size_t recordSize = GetRecordSize();
    std::vector<uint8_t> buffer(static_cast<size_t>(wanted) * recordSize);
    CFile& stream = Stream();
    stream.Seek(static_cast<int64_t>(SlotOffset(first)), SeekFrom::Begin);
    buffer.resize(ReadExact(stream, buffer.data(), buffer.size()));
    const size_t count = buffer.size() / recordSize;
    const size_t linkBytes = IsShortForm() ? 9 : 12;
    nodes.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* record = buffer.data() + i * recordSize;
        TreeNode& node = nodes[i];
        node.left = static_cast<int32_t>(GetU32(record));
        node.right = static_cast<int32_t>(GetU32(record + 4));
        node.balance = IsShortForm() ? static_cast<int8_t>(record[8]) : static_cast<int32_t>(GetU32(record + 8));
        node.data.assign(record + linkBytes, record + recordSize);
    }
    return static_cast<int>(count);
}

// Lists the slots in tree order, then those the tree doesn't reach, free ones among them, so each
// slot appears exactly once. The explicit stack keeps a badly unbalanced tree from exhausting the
// call stack.
void CTreeRecordFile::CollectInOrder(std::vector<int32_t>& slots)
{
    slots.clear();
    std::vector<bool> visited(static_cast<size_t>(m_slotCount), false);
    std::vector<std::pair<int32_t, int32_t>> stack; // slot and its right child
    TreeNode node;
    // Descends the left spine of a subtree, stacking every node on the way.
    const auto descend = [&](int32_t slot) {
        while (slot != -1) {
            CheckSlot(slot);
            if (visited[static_cast<size_t>(slot)])
                ThrowDamaged(L"the name tree reaches a record twice"); // a slot reached twice: not a tree
            visited[static_cast<size_t>(slot)] = true;
            ReadNodeLinks(slot, node);
            stack.emplace_back(slot, node.right);
            slot = node.left;
        }
    };
    descend(m_root);
    while (!stack.empty()) {
        const auto [slot, right] = stack.back();
        stack.pop_back();
        slots.push_back(slot);
        descend(right);
    }
    for (int32_t slot = 0; slot < m_slotCount; ++slot) {
        if (!visited[static_cast<size_t>(slot)]) slots.push_back(slot);
    }
}

// Walks the subtree in post-order with its own stack. Stage 0 goes left, stage 1 stores the left
// height and goes right, stage 2 combines the two; returned carries the height of the child just
// finished. A leaf gets 0 from both sides and returns 1.
int CTreeRecordFile::GetHeight(int slot)
{
    if (slot == -1) return 0;
    struct Frame {
        int32_t slot;
        int32_t left;
        int32_t right;
        int stage;
        int leftHeight;
    };
    std::vector<bool> visited(static_cast<size_t>(m_slotCount), false);
    std::vector<Frame> stack;
    TreeNode node;
    const auto enter = [&](int32_t at) {
        CheckSlot(at);
        if (visited[static_cast<size_t>(at)]) ThrowDamaged(L"the name tree reaches a record twice");
        visited[static_cast<size_t>(at)] = true;
        ReadNodeLinks(at, node);
        stack.push_back({at, node.left, node.right, 0, 0});
    };
    enter(slot);
    int returned = 0;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.stage == 0) {
            frame.stage = 1;
            if (frame.left != -1) {
                // Pushing may move the stack's storage and leave frame dangling, so the loop must
                // restart right after it.
                enter(frame.left);
                continue;
            }
            returned = 0;
        }
        Frame& current = stack.back();
        if (current.stage == 1) {
            current.leftHeight = returned;
            current.stage = 2;
            if (current.right != -1) {
                enter(current.right);
                continue;
            }
            returned = 0;
        }
        returned = 1 + std::max(stack.back().leftHeight, returned);
        stack.pop_back();
    }
    return returned;
}

// The height itself is not used: the walk reads the links of each record reachable from the root
// and throws on damage, so the result is true or an exception. Key order, stored balances against
// real heights, and unreached slots are not compared.
bool CTreeRecordFile::Verify()
{
    GetHeight(m_root);
    return true;
}

// Returns 0 with the match last in path and its record in m_scratch. Otherwise it returns the last
// comparison, and path ends at the slot whose child on that side is missing, which is what
// LinkNewNode needs. A negative comparison goes left. An empty tree gives 1 and an empty path.
int CTreeRecordFile::FindPath(const NodeComparator& compare, std::vector<int32_t>& path)
{
    path.clear();
    int slot = m_root;
    if (slot == -1) return 1;
    for (;;) {
        if (static_cast<int64_t>(path.size()) >= m_slotCount)
            ThrowDamaged(L"the name tree runs in a cycle"); // longer than the slots: a cycle
        path.push_back(slot);
        ReadNode(slot, m_scratch);
        const int result = compare(m_scratch);
        if (result == 0) return 0;
        const int32_t next = result < 0 ? m_scratch.left : m_scratch.right;
        if (next == -1) return result;
        slot = next;
    }
}

// Expects the path and nonzero result of FindPath, with no change to the tree in between, since
// the link on that side is overwritten without a look. The path is used up by Retrace.
void CTreeRecordFile::LinkNewNode(std::vector<int32_t>& path, int lastComparison, int slot)
{
    if (path.empty()) {
        m_root = slot;
        WriteHeader();
        return;
    }
    const int32_t parent = path.back();
    TreeNode node;
    ReadNodeLinks(parent, node);
    const bool wasBalanced = node.balance == 0;
    if (lastComparison <= 0) {
        node.left = slot;
        --node.balance;
    } else {
        node.right = slot;
        ++node.balance;
    }
    WriteNodeLinks(parent, node);
    // A parent that was balanced had no child at all, so its subtree is now one level higher.
    // Otherwise the new node fills the empty side and the height stays.
    Retrace(path, wasBalanced ? 1 : 0);
}

// Builds the tree anew from the live records, all held in memory, without trusting the old links.
// Records keep their slots, so slot numbers held elsewhere stay valid, and the free list is left
// as it is. The comparison receives slot numbers, not data, so the caller must be able to find the
// keys by slot, for instance from what refresh was given.
void CTreeRecordFile::RebuildTree(const std::function<void(int32_t slot, std::vector<uint8_t>& data)>& refresh,
                                  const std::function<bool(int32_t, int32_t)>& less)
{
    std::vector<bool> free(static_cast<size_t>(m_slotCount), false);
    int steps = 0;
    for (int32_t slot = m_freeHead; slot != -1; slot = ReadFreeLink(slot)) {
        CheckSlot(slot);
        if (free[static_cast<size_t>(slot)] || ++steps > m_slotCount) ThrowDamaged(L"the free list runs in a cycle");
        free[static_cast<size_t>(slot)] = true;
    }
    std::vector<TreeNode> nodes;
    nodes.reserve(static_cast<size_t>(m_slotCount));
    std::vector<TreeNode> batch;
    while (static_cast<int>(nodes.size()) < m_slotCount) {
        // A result of 0 means the file ends before its slot count; without the throw this loop
        // would never finish.
        if (ReadNodeRange(static_cast<int>(nodes.size()), 4096, batch) == 0)
            ThrowDamaged(L"a name record is cut short");
        for (TreeNode& node : batch)
            nodes.push_back(std::move(node));
    }
    std::vector<int32_t> live;
    for (int32_t slot = 0; slot < m_slotCount; ++slot) {
        if (free[static_cast<size_t>(slot)]) continue;
        refresh(slot, nodes[static_cast<size_t>(slot)].data);
        live.push_back(slot);
    }
    // Records that compare equal stay in ascending slot order.
    std::stable_sort(live.begin(), live.end(), less);
    // The middle of each range is its subtree's root; returns the height.
    const std::function<int(size_t, size_t, int32_t&)> link = [&](size_t begin, size_t end, int32_t& root) {
        if (begin == end) {
            root = -1;
            return 0;
        }
        // The halves differ by at most one record, which keeps each balance within one. With four
        // records the middle is index 2: two on the left (height 2), one on the right (height 1),
        // balance -1.
        const size_t middle = begin + (end - begin) / 2;
        root = live[middle];
        TreeNode& node = nodes[static_cast<size_t>(root)];
        const int left = link(begin, middle, node.left);
        const int right = link(middle + 1, end, node.right);
        node.balance = right - left;
        return 1 + std::max(left, right);
    };
    link(0, live.size(), m_root);
    for (const int32_t slot : live)
        WriteNode(slot, nodes[static_cast<size_t>(slot)]);
    m_liveCount = static_cast<int32_t>(live.size());
    WriteHeader();
}

// Climbs from the changed node to the root. oldRoot is the subtree root the parent still links to,
// newRoot the one it should link to, grown the levels gained. Ascending keys in slots 0, 1, 2 show
// it: slot 2 goes under 1, slot 0 reaches balance 2, a rotation makes 1 the subtree root, and
// m_root changes from 0 to 1.
int CTreeRecordFile::Retrace(std::vector<int32_t>& path, int grown)
{
    if (path.empty()) return -1;
    int32_t oldRoot = path.back();
    int32_t newRoot = oldRoot;
    path.pop_back();
    TreeNode node;
    // The climb goes on while the height change is unsettled or a rotation has left the parent
    // pointing at the old subtree root. After a rotation one more round is thus needed even though
    // grown is 0.
    while (!path.empty() && !(oldRoot == newRoot && grown == 0)) {
        const int32_t q = path.back();
        path.pop_back();
        ReadNodeLinks(q, node);
        if (node.left == oldRoot) {
            node.left = newRoot;
            node.balance -= grown;
        } else if (node.right == oldRoot) {
            node.right = newRoot;
            node.balance += grown;
        }
        // This may store a balance of 2 or -2 for a moment. Rebalance reads the node again from
        // the file, so the new links must be there first, and ReadSlot has to accept those two
        // values.
        WriteNodeLinks(q, node);
        if (node.balance == 2 || node.balance == -2) {
            int change = 0;
            newRoot = Rebalance(q, node.balance == 2 ? 0 : 1, &change);
            grown = std::max(0, grown + change);
        } else {
            newRoot = q;
            // A balance that returns to 0 means the lower side has caught up, so the height is
            // unchanged and ancestors need no new balance.
            if (node.balance == 0) grown = 0;
        }
        oldRoot = q;
    }
    // A rotation at the top has no parent to relink, so the header takes the new root instead.
    if (m_root == oldRoot && oldRoot != newRoot) {
        m_root = newRoot;
        WriteHeader();
    }
    return newRoot;
}

// Direction 0 means the right side is too high, 1 the left. If the child c on the high side leans
// the other way, its inner subtree is the high one; a single rotation would just move that across,
// so it takes a double one. Returns the subtree's new root, which the caller must link in.
int CTreeRecordFile::Rebalance(int a, int direction, int* heightChange)
{
    *heightChange = 0;
    TreeNode node;
    ReadNodeLinks(a, node);
    const int32_t c = direction == 0 ? node.right : node.left;
    if (c == -1) return a;
    ReadNodeLinks(c, node);
    const bool leansOtherWay = direction == 0 ? node.balance == -1 : node.balance == 1;
    return leansOtherWay ? RotateDouble(a, direction, heightChange) : RotateSingle(a, direction, heightChange);
}

int CTreeRecordFile::RotateSingle(int a, int direction, int* heightChange)
{
    *heightChange = 0;
    TreeNode nodeA;
    ReadNodeLinks(a, nodeA);
    const int32_t c = direction == 0 ? nodeA.right : nodeA.left;
    if (c == -1) return a;
    TreeNode nodeC;
    ReadNodeLinks(c, nodeC);
    if (direction == 0) {
        nodeA.right = nodeC.left;
        nodeC.left = a;
    } else {
        nodeA.left = nodeC.right;
        nodeC.right = a;
    }
    // Both balances become 0 because c leant the same way as a: a loses the high side, and c gains
    // a level on its low side.
    nodeA.balance = 0;
    nodeC.balance = 0;
    WriteNodeLinks(a, nodeA);
    WriteNodeLinks(c, nodeC);
    *heightChange = -1;
    return c;
}

// Lifts the inner grandchild g above both a and c and shares its two subtrees between them. If c
// or g is missing, nothing is written and a stays the root.
int CTreeRecordFile::RotateDouble(int a, int direction, int* heightChange)
{
    *heightChange = 0;
    TreeNode nodeA;
    ReadNodeLinks(a, nodeA);
    const int32_t c = direction == 0 ? nodeA.right : nodeA.left;
    if (c == -1) return a;
    TreeNode nodeC;
    ReadNodeLinks(c, nodeC);
    const int32_t g = direction == 0 ? nodeC.left : nodeC.right;
    if (g == -1) return a;
    TreeNode nodeG;
    ReadNodeLinks(g, nodeG);
    const int32_t b = nodeG.balance;
    if (direction == 0) {
        nodeA.right = nodeG.left;
        nodeC.left = nodeG.right;
        nodeG.left = a;
        nodeG.right = c;
        // The node that receives the lower subtree of g ends up leaning away from it. For b = 1
        // the left subtree of g is the lower one and goes to a, giving a -1 and c 0; for b = -1 c
        // receives the lower one and gets 1. The other direction mirrors this.
        nodeA.balance = b == 1 ? -1 : 0;
        nodeC.balance = b == -1 ? 1 : 0;
    } else {
        nodeA.left = nodeG.right;
        nodeC.right = nodeG.left;
        nodeG.right = a;
        nodeG.left = c;
        nodeA.balance = b == -1 ? 1 : 0;
        nodeC.balance = b == 1 ? -1 : 0;
    }
    nodeG.balance = 0;
    WriteNodeLinks(a, nodeA);
    WriteNodeLinks(c, nodeC);
    WriteNodeLinks(g, nodeG);
    *heightChange = -1;
    return g;
}

} // namespace talvorn
