/*
 * Moves values in and out of a byte array one bit at a time. The nibble and single-bit calls share
 * one loop in each class, so they can be mixed at any alignment, provided the reader asks for the
 * same sequence of widths as was written.
 */
#include "core/binary/BitStream.h"

#include <algorithm>

namespace talvorn {

// Null data counts as empty whatever the length, so every read then gives 0.
CBitReader::CBitReader(const uint8_t* data, size_t length)
    : m_data(data), m_length(data != nullptr ? length : 0), m_totalBits(m_length * 8)
{ }

unsigned CBitReader::ReadBits(int count)
{
    unsigned value = 0;
    for (int i = 0; i < count; ++i) {
        // Bits not there are not shifted in: a nibble asked for when only the bits 1 and 0 are
        // left gives 2, not 8.
        if (m_bitsConsumed >= m_totalBits) return value;
        if (m_bitsLeftInByte == 0) {
            // The index moves on only when another bit is known to exist, so it never points past
            // the data.
            ++m_byteIndex;
            m_bitsLeftInByte = static_cast<int>(std::min<size_t>(8, m_totalBits - m_bitsConsumed));
        }
        const int shift = m_bitsLeftInByte - 1;
        value = (value << 1) | ((m_data[m_byteIndex] >> shift) & 1u);
        --m_bitsLeftInByte;
        ++m_bitsConsumed;
    }
    return value;
}

unsigned CBitReader::ReadNibble() { return ReadBits(4); }

unsigned CBitReader::ReadBit() { return ReadBits(1); }

// Starts with one zero byte so that back() is valid from the first write.
CBitWriter::CBitWriter() : m_bytes(1, 0) { }

void CBitWriter::WriteBits(unsigned value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        if (m_bitsUsedInLast == 8) {
            m_bytes.push_back(0);
            m_bitsUsedInLast = 0;
        }
        const unsigned bit = (value >> i) & 1u;
        // Bits fill a byte from the top: the nibble 5 written first gives 0x50.
        m_bytes.back() = static_cast<uint8_t>(m_bytes.back() | (bit << (7 - m_bitsUsedInLast)));
        ++m_bitsUsedInLast;
        ++m_bitsWritten;
    }
}

void CBitWriter::WriteNibble(unsigned value) { WriteBits(value & 15u, 4); }

void CBitWriter::WriteBit(unsigned value) { WriteBits(value & 1u, 1); }

std::vector<uint8_t> CBitWriter::GetBytes() const
{
    std::vector<uint8_t> bytes = m_bytes;
    // Further bytes are added only when a bit is about to go in, so this drops just the initial
    // byte of a writer never used.
    if (m_bitsUsedInLast == 0) bytes.pop_back();
    return bytes;
}

} // namespace talvorn
