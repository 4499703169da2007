/*
 * Cuts a file into byte runs that normally end just before a game start, without parsing the
 * games. The constructor settles the code page and unit size, then each Next() call searches the
 * offsets in m_starts and calls Fill() only while they give no cut. m_buffer, m_bufferOffset and
 * m_starts move together, so a file offset becomes a buffer position by subtraction.
 */
#include "databases/pgn/PgnFilePieces.h"

#include "core/util/CodePage.h"
#include "core/util/TextEncoding.h"

#include <algorithm>

namespace talvorn {

namespace {

CFile& OpenForReading(CFile& file, const std::wstring& path)
{
    file.Open(path, CFile::modeRead | CFile::shareDenyNone);
    return file;
}

} // namespace

CPgnFilePieces::CPgnFilePieces(const std::wstring& path, size_t pieceBytes, size_t longestGameText)
    : m_pieceBytes(std::max<size_t>(pieceBytes, 1)), m_longest(std::max(longestGameText, m_pieceBytes)),
      m_scanner(1, false, 0)
{
    size_t markLength = 0;
    m_codePage = DetectStreamCodePage(OpenForReading(m_file, path), markLength);
    const bool utf16 = IsUtf16CodePage(m_codePage);
    if (utf16) {
        // Whole 16-bit units in every read and piece.
        m_pieceBytes += m_pieceBytes % 2;
        m_longest += m_longest % 2;
    }
    // Game starts are looked for after the mark, as the database's index does.
    m_scanner = CGameStartScanner(utf16 ? 2 : 1, m_codePage == kCodePageUtf16Be, markLength);
    m_file.Seek(0, SeekFrom::Begin);
    // The mark bypasses the scanner, which counts from markLength, so the first piece begins with
    // it.
    m_buffer.resize(markLength);
    m_buffer.resize(m_file.Read(m_buffer.data(), markLength));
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
    m_scanner.Feed(reinterpret_cast<const uint8_t*>(m_buffer.data() + old), got, m_starts);
    return true;
}

bool CPgnFilePieces::Next(std::string& piece)
{
    piece.clear();
    for (;;) {
        if (m_skipping) {
            if (m_starts.empty()) {
                // Nothing of the cut stretch is kept.
                m_bufferOffset += m_buffer.size();
                m_buffer.clear();
            } else {
                const auto length = static_cast<size_t>(m_starts.front() - m_bufferOffset);
                m_buffer.erase(0, length);
                m_bufferOffset += length;
                // This start stays in m_starts, but m_pieceBytes is at least 1, so cutFrom lies
                // beyond it and no empty piece results.
                m_skipping = false;
            }
        } else {
            // With 100-byte pieces, the buffer at 0 and starts at 0, 60 and 130, the cut falls at
            // 130 and the piece holds two games.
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
            if (m_buffer.size() >= m_longest) {
                // No game start within the longest game text: its beginning
                // is read as far as it goes, the rest is dropped.
                piece.swap(m_buffer);
                m_buffer.clear();
                m_bufferOffset += piece.size();
                // Starts left here lie below cutFrom, hence inside the piece just taken, as
                // m_longest is at least m_pieceBytes.
                m_starts.clear();
                m_skipping = true;
                ++m_cutStretches;
                return true;
            }
        }
        if (!Fill()) break;
    }
    m_starts.clear();
    m_bufferOffset += m_buffer.size();
    if (m_skipping) {
        m_buffer.clear();
        return false;
    }
    // The remainder may be shorter than m_pieceBytes; a further call finds the buffer empty and
    // returns false.
    piece.swap(m_buffer);
    m_buffer.clear();
    return !piece.empty();
}

} // namespace talvorn
