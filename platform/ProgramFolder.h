#pragma once
// Where the program lives and where it writes. The program folder is the
// folder of the running executable; it holds the installed data (Engines/,
// ECO/, Fonts/ ...). Files the program writes (settings, statistics,
// autosave, learning files, caches) go to GetWritableDataFolder(): the
// program folder when it is the running user's own and writable (for root,
// only when no other user may enter it, so that root's settings never
// become every user's), else $XDG_DATA_HOME/talvorn (~/.local/share/talvorn
// when the variable is unset), created when missing.

#include <functional>
#include <string>

namespace talvorn {

// Full path of the running executable (from /proc/self/exe).
std::wstring GetProgramFilePath();
// Folder of the executable, without a trailing slash; the override when set.
std::wstring GetProgramFolder();
// Makes GetProgramFolder return folder (tests, tools); an empty text removes
// the override.
void SetProgramFolderOverride(const std::wstring& folder);

// A path as the registry names installed files: a relative one is taken from
// the program folder, so the folder can be moved; an absolute or empty one
// stays as it is.
std::wstring ResolveProgramFolderPath(const std::wstring& path);
// The other way: a path inside the program folder relative to it, any other
// path as it is.
std::wstring ProgramFolderRelativePath(const std::wstring& path);

// The folder where the program's written files go; see above.
std::wstring GetWritableDataFolder();
// The per-user fallback folder, $XDG_DATA_HOME/talvorn or
// ~/.local/share/talvorn (not created by this call).
std::wstring GetUserDataFolder();

// Why a folder is not there when a file is to be written into it: "the
// folder /home/ann/.local/share/talvorn cannot be made: /home/ann:
// Permission denied" when the nearest folder above it that stands may not
// be written, else "the folder ... is missing"; empty when it stands.
std::wstring WhyFolderIsMissing(const std::wstring& folder);

// Decides whether the program may write into a folder. The default asks the
// system (write and search permission, the owner; see above); tests replace
// it, since the permission bits do not stop a process running as root. An
// empty function restores the default.
using FolderWritablePredicate = std::function<bool(const std::wstring& folder)>;
void SetFolderWritablePredicate(FolderWritablePredicate predicate);
bool IsFolderWritable(const std::wstring& folder);

} // namespace talvorn
