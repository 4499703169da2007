/*
 * Serves sequential reads of a file from one buffered window. Read copies from m_window while the
 * position lies inside it and otherwise calls Fill; Seek moves only m_position, so a seek within
 * the window costs no system call. Open must come first, as it sets the length that limits Read
 * and drops the window of an earlier file.
 */
#include "databases/native/ReadAheadFile.h"

#include "platform/Exception.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

void CReadAheadFile::Open(const std::wstring& path, unsigned flags)
{
    CFile::Open(path, (flags & ~0x3u) | modeRead);
    // Asked of CFile by name, because the override here returns m_length itself.
    m_length = CFile::GetLength();
    m_position = 0;
    m_window.clear();
    m_windowStart = 0;
}

// offset must lie below m_length, as Read ensures, or the subtraction would wrap. Near the end the
// window shrinks to the bytes left.
void CReadAheadFile::Fill(uint64_t offset)
{
    m_window.resize(static_cast<size_t>(std::min<uint64_t>(m_windowBytes, m_length - offset)));
    size_t done = 0;
    while (done < m_window.size()) {
        const ssize_t got =
            ::pread(Descriptor(), m_window.data() + done, m_window.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ThrowLastError();
        if (got == 0) break; // cut short since it was opened
        done += static_cast<size_t>(got);
    }
    m_window.resize(done);
    m_windowStart = offset;
}

// Returns fewer bytes than asked for only at the end of the file. With 10 bytes left in the
// window, a read of 30 copies 10, fills a new window and copies 20.
size_t CReadAheadFile::Read(void* buffer, size_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count && m_position < m_length) {
        if (m_position < m_windowStart || m_position >= m_windowStart + m_window.size()) {
            // A read larger than the window goes straight to the file.
            if (count - done >= m_windowBytes) {
                const ssize_t got = ::pread(Descriptor(), out + done, count - done, static_cast<off_t>(m_position));
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) ThrowLastError();
                if (got == 0) break;
                done += static_cast<size_t>(got);
                m_position += static_cast<uint64_t>(got);
                continue;
            }
            Fill(m_position);
            if (m_window.empty()) break;
        }
        const size_t at = static_cast<size_t>(m_position - m_windowStart);
        const size_t piece = std::min(count - done, m_window.size() - at);
        std::memcpy(out + done, m_window.data() + at, piece);
        done += piece;
        m_position += piece;
    }
    return done;
}

void CReadAheadFile::Write(const void*, size_t) { CFileException::ThrowErrno(EBADF, GetFilePath()); }

void CReadAheadFile::SetLength(uint64_t) { CFileException::ThrowErrno(EBADF, GetFilePath()); }

uint64_t CReadAheadFile::Seek(int64_t offset, SeekFrom from)
{
    const int64_t base = from == SeekFrom::Begin ? 0
        : from == SeekFrom::Current              ? static_cast<int64_t>(m_position)
                                                 : static_cast<int64_t>(m_length);
    // A position past the end is accepted; Read then returns 0.
    if (base + offset < 0) CFileException::ThrowErrno(EINVAL, GetFilePath());
    m_position = static_cast<uint64_t>(base + offset);
    return m_position;
}

} // namespace talvorn
