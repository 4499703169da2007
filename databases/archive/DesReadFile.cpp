/*
 * Presents an enciphered file as plain bytes by reading whole 8-byte blocks and deciphering them.
 * A request ending inside a block leaves that block's tail in m_block, with m_kept counting it,
 * and the next Read hands it out first. Open and Seek drop the tail, since it belongs to the old
 * position.
 */
#include "databases/archive/DesReadFile.h"

#include "platform/Exception.h"

#include <algorithm>
#include <cstring>

namespace talvorn {

void CDesReadFile::Open(const std::wstring& path, unsigned flags)
{
    m_kept = 0;
    CFile::Open(path, (flags & ~0x3u) | modeRead);
}

size_t CDesReadFile::Read(void* buffer, size_t count)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t delivered = std::min(count, m_kept);
    // The tail sits at the end of m_block: with 5 bytes kept, copying starts at index 3.
    std::memcpy(out, m_block + sizeof m_block - m_kept, delivered);
    m_kept -= delivered;
    const size_t wanted = count - delivered;
    if (wanted == 0) return delivered;
    if (wanted < sizeof m_block) {
        // The tail is used up by now, so m_block may be overwritten.
        if (CFile::Read(m_block, sizeof m_block) != sizeof m_block) return delivered;
        m_cipher.Decrypt(m_block, 1);
        std::memcpy(out + delivered, m_block, wanted);
        m_kept = sizeof m_block - wanted;
        return count;
    }
    // With 3 bytes kept and 20 asked for, 17 are wanted, 16 are read here and 19 are returned.
    const size_t whole = wanted / 8 * 8;
    size_t got = CFile::Read(out + delivered, whole);
    const size_t partial = got % 8;
    if (partial != 0) {
        // Going back over a cut block keeps the next read on a block boundary; 21 bytes read
        // become 16.
        CFile::Seek(-static_cast<int64_t>(partial), SeekFrom::Current);
        got -= partial;
    }
    m_cipher.Decrypt(out + delivered, got / 8);
    return delivered + got;
}

uint64_t CDesReadFile::Seek(int64_t offset, SeekFrom from)
{
    if (from != SeekFrom::Begin || offset < 0) throw CFileException(CFileException::badSeek, 0, GetFilePath());
    m_kept = 0;
    // Offset 13 gives block start 8 and 5 bytes to skip, so 3 bytes stay kept.
    const int64_t blockStart = offset / 8 * 8;
    const uint64_t position = CFile::Seek(blockStart, SeekFrom::Begin);
    const size_t into = static_cast<size_t>(offset - blockStart);
    if (into != 0) {
        if (CFile::Read(m_block, sizeof m_block) != sizeof m_block)
            throw CFileException(CFileException::endOfFile, 0, GetFilePath());
        m_cipher.Decrypt(m_block, 1);
        m_kept = sizeof m_block - into;
    }
    return position;
}

uint64_t CDesReadFile::GetPosition() const { return CFile::GetPosition() - m_kept; }

void CDesReadFile::Write(const void*, size_t) { throw CFileException(CFileException::accessDenied, 0, GetFilePath()); }

void CDesReadFile::SetLength(uint64_t) { throw CFileException(CFileException::accessDenied, 0, GetFilePath()); }

} // namespace talvorn
