/*
 * Decides whether a journal, mark or other side file may be applied to a set of files, by asking
 * whether its owner could have written them. A caller with an open descriptor gets the owner
 * through OwnerOfOpenFile, one with only a path through lstat, and both routes end in
 * RequireOwnerMayWrite, which returns quietly or throws. The two Refuse functions throw the same
 * exception for a caller that has found positions or games out of range.
 */
#include "databases/native/JournalTrust.h"

#include "databases/native/NativeGameDatabase.h"
#include "platform/FileWriters.h"
#include "platform/SideFile.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <sys/stat.h>

namespace talvorn {

namespace {

void RequireOwnerMayWrite(uid_t owner, const std::wstring& path, const std::vector<std::wstring>& files)
{
    if (MayHaveWrittenFor(owner, files)) return;
    const std::wstring name = UserName(owner);
    const std::wstring why = DescribeWhyUserMayNotWrite(owner, files);
    throw CRefusedJournalException(
        path, owner, L"is the user " + name + L"'s, who may not write the database's files (" + why + L")",
        L"Removing it lets the database open.");
}

} // namespace

CRefusedJournalException::CRefusedJournalException(std::wstring path, uid_t owner, std::wstring what,
                                                   std::wstring remedy)
    : CDamagedFileException(std::move(path), std::move(what)), m_owner(owner), m_remedy(std::move(remedy))
{ }

std::wstring CRefusedJournalException::GetMessageText() const
{
    // Path, reason and fixed ending form one sentence, so a reason starts with a verb or a bracket
    // and has no full stop.
    return m_fileName + L" " + m_reason + L": it is not applied, and the database is left as it is." +
        (m_remedy.empty() ? L"" : L" " + m_remedy);
}

uid_t OwnerOfOpenFile(int fd, const std::wstring& path)
{
    struct stat info { };
    // Asking the descriptor rather than the path gives the owner of the file that is open, even if
    // the name has since passed to another file.
    if (::fstat(fd, &info) != 0) CFileException::ThrowErrno(errno, path);
    return info.st_uid;
}

void RequireWrittenByFamilyWriter(int fd, const std::wstring& path, const std::wstring& headerPath)
{
    RequireOwnerMayWrite(OwnerOfOpenFile(fd, path), path, FamilyFilePaths(headerPath));
}

void RequireWrittenByWriterOf(int fd, const std::wstring& path, const std::vector<std::wstring>& files)
{
    RequireOwnerMayWrite(OwnerOfOpenFile(fd, path), path, files);
}

void RefuseBytesOutside(const std::wstring& path, uid_t owner, const std::wstring& file, uint64_t length)
{
    throw CRefusedJournalException(path, owner,
                                   L"(the user " + UserName(owner) + L"'s) names bytes outside " + file + L" (" +
                                       std::to_wstring(length) + L" bytes)");
}

void RefuseGamesOutside(const std::wstring& path, uid_t owner, int games)
{
    throw CRefusedJournalException(path, owner,
                                   L"(the user " + UserName(owner) + L"'s) names games the database does not hold (" +
                                       std::to_wstring(games) + L" games)");
}

void RequireFamilyWritersFile(const std::wstring& path, const std::wstring& headerPath)
{
    struct stat info { };
    // lstat examines a link itself; stat would follow it, and the S_ISLNK test below could never
    // be true.
    if (::lstat(WideToUtf8(path).c_str(), &info) != 0) CFileException::ThrowErrno(errno, path);
    using Reason = CSideFileRefusedException::Reason;
    if (S_ISLNK(info.st_mode)) throw CSideFileRefusedException(path, Reason::SymbolicLink, info.st_uid);
    if (!S_ISREG(info.st_mode)) throw CSideFileRefusedException(path, Reason::NotRegular, info.st_uid);
    // The owner belongs to the file, not to a name, so with a second hard link it would not tell
    // who put this name here.
    if (info.st_nlink > 1) throw CSideFileRefusedException(path, Reason::SeveralNames, info.st_uid);
    RequireOwnerMayWrite(info.st_uid, path, FamilyFilePaths(headerPath));
}

} // namespace talvorn
