#include "platform/FileWriteLock.h"

#include "platform/RealPath.h"
#include "platform/RegularFile.h"
#include "platform/SideFile.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace talvorn {

namespace {

std::atomic<std::chrono::milliseconds::rep> g_defaultWait{2000};

std::wstring NameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool NamesFile(const std::string& path, int fd)
{
    struct stat held { };
    struct stat named { };
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino;
}

struct LockFileOpening {
    int fd = -1;
    int refusal = 0;   // the lock file stands and cannot be opened
    bool busy = false; // made and removed by others while this one looked
    int unmade = 0;    // why no lock file could be made
};

// Opens the lock file, making it when it is not there. Neither an open file
// nor a refusal: no lock file can be made here.
LockFileOpening OpenLockFile(const std::string& lockFile, const std::string& database)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        int error = 0;
        int fd = OpenRegularFile(lockFile, O_RDWR | O_NOFOLLOW, &error);
        if (fd >= 0) return {fd};
        if (error == EACCES || error == EPERM || error == EROFS) {
            fd = OpenRegularFile(lockFile, O_RDONLY | O_NOFOLLOW, &error);
            if (fd >= 0) return {fd};
        }
        if (error != ENOENT) return {-1, error};
        fd = OpenRegularFile(lockFile, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, &error);
        if (fd >= 0) {
            ShareLikeDatabase(fd, Utf8ToWide(database));
            return {fd};
        }
        if (error != EEXIST) return {-1, 0, false, error};
    }
    return {-1, 0, true};
}

// Takes the lock of the open file without waiting; false (the file closed)
// when another holds it or the path no longer names the file.
bool LockOpenFile(int fd, const std::string& path)
{
    const int error = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    if (error == 0 && NamesFile(path, fd)) return true;
    ::close(fd);
    if (error != 0 && error != EWOULDBLOCK && error != EINTR) CFileException::ThrowErrno(error, Utf8ToWide(path));
    return false;
}

} // namespace

std::wstring CFileBusyException::GetMessageText() const
{
    return NameOf(m_fileName) + L" is being written by another program";
}

CFileLockRefusedException::CFileLockRefusedException(int error, std::wstring lockFile, std::wstring database)
    : CFileException(CauseFromErrno(error), error, std::move(lockFile)), m_database(std::move(database))
{ }

std::wstring CFileLockRefusedException::GetMessageText() const
{
    std::wstring reason;
    std::wstring remedy;
    struct stat link { };
    if (m_osError == ELOOP && ::lstat(WideToUtf8(m_fileName).c_str(), &link) == 0) {
        reason = L"it is a symbolic link of the user " + UserName(link.st_uid) + L", not a lock file";
        remedy = L" Removing the link lets them write it.";
    } else if (m_osError == ELOOP) {
        reason = L"it is a symbolic link, not a lock file";
    } else if (m_osError == EISDIR || m_osError == kErrorNotRegularFile) {
        reason = L"it is not a regular file";
    } else {
        reason = Utf8ToWide(std::strerror(m_osError));
    }
    return m_fileName + L" cannot be opened: " + reason + L". " + NameOf(m_database) +
        L" is not written without the lock its other writers take." + remedy;
}

std::chrono::milliseconds CFileWriteLock::DefaultWait() { return std::chrono::milliseconds(g_defaultWait.load()); }

void CFileWriteLock::SetDefaultWait(std::chrono::milliseconds wait) { g_defaultWait.store(wait.count()); }

CFileWriteLock::CFileWriteLock(const std::wstring& path, std::chrono::milliseconds wait)
{
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + wait;
    // A refusal may be a lock file just made, before its permissions are
    // set: it is tried again for a moment, not for a long wait's whole length.
    const auto refusalDeadline = start + std::min(wait, std::chrono::milliseconds(2000));
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const Attempt attempt = TryTake(path);
        if (attempt == Attempt::Taken) return;
        const auto now = std::chrono::steady_clock::now();
        if (attempt == Attempt::Refused && now >= refusalDeadline)
            throw CFileLockRefusedException(m_refusal, Utf8ToWide(m_refusedFile), path);
        if (now >= deadline) throw CFileBusyException(path);
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

CFileWriteLock::Attempt CFileWriteLock::TryTake(const std::wstring& path)
{
    const std::string database = RealPathOf(WideToUtf8(path));
    const std::string lockFile = database + ".lock";
    const LockFileOpening opening = OpenLockFile(lockFile, database);
    if (opening.busy) return Attempt::Busy;
    if (opening.refusal != 0) {
        m_refusal = opening.refusal;
        m_refusedFile = lockFile;
        return Attempt::Refused;
    }
    if (opening.fd >= 0) {
        if (!LockOpenFile(opening.fd, lockFile)) return Attempt::Busy;
        m_lockFd = opening.fd;
        m_lockFile = lockFile;
    }
    int error = 0;
    const int fd = OpenRegularFile(database, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, &error);
    if (fd < 0) {
        // A database not made yet is made under the lock file alone; with
        // no lock file either, what kept it from being made is the reason.
        if (error == ENOENT && m_lockFd >= 0) {
            m_lockedFile = lockFile;
            return Attempt::Taken;
        }
        Release();
        if (error == ENOENT && opening.unmade != 0) CFileException::ThrowErrno(opening.unmade, path);
        CFileException::ThrowErrno(error, path);
    }
    try {
        if (!LockOpenFile(fd, database)) {
            Release();
            return Attempt::Busy;
        }
    } catch (...) {
        Release();
        throw;
    }
    m_databaseFd = fd;
    struct stat info { };
    if (m_lockFd < 0 && ::lstat(lockFile.c_str(), &info) == 0) {
        // A writer made the lock file meanwhile: it holds or waits for this
        // file too, and the next try takes the lock file first.
        Release();
        return Attempt::Busy;
    }
    m_lockedFile = m_lockFd >= 0 ? lockFile : database;
    return Attempt::Taken;
}

void CFileWriteLock::Release()
{
    if (m_lockFd >= 0) {
        // Removed while still held, so no writer can take the name's file
        // and another one a new file of the same name at once. A folder that
        // keeps others' files (sticky) keeps it: the next writer takes it
        // over.
        ::unlink(m_lockFile.c_str());
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    if (m_databaseFd >= 0) {
        ::close(m_databaseFd);
        m_databaseFd = -1;
    }
    m_lockedFile.clear();
}

CFileWriteLock::~CFileWriteLock() { Release(); }

} // namespace talvorn
