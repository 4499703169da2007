/*
 * Puts a freshly written file in its final place only while its name still leads to the same
 * device and inode. The writer takes the identity from its open descriptor with IdentityOfWritten;
 * PlaceWrittenFile compares it with what the fresh name holds, renames, and compares again under
 * the target. RemoveWrittenFile makes the same comparison before it deletes, and
 * RequireSameFileOpen makes it for a descriptor. A mismatch found while placing or reopening is
 * thrown as an exception that builds its message from what was found.
 */
#include "platform/WrittenFile.h"

#include "platform/File.h"
#include "platform/SideFile.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace {

using Stands = CReplacedWhileWrittenException::Stands;

// What the name holds when it is not the file written; nullopt when it is.
std::optional<std::pair<Stands, uid_t>> WhatStandsInstead(const std::string& name, const FileIdentity& written)
{
    struct stat info { };
    // lstat looks at the name itself, so a link counts as a link even when it leads to the file
    // written. A failure of any kind is reported as Nothing, with 0 as a filler for the owner.
    if (::lstat(name.c_str(), &info) != 0) return std::make_pair(Stands::Nothing, uid_t{0});
    if (S_ISLNK(info.st_mode)) return std::make_pair(Stands::SymbolicLink, info.st_uid);
    const bool same =
        static_cast<uint64_t>(info.st_dev) == written.device && static_cast<uint64_t>(info.st_ino) == written.inode;
    if (!S_ISREG(info.st_mode) || !same) return std::make_pair(Stands::OtherFile, info.st_uid);
    return std::nullopt;
}

} // namespace

// The fresh name goes to the base class as the failing file, and the messages below read it back
// as m_fileName. A link gives ELOOP, the other two cases EACCES.
CReplacedWhileWrittenException::CReplacedWhileWrittenException(std::wstring fresh, std::wstring target, Stands stands,
                                                               uid_t owner, bool placed)
    : CFileException(accessDenied, stands == Stands::SymbolicLink ? ELOOP : EACCES, std::move(fresh)),
      m_target(std::move(target)), m_stands(stands), m_owner(owner), m_placed(placed)
{ }

std::wstring CReplacedWhileWrittenException::GetMessageText() const
{
    // Tested first because the switch below speaks of a target left alone, which no longer holds
    // once the rename has been made.
    if (m_placed) {
        const std::wstring what = m_stands == Stands::SymbolicLink ? L"a symbolic link" : L"a file";
        return m_target + L" now holds " + what + L" of the user " + UserName(m_owner) + L", renamed over " +
            m_fileName +
            L" as that was put in its place: what was written there is lost, and nothing is written through it. It "
            L"can be removed.";
    }
    switch (m_stands) {
    case Stands::SymbolicLink:
        return m_fileName + L" was replaced by a symbolic link of the user " + UserName(m_owner) +
            L" while it was written: it does not take the place of " + m_target +
            L", and nothing was written through the link. The link can be removed.";
    case Stands::OtherFile:
        return m_fileName + L" was replaced by a file of the user " + UserName(m_owner) +
            L" while it was written: that file does not take the place of " + m_target +
            L", and nothing was written into it.";
    case Stands::Nothing: break;
    }
    return m_fileName + L" was removed or renamed by another program while it was written: " + m_target +
        L" was left as it was.";
}

FileIdentity IdentityOfWritten(int fd, const std::wstring& path)
{
    const std::optional<FileIdentity> identity = FileIdentity::OfDescriptor(fd);
    if (!identity) CFileException::ThrowErrno(errno, path);
    return *identity;
}

void RequireStillWritten(const std::wstring& fresh, const std::wstring& target, const FileIdentity& written)
{
    // An injected failure is raised before the check and names the target, as a failed rename
    // does.
    if (const int injected = ScopedFileCalls::Next(FileCall::Place, WideToUtf8(fresh)))
        CFileException::ThrowErrno(injected, target);
    if (const auto instead = WhatStandsInstead(WideToUtf8(fresh), written))
        throw CReplacedWhileWrittenException(fresh, target, instead->first, instead->second);
}

void PlaceWrittenFile(const std::wstring& fresh, const std::wstring& target, const FileIdentity& written)
{
    RequireStillWritten(fresh, target, written);
    int error = 0;
    if (!RenameFile(WideToUtf8(fresh), WideToUtf8(target), &error)) CFileException::ThrowErrno(error, target);
    // A link, or another user's file: not what a writer of this user's that
    // replaced it a moment later would leave.
    const auto instead = WhatStandsInstead(WideToUtf8(target), written);
    // Nothing under the target, or another file of this user's, passes without an exception.
    if (instead &&
        (instead->first == Stands::SymbolicLink ||
         (instead->first == Stands::OtherFile && instead->second != ::geteuid())))
        throw CReplacedWhileWrittenException(fresh, target, instead->first, instead->second, true);
}

void RemoveWrittenFile(const std::wstring& fresh, const FileIdentity& written)
{
    const std::string name = WideToUtf8(fresh);
    // The result of unlink is dropped, so a file that cannot be removed stays there without an
    // exception.
    if (!WhatStandsInstead(name, written)) ::unlink(name.c_str());
}

void RequireSameFileOpen(int fd, const std::wstring& fresh, const std::wstring& target, const FileIdentity& written)
{
    const std::optional<FileIdentity> open = FileIdentity::OfDescriptor(fd);
    // A descriptor that cannot be examined counts as another file, so that case throws as well.
    if (open && open->SameFile(written)) return;
    struct stat info { };
    const uid_t owner = ::fstat(fd, &info) == 0 ? info.st_uid : 0;
    throw CReplacedWhileWrittenException(fresh, target, Stands::OtherFile, owner);
}

} // namespace talvorn
