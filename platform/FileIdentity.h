#pragma once
// Which file a reader read, so that a writer can tell later whether another
// program has changed it since: the device and inode say whether the path
// still names the same file (a rename over it makes a new one), the size and
// modification time whether its contents may have changed.

#include <cstdint>
#include <optional>
#include <string>

namespace talvorn {

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0; // modification time, nanoseconds since 1970

    // The identity of the file the path names (links followed), or none when
    // it names nothing or cannot be examined.
    static std::optional<FileIdentity> OfPath(const std::wstring& path);
    static std::optional<FileIdentity> OfDescriptor(int fd);

    bool SameFile(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    bool operator==(const FileIdentity&) const = default;
};

enum class FileChange {
    None,      // the same file, as it was
    Grew,      // the same file, longer: something may have been appended
    Rewritten, // the same file, shorter or changed at its old length
    Replaced,  // another file (or none) now has the path
};

// How the file the path names now differs from the one that was read. A
// file that grew may also have been rewritten in place: a reader that reads
// on from the old end checks the bytes before it too (FingerprintBefore).
FileChange CompareWithPath(const FileIdentity& read, const std::wstring& path);
FileChange Compare(const FileIdentity& read, const std::optional<FileIdentity>& now);

// A hash of the up to `count` bytes that end at `end` in the open file: a
// reader keeps it for the old end of a file, so that a file that grew is
// known to have kept what was read.
uint64_t FingerprintBefore(int fd, uint64_t end, uint32_t count = 4096);

} // namespace talvorn
