/*
 * Builds a container in memory, the counterpart of the reading classes. AddEntry collects entries,
 * and Build lays out header, record table and then the blocks of each entry. EncodeBlock runs the
 * stages a method asks for and falls back to plain data when the result would not fit. Encipher is
 * a separate last step over the finished bytes, since the offsets inside count deciphered bytes.
 */
#include "databases/archive/ArchiveWriter.h"

#include "databases/archive/ArchiveDecoder.h"
#include "databases/archive/ArchiveFile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <queue>

namespace talvorn {

namespace {

// A long run stores its length less 19 in 12 bits: 19 + 4095.
constexpr size_t kMaxRun = 4114;
// A long copy stores its length less 16 in one byte: 16 + 255.
constexpr size_t kMaxCopy = 271;
// Distances are stored less 3 in 12 bits: 3 + 4095.
constexpr size_t kMaxDistance = 4098;
constexpr size_t kMaxStoredLength = 0xFFFF;
constexpr int kMaxCodeLength = 15;

void PutWord(ArchiveBytes& out, unsigned value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutLong(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

class CBitSink {
public:
    // Writes the lowest count bits of value, highest first. Put(5, 3) into an empty sink gives the
    // byte 0xA0. A count of 0 writes nothing, which suits symbols without a code.
    void Put(unsigned value, int count)
    {
        for (int bit = count - 1; bit >= 0; --bit) {
            if (m_used == 0) m_bytes.push_back(0);
            if ((value >> bit) & 1u) m_bytes.back() |= static_cast<uint8_t>(0x80u >> m_used);
            m_used = (m_used + 1) & 7;
        }
    }
    ArchiveBytes Take() { return std::move(m_bytes); }

private:
    ArchiveBytes m_bytes;
    int m_used = 0;
};

// Huffman code lengths of the symbols, at most 15 bits: frequencies are
// halved until the tree is shallow enough.
std::vector<int> CodeLengths(std::vector<uint64_t> frequency)
{
    std::vector<int> length(256, 0);
    int used = static_cast<int>(std::count_if(frequency.begin(), frequency.end(), [](uint64_t f) { return f != 0; }));
    if (used == 0) return length;
    if (used == 1) {
        // A lone symbol still needs a full tree: pair it with another.
        const size_t other = frequency[0] == 0 ? 0 : 1;
        // Alone, the symbol would be the root at depth 0, and length 0 means unused.
        frequency[other] = 1;
    }
    for (;;) {
        struct Node {
            uint64_t weight;
            int index;
        };
        // Leaves take 0 to 255 and inner nodes at most 255 numbers from 256 on, so 512 is enough.
        // -1 marks the root, where the depth count below stops.
        std::vector<int> parent(512, -1);
        auto heavier = [](const Node& a, const Node& b) { return a.weight > b.weight; };
        std::priority_queue<Node, std::vector<Node>, decltype(heavier)> queue(heavier);
        for (int s = 0; s < 256; ++s)
            if (frequency[static_cast<size_t>(s)] != 0) queue.push({frequency[static_cast<size_t>(s)], s});
        int next = 256;
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            parent[static_cast<size_t>(a.index)] = next;
            parent[static_cast<size_t>(b.index)] = next;
            queue.push({a.weight + b.weight, next++});
        }
        int deepest = 0;
        for (int s = 0; s < 256; ++s) {
            length[static_cast<size_t>(s)] = 0;
            if (frequency[static_cast<size_t>(s)] == 0) continue;
            int depth = 0;
            for (int n = s; parent[static_cast<size_t>(n)] >= 0; n = parent[static_cast<size_t>(n)])
                ++depth;
            length[static_cast<size_t>(s)] = depth;
            deepest = std::max(deepest, depth);
        }
        if (deepest <= kMaxCodeLength) return length;
        // Rounding up keeps a used symbol from dropping to 0: 5 becomes 3, 2, then 1. The weights
        // draw level this way, and 256 equal ones give a depth of 8, so the loop ends.
        for (uint64_t& f : frequency)
            if (f != 0) f = (f + 1) / 2;
    }
}

// Runs LZ before Huffman, the reverse of decoding. The fallback with method 0 skips both stages
// and gives at most 61,441 bytes, so the recursion ends there.
ArchiveBytes EncodeBlock(const uint8_t* data, size_t length, int method)
{
    ArchiveBytes stage(data, data + length);
    if (method & 1) {
        stage = EncodeArchiveLz(stage.data(), stage.size());
        // The decoder's buffer between the stages limits this size. A block of literals alone
        // grows to 61,440 + 7,680 = 69,120 bytes through its control words.
        if ((method & 2) && stage.size() > kArchiveHuffmanBufferSize) return EncodeBlock(data, length, 0);
    }
    if (method & 2) stage = EncodeArchiveHuffman(stage.data(), stage.size());
    if (stage.size() + 1 > kMaxStoredLength) return EncodeBlock(data, length, 0);
    stage.insert(stage.begin(), static_cast<uint8_t>(method));
    return stage;
}

} // namespace

// Goes through the data once and takes a run, a copy or a literal at each position. The high four
// bits of an item's first byte tell the kind: 0 a short run, 1 a long run, 2 a long copy, 3 to 15
// a copy of that length.
ArchiveBytes EncodeArchiveLz(const uint8_t* data, size_t length)
{
    ArchiveBytes out;
    // The latest position for each hash of three bytes. Different bytes may share a slot, so the
    // copy search compares the data itself.
    std::vector<int64_t> last(1 << 14, -1);
    const auto hash = [&](size_t at) {
        return ((data[at] << 6) ^ (data[at + 1] << 3) ^ data[at + 2]) & ((1u << 14) - 1);
    };
    size_t controlAt = 0;
    int items = 16;
    // Must be called before the item's bytes are added, so that a new control word lands in front
    // of them. The word is found by index because out may move as it grows. The first item sets
    // bit 15, which is 0x80 in the second byte.
    const auto flag = [&](bool set) {
        if (items == 16) {
            controlAt = out.size();
            PutWord(out, 0);
            items = 0;
        }
        if (set) {
            const unsigned bit = 15u - static_cast<unsigned>(items);
            out[controlAt] = static_cast<uint8_t>(out[controlAt] | ((1u << bit) & 0xFF));
            out[controlAt + 1] = static_cast<uint8_t>(out[controlAt + 1] | ((1u << bit) >> 8));
        }
        ++items;
    };
    size_t at = 0;
    while (at < length) {
        size_t run = 1;
        while (at + run < length && run < kMaxRun && data[at + run] == data[at])
            ++run;
        size_t copy = 0;
        size_t distance = 0;
        if (at + 3 <= length) {
            const int64_t candidate = last[hash(at)];
            if (candidate >= 0 && at - static_cast<size_t>(candidate) >= 3 &&
                at - static_cast<size_t>(candidate) <= kMaxDistance) {
                distance = at - static_cast<size_t>(candidate);
                // Capping the length at the distance keeps the source from reaching into the bytes
                // being coded.
                const size_t limit = std::min({kMaxCopy, distance, length - at});
                while (copy < limit && data[at + copy] == data[static_cast<size_t>(candidate) + copy])
                    ++copy;
            }
        }
        size_t taken = 1;
        if (run >= 3 && run >= copy) {
            flag(true);
            if (run <= 18) {
                out.push_back(static_cast<uint8_t>(run - 3));
            } else {
                // A run of 100 gives extra 81, written as 0x11 0x05 and then the repeated byte.
                const size_t extra = run - 19;
                out.push_back(static_cast<uint8_t>(0x10 | (extra & 15)));
                out.push_back(static_cast<uint8_t>(extra >> 4));
            }
            out.push_back(data[at]);
            taken = run;
        } else if (copy >= 3) {
            flag(true);
            // A copy of 20 bytes from 300 back has d = 297 and is written as 0x29 0x12 0x04.
            const size_t d = distance - 3;
            if (copy >= 16) {
                out.push_back(static_cast<uint8_t>(0x20 | (d & 15)));
                out.push_back(static_cast<uint8_t>(d >> 4));
                out.push_back(static_cast<uint8_t>(copy - 16));
            } else {
                out.push_back(static_cast<uint8_t>((copy << 4) | (d & 15)));
                out.push_back(static_cast<uint8_t>(d >> 4));
            }
            taken = copy;
        } else {
            flag(false);
            out.push_back(data[at]);
        }
        // Positions inside a run or copy are entered too, so later matches can start there. The
        // last three-byte start is the limit, as the hash reads three bytes.
        for (size_t k = 0; k < taken; ++k)
            if (at + k + 3 <= length) last[hash(at + k)] = static_cast<int64_t>(at + k);
        at += taken;
    }
    return out;
}

// The length must fit the 16 bits in front; EncodeBlock passes at most 65,530 bytes.
ArchiveBytes EncodeArchiveHuffman(const uint8_t* data, size_t length)
{
    std::vector<uint64_t> frequency(256, 0);
    for (size_t i = 0; i < length; ++i)
        ++frequency[data[i]];
    const std::vector<int> lengths = CodeLengths(frequency);
    // Canonical codes: shorter codes first, symbol order within a length.
    std::vector<unsigned> codes(256, 0);
    // Lengths 1, 2 and 2 give the codes 0, 10 and 11: the shift after each length keeps a shorter
    // code from being the start of a longer one.
    unsigned code = 0;
    for (int bits = 1; bits <= kMaxCodeLength; ++bits) {
        for (int s = 0; s < 256; ++s)
            if (lengths[static_cast<size_t>(s)] == bits) codes[static_cast<size_t>(s)] = code++;
        code <<= 1;
    }
    CBitSink sink;
    sink.Put(static_cast<unsigned>(length), 16);
    for (int s = 0; s < 256; ++s) {
        sink.Put(static_cast<unsigned>(lengths[static_cast<size_t>(s)]), 4);
        sink.Put(codes[static_cast<size_t>(s)], lengths[static_cast<size_t>(s)]);
    }
    for (size_t i = 0; i < length; ++i)
        sink.Put(codes[data[i]], lengths[data[i]]);
    return sink.Take();
}

void CArchiveWriter::AddEntry(std::string name, ArchiveBytes content, int method)
{
    m_entries.push_back({std::move(name), std::move(content), method});
}

ArchiveBytes CArchiveWriter::Build(uint16_t formatWord) const
{
    ArchiveBytes out;
    constexpr unsigned kTableOffset = 8;
    PutWord(out, kTableOffset);
    PutWord(out, static_cast<unsigned>(m_entries.size()));
    PutWord(out, kArchiveRecordSize);
    PutWord(out, formatWord);
    // The table gets its full size first, so that out.size() is the true data offset of each entry
    // in turn.
    out.resize(kTableOffset + m_entries.size() * kArchiveRecordSize, 0);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        // Valid only until out grows, so the record is filled in completely before the first block
        // is added.
        uint8_t* record = out.data() + kTableOffset + i * kArchiveRecordSize;
        // Copies at most 127 bytes, which leaves a zero from the resize to end the name.
        std::memcpy(record, entry.name.data(), std::min(entry.name.size(), kArchiveNameSize - 1));
        PutLong(record + 128, static_cast<uint32_t>(out.size()));
        PutLong(record + 136, static_cast<uint32_t>(entry.content.size()));
        record[140] = entry.method == kStored ? 0 : 1;
        for (size_t at = 0; at < entry.content.size(); at += kArchiveBlockSize) {
            const size_t length = std::min(kArchiveBlockSize, entry.content.size() - at);
            const uint8_t* block = entry.content.data() + at;
            const ArchiveBytes data = entry.method == kStored ? ArchiveBytes(block, block + length)
                                                              : EncodeBlock(block, length, entry.method);
            PutWord(out, static_cast<unsigned>(data.size()));
            PutWord(out, 0);
            out.insert(out.end(), data.begin(), data.end());
        }
    }
    return out;
}

ArchiveBytes CArchiveWriter::Encipher(ArchiveBytes bytes, std::wstring_view password)
{
    // DES works on 8 bytes at a time, so 13 bytes are padded to 16. Entries are found by offset
    // and size, and the added zeros belong to none.
    bytes.resize((bytes.size() + 7) / 8 * 8, 0);
    CDesCipher cipher;
    cipher.SetKey(FoldPasswordToDesKey(password));
    cipher.Encrypt(bytes.data(), bytes.size() / 8);
    return bytes;
}

} // namespace talvorn
