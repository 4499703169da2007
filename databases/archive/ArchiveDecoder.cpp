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

    unsigned Take(int count)
    {
        unsigned value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 1) | TakeBit();
        return value;
    }
    unsigned TakeBit()
    {
        const size_t byte = m_bit >> 3;
        const unsigned bit = byte < m_length ? (m_data[byte] >> (7 - (m_bit & 7))) & 1u : 0u;
        ++m_bit;
        return bit;
    }

private:
    const uint8_t* m_data;
    size_t m_length;
    size_t m_bit = 0;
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
    return static_cast<int16_t>(m_nodes.size() - 1);
}

size_t CArchiveDecoder::DecodeHuffman(const uint8_t* input, size_t length, uint8_t* output, size_t capacity)
{
    CPayloadBits bits(input, length);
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
                next = AddNode(static_cast<uint8_t>(symbol));
                m_nodes[static_cast<size_t>(node)].child[side] = next;
                m_nodes[static_cast<size_t>(node)].value = kInnerNodeValue;
            }
            node = next;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const Node* node = &m_nodes[0];
        while (node->child[0] >= 0 && node->child[1] >= 0)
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
        if (count > capacity - out) ThrowArchiveDamaged(L"LZ output beyond the block");
    };
    while (in < length) {
        if (controlBits == 0) {
            control = next();
            control |= next() << 8;
            controlBits = 16;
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
            size_t count = low + 3;
            if (high == 1) count = low + 16 * next() + 19;
            const uint8_t value = static_cast<uint8_t>(next());
            room(count);
            std::memset(output + out, value, count);
            out += count;
            continue;
        }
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
        std::memcpy(output + out, output + out - distance, count);
        out += count;
    }
    return out;
}

size_t CArchiveDecoder::DecodeBlock(const uint8_t* data, size_t length, uint8_t* output)
{
    if (length == 0) ThrowArchiveDamaged(L"compressed block without method");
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
    if (payload == output) return payloadLength;
    if (payloadLength > kArchiveBlockSize) ThrowArchiveDamaged(L"block longer than its size");
    std::memcpy(output, payload, payloadLength);
    return payloadLength;
}

} // namespace talvorn
