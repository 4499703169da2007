/*
 * Finds the program's own folder through the /proc/self/exe link and picks the folder for written
 * files. GetWritableDataFolder asks IsFolderWritable about the program folder first, and only when
 * the answer is no does it build and create the per-user folder. The override and the predicate
 * are process-wide state guarded by g_lock, which is held just to read or replace them and not
 * during file system calls.
 */
#include "platform/ProgramFolder.h"

#include "platform/Utf8.h"

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace {

std::mutex g_lock;
std::wstring g_folderOverride;
FolderWritablePredicate g_writable;

std::wstring DirectoryOf(const std::wstring& path)
{
    // "/opt/app/run" gives "/opt/app", "/run" gives "/", and "run" or an empty path gives ".".
    const size_t slash = path.find_last_of(L'/');
    if (slash == std::wstring::npos) return L".";
    if (slash == 0) return L"/";
    return path.substr(0, slash);
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "/tmp";
}

// mkdir -p with mode 0700 for the folders it creates.
void CreateFolders(const std::string& path)
{
    // The search starts at 1 to pass over the leading slash: "/a/b" makes "/a" first, then finds
    // no further slash, takes the whole path and ends. A folder that already stands is no error.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
        if (slash == std::string::npos) return;
    }
}

// A folder the running user owns and may write. Root owns an installation
// that every user runs: what root wrote there (settings, a backup) would
// become every other user's, so root writes into the program folder only
// when no other user may enter it.
bool SystemSaysWritable(const std::wstring& folder)
{
    struct stat info { };
    const std::string native = WideToUtf8(folder);
    if (::stat(native.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || ::access(native.c_str(), W_OK | X_OK) != 0)
        return false;
    if (info.st_uid != ::geteuid()) return false;
    // For a folder of root's, mode 0755 has the group and other search bits (0011) set and is
    // refused, while 0700 passes.
    return info.st_uid != 0 || (info.st_mode & (S_IXGRP | S_IXOTH)) == 0;
}

} // namespace

std::wstring GetProgramFilePath()
{
    std::string buffer(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminator and cuts a long target without an error, so a completely filled
    // buffer may hold half a path and counts as a failure.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
    buffer.resize(static_cast<size_t>(length));
    return Utf8ToWide(buffer);
}

std::wstring GetProgramFolder()
{
    {
        std::lock_guard guard(g_lock);
        if (!g_folderOverride.empty()) return g_folderOverride;
    }
    return DirectoryOf(GetProgramFilePath());
}

void SetProgramFolderOverride(const std::wstring& folder)
{
    std::wstring trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == L'/')
        trimmed.pop_back();
    std::lock_guard guard(g_lock);
    g_folderOverride = std::move(trimmed);
}

void SetFolderWritablePredicate(FolderWritablePredicate predicate)
{
    std::lock_guard guard(g_lock);
    g_writable = std::move(predicate);
}

bool IsFolderWritable(const std::wstring& folder)
{
    FolderWritablePredicate predicate;
    {
        std::lock_guard guard(g_lock);
        predicate = g_writable;
    }
    // Called on a copy after the lock is released, so a predicate may itself use functions here
    // that take g_lock, which is not recursive.
    return predicate ? predicate(folder) : SystemSaysWritable(folder);
}

std::wstring GetUserDataFolder()
{
    // A relative XDG_DATA_HOME is invalid and ignored.
    std::string base;
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome != nullptr && dataHome[0] == '/')
        base = dataHome;
    else
        base = HomeFolder() + "/.local/share";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return Utf8ToWide(base + "/talvorn");
}

std::wstring WhyFolderIsMissing(const std::wstring& folder)
{
    struct stat info { };
    if (::stat(WideToUtf8(folder).c_str(), &info) == 0) return {};
    std::wstring above = folder;
    // Climbs one folder at a time until one stands; that one decides the answer. DirectoryOf ends
    // at "/" or ".", both one character long, which stops the loop.
    while (above.size() > 1) {
        above = DirectoryOf(above);
        if (::stat(WideToUtf8(above).c_str(), &info) != 0) continue;
        if (::access(WideToUtf8(above).c_str(), W_OK | X_OK) == 0) break;
        return L"the folder " + folder + L" cannot be made: " + above + L": " + Utf8ToWide(std::strerror(errno));
    }
    return L"the folder " + folder + L" is missing";
}

std::wstring ResolveProgramFolderPath(const std::wstring& path)
{
    if (path.empty() || path.front() == L'/') return path;
    return GetProgramFolder() + L'/' + path;
}

std::wstring ProgramFolderRelativePath(const std::wstring& path)
{
    // The slash at the end keeps "/opt/app2/x" from passing as a path inside "/opt/app". The
    // folder itself is not longer than this prefix and comes back unchanged, so the result is
    // empty only for an empty path.
    const std::wstring folder = GetProgramFolder() + L'/';
    if (path.size() > folder.size() && path.starts_with(folder)) return path.substr(folder.size());
    return path;
}

std::wstring GetWritableDataFolder()
{
    const std::wstring programFolder = GetProgramFolder();
    if (IsFolderWritable(programFolder)) return programFolder;
    const std::wstring userFolder = GetUserDataFolder();
    // A failure is not reported here: the path is returned all the same, and WhyFolderIsMissing
    // can explain it later.
    CreateFolders(WideToUtf8(userFolder));
    return userFolder;
}

} // namespace talvorn
