#pragma once
// Bit-level reading and writing, most significant bit of each byte first.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace talvorn {

class CBitReader {
public:
    CBitReader(const uint8_t* data, size_t length);

    // The next 4 bits, high bit first. At the end of the data it returns the
    // bits it had (shifted as read), missing bits being 0.
    unsigned ReadNibble();
    // The next bit, 0 at the end of the data.
    unsigned ReadBit();
    size_t GetBitsConsumed() const { return m_bitsConsumed; }

private:
    unsigned ReadBits(int count);

    const uint8_t* m_data;
    size_t m_length;
    size_t m_totalBits;
    size_t m_byteIndex = 0;
    int m_bitsLeftInByte = 8;
    size_t m_bitsConsumed = 0;
};

class CBitWriter {
public:
    CBitWriter();

    void WriteNibble(unsigned value);
    void WriteBit(unsigned value);
    // The bytes written; a last byte that holds no bits is not included.
    std::vector<uint8_t> GetBytes() const;
    size_t GetBitsWritten() const { return m_bitsWritten; }

private:
    void WriteBits(unsigned value, int count);

    std::vector<uint8_t> m_bytes;
    size_t m_bitsWritten = 0;
    int m_bitsUsedInLast = 0;
};

} // namespace talvorn
