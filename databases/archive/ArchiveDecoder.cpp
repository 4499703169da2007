/*
 * Unpacks one archive block, whose first byte tells which of two methods were applied. DecodeBlock
 * undoes the Huffman coding first and the LZ coding second, passing the data through
 * m_intermediate when both are in use. DecodeHuffman rebuilds its tree in m_nodes from the code
 * table at the head of the data. Both members are overwritten from block to block, so one decoder
 * must not work on two blocks at once. Output limits and copy distances are checked before bytes
 * are written, and a violation throws.
 */
#include "databases/archive/ArchiveDecoder.h"

#include "databases/archive/ArchiveDamage.h"

#include <cstring>

namespace talvorn {

namespace {

// Value of a tree node that has children.
constexpr uint8_t kInnerNodeValue = 35;

// Bits most significant first; past the end of the data every bit is 0.
class CPayloadBits {
public:
    CPayloadBits(const uint8_t* data, size_t length) : m_data(data), m_length(length) { }

    unsigned Peek(int count)
    {
        Fill(count);
        // count must be at least 1, since a shift by 64 is undefined; Take handles 0 itself.
        return static_cast<unsigned>(m_window >> (64 - count));
    }
    void Skip(int count)
    {
        // Drops only bits already held, so a Peek of at least as many must come first.
        m_window <<= count;
        m_held -= count;
    }
    unsigned Take(int count)
    {
        if (count == 0) return 0;
        const unsigned value = Peek(count);
        Skip(count);
        return value;
    }
    unsigned TakeBit() { return Take(1); }

private:
    void Fill(int count)
    {
        while (m_held < count) {
            const uint64_t byte = m_next < m_length ? m_data[m_next] : 0u;
            ++m_next;
            // Places the byte directly below the held bits: with 5 held it is shifted by 51 and
            // fills bits 58 to 51. Requests reach 16 bits at most, so the shift never turns
            // negative.
            m_window |= byte << (56 - m_held);
            m_held += 8;
        }
    }

