#include "platform/FileWriteLock.h"

#include "platform/RegularFile.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace talvorn {

namespace {

bool NamesFile(const std::string& path, int fd)
{
    struct stat held { };
    struct stat named { };
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino;
}

std::atomic<std::chrono::milliseconds::rep> g_defaultWait{2000};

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

std::chrono::milliseconds CFileWriteLock::DefaultWait() { return std::chrono::milliseconds(g_defaultWait.load()); }

void CFileWriteLock::SetDefaultWait(std::chrono::milliseconds wait) { g_defaultWait.store(wait.count()); }

int CFileWriteLock::OpenLockTarget(const std::wstring& path, const std::string& database, const std::string& lockFile)
{
    int error = 0;
    int fd = OpenRegularFile(lockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, &error);
    if (fd >= 0) {
        m_lockedFile = lockFile;
        m_ownsLockFile = true;
        return fd;
    }
    if (error != EACCES && error != EROFS && error != EPERM) CFileException::ThrowErrno(error, Utf8ToWide(lockFile));
    fd = OpenRegularFile(database, O_RDONLY | O_CLOEXEC, &error);
    if (fd < 0) CFileException::ThrowErrno(error, path);
    m_lockedFile = database;
    m_ownsLockFile = false;
    return fd;
}

CFileWriteLock::CFileWriteLock(const std::wstring& path, std::chrono::milliseconds wait)
{
    const std::string database = WideToUtf8(path);
    const std::string lockFile = database + ".lock";
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        m_fd = OpenLockTarget(path, database, lockFile);
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            // The writer before may have removed the file this one waited on.
            if (NamesFile(m_lockedFile, m_fd)) return;
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            const int error = errno;
            ::close(m_fd);
            m_fd = -1;
            CFileException::ThrowErrno(error, Utf8ToWide(m_lockedFile));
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
    if (m_fd < 0) return;
    // Removed while still held, so no writer can take the name's file and
    // another one a new file of the same name at once.
    if (m_ownsLockFile) ::unlink(m_lockedFile.c_str());
    ::close(m_fd);
}

} // namespace talvorn
