/*
 * Decodes through one of two paths chosen at construction: whole-string UTF-8 conversion, or a
 * lookup table for the bytes from 0x80 up, with pure ASCII input needing neither.
 */
#include "core/pgn/PgnTextDecoder.h"

#include "core/util/CodePage.h"
#include "platform/Utf8.h"

namespace talvorn {

PgnTextDecoder PgnTextDecoder::ForCodePage(unsigned codePage)
{
    // The ANSI code page can itself be UTF-8, whose multi-byte sequences a per-byte table could
    // not decode.
    const bool utf8 =
        codePage == kCodePageUtf8 || (codePage == kCodePageAnsi && GetSystemAnsiCodePage() == kCodePageUtf8);
    return PgnTextDecoder(utf8 ? kUtf8 : kSingleByte);
}

PgnTextDecoder::PgnTextDecoder(Encoding encoding) : m_encoding(encoding)
{
    if (encoding == kSingleByte) {
        std::string upper(128, '\0');
        for (int i = 0; i < 128; ++i)
            upper[static_cast<size_t>(i)] = static_cast<char>(0x80 + i);
        m_upperHalf = CodePageToWide(upper, GetSystemAnsiCodePage());
        // Decode indexes the table with byte - 0x80, so it must hold exactly 128 characters.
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
    // Characters may span several bytes here, so the whole input is converted again, replacing the
    // ASCII prefix already copied.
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
