/*
 * Saves the old contents of files about to be changed and writes them back when the operation
 * fails. BeforeWrite and BeforeSetLength look up the file's record by path, made on first use with
 * its length and identity, and then copy the pages about to change that the record does not hold
 * yet. Both read the file as it stands, so they have to be called before the change. Restore goes
 * through the records and raises the first failure only after trying each file.
 */
#include "platform/WriteUndoLog.h"

#include "platform/Exception.h"
#include "platform/RegularFile.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace {

constexpr uint64_t kPageBytes = 4096;

// Reads exactly count bytes at offset; a short file gives fewer.
size_t ReadAt(int fd, const std::wstring& path, uint8_t* buffer, size_t count, uint64_t offset)
{
    size_t done = 0;
    while (done < count) {
        // pread leaves the descriptor's own position alone, so a writer that calls in between its
        // writes finds it unmoved.
        const ssize_t got = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            CFileException::ThrowErrno(errno, path);
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

void WriteAt(int fd, const std::wstring& path, const uint8_t* buffer, size_t count, uint64_t offset)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t put = ::pwrite(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR) continue;
            CFileException::ThrowErrno(errno, path);
        }
        done += static_cast<size_t>(put);
    }
}

} // namespace

CWriteUndoLog::FileState& CWriteUndoLog::StateOf(int fd, const std::wstring& path)
{
    const auto found = m_files.find(path);
    if (found != m_files.end()) return found->second;
    struct stat info { };
    if (::fstat(fd, &info) != 0) CFileException::ThrowErrno(errno, path);
    // The record is made only after fstat succeeds: an empty one left behind would make later
    // calls take 0 as the old length and keep no pages.
    FileState& state = m_files[path];
    state.length = static_cast<uint64_t>(info.st_size);
    state.device = static_cast<uint64_t>(info.st_dev);
    state.inode = static_cast<uint64_t>(info.st_ino);
    return state;
}

void CWriteUndoLog::KeepRange(int fd, const std::wstring& path, FileState& state, uint64_t begin, uint64_t end)
{
    end = std::min(end, state.length);
    if (begin >= end) return;
    // With an old length of 10000, a write of 4000 bytes at 5000 covers pages 1 and 2; page 2
    // starts at 8192, so 1808 bytes of it are kept.
    for (uint64_t page = begin / kPageBytes; page * kPageBytes < end; ++page) {
        // The first copy is the one from before the operation; a second read could get bytes
        // already overwritten.
        if (state.pages.count(page) != 0) continue;
        const uint64_t offset = page * kPageBytes;
        std::vector<uint8_t> bytes(static_cast<size_t>(std::min(kPageBytes, state.length - offset)));
        bytes.resize(ReadAt(fd, path, bytes.data(), bytes.size(), offset));
        state.pages.emplace(page, std::move(bytes));
    }
}

void CWriteUndoLog::BeforeWrite(int fd, const std::wstring& path, uint64_t position, uint64_t count)
{
    FileState& state = StateOf(fd, path);
    KeepRange(fd, path, state, position, position + count);
}

void CWriteUndoLog::BeforeSetLength(int fd, const std::wstring& path, uint64_t length)
{
    FileState& state = StateOf(fd, path);
    // A length at or past the old one gives an empty range: no page is read, but the old length is
    // on record.
    KeepRange(fd, path, state, length, state.length);
}

void CWriteUndoLog::Restore() const
{
    int firstError = 0;
    std::wstring failedPath;
    for (const auto& [path, state] : m_files) {
        int error = 0;
        // Only the file written is put back: never through a link, nor
        // into another file that now stands under its name.
        const int fd = OpenRegularFile(WideToUtf8(path), O_WRONLY | O_NOFOLLOW | O_CLOEXEC, &error);
        try {
            if (fd < 0) CFileException::ThrowErrno(error, path);
            struct stat info { };
            if (::fstat(fd, &info) != 0) CFileException::ThrowErrno(errno, path);
            if (static_cast<uint64_t>(info.st_dev) != state.device || static_cast<uint64_t>(info.st_ino) != state.inode)
                CFileException::ThrowErrno(ESTALE, path);
            for (const auto& [page, bytes] : state.pages)
                WriteAt(fd, path, bytes.data(), bytes.size(), page * kPageBytes);
            // Cuts off what the operation appended. It comes after the pages, since writing those
            // may lengthen a file that was cut.
            if (::ftruncate(fd, static_cast<off_t>(state.length)) != 0) CFileException::ThrowErrno(errno, path);
            if (::fsync(fd) != 0 && errno != EINVAL) CFileException::ThrowErrno(errno, path);
        } catch (const CFileException& failure) {
            if (firstError == 0) {
                firstError = failure.m_osError != 0 ? failure.m_osError : EIO;
                failedPath = path;
            }
        }
        if (fd >= 0) ::close(fd);
    }
    if (firstError != 0) CFileException::ThrowErrno(firstError, failedPath);
}

} // namespace talvorn
