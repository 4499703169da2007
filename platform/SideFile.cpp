/*
 * Makes, opens, replaces and removes the files beside a database, on guard against names that
 * other users may have filled with links or files of their own. ReplaceSideFile writes through a
 * CSideFile, which works under a fresh name until Place renames it over the target; one that is
 * not placed is removed by its destructor. OpenSideFile opens without following links and then
 * checks what it got through the descriptor. Refusals are CFileException subclasses that build
 * their message from the path, the reason and the owner.
 */
#include "platform/SideFile.h"

#include "platform/AtomicFile.h"
#include "platform/RealPath.h"
#include "platform/RegularFile.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"
#include "platform/WrittenFile.h"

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
    // Asking the descriptor describes the file that is really open; the name could lead to another
    // one by now.
    if (::fstat(fd, &info) != 0) CFileException::ThrowErrno(errno, path);
    using Reason = CSideFileRefusedException::Reason;
    if (!S_ISREG(info.st_mode)) throw CSideFileRefusedException(path, Reason::NotRegular);
    if (info.st_nlink > 1) throw CSideFileRefusedException(path, Reason::SeveralNames);
    // Root's own files pass without a look at the database.
    if (::geteuid() != 0 || info.st_uid == 0) return;
    struct stat owner { };
    // A database that cannot be examined has no known owner, so the file is refused then too.
    if (!StatOf(database, owner) || owner.st_uid != info.st_uid)
        throw CSideFileRefusedException(path, Reason::OtherOwner, info.st_uid);
}

// A failure of the fresh name is told as one of the target: the fresh name
// is none the user knows.
[[noreturn]] void RethrowNamingTarget(const CFileException& failure, const std::wstring& fresh,
                                      const std::wstring& target)
{
    // Only a plain CFileException is rebuilt. A derived one has its own fields and message, which
    // a new base object would lose.
    if (typeid(failure) == typeid(CFileException) && failure.m_fileName == fresh)
        throw CFileException(failure.m_cause, failure.m_osError, target);
    // Passes on the exception being handled with its full type, so this function may be called
    // only from inside a catch block.
    throw;
}

} // namespace

CSideFileRefusedException::CSideFileRefusedException(std::wstring path, Reason reason, uid_t owner)
    : CFileException(accessDenied, reason == Reason::SymbolicLink ? ELOOP : EACCES, std::move(path)), m_reason(reason),
      m_owner(owner)
{
    // A link or a file that stands in the way is told with its owner.
    struct stat info { };
    // lstat looks at the link itself, so the owner told is the link's and not its target's. If it
    // fails, the owner passed in stays. The name is read from m_fileName because path has been
    // moved from by now.
    if ((reason == Reason::SymbolicLink || reason == Reason::InPlaceOfMark) &&
        ::lstat(Native(m_fileName).c_str(), &info) == 0) {
        m_owner = info.st_uid;
        m_link = S_ISLNK(info.st_mode);
    }
}

