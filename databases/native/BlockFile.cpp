/*
 * Stores fixed-size blocks behind a 12-byte header and builds two structures from them: slots that
 * hold chain ends, and linked chains of ascending entries. The chain methods take a SlotPair and
 * return the pair that now names the chain without storing it, so the caller must write a changed
 * pair back to its slot. RemoveFromChain puts emptied blocks on the list headed by m_freeHead and
 * InsertIntoChain reuses them, while AppendToChain takes new blocks at the end of the file.
 * ReadHeader or InitNew must run first so that m_freeHead matches the file.
 */
#include "databases/native/BlockFile.h"

#include "core/util/BinaryStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace talvorn {

namespace {

// Blocks per write in AppendToChain: 1024 blocks of 64 bytes make 64 KiB and hold up to 13,312
// numbers.
constexpr int kAppendGroup = 1024;

// Assembles the value from unsigned bytes, so the result does not depend on the machine's byte
// order; four 0xFF bytes give -1, which is why empty slots are filled with 0xFF.
int32_t GetLittle(const uint8_t* bytes)
{
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

void PutLittle(uint8_t* bytes, int32_t value)
{
    const auto raw = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(raw >> (8 * i));
}

void EncodeBlock(const ChainBlock& chain, uint8_t* bytes)
{
    std::memset(bytes, 0, kChainBlockSize);
    PutLittle(bytes, chain.next);
    PutLittle(bytes + 4, chain.reserved);
    PutLittle(bytes + 8, chain.count);
    // The three leading fields take 12 bytes and the 13 entries 52, which fills the 64 bytes
    // exactly.
    for (int i = 0; i < kChainEntries; ++i)
        PutLittle(bytes + 12 + 4 * i, chain.entries[static_cast<size_t>(i)]);
}

} // namespace

void CBlockFile::InitNew()
{
    // Reset before WriteHeader, which stores it: the old head would name a block that the
    // truncation removes.
    m_freeHead = -1;
    Stream().SetLength(0);
    WriteHeader();
}

void CBlockFile::Clear() { InitNew(); }

void CBlockFile::ReadHeader()
{
    CFile& stream = Stream();
    stream.SeekToBegin();
    uint8_t header[12] = {};
    const size_t got = ReadExact(stream, header, sizeof header);
    m_freeHead = -1;
    // An empty file counts as one without blocks or free list, not as damage.
    if (got == 0) return;
    if (got != sizeof header || static_cast<uint32_t>(GetLittle(header)) != m_blockSize)
        ThrowDamaged(L"the block file header has the wrong block size or is cut short");
    m_freeHead = GetLittle(header + 8);
    CheckLink(m_freeHead);
}

void CBlockFile::WriteHeader()
{
    uint8_t header[12];
    PutLittle(header, static_cast<int32_t>(m_blockSize));
    PutLittle(header + 4, -1);
    PutLittle(header + 8, m_freeHead);
    CFile& stream = Stream();
    stream.SeekToBegin();
    stream.Write(header, sizeof header);
}

int CBlockFile::GetBlockCount()
{
    const uint64_t length = Stream().GetLength();
    // A trailing partial block is not counted: 150 bytes with 64-byte blocks give (150 - 12) / 64
    // = 2. The test for 12 keeps the unsigned subtraction from wrapping on a file shorter than its
    // header.
    return length <= 12 ? 0 : static_cast<int>(std::min<uint64_t>((length - 12) / m_blockSize, INT_MAX));
}

void CBlockFile::CheckLink(int32_t block)
{
    // -1 is valid here, as it ends a chain or the free list.
    if (block < -1 || block >= GetBlockCount()) ThrowDamaged(L"a block link points outside the file");
}

void CBlockFile::ReadBlock(int block, ChainBlock& out)
{
    if (block < 0 || block >= GetBlockCount()) ThrowDamaged(L"a chain names a block outside the file");
    uint8_t bytes[kChainBlockSize] = {};
    CFile& stream = Stream();
    stream.Seek(static_cast<int64_t>(BlockOffset(block)), SeekFrom::Begin);
    if (ReadExact(stream, bytes, m_blockSize) != m_blockSize) ThrowDamaged(L"a block is cut short");
    out.next = GetLittle(bytes);
    out.reserved = GetLittle(bytes + 4);
    // Callers use count as an index bound into entries, so a stored value outside 0 to 13 must not
    // get through.
    out.count = std::clamp(GetLittle(bytes + 8), 0, kChainEntries);
    for (int i = 0; i < kChainEntries; ++i)
        out.entries[static_cast<size_t>(i)] = GetLittle(bytes + 12 + 4 * i);
    CheckLink(out.next);
}

// The block may equal GetBlockCount(), in which case the write adds it to the file;
// InsertIntoChain relies on this for a new block.
void CBlockFile::WriteBlock(int block, const ChainBlock& chain)
{
    uint8_t bytes[kChainBlockSize];
    EncodeBlock(chain, bytes);
    CFile& stream = Stream();
    stream.Seek(static_cast<int64_t>(BlockOffset(block)), SeekFrom::Begin);
    stream.Write(bytes, m_blockSize);
}

std::array<int32_t, 2 * kSlotPairs> CBlockFile::ReadSlot(int slot)
{
    std::array<int32_t, 2 * kSlotPairs> values;
    values.fill(-1);
    if (slot < 0 || slot >= GetBlockCount()) return values;
    uint8_t bytes[kSlotBlockSize];
    std::memset(bytes, 0xFF, sizeof bytes);
    CFile& stream = Stream();
    stream.Seek(static_cast<int64_t>(BlockOffset(slot)), SeekFrom::Begin);
    ReadExact(stream, bytes, std::min<size_t>(sizeof bytes, m_blockSize));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = GetLittle(bytes + 4 * i);
    return values;
}

SlotPair CBlockFile::ReadSlotPair(int slot, int kind)
{
    if (kind < 0 || kind >= kSlotPairs) return SlotPair();
    const auto values = ReadSlot(slot);
    return {values[static_cast<size_t>(2 * kind)], values[static_cast<size_t>(2 * kind + 1)]};
}

void CBlockFile::WriteSlotPair(int slot, int kind, const SlotPair& pair)
{
    if (slot < 0 || kind < 0 || kind >= kSlotPairs) return;
    CFile& stream = Stream();
    const int count = GetBlockCount();
    if (slot >= count) {
        // Fills the gap up to and including the slot itself: writing slot 7 of a table with 5
        // slots adds 3 empty ones, so the ReadSlot below finds -1 in the pairs not being set.
        const std::vector<uint8_t> empty(static_cast<size_t>(slot + 1 - count) * m_blockSize, 0xFF);
        stream.Seek(static_cast<int64_t>(BlockOffset(count)), SeekFrom::Begin);
        stream.Write(empty.data(), empty.size());
    }
    auto values = ReadSlot(slot);
    values[static_cast<size_t>(2 * kind)] = pair.first;
    values[static_cast<size_t>(2 * kind + 1)] = pair.last;
    uint8_t bytes[kSlotBlockSize];
    for (size_t i = 0; i < values.size(); ++i)
        PutLittle(bytes + 4 * i, values[i]);
    stream.Seek(static_cast<int64_t>(BlockOffset(slot)), SeekFrom::Begin);
    stream.Write(bytes, sizeof bytes);
}

// Fills the free places of the last block, then puts the rest in new blocks. Nothing is sorted or
// checked for duplicates, so numbers out of order would break the ordered searches of
// InsertIntoChain and RemoveFromChain.
SlotPair CBlockFile::AppendToChain(const SlotPair& pair, const int* numbers, int count)
{
    if (count <= 0) return pair;
    int used = 0;
    if (pair.last != -1) {
        ChainBlock last;
        ReadBlock(pair.last, last);
        while (last.count < kChainEntries && used < count)
            last.entries[static_cast<size_t>(last.count++)] = numbers[used++] + 1;
        if (used == count) {
            WriteBlock(pair.last, last);
            return pair;
        }
        // The new blocks start at the present end of the file, so their number is known before
        // they are written. Until then ReadBlock would refuse this link as pointing outside the
        // file.
        last.next = GetBlockCount();
        WriteBlock(pair.last, last);
    }
    const int firstNew = GetBlockCount();
    int block = firstNew;
    std::vector<uint8_t> group;
    CFile& stream = Stream();
    while (used < count) {
        group.clear();
        const int groupStart = block;
        for (int inGroup = 0; inGroup < kAppendGroup && used < count; ++inGroup, ++block) {
            ChainBlock chain;
            while (chain.count < kChainEntries && used < count)
                chain.entries[static_cast<size_t>(chain.count++)] = numbers[used++] + 1;
            // New blocks are adjacent, so the link is the next number. Appending 30 numbers to an
            // empty chain in a file of 5 blocks puts 13 in block 5, 13 in block 6 and 4 in block
            // 7, and returns {5, 7}.
            chain.next = used < count ? block + 1 : -1;
            group.resize(group.size() + kChainBlockSize);
            EncodeBlock(chain, group.data() + group.size() - kChainBlockSize);
        }
        stream.Seek(static_cast<int64_t>(BlockOffset(groupStart)), SeekFrom::Begin);
        stream.Write(group.data(), group.size());
    }
    return {pair.first != -1 ? pair.first : firstNew, block - 1};
}

int CBlockFile::TakeFreeBlock()
{
    // This number stays the same until the caller writes the block, so each block taken must be
    // written before the next is requested.
    if (m_freeHead == -1) return GetBlockCount();
    const int block = m_freeHead;
    ChainBlock free;
    ReadBlock(block, free);
    m_freeHead = free.next;
    WriteHeader();
    return block;
}

// Walks to the block where the number belongs and puts it in order. A full block pushes out its
// largest entry, which becomes the carry for the next block, and so on until a block has room or a
// new one is added at the end.
SlotPair CBlockFile::InsertIntoChain(const SlotPair& pair, int number)
{
    int32_t carry = number + 1;
    int32_t block = pair.first;
    int32_t lastVisited = -1;
    const int limit = GetBlockCount();
    for (int steps = 0; block != -1; ++steps) {
        if (steps >= limit) ThrowDamaged(L"a chain runs in a cycle"); // a cycle
        ChainBlock chain;
        ReadBlock(block, chain);
        const auto begin = chain.entries.begin();
        const auto end = begin + chain.count;
        const auto place = std::upper_bound(begin, end, carry);
        // Only the number asked for can be a duplicate; a carried entry was just taken out of the
        // block before. Nothing has been written yet at this point.
        if (carry == number + 1 && place != begin && *(place - 1) == carry) return pair; // already listed
        const bool isLast = chain.next == -1;
        // A value above every entry here moves on to the next block, unless this is the last block
        // and has room.
        if (place != end || (isLast && chain.count < kChainEntries)) {
            int32_t pushed = -1;
            // With a full block of 2, 4, up to 26 and number 6, the entry 7 goes in before 8, and
            // 26 is pushed out to the next block.
            if (chain.count == kChainEntries)
                pushed = chain.entries[kChainEntries - 1];
            else
                ++chain.count;
            std::copy_backward(place, begin + chain.count - 1, begin + chain.count);
            *place = carry;
            WriteBlock(block, chain);
            if (pushed == -1) return pair;
            carry = pushed;
        }
        lastVisited = block;
        block = chain.next;
    }
    const int fresh = TakeFreeBlock();
    ChainBlock chain;
    chain.count = 1;
    chain.entries[0] = carry;
    // Written before the old last block links to it, so that link names a block that already holds
    // its entry.
    WriteBlock(fresh, chain);
    if (lastVisited == -1) return {fresh, fresh};
    ChainBlock last;
    ReadBlock(lastVisited, last);
    last.next = fresh;
    WriteBlock(lastVisited, last);
    return {pair.first, fresh};
}

// Takes the number out of its block, then closes the gap by moving one entry forward from each
// later block. Only the last block can then run empty, and it is unlinked and freed.
SlotPair CBlockFile::RemoveFromChain(const SlotPair& pair, int number)
{
    const int32_t wanted = number + 1;
    const int limit = GetBlockCount();
    int32_t previous = -1;
    int32_t block = pair.first;
    ChainBlock chain;
    int steps = 0;
    for (;; ++steps) {
        if (block == -1) return pair;
        if (steps >= limit) ThrowDamaged(L"a chain runs in a cycle");
        ReadBlock(block, chain);
        const auto begin = chain.entries.begin();
        const auto end = begin + chain.count;
        // Entries ascend along the chain, so a first entry above the wanted one means it is not
        // listed. The count test skips the entries of an empty block, which are not valid.
        if (chain.count > 0 && chain.entries[0] > wanted) return pair;
        const auto found = std::lower_bound(begin, end, wanted);
        if (found != end) {
            if (*found != wanted) return pair;
            std::copy(found + 1, end, found);
            --chain.count;
            break;
        }
        previous = block;
        block = chain.next;
    }
    // Every block after it hands its first entry to the block before.
    while (chain.next != -1) {
        if (++steps > limit) ThrowDamaged(L"a chain runs in a cycle");
        ChainBlock following;
        const int32_t next = chain.next;
        ReadBlock(next, following);
        if (following.count == 0) break;
        // There is room, since the removal or the previous round's move has just left this block
        // one entry short. The block is written below, once it has its new last entry.
        chain.entries[static_cast<size_t>(chain.count++)] = following.entries[0];
        std::copy(following.entries.begin() + 1, following.entries.begin() + following.count,
                  following.entries.begin());
        --following.count;
        WriteBlock(block, chain);
        previous = block;
        block = next;
        chain = following;
    }
    // A block that still has a successor stays in the chain even when empty, because freeing it
    // would cut off the blocks behind it.
    if (chain.count > 0 || chain.next != -1) {
        WriteBlock(block, chain);
        return pair;
    }
    // The emptied last block goes to the free list.
    chain.next = m_freeHead;
    // The block gets its link to the old free list before the header names it as the new head.
    WriteBlock(block, chain);
    m_freeHead = block;
    WriteHeader();
    // The emptied block was the only one, so the chain is gone and its slot must become empty.
    if (previous == -1) return SlotPair();
    ChainBlock before;
    // The block before still links to the freed one and must become the end of the chain, or a
    // later walk would run on into the free list.
    ReadBlock(previous, before);
    before.next = -1;
    WriteBlock(previous, before);
    return {pair.first, previous};
}

void CBlockFile::CollectPairGames(const SlotPair& pair, bool inlineAllowed, std::vector<int>& out)
{
    // The test for a positive value matters because -1, the empty pair, also has the kInlineGame
    // bit set. For example, first 0x40000005 and last 8 give games 4 and 7; a last of -1 means
    // there is only one game.
    if (inlineAllowed && pair.first > 0 && (pair.first & kInlineGame) != 0) {
        out.push_back((pair.first & ~kInlineGame) - 1);
        if (pair.last > 0) out.push_back(pair.last - 1);
        return;
    }
    const int limit = GetBlockCount();
    ChainBlock chain;
    int steps = 0;
    for (int32_t block = pair.first; block != -1; block = chain.next) {
        if (++steps > limit) ThrowDamaged(L"a chain runs in a cycle");
        ReadBlock(block, chain);
        for (int i = 0; i < chain.count; ++i) {
            // Entries hold game numbers plus one: the smallest value cannot be one.
            const int32_t entry = chain.entries[static_cast<size_t>(i)];
            if (entry == INT32_MIN) ThrowDamaged(L"a chain entry is not a game number");
            out.push_back(entry - 1);
        }
    }
}

} // namespace talvorn
