#pragma once
// The file object every stream operation works on. CFile is a plain file over
// POSIX; subclasses (memory files, archive entries, decrypting files) override
// reading, writing, seeking and length. Positions and lengths are 64-bit.
// Failures raise CFileException with the cause, errno and path.

#include <cstddef>
#include <cstdint>
#include <string>

namespace talvorn {

class CWriteUndoLog;

enum class SeekFrom { Begin, Current, End };

class CFile {
public:
    // Open flags. Access: exactly one of modeRead, modeWrite, modeReadWrite.
    // Sharing flags are accepted for compatibility with stored call sites and
    // have no effect on POSIX, where files are not locked against others.
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,     // create; empties an existing file unless modeNoTruncate
        modeNoTruncate = 0x2000, // with modeCreate: open an existing file as it is
        osWriteThrough = 0x4000, // every write reaches the device before returning
        modeNoFollow = 0x8000,   // a symbolic link at the path is refused (ELOOP), never followed
    };

    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Throws CFileException when the file cannot be opened.
    virtual void Open(const std::wstring& path, unsigned flags);
    // As Open, but reports failure by the return value and fills *error.
    bool TryOpen(const std::wstring& path, unsigned flags, int* error = nullptr);
    // Takes over a descriptor opened elsewhere (a file made under a fresh
    // name), which Close then closes.
    void Attach(int fd, const std::wstring& path);

    // Reads up to count bytes; returns fewer only at the end of the data.
    virtual size_t Read(void* buffer, size_t count);
    virtual void Write(const void* buffer, size_t count);
    virtual uint64_t Seek(int64_t offset, SeekFrom from);
    virtual uint64_t GetPosition() const;
    virtual uint64_t GetLength() const;
    virtual void SetLength(uint64_t length);
    virtual void Flush();
    virtual void Close();
    virtual bool IsOpen() const { return m_fd >= 0; }

    uint64_t SeekToBegin() { return Seek(0, SeekFrom::Begin); }
    uint64_t SeekToEnd() { return Seek(0, SeekFrom::End); }
    const std::wstring& GetFilePath() const { return m_path; }
    int Descriptor() const { return m_fd; }
    // While set, every write and length change of this file first tells the
    // log what it will overwrite or cut off (see CWriteUndoLog); nullptr
    // or closing stops it.
    void SetUndoLog(CWriteUndoLog* log) { m_undoLog = log; }
    // Written to or cut since it was opened or last flushed.
    bool HasUnflushedChanges() const { return m_unflushed; }

protected:
    void SetFilePath(std::wstring path) { m_path = std::move(path); }
    [[noreturn]] void ThrowLastError() const;

private:
    int m_fd = -1;
    CWriteUndoLog* m_undoLog = nullptr;
    bool m_unflushed = false;
    std::wstring m_path;
};

// rename(2) of from over to, as the file layer does it (a test's
// ScopedRenameFailure makes it fail); false with *error set to the error
// number when nothing was renamed.
bool RenameFile(const std::string& from, const std::string& to, int* error);
// unlink(2) of path as the file layer does it (recorded, and failed on
// demand, by ScopedFileCalls); false with *error set when nothing was
// removed (ENOENT when nothing stood there).
bool RemoveFile(const std::string& path, int* error = nullptr);

} // namespace talvorn
