/*
 * Keeps a CMemFile and its disk file in step. Write changes memory first, then either passes the
 * bytes to WriteThrough or marks the pages they touch, which WritePending later copies out of
 * memory. Marked pages reach the disk only through Flush, SetLength or leaving write-back mode, so
 * a caller must end with one of them.
 */
#include "databases/native/MirroredFile.h"

#include "core/util/BinaryStream.h"

#include <algorithm>
#include <vector>

namespace talvorn {

namespace {

constexpr uint64_t kPageBytes = 4096;

std::vector<unsigned char> ReadAll(CFile& file)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    bytes.resize(ReadExact(file, bytes.data(), bytes.size()));
    return bytes;
}

} // namespace

// The base is built before the members, so ReadAll has already moved the file when GetPosition is
// taken.
CMirroredFile::CMirroredFile(CFile& file)
    : CMemFile(ReadAll(file)), m_file(file), m_filePosition(file.GetPosition()) { }

void CMirroredFile::WriteThrough(uint64_t position, const void* buffer, size_t count)
{
    // Consecutive writes need no Seek, as long as nothing else moves the disk file while the
    // mirror is in use.
    if (m_filePosition != position) m_file.Seek(static_cast<int64_t>(position), SeekFrom::Begin);
    m_filePosition = position;
    m_file.Write(buffer, count);
    m_filePosition += count;
}

void CMirroredFile::Write(const void* buffer, size_t count)
{
    if (count == 0) return;
    const uint64_t position = GetPosition();
    CMemFile::Write(buffer, count);
    if (!m_writeBack) {
        WriteThrough(position, buffer, count);
        return;
    }
    // Writing 10 bytes at 4090 ends at byte 4099, so pages 0 and 1 are marked. The early return
    // for a count of 0 keeps the subtraction from wrapping at position 0.
    const uint64_t lastPage = (position + count - 1) / kPageBytes;
    if (lastPage >= m_dirtyPages.size()) m_dirtyPages.resize(static_cast<size_t>(lastPage + 1));
    for (uint64_t page = position / kPageBytes; page <= lastPage; ++page)
        m_dirtyPages[static_cast<size_t>(page)] = true;
    m_anyDirty = true;
}

void CMirroredFile::SetLength(uint64_t length)
{
    WritePending();
    CMemFile::SetLength(length);
    m_file.SetLength(length);
}

void CMirroredFile::Flush()
{
    WritePending();
    m_file.Flush();
}

void CMirroredFile::WritePending()
{
    // A set m_anyDirty also means that m_dirtyPages has an entry, so reading page 0 below is in
    // range.
    if (!m_anyDirty) return;
    const uint64_t length = GetLength();
    const size_t pages = m_dirtyPages.size();
    // The first page, which holds the file's header (the counts of what the
    // others hold), goes last: a writer killed in between leaves a header
    // that counts only what is on the disk.
    const bool header = m_dirtyPages[0];
    m_dirtyPages[0] = false;
    for (size_t page = 1; page < pages;) {
        if (!m_dirtyPages[page]) {
            ++page;
            continue;
        }
        size_t end = page;
        while (end < pages && m_dirtyPages[end])
            ++end;
        const uint64_t begin = page * kPageBytes;
        // The last page may be partial: with a length of 10000 and pages 1 and 2 marked, one write
        // covers bytes 4096 to 9999.
        const uint64_t stop = std::min<uint64_t>(end * kPageBytes, length);
        if (begin < stop) WriteThrough(begin, Bytes().data() + begin, static_cast<size_t>(stop - begin));
        page = end;
    }
    if (header && length > 0) WriteThrough(0, Bytes().data(), static_cast<size_t>(std::min(kPageBytes, length)));
    m_dirtyPages.assign(m_dirtyPages.size(), false);
    m_anyDirty = false;
}

void CMirroredFile::SetWriteBack(bool on)
{
    if (!on) WritePending();
    m_writeBack = on;
}

} // namespace talvorn
