#pragma once
// Block files of the cross index and the position index: a 12-byte header
// (block size, reserved, free-list head; machine order), then fixed-size
// blocks. Slot tables ("cit", "rb2") hold 40-byte slots of five (first, last)
// chain pairs; chain files ("cib", "rb1") hold 64-byte blocks of up to 13
// ascending entries (game number + 1) and a link to the next block.
//
// Chain and free-list walks are bounded by the block count, and a link
// outside the file is damage (CFileException, invalidFile), never followed.

#include "databases/native/StreamFileBase.h"

#include <array>
#include <cstdint>
#include <vector>

namespace talvorn {

constexpr uint32_t kSlotBlockSize = 40;
constexpr uint32_t kChainBlockSize = 64;
constexpr int kChainEntries = 13;
constexpr int kSlotPairs = 5;
// A slot pair whose first entry has this bit holds up to two games itself
// (game number + 1 each) instead of naming a chain.
constexpr int32_t kInlineGame = 0x40000000;
// The pair of a position index slot that a key's value addresses.
constexpr int kPositionPairOfValue[kSlotPairs] = {0, 1, 3, 4, 2};

struct SlotPair {
    int32_t first = -1;
    int32_t last = -1;
    bool operator==(const SlotPair&) const = default;
};

struct ChainBlock {
    int32_t next = -1;
    int32_t reserved = 0;
    int32_t count = 0;
    std::array<int32_t, kChainEntries> entries{};
};

class CBlockFile : public CStreamFileBase {
public:
    // inlinePairs: the slot table's pairs may hold games directly.
    explicit CBlockFile(uint32_t blockSize, bool inlinePairs = false)
        : m_blockSize(blockSize), m_inlinePairs(inlinePairs)
    { }

    void Load() override { ReadHeader(); }
    void InitNew() override;
    // Drops every block: an empty file with a fresh header.
    void Clear();

    void ReadHeader();
    void WriteHeader();
    int GetBlockCount();
    uint32_t GetBlockSize() const { return m_blockSize; }
    bool AllowsInlinePairs() const { return m_inlinePairs; }

    void ReadBlock(int block, ChainBlock& out);
    void WriteBlock(int block, const ChainBlock& chain);

    // A slot beyond the end of the file reads as all -1.
    std::array<int32_t, 2 * kSlotPairs> ReadSlot(int slot);
    SlotPair ReadSlotPair(int slot, int kind);
    // Extends the table with empty slots when the slot lies beyond it.
    void WriteSlotPair(int slot, int kind, const SlotPair& pair);

    // numbers ascending and above every number of the chain.
    SlotPair AppendToChain(const SlotPair& pair, const int* numbers, int count);
    // A number already listed changes nothing.
    SlotPair InsertIntoChain(const SlotPair& pair, int number);
    // A number not listed changes nothing; an emptied block goes to the free
    // list.
    SlotPair RemoveFromChain(const SlotPair& pair, int number);
    // Appends the game numbers of a pair: its inline games (when the slot
    // table allows them), or every entry - 1 of its chain in this chain file.
    void CollectPairGames(const SlotPair& pair, bool inlineAllowed, std::vector<int>& out);

    int GetFreeHead() const { return m_freeHead; }

private:
    uint64_t BlockOffset(int block) const
    {
        return 12 + static_cast<uint64_t>(m_blockSize) * static_cast<uint64_t>(block);
    }
    void CheckLink(int32_t block);
    // A block for one new entry: the free-list head, else a new one at the end.
    int TakeFreeBlock();

    uint32_t m_blockSize;
    bool m_inlinePairs;
    int32_t m_freeHead = -1;
};

} // namespace talvorn
