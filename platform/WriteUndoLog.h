#pragma once
// What a set of files held before an operation wrote them, kept in memory so
// that a failed operation can put every file back as it was. A file handed
// a log (CFile::SetUndoLog) tells it before each write and length change;
// the log keeps the file's length when first told and the old bytes of each
// page the operation overwrites or cuts off. Restore writes those bytes back
// and cuts each file to its old length: it only writes over bytes the files
// already hold, so it works on a full disk too.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace talvorn {

class CWriteUndoLog {
public:
    // Before count bytes are written at position into the open file fd
    // (named path): keeps the old bytes of the pages they cover.
    void BeforeWrite(int fd, const std::wstring& path, uint64_t position, uint64_t count);
    // Before the file's length is set: keeps the old bytes it would cut off.
    void BeforeSetLength(int fd, const std::wstring& path, uint64_t length);

    // Puts every file told of back as it was, opening each by its path (the
    // files may be closed by then), never through a symbolic link and only
    // while the path still names the file written. Raises CFileException
    // when a file cannot be written or is gone from its name; the others
    // are still put back.
    void Restore() const;

    bool IsEmpty() const { return m_files.empty(); }

private:
    struct FileState {
        uint64_t length = 0;
        uint64_t device = 0; // the file written, which alone is put back
        uint64_t inode = 0;
        std::map<uint64_t, std::vector<uint8_t>> pages; // old bytes by page number
    };
    FileState& StateOf(int fd, const std::wstring& path);
    // Keeps the pages of [begin, end) that lie within the old length.
    static void KeepRange(int fd, const std::wstring& path, FileState& state, uint64_t begin, uint64_t end);

    std::map<std::wstring, FileState> m_files;
};

} // namespace talvorn
