/*
 * Works out the folders the engine reads from and writes to, and reads and replaces files through
 * POSIX calls. Each path is built anew from the override, /proc/self/exe, the environment or the
 * password database, so a changed setting shows at the next call. The override, the writability
 * predicate and the replace hook are shared variables without a lock, so set them while no other
 * thread uses these functions. OpenRegularFile hands out a descriptor that the caller must close,
 * and ReadFileAt reads from it at explicit offsets.
 */
#include "engines/quendra/EngineFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quendra {

namespace {

std::string g_folderOverride;
std::function<bool(const std::string&)> g_writable;
std::function<void()> g_replaceHook;

// A relative HOME is passed over for the password entry of the real user. The result is copied
// into a string, because getpwuid returns storage that a later call may overwrite.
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
    // The search starts at index 1 so that the root itself is not created: "/a/b" makes "/a", then
    // "/a/b". A folder that already exists is passed over; another error ends the walk without
    // telling the caller.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
        if (slash == std::string::npos || slash + 1 >= path.size()) return;
    }
}

// The program's rule for its folder: one the running user owns and may
// write, and for root only one no other user may enter, so that what root
// learns in an installation every user runs stays root's.
bool FolderIsWritable(const std::string& folder)
{
    if (g_writable) return g_writable(folder);
    struct stat info { };
    // Adding a file to a folder needs both write and search permission on it, hence W_OK with
    // X_OK.
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || ::access(folder.c_str(), W_OK | X_OK) != 0)
        return false;
    if (info.st_uid != ::geteuid()) return false;
    // For root a folder of mode 0755 fails and one of mode 0700 passes, since the execute bits
    // decide who may enter a folder.
    return info.st_uid != 0 || (info.st_mode & (S_IXGRP | S_IXOTH)) == 0;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. A result of 0
// counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, p, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        p += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

int OpenRegularFile(const std::string& path, int64_t* size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info { };
    // The type is checked on the open descriptor, not on the path, so the file checked is the file
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    if (size) *size = info.st_size;
    return fd;
}

// pread leaves the descriptor's own position alone. Asking for 64 bytes at offset 80 of a 100-byte
// file returns 20, so callers must compare the result with what they asked for.
size_t ReadFileAt(int fd, void* target, size_t size, int64_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t got =
            ::pread(fd, static_cast<char*>(target) + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

std::string EngineProgramFolder()
{
    if (!g_folderOverride.empty()) return g_folderOverride;
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path without an error, so a result that fills the buffer is treated as
    // a failure.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return ".";
    const std::string path(buffer.data(), static_cast<size_t>(length));
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string EngineFolder()
{
    const std::string folder = EngineProgramFolder();
    return folder == "/" ? "/Engines/" : folder + "/Engines/";
}

std::string EngineUserDataFolder()
{
    // A relative XDG_DATA_HOME is invalid and ignored.
    std::string base;
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome != nullptr && dataHome[0] == '/')
        base = dataHome;
    else
        base = HomeFolder() + "/.local/share";
    // "/data//" becomes "/data", while a lone "/" is kept.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/talvorn";
}

std::string WritableEngineFolder(bool create)
{
    std::string folder = EngineProgramFolder();
    if (!FolderIsWritable(folder)) folder = EngineUserDataFolder();
    if (folder.back() != '/') folder += '/';
    folder += "Engines";
    // A failed creation is not reported here; it shows when the caller opens a file in the folder.
    if (create) CreateFolders(folder);
    return folder + "/";
}

bool ReplaceFileAtomically(const std::string& path, const void* data, size_t size)
{
    // The temporary file lies beside the target because rename cannot cross file systems. mkstemp
    // gives it mode 0600, which the replaced file then has.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    // Without a hook the first write takes all the bytes and the second gets size 0, which
    // succeeds at once.
    const size_t half = g_replaceHook ? size / 2 : size;
    bool ok = WriteAll(fd, data, half);
    if (ok && g_replaceHook) g_replaceHook();
    ok = ok && WriteAll(fd, static_cast<const char*>(data) + half, size - half) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write. The rename
    // waits for fsync and close, so the target's name does not pass to data that failed to reach
    // storage.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches storage with the folder.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    // Failing to flush the folder does not change the result, as the new content is already in
    // place.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void SetEngineProgramFolderOverride(const std::string& folder)
{
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    g_folderOverride = trimmed;
}

void SetEngineFolderWritablePredicate(std::function<bool(const std::string& folder)> predicate)
{
    g_writable = std::move(predicate);
}

void SetReplaceFileHook(std::function<void()> hook) { g_replaceHook = std::move(hook); }

} // namespace quendra
