#include "platform/SideFile.h"

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace talvorn {

namespace {

std::string Native(const std::wstring& path) { return WideToUtf8(path); }

bool StatOf(const std::wstring& path, struct stat& info) { return ::stat(Native(path).c_str(), &info) == 0; }

// What an open side file must be: a regular file with one name, and for
// root one of root's or of the database's owner.
void RequireOurs(int fd, const std::wstring& path, const std::wstring& database)
{
    struct stat info { };
    if (::fstat(fd, &info) != 0) CFileException::ThrowErrno(errno, path);
    using Reason = CSideFileRefusedException::Reason;
    if (!S_ISREG(info.st_mode)) throw CSideFileRefusedException(path, Reason::NotRegular);
    if (info.st_nlink > 1) throw CSideFileRefusedException(path, Reason::SeveralNames);
    if (::geteuid() != 0 || info.st_uid == 0) return;
    struct stat owner { };
    if (!StatOf(database, owner) || owner.st_uid != info.st_uid)
        throw CSideFileRefusedException(path, Reason::OtherOwner, info.st_uid);
}

// A failure of the fresh name is told as one of the target: the fresh name
// is none the user knows.
[[noreturn]] void RethrowNamingTarget(const CFileException& failure, const std::wstring& fresh,
                                      const std::wstring& target)
{
    if (typeid(failure) == typeid(CFileException) && failure.m_fileName == fresh)
        throw CFileException(failure.m_cause, failure.m_osError, target);
    throw;
}

} // namespace

CSideFileRefusedException::CSideFileRefusedException(std::wstring path, Reason reason, uid_t owner)
    : CFileException(accessDenied, reason == Reason::SymbolicLink ? ELOOP : EACCES, std::move(path)), m_reason(reason),
      m_owner(owner)
{ }

std::wstring CSideFileRefusedException::GetMessageText() const
{
    std::wstring what;
    switch (m_reason) {
    case Reason::SymbolicLink:
        what = L" is a symbolic link: a file beside a database is never written through one";
        break;
    case Reason::NotRegular: what = L" is not a regular file"; break;
    case Reason::SeveralNames: what = L" has more than one name (hard links): it is written by no database"; break;
    case Reason::OtherOwner:
        what = L" belongs to the user " + UserName(m_owner) + L", who does not own the database beside it";
        break;
    case Reason::StandsInTheWay:
        what = L" belongs to the user " + UserName(m_owner) +
            L" and stands where a new file was to be made: it is neither used nor replaced";
        break;
    }
    return m_fileName + what + L". Nothing was written into it.";
}

CUnreadableSideFileException::CUnreadableSideFileException(std::wstring path, int error, uid_t owner, std::wstring work,
                                                           bool removing)
    : CFileException(accessDenied, error, std::move(path)), m_owner(owner), m_work(std::move(work)),
      m_removing(removing)
{ }

std::wstring CUnreadableSideFileException::GetMessageText() const
{
    const std::wstring owner = UserName(m_owner);
    return m_fileName + L" belongs to the user " + owner +
        (m_removing ? L" and cannot be removed" : L" and cannot be read") + L": the " + m_work + L" " + owner +
        L" began is finished when " + owner + L" or an administrator opens the database";
}

void RemoveSideFile(const std::wstring& path, const std::wstring& work)
{
    if (const int injected = ScopedFileCalls::Next(FileCall::Unlink, Native(path)))
        CFileException::ThrowErrno(injected, path);
    if (::unlink(Native(path).c_str()) == 0 || errno == ENOENT) return;
    const int error = errno;
    struct stat info { };
    if ((error == EPERM || error == EACCES) && ::lstat(Native(path).c_str(), &info) == 0 && info.st_uid != ::geteuid())
        throw CUnreadableSideFileException(path, error, info.st_uid, work, true);
    CFileException::ThrowErrno(error, path);
}

bool OpenJournalToRead(CFile& file, const std::wstring& path, const std::wstring& work)
{
    int error = 0;
    if (file.TryOpen(path, CFile::modeRead | CFile::modeNoFollow, &error)) return true;
    if (error == ENOENT) return false;
    if (error == ELOOP) throw CSideFileRefusedException(path, CSideFileRefusedException::Reason::SymbolicLink);
    struct stat info { };
    if ((error == EACCES || error == EPERM) && ::lstat(Native(path).c_str(), &info) == 0)
        throw CUnreadableSideFileException(path, error, info.st_uid, work);
    CFileException::ThrowErrno(error, path);
}

mode_t SideFileMode(mode_t database)
{
    mode_t mode = database & 0666;
    if (mode & S_IWUSR) mode |= S_IRUSR;
    if (mode & S_IWGRP) mode |= S_IRGRP;
    if (mode & S_IWOTH) mode |= S_IROTH;
    return mode;
}

void ShareLikeDatabase(int fd, const std::wstring& database)
{
    struct stat info { };
    if (StatOf(database, info)) GiveOwnerAndMode(fd, info, SideFileMode(info.st_mode));
}

std::wstring UserName(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry { };
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return Utf8ToWide(found->pw_name);
    return L"user " + std::to_wstring(uid);
}

CSideFile::CSideFile(const std::wstring& target, const std::wstring& database) : m_target(target)
{
    const int fd = CreateTemporaryDescriptor(target, 0600, m_fresh);
    m_file.Attach(fd, m_fresh);
    ShareLikeDatabase(fd, database);
}

CSideFile::~CSideFile()
{
    if (m_placed) return;
    try {
        m_file.Close();
    } catch (...) {
        // Removed below either way.
    }
    ::unlink(Native(m_fresh).c_str());
}

void CSideFile::Place()
{
    try {
        m_file.Flush();
        m_file.Close();
        int error = 0;
        if (!RenameFile(Native(m_fresh), Native(m_target), &error)) CFileException::ThrowErrno(error, m_target);
    } catch (const CFileException& failure) {
        RethrowNamingTarget(failure, m_fresh, m_target);
    }
    m_placed = true;
    SyncFolderOf(m_target);
}

void ReplaceSideFile(const std::wstring& target, const std::wstring& database, const std::function<void(CFile&)>& write)
{
    RemoveStaleTemporaries(target);
    CSideFile side(target, database);
    try {
        write(side.File());
    } catch (const CFileException& failure) {
        RethrowNamingTarget(failure, side.FreshPath(), target);
    }
    side.Place();
}

bool CreateSideFileExclusively(const std::wstring& path, const std::wstring& database)
{
    if (const int injected = ScopedFileCalls::Next(FileCall::Create, Native(path)))
        CFileException::ThrowErrno(injected, path);
    const int fd = ::open(Native(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ShareLikeDatabase(fd, database);
        ::close(fd);
        return true;
    }
    const int error = errno;
    if (error != EEXIST) CFileException::ThrowErrno(error, path);
    RequireNoLinkAt(path);
    return false;
}

void CreateFreshSideFile(const std::wstring& path, const std::wstring& database)
{
    if (CreateSideFileExclusively(path, database)) return;
    using Reason = CSideFileRefusedException::Reason;
    struct stat info { };
    if (::lstat(Native(path).c_str(), &info) == 0) {
        if (info.st_nlink > 1) throw CSideFileRefusedException(path, Reason::SeveralNames);
        if (info.st_uid != ::geteuid()) throw CSideFileRefusedException(path, Reason::StandsInTheWay, info.st_uid);
    }
    CFileException::ThrowErrno(EEXIST, path);
}

bool OpenSideFile(CFile& file, const std::wstring& path, const std::wstring& database, unsigned flags, int* error)
{
    int failure = 0;
    if (!file.TryOpen(path, (flags & ~CFile::modeCreate) | CFile::modeNoFollow, &failure)) {
        if (failure == ELOOP) throw CSideFileRefusedException(path, CSideFileRefusedException::Reason::SymbolicLink);
        if (failure == kErrorNotRegularFile || failure == EISDIR)
            throw CSideFileRefusedException(path, CSideFileRefusedException::Reason::NotRegular);
        if (error != nullptr) *error = failure;
        return false;
    }
    try {
        RequireOurs(file.Descriptor(), path, database);
    } catch (...) {
        file.Close();
        throw;
    }
    return true;
}

void RequireNoLinkAt(const std::wstring& path)
{
    struct stat info { };
    if (::lstat(Native(path).c_str(), &info) != 0) return;
    if (S_ISLNK(info.st_mode)) throw CSideFileRefusedException(path, CSideFileRefusedException::Reason::SymbolicLink);
    if (!S_ISREG(info.st_mode)) throw CSideFileRefusedException(path, CSideFileRefusedException::Reason::NotRegular);
}

} // namespace talvorn
