#pragma once
// A file written under a fresh name and then renamed into place. In a folder
// that other users may write, the fresh name can hold another file by the
// time the writer renames it: another user may rename a symbolic link (to a
// file of the writer's) or a file of their own over it. Renamed into place,
// that link or file would become part of the database, and later writes
// would go through it. So the writer keeps the identity (device and inode)
// of the file it made, takes it from the descriptor it wrote through, and
// renames only while the name still holds exactly that regular file; what
// stands there instead is refused by name and left alone.

#include "platform/Exception.h"
#include "platform/FileIdentity.h"

#include <string>
#include <sys/types.h>

namespace talvorn {

// The fresh name no longer holds the file written under it.
class CReplacedWhileWrittenException : public CFileException {
public:
    enum class Stands { SymbolicLink, OtherFile, Nothing };
    // fresh: the name written under; target: where it was to go (the name
    // the user knows); owner: whose the link or file that stands there is.
    // placed: the swap came between the check and the rename, so that what
    // was swapped in now stands under target.
    CReplacedWhileWrittenException(std::wstring fresh, std::wstring target, Stands stands, uid_t owner,
                                   bool placed = false);
    // "/club/club.rb0.tmp12.3 was replaced by a symbolic link of the user
    // chess2 while it was written: it does not take the place of
    // /club/club.rb0, and nothing was written through the link. The link
    // can be removed."
    std::wstring GetMessageText() const override;

    std::wstring m_target;
    Stands m_stands;
    uid_t m_owner;
    bool m_placed;
};

// The identity of the file open at fd; CFileException naming path when it
// cannot be examined.
FileIdentity IdentityOfWritten(int fd, const std::wstring& path);

// Throws CReplacedWhileWrittenException unless fresh names the regular file
// written (same device and inode, no link). The file layer's seam
// (FileCall::Place, on fresh) runs just before the check, so that tests can
// swap the name as another user would.
void RequireStillWritten(const std::wstring& fresh, const std::wstring& target, const FileIdentity& written);

// Renames fresh over target once RequireStillWritten passes. A failed
// rename is told as one of target. Another user who swaps the name in the
// moment between the check and the rename puts their link or file in the
// target's place: that is found at once and told (the exception with
// placed set); later writers never write through it, for they refuse links
// and files they did not make.
void PlaceWrittenFile(const std::wstring& fresh, const std::wstring& target, const FileIdentity& written);

// Removes fresh while it still names the file written; whatever another
// user put there is left alone.
void RemoveWrittenFile(const std::wstring& fresh, const FileIdentity& written);

// For a file written under a fresh name and opened again by it (by this
// writer or another part of it): throws CReplacedWhileWrittenException
// unless the open file fd is the one written.
void RequireSameFileOpen(int fd, const std::wstring& fresh, const std::wstring& target, const FileIdentity& written);

} // namespace talvorn
