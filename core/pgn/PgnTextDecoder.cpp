#include "core/pgn/PgnTextDecoder.h"

#include "core/util/CodePage.h"
#include "platform/Utf8.h"

#include <cstdint>
#include <cstring>

namespace talvorn {

bool IsValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    const size_t n = bytes.size();
    // ASCII runs are checked eight bytes at a time.
    while (i + 8 <= n) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ull) break;
        i += 8;
    }
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        if (length == 0 || i + length > n) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

PgnTextDecoder PgnTextDecoder::ForFileBytes(std::string_view bytes)
{
    return PgnTextDecoder(IsValidUtf8(bytes) ? kUtf8 : kSingleByte);
}

PgnTextDecoder::PgnTextDecoder(Encoding encoding) : m_encoding(encoding)
{
    if (encoding == kSingleByte) {
        std::string upper(128, '\0');
        for (int i = 0; i < 128; ++i)
            upper[static_cast<size_t>(i)] = static_cast<char>(0x80 + i);
        m_upperHalf = CodePageToWide(upper, GetSystemAnsiCodePage());
        if (m_upperHalf.size() != 128) {
            // A code page without a table: the bytes stand for themselves.
            m_upperHalf.clear();
            for (int i = 0; i < 128; ++i)
                m_upperHalf += static_cast<wchar_t>(0x80 + i);
        }
    }
}

void PgnTextDecoder::Decode(std::string_view bytes, std::wstring& out) const
{
    out.resize(bytes.size());
    size_t i = 0;
    for (; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80) break;
        out[i] = static_cast<wchar_t>(byte);
    }
    if (i == bytes.size()) return;
    if (m_encoding == kUtf8) {
        out = Utf8ToWide(bytes);
        return;
    }
    for (; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out[i] = byte < 0x80 ? static_cast<wchar_t>(byte) : m_upperHalf[byte - 0x80];
    }
}

} // namespace talvorn
