#pragma once
// Existence, times and listing of files and folders, and writing a whole file
// from memory. Paths may use "\" as stored data does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

constexpr uint32_t kFileAttributeReadOnly = 0x01;
constexpr uint32_t kFileAttributeDirectory = 0x10;

// One entry found in a folder.
struct FileFindRecord {
    uint32_t m_attributes = 0;  // kFileAttribute... bits
    int64_t m_creationTime = 0; // seconds since 1970 (status change time on POSIX)
    int64_t m_accessTime = 0;
    int64_t m_writeTime = 0;
    uint64_t m_size = 0;
    std::wstring m_name; // the name within its folder

    bool IsFolder() const { return (m_attributes & kFileAttributeDirectory) != 0; }
};

// True when a file or folder of that name exists.
bool FileExists(std::wstring_view path);
// Seconds since 1970 of the last write; 0 when the file isn't found.
int64_t GetFileWriteTime(std::wstring_view path);

// Wildcard match of a name: "*" any run of characters, "?" one character,
// letters compared without case (as the device's file system does). "*.*"
// matches every name.
bool MatchesFilePattern(std::wstring_view name, std::wstring_view pattern);

// Appends, in name order, the entries of folder matching pattern whose folder
// attribute equals foldersOnly; with foldersOnly the pattern is "*". Nothing
// is appended when the folder can't be read.
void FindFilesInFolder(std::wstring_view pattern, std::wstring_view folder, std::vector<FileFindRecord>& records,
                       bool foldersOnly);
// Splits the list at any of ",;:" ("*.*" when it is empty), trims each
// pattern and appends the files (not folders) matching each, pattern after
// pattern.
void FindFilesByPatternList(std::wstring_view patternList, std::wstring_view folder,
                            std::vector<FileFindRecord>& records);

// Replaces the file's contents by the bytes (creating it when missing): they
// are written to a temporary file that is flushed and renamed over it, so a
// failure leaves the old contents. Raises CFileException when the file can't
// be written.
void WriteBufferToFile(std::wstring_view path, const void* bytes, size_t count);

} // namespace talvorn