std::wstring CSideFileRefusedException::GetMessageText() const
{
    std::wstring what;
    // The first two reasons return complete texts; the others supply only the middle and share the
    // ending after the switch.
    switch (m_reason) {
    case Reason::SymbolicLink:
        return m_fileName +
            L" is a symbolic link: a database and the files beside it are never written through one. "
            L"Nothing was written into it. The link is the user " +
            UserName(m_owner) + L"'s, and removing it lets the work go on.";
    case Reason::InPlaceOfMark: {
        const std::wstring owner = UserName(m_owner);
        return m_fileName + (m_link ? L" is a symbolic link of the user " : L" is a file of the user ") + owner +
            L" that stands where the program's mark goes: no work on the database was begun, and nothing was "
            L"written. Until " +
            owner + L" or an administrator removes it, the database is not written.";
    }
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
    // A nonzero result is thrown as the error of the removal, and the real unlink is not tried.
    if (const int injected = ScopedFileCalls::Next(FileCall::Unlink, Native(path)))
        CFileException::ThrowErrno(injected, path);
    // A name already gone counts as removed, so a removal can be repeated.
    if (::unlink(Native(path).c_str()) == 0 || errno == ENOENT) return;
    // Saved at once, since the lstat below may overwrite errno.
    const int error = errno;
    struct stat info { };
    // Only another user's file gets the message naming its owner. The same error on one's own
    // file, as in a folder without write permission, is told as the plain system error.
    if ((error == EPERM || error == EACCES) && ::lstat(Native(path).c_str(), &info) == 0 && info.st_uid != ::geteuid())
        throw CUnreadableSideFileException(path, error, info.st_uid, work, true);
    CFileException::ThrowErrno(error, path);
}

bool OpenJournalToRead(CFile& file, const std::wstring& path, const std::wstring& work)
{
    int error = 0;
    if (file.TryOpen(path, CFile::modeRead | CFile::modeNoFollow, &error)) return true;
    // Only a missing name means that there is no journal. Every other failure throws, so a caller
    // cannot mistake an unreadable journal for an absent one.
    if (error == ENOENT) return false;
    if (error == ELOOP) throw CSideFileRefusedException(path, CSideFileRefusedException::Reason::SymbolicLink);
    struct stat info { };
    // lstat needs no read permission on the file, so the owner can be found although the open was
    // refused.
    if ((error == EACCES || error == EPERM) && ::lstat(Native(path).c_str(), &info) == 0)
        throw CUnreadableSideFileException(path, error, info.st_uid, work);
    CFileException::ThrowErrno(error, path);
}

mode_t SideFileMode(mode_t database)
{
    // Execute and set-id bits are dropped, then each class that may write may also read: 0620
    // becomes 0660, while 0644 stays as it is.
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
    // Holds the strings that the entry points to, so it must live until the name is converted. An
    // entry too large for it fails like an unknown user and gives the number, such as "user 1001".
    std::vector<char> buffer(16384);
    struct passwd entry { };
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return Utf8ToWide(found->pw_name);
    return L"user " + std::to_wstring(uid);
}

CSideFile::CSideFile(const std::wstring& target, const std::wstring& database) : m_target(target)
{
    // Starts as 0600, so other users cannot open the file before it has the database's group and
    // mode.
    const int fd = CreateTemporaryDescriptor(target, 0600, m_fresh);
    m_file.Attach(fd, m_fresh);
    // Taken from the open descriptor, so that Place and the destructor can tell this file from
    // another one put under the fresh name.
    m_written = IdentityOfWritten(fd, m_fresh);
    ShareLikeDatabase(fd, database);
}

CSideFile::~CSideFile()
{
    if (m_placed) return;
    // An exception leaving a destructor would end the program, so a failed close is swallowed.
    try {
        m_file.Close();
    } catch (...) {
        // Removed below either way.
    }
    RemoveWrittenFile(m_fresh, m_written);
}

void CSideFile::Place()
{
    try {
        // Flush and close come before the rename: a write error that shows only here leaves the
        // old target untouched.
        m_file.Flush();
        m_file.Close();
        PlaceWrittenFile(m_fresh, m_target, m_written);
    } catch (const CFileException& failure) {
        RethrowNamingTarget(failure, m_fresh, m_target);
    }
    // Set before the folder is synced, because the fresh name is gone after the rename and the
    // destructor has nothing left to remove, even if the sync fails.
    m_placed = true;
    SyncFolderOf(m_target);
}

FileIdentity ReplaceSideFile(const std::wstring& target, const std::wstring& database,
                             const std::function<void(CFile&)>& write)
{
    // Done before the new file is made, so the clean-up cannot meet this call's own fresh name.
    RemoveStaleTemporaries(target);
    CSideFile side(target, database);
    try {
        // When write throws, side is destroyed unplaced: its file goes and the target keeps its
        // old content.
        write(side.File());
    } catch (const CFileException& failure) {
        RethrowNamingTarget(failure, side.FreshPath(), target);
    }
    // Stands outside the try block because Place already renames its own failures.
    side.Place();
    return side.Identity();
}

bool CreateSideFileExclusively(const std::wstring& path, const std::wstring& database, int* made)
{
    if (const int injected = ScopedFileCalls::Next(FileCall::Create, Native(path)))
        CFileException::ThrowErrno(injected, path);
    // O_EXCL makes the test and the creation one step, so of two programs racing for the name only
    // one gets a descriptor and the other sees EEXIST.
    const int fd = ::open(Native(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ShareLikeDatabase(fd, database);
        if (made != nullptr)
            *made = fd;
        else
            ::close(fd);
        return true;
    }
    const int error = errno;
    if (error != EEXIST) CFileException::ThrowErrno(error, path);
    // Throws for a link or a special file. A regular file, or a name that vanished meanwhile, ends
    // in false.
    RequireNoLinkAt(path);
    return false;
}

void CreateFreshSideFile(const std::wstring& path, const std::wstring& database, int* made)
{
    if (CreateSideFileExclusively(path, database, made)) return;
    using Reason = CSideFileRefusedException::Reason;
    struct stat info { };
    // Links and special files were refused in the call above. What is left is a file with several
    // names or another user's; one's own file, or a name gone since, falls through to the plain
    // EEXIST.
    if (::lstat(Native(path).c_str(), &info) == 0) {
        if (info.st_nlink > 1) throw CSideFileRefusedException(path, Reason::SeveralNames);
        if (info.st_uid != ::geteuid()) throw CSideFileRefusedException(path, Reason::StandsInTheWay, info.st_uid);
    }
    CFileException::ThrowErrno(EEXIST, path);
}

bool OpenSideFile(CFile& file, const std::wstring& path, const std::wstring& database, unsigned flags, int* error)
{
    int failure = 0;
    // modeCreate is masked out, so flags also used for making files cannot create one here.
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
        // The file is already open when the check refuses it, so it is closed before the caller
        // sees the exception.
        file.Close();
        throw;
    }
    return true;
}

void RequireNoLinkAt(const std::wstring& path)
{
    struct stat info { };
    // A name that cannot be examined is let through; the open or create that follows meets the
    // error itself.
    if (::lstat(Native(path).c_str(), &info) != 0) return;
    if (S_ISLNK(info.st_mode)) throw CSideFileRefusedException(path, CSideFileRefusedException::Reason::SymbolicLink);
    if (!S_ISREG(info.st_mode)) throw CSideFileRefusedException(path, CSideFileRefusedException::Reason::NotRegular);
}

} // namespace talvorn

namespace talvorn {

std::wstring FollowGivenLink(const std::wstring& path, bool toWrite)
{
    const std::string native = Native(path);
    struct stat link { };
    // A name that does not exist yet also comes back unchanged, so a new database can be made
    // under it.
    if (::lstat(native.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    const size_t slash = native.find_last_of('/');
    // "club" gives ".", "/club" gives "/" and "/data/club" gives "/data".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
    struct stat above { };
    // A folder that cannot be examined counts as shared, which is the stricter case.
    const bool shared = ::stat(folder.c_str(), &above) != 0 || (above.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // In root's folder with mode 1777, a link made by user 1000 passes for user 1000 but not for
    // user 1001; one made by root passes for both.
    const bool trusted = !shared || link.st_uid == ::geteuid() || link.st_uid == above.st_uid;
    if (!trusted) {
        if (toWrite) throw CSideFileRefusedException(path, CSideFileRefusedException::Reason::SymbolicLink);
        return path;
    }
    // A link to anything but a regular file (a device, nothing yet) is
    // refused or made by the name given.
    struct stat target { };
    if (::stat(native.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return path;
    return Utf8ToWide(RealPathOf(native));
}

} // namespace talvorn
