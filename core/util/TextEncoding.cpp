#include "core/util/TextEncoding.h"

#include "core/util/CodePage.h"
#include "core/util/TextFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace talvorn {

namespace {

constexpr size_t kDetectBlock = 1 << 16;

} // namespace

void CUtf8Validity::Feed(std::string_view bytes)
{
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n && !m_invalid) {
        if (m_pending == 0) {
            // ASCII runs are checked eight bytes at a time.
            while (i + 8 <= n) {
                uint64_t word;
                std::memcpy(&word, bytes.data() + i, 8);
                if (word & 0x8080808080808080ull) break;
                i += 8;
            }
            if (i == n) break;
        }
        const auto c = static_cast<unsigned char>(bytes[i++]);
        if (m_pending > 0) {
            if (c < m_low || c > m_high) m_invalid = true;
            --m_pending;
            m_low = 0x80;
            m_high = 0xBF;
        } else if (c >= 0x80) {
            StartSequence(c);
        }
    }
}

// The well-formed sequences of the Unicode standard: a lead byte gives the
// length, and for E0, ED, F0 and F4 a narrower range of the second byte shuts
// out overlong forms, surrogates and code points above U+10FFFF.
void CUtf8Validity::StartSequence(unsigned char lead)
{
    m_low = 0x80;
    m_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        m_pending = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        m_pending = 2;
        if (lead == 0xE0) m_low = 0xA0;
        if (lead == 0xED) m_high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        m_pending = 3;
        if (lead == 0xF0) m_low = 0x90;
        if (lead == 0xF4) m_high = 0x8F;
    } else {
        m_invalid = true;
    }
}

bool IsValidUtf8(std::string_view bytes)
{
    CUtf8Validity validity;
    validity.Feed(bytes);
    return validity.IsValidWhole();
}

unsigned UnmarkedTextCodePage(bool validUtf8) { return validUtf8 ? kCodePageUtf8 : kCodePageAnsi; }

unsigned DetectTextCodePage(std::string_view bytes, size_t& markLength)
{
    const unsigned marked = FindByteOrderMark(bytes.data(), bytes.size(), markLength);
    if (markLength != 0) return marked;
    return UnmarkedTextCodePage(IsValidUtf8(bytes));
}

unsigned DetectStreamCodePage(CFile& stream, size_t& markLength)
{
    std::vector<char> block(kDetectBlock);
    stream.Seek(0, SeekFrom::Begin);
    size_t got = stream.Read(block.data(), block.size());
    const unsigned marked = FindByteOrderMark(block.data(), got, markLength);
    if (markLength != 0) return marked;
    CUtf8Validity validity;
    // Stops at the first invalid sequence: a single-byte file is told from
    // its first letter outside ASCII.
    while (got > 0 && validity.StillValid()) {
        validity.Feed(std::string_view(block.data(), got));
        got = stream.Read(block.data(), block.size());
    }
    return UnmarkedTextCodePage(validity.IsValidWhole());
}

} // namespace talvorn
