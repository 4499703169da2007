#pragma once
// Replacing a whole file so that a crash or failure never loses the old
// contents: write writes the new contents into a temporary file in the same
// folder, which is flushed to the device and renamed over the target. When
// write throws, or flushing or renaming fails, the temporary file is removed,
// the target is left as it was and the exception passes on. A target that is
// (or links to) anything but a regular file is refused with
// CNotRegularFileException before anything is written. The target's other
// names (hard links) keep the old file: a caller to whom they are one file
// refuses them first (RequireSingleName). A failure of the temporary file
// is told as one of the target. Temporary files of the target that a killed
// writer left behind are removed first.

#include "platform/File.h"

#include <functional>
#include <string>
#include <sys/stat.h>

namespace talvorn {

void ReplaceFileAtomically(const std::wstring& path, const std::function<void(CFile&)>& write);

// Removes the temporary files of target ("<target>.tmp<pid>.<n>") whose
// writer is gone: its process no longer exists, or the process with that
// number started after the file was written. Returns the number removed.
int RemoveStaleTemporaries(const std::wstring& target);

// For writers that replace several files in steps of their own: a new,
// empty file beside target named as above (mode 0600), its path returned;
// the file a symbolic link leads to (so that replacing it keeps the link),
// or the path itself; and flushing the folder that holds path, so that
// renames in it outlast a crash.
std::wstring CreateTemporaryFile(const std::wstring& target);
// The same file, open to read and write, with the given mode: its
// descriptor, and its path in name. Made with O_CREAT|O_EXCL|O_NOFOLLOW, so
// nothing a name holds is followed.
int CreateTemporaryDescriptor(const std::wstring& target, mode_t mode, std::wstring& name);
std::wstring FileBehindLink(const std::wstring& path);
void SyncFolderOf(const std::wstring& path);

// For a file made to take the place of another, or beside the files it
// belongs with: gives the open file the owner (only root may) and group
// (where the writer may) of model, then the permission bits given, so that
// every user who may write the old file or its family may write the new
// one. What the writer may not give stays the writer's own.
void GiveOwnerAndMode(int fd, const struct stat& model, mode_t permissions);

} // namespace talvorn
