/*
 * Wraps a POSIX descriptor that CFile owns from TryOpen or Attach until Close or destruction. The
 * file position is the kernel's, asked for with lseek rather than stored. Failed system calls
 * become a CFileException with errno and the path, while TryOpen, RenameFile and RemoveFile return
 * false and hand out the error number. Write and SetLength first tell the undo log, if one is set,
 * and then the Scoped hooks, which can put a failure in place of the real call.
 */
#include "platform/File.h"

#include "platform/Exception.h"
#include "platform/RegularFile.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"
#include "platform/WriteUndoLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

CFile::~CFile()
{
    // A destructor must not throw, so a failing close goes unreported here; call Close to learn of
    // it.
    if (m_fd >= 0) ::close(m_fd);
}

void CFile::Open(const std::wstring& path, unsigned flags)
{
    int error = 0;
    if (!TryOpen(path, flags, &error)) CFileException::ThrowErrno(error, path);
}

bool CFile::TryOpen(const std::wstring& path, unsigned flags, int* error)
{
    // Closing the old file can throw, even though a failed open is reported through error.
    if (m_fd >= 0) Close();
    int access = O_RDONLY;
    if ((flags & 0x3) == modeWrite)
        access = O_WRONLY;
    else if ((flags & 0x3) == modeReadWrite)
        access = O_RDWR;
    int oflags = access;
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate)) oflags |= O_TRUNC;
    }
    if (flags & osWriteThrough) oflags |= O_DSYNC;
    if (flags & modeNoFollow) oflags |= O_NOFOLLOW;

    const std::string native = WideToUtf8(path);
    // A file this open makes is a name operation of its folder, which a
    // test building the states a power cut leaves must know of.
    struct stat before { };
    // Must look before the open, since afterwards the name exists either way. lstat looks at the
    // name itself, not at what a link leads to.
    const bool makes = (oflags & O_CREAT) != 0 && ScopedFileCalls::Active() && ::lstat(native.c_str(), &before) != 0;
    const int fd = OpenRegularFile(native, oflags, error);
    if (fd < 0) return false;
    if (makes) ScopedFileCalls::Next(FileCall::Create, native);
    m_fd = fd;
    m_path = path;
    return true;
}

void CFile::Attach(int fd, const std::wstring& path)
{
    // Takes over fd, which this object will close from now on.
    if (m_fd >= 0) Close();
    m_fd = fd;
    m_path = path;
}

// Reads errno, so nothing that may change it can come between the failing call and this one.
void CFile::ThrowLastError() const { CFileException::ThrowErrno(errno, m_path); }

size_t CFile::Read(void* buffer, size_t count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(m_fd, out + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowLastError();
        }
        // Only the end of the file ends the loop early, so a result below count means that the end
        // was reached.
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

void CFile::Write(const void* buffer, size_t count)
{
    const auto* in = static_cast<const unsigned char*>(buffer);
    // Has to come before any byte changes, while the file still holds its old contents at this
    // position.
    if (m_undoLog != nullptr) m_undoLog->BeforeWrite(m_fd, m_path, GetPosition(), count);
    int injectedError = 0;
    size_t pastEnd = count;
    if (ScopedWriteFailure::Active()) {
        const uint64_t length = GetLength();
        const uint64_t position = GetPosition();
        // The part of the write that lies beyond the present end. With length 100, 20 bytes at 90
        // give 110 - 100 = 10; at 10 they give 30 - 30 = 0; at 120 they give 40, capped to 20.
        pastEnd = static_cast<size_t>(std::min<uint64_t>(count, position + count - std::min(length, position + count)));
    }
    if (ScopedFileCalls::Active()) {
        injectedError = ScopedFileCalls::NextWrite(WideToUtf8(m_path), GetPosition(), buffer, count);
        if (injectedError != 0) CFileException::ThrowErrno(injectedError, m_path);
    }
    // Set before the first write, so that a write failing halfway still counts as unflushed.
    m_unflushed = true;
    // Where fewer than count bytes are allowed, those are really written before the error is
    // thrown below, which gives the partial write of a device that fills up.
    const size_t allowed = ScopedWriteFailure::Allow(count, pastEnd, &injectedError);
    size_t done = 0;
    while (done < allowed) {
        const ssize_t put = ::write(m_fd, in + done, allowed - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            ThrowLastError();
        }
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        done += static_cast<size_t>(put);
    }
    if (allowed < count) CFileException::ThrowErrno(injectedError, m_path);
}

uint64_t CFile::Seek(int64_t offset, SeekFrom from)
{
    const int whence = from == SeekFrom::Begin ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    const off_t result = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (result < 0) ThrowLastError();
    return static_cast<uint64_t>(result);
}

uint64_t CFile::GetPosition() const
{
    const off_t result = ::lseek(m_fd, 0, SEEK_CUR);
    if (result < 0) ThrowLastError();
    return static_cast<uint64_t>(result);
}

uint64_t CFile::GetLength() const
{
    struct stat info { };
    if (::fstat(m_fd, &info) != 0) ThrowLastError();
    return static_cast<uint64_t>(info.st_size);
}

void CFile::SetLength(uint64_t length)
{
    if (m_undoLog != nullptr) m_undoLog->BeforeSetLength(m_fd, m_path, length);
    if (const int injected = ScopedFileCalls::Active() ? ScopedFileCalls::NextTruncate(WideToUtf8(m_path), length) : 0)
        CFileException::ThrowErrno(injected, m_path);
    m_unflushed = true;
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) ThrowLastError();
}

void CFile::Flush()
{
    if (m_fd < 0) return;
    if (const int injected = ScopedFileCalls::Active() ? ScopedFileCalls::Next(FileCall::Fsync, WideToUtf8(m_path)) : 0)
        CFileException::ThrowErrno(injected, m_path);
    // fsync gives EINVAL for a descriptor that does not support syncing; that is accepted as
    // flushed. Other errors throw and leave m_unflushed as it was.
    if (!ScopedFlushesOff::Active() && ::fsync(m_fd) != 0 && errno != EINVAL) ThrowLastError();
    m_unflushed = false;
}

void CFile::Close()
{
    m_undoLog = nullptr;
    m_unflushed = false;
    if (m_fd < 0) return;
    const int fd = m_fd;
    // Cleared before the call, so that when close fails and throws, the destructor does not close
    // the same number again, which may by then belong to another file.
    m_fd = -1;
    // After EINTR Linux has already released the descriptor, so the close is neither repeated nor
    // reported.
    if (::close(fd) != 0 && errno != EINTR) ThrowLastError();
}

bool RenameFile(const std::string& from, const std::string& to, int* error)
{
    // The real rename runs only when both hooks return 0. The caller's error is written on failure
    // alone and keeps its value on success.
    int failure = ScopedRenameFailure::Next();
    if (failure == 0) failure = ScopedFileCalls::NextRename(from, to);
    if (failure == 0 && ::rename(from.c_str(), to.c_str()) != 0) failure = errno;
    if (failure == 0) return true;
    if (error != nullptr) *error = failure;
    return false;
}

bool RemoveFile(const std::string& path, int* error)
{
    int failure = ScopedFileCalls::Next(FileCall::Unlink, path);
    // Removes the name; the contents last while another hard link or an open descriptor refers to
    // them.
    if (failure == 0 && ::unlink(path.c_str()) != 0) failure = errno;
    if (failure == 0) return true;
    if (error != nullptr) *error = failure;
    return false;
}

} // namespace talvorn
