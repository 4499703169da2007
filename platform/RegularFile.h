#pragma once
// The files the program reads or replaces as a whole must be regular files.
// A device (/dev/zero) or a pipe may never end when read, and opening a pipe
// for reading waits for a writer; a folder has no contents; and renaming a new
// file over what a link names would put a regular file in the place of a
// device. Opening never waits, and anything but a regular file (or a folder,
// which the caller refuses in its own words) is refused before a byte is read.

#include "platform/Exception.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace talvorn {

// The error number given for a path that exists but is neither a regular
// file nor a folder. No system error number names this case.
inline constexpr int kErrorNotRegularFile = 0x10000;

// open(2) of path with flags (created files get mode 0666 less the umask);
// the descriptor, blocking as usual once open, or -1 with *error set to the
// system's error number, EISDIR for a folder, or kErrorNotRegularFile.
int OpenRegularFile(const std::string& path, int flags, int* error);

// The message of an error number of the file functions on path:
// "PATH: <the system's text>", or "PATH is not a regular file".
std::string DescribeFileError(const std::string& path, int error);

// The path names something other than a regular file.
class CNotRegularFileException : public CFileException {
public:
    explicit CNotRegularFileException(std::wstring path) : CFileException(invalidFile, 0, std::move(path)) { }
    std::wstring GetMessageText() const override { return m_fileName + L" is not a regular file"; }
};

// The file has more than one name (hard links), or the path is a symbolic
// link. Written by a new file renamed over the path, the other names would
// keep the old file, or the new file would take the link's place.
class CLinkedFileException : public CFileException {
public:
    // names: the file's names; 0 for a symbolic link.
    CLinkedFileException(std::wstring path, unsigned long names)
        : CFileException(accessDenied, 0, std::move(path)), m_names(names)
    { }
    // "club.pgn has 2 names (hard links), and this write replaces ..."
    std::wstring GetMessageText() const override;

    unsigned long m_names;
};

// The file belongs to another user in a folder with the sticky bit, which
// lets only a file's owner, the folder's owner and root replace or remove
// it: a writer that would replace it by a rename cannot.
class CKeptForOwnerException : public CFileException {
public:
    CKeptForOwnerException(std::wstring path, uid_t owner)
        : CFileException(accessDenied, EPERM, std::move(path)), m_owner(owner)
    { }
    // "/club/club.krh belongs to the user chess1, and its folder lets only
    // a file's owner replace it (the sticky bit): only chess1 or an
    // administrator can do this. Nothing was changed."
    std::wstring GetMessageText() const override;

    uid_t m_owner;
};

// Throws CLinkedFileException when the file the path names, its links
// followed, has more than one name. A path that names nothing passes.
void RequireSingleName(const std::wstring& path);
// Throws CLinkedFileException unless a new file renamed over the path
// becomes the file of every name it has: the path is a symbolic link, or
// the file has more than one name; CKeptForOwnerException when this user
// may not rename over it.
void RequireReplaceableByRename(const std::wstring& path);
// The owner of the file at path (never followed) when this user may not
// remove it or rename over it because its folder has the sticky bit and the
// file is another user's (its owner, the folder's owner and root may).
// Nothing when the path names nothing or the user may.
std::optional<uid_t> KeptForOwner(const std::wstring& path);
// Throws CKeptForOwnerException when KeptForOwner names an owner.
void RequireMayRenameOver(const std::wstring& path);

// True when the path, its links followed, names something that is not a
// regular file: a device, pipe, socket, folder, or a link to nothing. False
// for a regular file and for a path that names nothing. Never opens it.
bool IsOtherThanRegularFile(const std::wstring& path);
// Throws CNotRegularFileException when IsOtherThanRegularFile.
void RequireRegularFileOrNothing(const std::wstring& path);

} // namespace talvorn