    const uint8_t* m_data;
    size_t m_length;
    size_t m_next = 0;
    uint64_t m_window = 0; // the held bits, from the top
    int m_held = 0;
};

} // namespace

CArchiveDecoder::CArchiveDecoder() : m_intermediate(kArchiveHuffmanBufferSize)
{
    // Every symbol's code adds at most 15 nodes below the root.
    m_nodes.reserve(1 + 256 * 15);
}

int16_t CArchiveDecoder::AddNode(uint8_t value)
{
    m_nodes.push_back(Node{{-1, -1}, value});
    // The tree has at most 3841 nodes, so an index always fits int16_t and -1 is free to mean no
    // child.
    return static_cast<int16_t>(m_nodes.size() - 1);
}

size_t CArchiveDecoder::DecodeHuffman(const uint8_t* input, size_t length, uint8_t* output, size_t capacity)
{
    CPayloadBits bits(input, length);
    // The data opens with the number of bytes to produce, followed by a 4-bit code length and the
    // code itself for each of the 256 symbols. Length 0 means the symbol is not used and adds no
    // node.
    const size_t count = bits.Take(16);
    if (count > capacity) ThrowArchiveDamaged(L"Huffman output beyond its buffer");
    m_nodes.clear();
    AddNode(kInnerNodeValue);
    for (unsigned symbol = 0; symbol < 256; ++symbol) {
        const int codeLength = static_cast<int>(bits.Take(4));
        const unsigned code = bits.Take(codeLength);
        int16_t node = 0;
        for (int bit = codeLength - 1; bit >= 0; --bit) {
            const unsigned side = (code >> bit) & 1u;
            int16_t next = m_nodes[static_cast<size_t>(node)].child[side];
            if (next < 0) {
                // A new node starts as a leaf for the symbol and its parent turns into an inner
                // node. For code 10, the node reached by 1 first takes the symbol, then loses it
                // when the node for 0 is added below.
                next = AddNode(static_cast<uint8_t>(symbol));
                m_nodes[static_cast<size_t>(node)].child[side] = next;
                m_nodes[static_cast<size_t>(node)].value = kInnerNodeValue;
            }
            node = next;
        }
    }
    // Where the walk from the root stands after each 8-bit value: most
    // symbols are decoded by one look-up, longer codes walk on bit by bit.
    const auto inner = [](const Node& node) { return node.child[0] >= 0 && node.child[1] >= 0; };
    struct Step {
        int16_t node;
        uint8_t bits;
    } steps[256];
    // A 3-bit code 101 fills the entries 160 to 191, each with 3 bits used. The walk goes on only
    // through nodes with both children, so it also ends in an incomplete or empty tree.
    for (unsigned value = 0; value < 256; ++value) {
        int16_t node = 0;
        uint8_t used = 0;
        while (used < 8 && inner(m_nodes[static_cast<size_t>(node)]))
            node = m_nodes[static_cast<size_t>(node)].child[(value >> (7 - used++)) & 1u];
        steps[value] = {node, used};
    }
    for (size_t i = 0; i < count; ++i) {
        // Looks at 8 bits but consumes only those the walk used; the rest belong to the next
        // symbol.
        const Step step = steps[bits.Peek(8)];
        bits.Skip(step.bits);
        const Node* node = &m_nodes[static_cast<size_t>(step.node)];
        while (inner(*node))
            node = &m_nodes[static_cast<size_t>(node->child[bits.TakeBit()])];
        output[i] = node->value;
    }
    return count;
}

size_t CArchiveDecoder::DecodeLz(const uint8_t* input, size_t length, uint8_t* output, size_t capacity)
{
    size_t in = 0;
    size_t out = 0;
    unsigned control = 0;
    int controlBits = 0;
    const auto next = [&]() -> unsigned {
        if (in >= length) ThrowArchiveDamaged(L"LZ data ends inside an item");
        return input[in++];
    };
    const auto room = [&](size_t count) {
        // out never exceeds capacity, so the subtraction cannot wrap.
        if (count > capacity - out) ThrowArchiveDamaged(L"LZ output beyond the block");
    };
    while (in < length) {
        if (controlBits == 0) {
            // A control word, low byte first, governs the next 16 items from its top bit down. The
            // bytes 00 80 give 0x8000: one coded item, then 15 literal bytes.
            control = next();
            control |= next() << 8;
            controlBits = 16;
            // The data may end right after a control word; without this test next would throw.
            if (in >= length) break;
        }
        --controlBits;
        if (((control >> controlBits) & 1u) == 0) {
            room(1);
            output[out++] = static_cast<uint8_t>(next());
            continue;
        }
        const unsigned item = next();
        const unsigned high = item >> 4;
        const unsigned low = item & 15u;
        if (high <= 1) {
            // A run of one byte value, 3 to 18 long in the short form and 19 to 4114 in the long
            // one. Item 0x12 followed by 0x01 gives 2 + 16 + 19 = 37. The value byte comes after
            // the length byte, so the order of the reads matters.
            size_t count = low + 3;
            if (high == 1) count = low + 16 * next() + 19;
            const uint8_t value = static_cast<uint8_t>(next());
            room(count);
            std::memset(output + out, value, count);
            out += count;
            continue;
        }
        // From 3 to 15 the high half is itself the copy length; 2 announces a further byte for
        // lengths 16 to 271. Item 0x54 followed by 0x02 copies 5 bytes from 4 + 32 + 3 = 39 back.
        size_t count = high;
        size_t distance = 0;
        if (high == 2) {
            distance = low + 16 * next() + 3;
            count = next() + 16;
        } else {
            distance = low + 16 * next() + 3;
        }
        if (distance > out) ThrowArchiveDamaged(L"LZ copy before the start of the block");
        // The writer never copies bytes the copy itself produces.
        if (count > distance) ThrowArchiveDamaged(L"LZ copy longer than its distance");
        room(count);
        // memcpy needs areas that do not overlap, which the check of count against distance
        // ensures.
        std::memcpy(output + out, output + out - distance, count);
        out += count;
    }
    return out;
}

size_t CArchiveDecoder::DecodeBlock(const uint8_t* data, size_t length, uint8_t* output)
{
    if (length == 0) ThrowArchiveDamaged(L"compressed block without method");
    // Bit 2 stands for Huffman, bit 1 for LZ, and with neither the payload is copied as it is.
    // output must have room for kArchiveBlockSize bytes.
    const unsigned method = data[0];
    const uint8_t* payload = data + 1;
    size_t payloadLength = length - 1;
    if ((method & 2u) != 0) {
        uint8_t* target = (method & 1u) != 0 ? m_intermediate.data() : output;
        const size_t capacity = (method & 1u) != 0 ? kArchiveHuffmanBufferSize : kArchiveBlockSize;
        payloadLength = DecodeHuffman(payload, payloadLength, target, capacity);
        payload = target;
    }
    if ((method & 1u) != 0) return DecodeLz(payload, payloadLength, output, kArchiveBlockSize);
    // Huffman alone has already written straight into output, so nothing is left to copy.
    if (payload == output) return payloadLength;
    if (payloadLength > kArchiveBlockSize) ThrowArchiveDamaged(L"block longer than its size");
    std::memcpy(output, payload, payloadLength);
    return payloadLength;
}

} // namespace talvorn
