/*
 * Opens paths as regular files only, and decides before a write whether a path may be replaced by
 * renaming a new file over it. OpenRegularFile reports through its result and an error number,
 * while the Require functions throw. RequireReplaceableByRename joins the checks for links, extra
 * names and sticky folders and has to run before the rename. Its answer describes the moment of
 * the call and holds no lock on the path.
 */
#include "platform/RegularFile.h"

#include "platform/SideFile.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

int OpenRegularFile(const std::string& path, int flags, int* error)
{
    auto fail = [error](int code) {
        if (error) *error = code;
        return -1;
    };
    // A device is never opened: opening one may act (a terminal, a tape)
    // or fail for reasons of its own.
    struct stat before { };
    if (::stat(path.c_str(), &before) == 0 &&
        (S_ISCHR(before.st_mode) || S_ISBLK(before.st_mode) || S_ISSOCK(before.st_mode)))
        return fail(kErrorNotRegularFile);
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, which matters because the
    // check above lets a FIFO through and the path may change after it.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A FIFO opened to write without a reader reports ENXIO, a device
        // put in the file's place meanwhile an error of its own.
        const int opening = errno;
        // errno is already kept in opening, because this stat can overwrite it.
        struct stat info { };
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
            return fail(kErrorNotRegularFile);
        return fail(opening);
    }
    struct stat info { };
    int code = 0;
    // fstat asks about the file actually opened, not about whatever the path names by now. Once
    // the file proves regular, O_NONBLOCK is taken off so that the caller gets an ordinary
    // descriptor.
    if (::fstat(fd, &info) != 0)
        code = errno;
    else if (S_ISDIR(info.st_mode))
        code = EISDIR;
    else if (!S_ISREG(info.st_mode))
        code = kErrorNotRegularFile;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        code = errno;
    // The error was copied out of errno beforehand, so the close cannot alter what is reported.
    if (code != 0) {
        ::close(fd);
        return fail(code);
    }
    return fd;
}

std::string DescribeFileError(const std::string& path, int error)
{
    if (error == kErrorNotRegularFile) return path + " is not a regular file";
    return path + ": " + std::strerror(error);
}

bool IsOtherThanRegularFile(const std::wstring& path)
{
    const std::string native = WideToUtf8(path);
    struct stat info { };
    if (::stat(native.c_str(), &info) == 0) return !S_ISREG(info.st_mode);
    // Nothing there, or a link whose target is missing.
    return ::lstat(native.c_str(), &info) == 0;
}

void RequireRegularFileOrNothing(const std::wstring& path)
{
    if (IsOtherThanRegularFile(path)) throw CNotRegularFileException(path);
}

std::wstring CLinkedFileException::GetMessageText() const
{
    const std::wstring what =
        m_names == 0 ? L" is a symbolic link" : L" has " + std::to_wstring(m_names) + L" names (hard links)";
    const std::wstring parted =
        m_names == 0 ? L"which would take the link's place" : L"which would leave the old one under its other names";
    return m_fileName + what + L", and this write replaces the file by a new one, " + parted +
        L". Nothing was written.";
}

void RequireSingleName(const std::wstring& path)
{
    struct stat info { };
    if (::stat(WideToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1)
        throw CLinkedFileException(path, static_cast<unsigned long>(info.st_nlink));
}

std::wstring CKeptForOwnerException::GetMessageText() const
{
    const std::wstring owner = UserName(m_owner);
    return m_fileName + L" belongs to the user " + owner +
        L", and its folder lets only a file's owner replace it (the sticky bit): only " + owner +
        L" or an administrator can do this. Nothing was changed.";
}

void RequireReplaceableByRename(const std::wstring& path)
{
    struct stat info { };
    if (::lstat(WideToUtf8(path).c_str(), &info) != 0) return;
    // The link test comes first because RequireSingleName follows links and would count the
    // target's names instead.
    if (S_ISLNK(info.st_mode)) throw CLinkedFileException(path, 0);
    RequireSingleName(path);
    RequireMayRenameOver(path);
}

std::optional<uid_t> KeptForOwner(const std::wstring& path)
{
    struct stat info { };
    // A rename replaces a link itself, not its target, so the owner that counts is the link's.
    if (::lstat(WideToUtf8(path).c_str(), &info) != 0) return std::nullopt;
    const size_t slash = path.find_last_of(L'/');
    // "club.krh" gives ".", "/club.krh" gives "/" and "/club/club.krh" gives "/club".
    const std::wstring folder = slash == std::wstring::npos ? L"." : slash == 0 ? L"/" : path.substr(0, slash);
    struct stat above { };
    if (::stat(WideToUtf8(folder).c_str(), &above) != 0) return std::nullopt;
    const uid_t user = ::geteuid();
    if ((above.st_mode & S_ISVTX) != 0 && user != 0 && user != above.st_uid && user != info.st_uid) return info.st_uid;
    return std::nullopt;
}

void RequireMayRenameOver(const std::wstring& path)
{
    if (const std::optional<uid_t> owner = KeptForOwner(path)) throw CKeptForOwnerException(path, *owner);
}

} // namespace talvorn
