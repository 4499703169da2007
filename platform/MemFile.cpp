/*
 * Implements the file interface over a byte vector, with one position shared by Read, Write and
 * Seek. The position may lie past the end: Read then returns 0, and Write fills the gap with
 * zeros.
 */
#include "platform/MemFile.h"

#include "platform/Exception.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace talvorn {

CMemFile::CMemFile(const void* bytes, size_t count)
    : m_bytes(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + count)
{ }

size_t CMemFile::Read(void* buffer, size_t count)
{
    // Also keeps the subtraction below from wrapping around.
    if (m_position >= m_bytes.size()) return 0;
    const size_t available = static_cast<size_t>(m_bytes.size() - m_position);
    const size_t n = std::min(count, available);
    if (n > 0) std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return n;
}

void CMemFile::Write(const void* buffer, size_t count)
{
    if (count == 0) return;
    // With 10 bytes and position 12, writing 4 grows the block to 16; bytes 10 and 11 become zero.
    const uint64_t end = m_position + count;
    if (end > m_bytes.size()) m_bytes.resize(static_cast<size_t>(end));
    std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position = end;
}

uint64_t CMemFile::Seek(int64_t offset, SeekFrom from)
{
    int64_t base = 0;
    if (from == SeekFrom::Current)
        base = static_cast<int64_t>(m_position);
    else if (from == SeekFrom::End)
        base = static_cast<int64_t>(m_bytes.size());
    const int64_t target = base + offset;
    // Thrown before the position is stored, so a failed seek leaves it unchanged.
    if (target < 0) throw CFileException(CFileException::badSeek, EINVAL, GetFilePath());
    m_position = static_cast<uint64_t>(target);
    return m_position;
}

// The position stays put, so after shrinking it may lie past the end.
void CMemFile::SetLength(uint64_t length) { m_bytes.resize(static_cast<size_t>(length)); }

std::vector<unsigned char> CMemFile::TakeBytes()
{
    // The object is left empty and at the start, ready for use again.
    m_position = 0;
    return std::exchange(m_bytes, {});
}

} // namespace talvorn
