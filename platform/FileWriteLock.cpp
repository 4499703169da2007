#include "platform/FileWriteLock.h"

#include "platform/RegularFile.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace talvorn {

namespace {

bool SameFile(int fd, const std::string& path)
{
    struct stat held { };
    struct stat named { };
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino;
}

std::wstring NameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

} // namespace

std::wstring CFileBusyException::GetMessageText() const
{
    return NameOf(m_fileName) + L" is being written by another program";
}

CFileWriteLock::CFileWriteLock(const std::wstring& path, std::chrono::milliseconds wait) : m_path(path)
{
    const std::string native = WideToUtf8(path);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int error = 0;
        // Read access is enough for flock, and lets a writer of a file in a
        // folder it may not write lock it all the same.
        const int fd = OpenRegularFile(native, O_RDONLY | O_CREAT | O_CLOEXEC, &error);
        if (fd < 0 && error == EACCES) {
            const int readable = OpenRegularFile(native, O_RDONLY | O_CLOEXEC, &error);
            if (readable < 0) CFileException::ThrowErrno(error, path);
            m_fd = readable;
        } else if (fd < 0) {
            CFileException::ThrowErrno(error, path);
        } else {
            m_fd = fd;
        }
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            // A writer that held the lock may have replaced the file by
            // rename: the lock must be on the file the path names now.
            if (SameFile(m_fd, native)) return;
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            const int lockError = errno;
            ::close(m_fd);
            m_fd = -1;
            CFileException::ThrowErrno(lockError, path);
        }
        ::close(m_fd);
        m_fd = -1;
        if (std::chrono::steady_clock::now() >= deadline) throw CFileBusyException(path);
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

CFileWriteLock::~CFileWriteLock()
{
    if (m_fd >= 0) ::close(m_fd);
}

} // namespace talvorn
