/*
 * Examines files by path and lists folders with the status of each accepted entry. Both public
 * functions go through StatusOf, which works on the path's native bytes. ListFolder converts names
 * to wide text only for the filter and the result.
 */
#include "platform/FileStatus.h"

#include "platform/Utf8.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace {

// The status of a path given in the system's bytes.
bool StatusOf(const std::string& native, FileStatus& status, int* error)
{
    struct stat info { };
    if (::stat(native.c_str(), &info) != 0) {
        if (error) *error = errno;
        return false;
    }
    status.isFolder = S_ISDIR(info.st_mode);
    // access also takes a read-only mount into account, which the mode bits don't show; it checks
    // for the real user, not the effective one.
    status.writable = ::access(native.c_str(), W_OK) == 0;
    status.changeTime = info.st_ctime;
    status.accessTime = info.st_atime;
    status.writeTime = info.st_mtime;
    status.size = status.isFolder ? 0 : static_cast<uint64_t>(info.st_size);
    return true;
}

} // namespace

bool GetFileStatus(const std::wstring& path, FileStatus& status, int* error)
{
    return StatusOf(WideToUtf8(path), status, error);
}

bool ListFolder(const std::wstring& folder, const std::function<bool(const std::wstring& name)>& wanted,
                std::vector<FolderEntry>& entries)
{
    const std::string nativeFolder = WideToUtf8(folder);
    // The unique_ptr closes the folder on every way out, also when wanted throws.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(nativeFolder.c_str()), &::closedir);
    if (!dir) return false;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string entryName = entry->d_name;
        if (entryName == "." || entryName == "..") continue;
        FolderEntry found;
        found.name = Utf8ToWide(entryName);
        // Asked before the stat, so rejected names cost no file system call.
        if (!wanted(found.name)) continue;
        // The entry's own bytes, so that a name that is not valid text is
        // still found.
        if (StatusOf(nativeFolder + "/" + entryName, found.status, nullptr)) entries.push_back(std::move(found));
    }
    return true;
}

} // namespace talvorn
