#pragma once
// What the file system says about a file or folder, and the entries of a
// folder. Paths are native (forward slashes); links are followed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace talvorn {

struct FileStatus {
    bool isFolder = false;
    bool writable = false;  // this process may write it
    int64_t changeTime = 0; // seconds since 1970 of the last status change
    int64_t accessTime = 0;
    int64_t writeTime = 0;
    uint64_t size = 0; // 0 for folders
};

// The status of path; false when it doesn't exist or can't be examined, with
// the system's error number in *error.
bool GetFileStatus(const std::wstring& path, FileStatus& status, int* error = nullptr);

struct FolderEntry {
    std::wstring name; // the name within its folder
    FileStatus status;
};

// Appends, in the system's order, the entries of folder (without "." and
// "..") whose name wanted accepts; entries that vanish or dangle while being
// read are left out. False when the folder can't be read.
bool ListFolder(const std::wstring& folder, const std::function<bool(const std::wstring& name)>& wanted,
                std::vector<FolderEntry>& entries);

} // namespace talvorn
