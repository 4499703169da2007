#pragma once
// A file of fixed-length records kept as a height-balanced (AVL) search tree
// on disk, with a free list of unused slots chained through their right links.
// Records never move: other files refer to them by slot number. Nothing of the
// tree is cached; each operation reads and writes the nodes it touches, and the
// header is rewritten when a slot is allocated or the root changes.
//
// Header (little-endian): slot count, root, form mark, data length, free-list
// head; the short form (mark 1234567890) adds the live count and the length of
// an extra header area. A node is left, right, balance (1 byte in the short
// form, 4 in the long form), then the data.
//
// Nothing read from the file is trusted: header values that do not fit the
// file, links outside the slots, walks longer than the slot count and nodes cut
// short raise CFileException (invalidFile) naming the file.

#include "databases/native/StreamFileBase.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace talvorn {

struct TreeNode {
    int32_t left = -1;
    int32_t right = -1;
    int32_t balance = 0; // height of the right subtree - height of the left one
    std::vector<uint8_t> data;
};

class CTreeRecordFile : public CStreamFileBase {
public:
    static constexpr uint32_t kShortFormMark = 1234567890;
    static constexpr uint32_t kLongHeaderSize = 20;
    static constexpr uint32_t kShortHeaderSize = 28;
    // No record kind comes near this; a larger data length is damage.
    static constexpr int32_t kMaxDataLength = 1 << 16;

    // Compares the key looked for with a node's record: negative when the key
    // orders first, 0 when equal.
    using NodeComparator = std::function<int(const TreeNode&)>;

    CTreeRecordFile() = default;

    void Load() override { ReadHeader(); }
    void InitNew() override { WriteHeader(); }
    // Computes the height of the tree (walking it checks its links); true.
    virtual bool Verify();
    virtual void Dump() { }

    void ReadHeader();
    void WriteHeader();
    // While an interrupted update's mark stands, which promises that the
    // trees are rebuilt: a header that counts slots the file does not hold
    // (a writer killed between the header and the slots) is read as the
    // whole slots there are, its root and free list outside them dropped.
    // No game names those slots, for the game count is written last.
    void AcceptCutSlots(bool on) { m_acceptCut = on; }

    void ReadNode(int slot, TreeNode& node);
    // Links and balance; the node's data is emptied.
    void ReadNodeLinks(int slot, TreeNode& node);
    // Data longer than the data length is cut, shorter data padded with zeros.
    void WriteNode(int slot, const TreeNode& node);
    void WriteNodeLinks(int slot, const TreeNode& node);
    // Gives the node the free-list head or a new slot; writes it and the header.
    int AllocateNode(const TreeNode& node);
    // Reads up to maximum consecutive slots from first (free slots included) in
    // one read; returns the number of whole records read, 0 at the end.
    int ReadNodeRange(int first, int maximum, std::vector<TreeNode>& nodes);
    // The tree's slots in key order, then every slot outside the tree, ascending.
    void CollectInOrder(std::vector<int32_t>& slots);
    // 0 for -1.
    int GetHeight(int slot);

    // Descends from the root; returns the last comparison, 0 when the key was
    // found (the path's last slot). An empty tree gives an empty path and 1.
    int FindPath(const NodeComparator& compare, std::vector<int32_t>& path);
    // Hangs a newly allocated slot where FindPath ended and restores balance.
    void LinkNewNode(std::vector<int32_t>& path, int lastComparison, int slot);
    // Links every live slot (all but the free list's) anew into a balanced
    // tree: refresh sees (and may change) each one's data first, then less
    // orders the slots. What a writer killed between its node writes left
    // cannot then hide a record. Slots keep their numbers.
    void RebuildTree(const std::function<void(int32_t slot, std::vector<uint8_t>& data)>& refresh,
                     const std::function<bool(int32_t, int32_t)>& less);
    // Walks the path upwards after its last subtree grew by grown; returns the
    // new root of the last subtree visited.
    int Retrace(std::vector<int32_t>& path, int grown);
    // direction 0 rotates left (a is right-heavy), 1 rotates right. Returns the
    // subtree's new root; *heightChange is -1 when a rotation was made, else 0.
    int Rebalance(int a, int direction, int* heightChange);
    int RotateSingle(int a, int direction, int* heightChange);
    int RotateDouble(int a, int direction, int* heightChange);

    int GetSlotCount() const { return m_slotCount; }
    int GetRoot() const { return m_root; }
    bool IsShortForm() const { return m_formMark == kShortFormMark; }
    int GetDataLength() const { return m_dataLength; }
    int GetFreeHead() const { return m_freeHead; }
    int GetLiveCount() const { return m_liveCount; }
    uint32_t GetRecordSize() const { return static_cast<uint32_t>(m_dataLength) + (IsShortForm() ? 9u : 12u); }
    uint64_t GetHeaderSize() const;
    // The file as the data files name it in errors.
    const std::wstring& GetName() const { return m_name; }

protected:
    // The data length a record kind needs; a header with less is damage.
    void SetRequiredDataLength(int32_t length) { m_requiredDataLength = length; }
    // Sets a fresh short-form header of the given data length and writes it.
    void StartFreshFile(int32_t dataLength);

    int32_t m_slotCount = 0;
    int32_t m_root = -1;
    uint32_t m_formMark = kShortFormMark;
    int32_t m_dataLength = 0;
    int32_t m_freeHead = -1;
    int32_t m_liveCount = 0;
    uint32_t m_extraLength = 0;
    TreeNode m_scratch;

private:
    bool IsLink(int32_t slot) const { return slot >= -1 && slot < m_slotCount; }
    uint64_t SlotOffset(int slot) const;
    void CheckSlot(int slot) const;
    // Reads the slot's links and balance, and the data when wanted.
    void ReadSlot(int slot, TreeNode& node, bool withData);
    void WriteSlot(int slot, const TreeNode& node, bool withData);
    int CountFreeSlots();
    int32_t ReadFreeLink(int slot);

    int32_t m_requiredDataLength = 0;
    bool m_acceptCut = false;
    std::wstring m_name;
    std::vector<uint8_t> m_slotBytes; // WriteSlot's bytes, kept to spare an allocation per write
};

} // namespace talvorn
