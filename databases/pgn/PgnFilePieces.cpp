#include "databases/pgn/PgnFilePieces.h"

#include <algorithm>

namespace talvorn {

CPgnFilePieces::CPgnFilePieces(const std::wstring& path, size_t pieceBytes)
    : m_pieceBytes(std::max<size_t>(pieceBytes, 1))
{
    m_file.Open(path, CFile::modeRead | CFile::shareDenyNone);
}

bool CPgnFilePieces::Fill()
{
    if (m_end) return false;
    const size_t old = m_buffer.size();
    m_buffer.resize(old + m_pieceBytes);
    const size_t got = m_file.Read(m_buffer.data() + old, m_pieceBytes);
    m_buffer.resize(old + got);
    if (got == 0) {
        m_end = true;
        return false;
    }
    if (m_first) {
        m_first = false;
        const auto byte = [this](size_t i) { return static_cast<uint8_t>(m_buffer[i]); };
        m_whole =
            m_buffer.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF));
    }
    if (!m_whole) m_scanner.Feed(reinterpret_cast<const uint8_t*>(m_buffer.data() + old), got, m_starts);
    return true;
}

bool CPgnFilePieces::Next(std::string& piece)
{
    piece.clear();
    for (;;) {
        const uint64_t cutFrom = m_bufferOffset + m_pieceBytes;
        const auto cut = std::lower_bound(m_starts.begin(), m_starts.end(), cutFrom);
        if (cut != m_starts.end()) {
            const uint64_t start = *cut;
            const auto length = static_cast<size_t>(start - m_bufferOffset);
            piece.assign(m_buffer, 0, length);
            m_buffer.erase(0, length);
            m_bufferOffset = start;
            m_starts.erase(m_starts.begin(), cut + 1);
            return true;
        }
        if (!Fill()) break;
    }
    m_starts.clear();
    m_bufferOffset += m_buffer.size();
    piece.swap(m_buffer);
    m_buffer.clear();
    return !piece.empty();
}

} // namespace talvorn
