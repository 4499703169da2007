/*
 * Reads forward through a borrowed span, with m_pos as the one cursor that every read shares. Each
 * read checks Left() before it moves the cursor, so m_pos stays at or below the size and the
 * subtraction in Left() cannot wrap. The caller keeps the bytes alive while the reader is used.
 */
#pragma once
// Little-endian reads of our own binary resource forms that fail instead of
// passing the end of the bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace talvorn {

class ByteReader {
public:
    explicit ByteReader(std::span<const unsigned char> bytes) : m_bytes(bytes) { }

    bool U8(uint8_t& value)
    {
        if (Left() < 1) return false;
        value = m_bytes[m_pos++];
        return true;
    }
    bool U16(uint16_t& value)
    {
        if (Left() < 2) return false;
        value = static_cast<uint16_t>(m_bytes[m_pos] | m_bytes[m_pos + 1] << 8);
        m_pos += 2;
        return true;
    }
    bool I16(int16_t& value)
    {
        uint16_t raw = 0;
        if (!U16(raw)) return false;
        value = static_cast<int16_t>(raw);
        return true;
    }
    bool U32(uint32_t& value)
    {
        uint16_t low = 0;
        uint16_t high = 0;
        // Checks all four bytes first, so that a failed read does not consume the low half.
        if (Left() < 4 || !U16(low) || !U16(high)) return false;
        value = low | static_cast<uint32_t>(high) << 16;
        return true;
    }
    // A u16 count and that many UTF-16 units.
    bool CountedText(std::wstring& text)
    {
        uint16_t count = 0;
        // Compares in units rather than bytes: 5 bytes left hold 2 units, so a count of 3 fails.
        // The count itself stays consumed.
        if (!U16(count) || Left() / 2 < count) return false;
        text.clear();
        text.reserve(count);
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t unit = 0;
            U16(unit);
            text.push_back(static_cast<wchar_t>(unit));
        }
        return true;
    }
    // UTF-16 units up to a 0.
    bool ZeroText(std::wstring& text)
    {
        text.clear();
        for (uint16_t unit = 0;;) {
            // On a missing terminator, text keeps the units read so far and the bytes are used up.
            if (!U16(unit)) return false;
            if (unit == 0) return true;
            text.push_back(static_cast<wchar_t>(unit));
        }
    }
    bool Skip(size_t count)
    {
        if (Left() < count) return false;
        m_pos += count;
        return true;
    }
    size_t Left() const { return m_bytes.size() - m_pos; }

private:
    std::span<const unsigned char> m_bytes;
    size_t m_pos = 0;
};

} // namespace talvorn
