/*
 * Tracks three positions: the caller's, the end of the file including gathered bytes, and where
 * the wrapped file really stands. Write gathers bytes that land exactly at the end; Read,
 * SetLength, Flush and a Write that touches the run call WritePending first. The destructor does
 * not write the run, so Flush or WritePending must come after the last Write.
 */
#include "databases/native/AppendBufferedFile.h"

#include "platform/Exception.h"

#include <cerrno>

namespace talvorn {

CAppendBufferedFile::CAppendBufferedFile(CFile& file, size_t runBytes)
    : m_file(file), m_runBytes(runBytes), m_position(file.GetPosition()), m_length(file.GetLength()),
      m_filePosition(m_position)
{
    m_pending.reserve(m_runBytes);
}

void CAppendBufferedFile::WriteAt(uint64_t position, const void* buffer, size_t count)
{
    // Consecutive runs follow each other in the file, so they need no seek.
    if (m_filePosition != position) m_file.Seek(static_cast<int64_t>(position), SeekFrom::Begin);
    m_filePosition = position;
    m_file.Write(buffer, count);
    m_filePosition += count;
}

void CAppendBufferedFile::WritePending()
{
    if (m_pending.empty()) return;
    // m_length already counts the gathered bytes: with a length of 100 and 30 bytes gathered, the
    // run starts at 70.
    const uint64_t start = m_length - m_pending.size();
    WriteAt(start, m_pending.data(), m_pending.size());
    m_pending.clear();
}

size_t CAppendBufferedFile::Read(void* buffer, size_t count)
{
    WritePending();
    if (m_filePosition != m_position) m_file.Seek(static_cast<int64_t>(m_position), SeekFrom::Begin);
    const size_t got = m_file.Read(buffer, count);
    m_position += got;
    m_filePosition = m_position;
    return got;
}

void CAppendBufferedFile::Write(const void* buffer, size_t count)
{
    if (count == 0) return;
    const uint64_t end = m_position + count;
    if (m_position == m_length) {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        m_pending.insert(m_pending.end(), bytes, bytes + count);
        m_position = m_length = end;
        // A single large Write is gathered whole and then written at once, so the run can exceed
        // m_runBytes.
        if (m_pending.size() >= m_runBytes) WritePending();
        return;
    }
    // Bytes before the gathered ones go straight to the file; anything else
    // writes the run first.
    if (end > m_length - m_pending.size()) WritePending();
    WriteAt(m_position, buffer, count);
    m_position = end;
    m_length = std::max(m_length, end);
}

uint64_t CAppendBufferedFile::Seek(int64_t offset, SeekFrom from)
{
    int64_t base = 0;
    if (from == SeekFrom::Current)
        base = static_cast<int64_t>(m_position);
    else if (from == SeekFrom::End)
        base = static_cast<int64_t>(m_length);
    const int64_t target = base + offset;
    if (target < 0) throw CFileException(CFileException::badSeek, EINVAL, m_file.GetFilePath());
    // Only the number changes here; Read and WriteAt move the wrapped file when they need to.
    m_position = static_cast<uint64_t>(target);
    return m_position;
}

void CAppendBufferedFile::SetLength(uint64_t length)
{
    WritePending();
    m_file.SetLength(length);
    m_length = length;
}

void CAppendBufferedFile::Flush()
{
    WritePending();
    m_file.Flush();
}

} // namespace talvorn
